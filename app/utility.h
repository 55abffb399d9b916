#pragma once

#include "core/datagramqueue.h"
#include "hostnet/adapterinventory.h"
#include "protocol/columns.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <QWidget>
#include <string_view>
#include <vector>

namespace Ui {
class TForm1;
}
class QLineEdit;
class SearchController;

// Where the window takes the host's adapters from; tests hand it a host of their own.
using AdapterInventory = std::function<std::optional<std::vector<TAdapterInfo>>()>;

// The program's one window: the adapter box above one tab per device family.
class TForm1 final : public QWidget
{
    Q_OBJECT

public:
    // Throws EndpointError when the reply listener cannot be activated (its port is taken).
    explicit TForm1(AdapterInventory inventory = TakeAdapterInventory, QWidget* parent = nullptr);
    ~TForm1() override;

    std::vector<TAdapterInfo> Adapters; // entry i belongs to item i of AdapterList
    std::int32_t AdapterCount = 0;

    // Carried in every request, compared with every reply.
    std::int32_t InstanceID() const;
    // 0 before any search, else the tab (1 or 2) whose family is listened for.
    std::int32_t SearchMode() const;

public slots:
    void RefreshClick();
    void SPRefreshClick();
    void Production_ListClick();
    void SPListViewClick();
    void ConfigureClick();
    void SPConfigureClick();
    void IdUDPServer1UDPRead(std::string_view datagram, DatagramOrigin origin);

private:
    void ConnectHandlers();
    void FormCreate(const AdapterInventory& inventory);
    void LoadAdapters(const AdapterInventory& inventory);
    void Search(DeviceFamily family);
    const std::string& ProductionCell(int row, JsonColumn column) const;
    const std::string& SPCell(int row, TextColumn column) const;

    std::unique_ptr<Ui::TForm1> m_ui;
    SearchController* m_search;
};
