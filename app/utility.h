#pragma once

#include "hostnet/adapterinventory.h"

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
class DeviceListModel;
class QLineEdit;
class ReplyListener;
class RequestBroadcaster;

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

    std::int32_t InstanceID = 0;        // carried in every request, compared with every reply
    std::vector<TAdapterInfo> Adapters; // entry i belongs to item i of AdapterList
    std::int32_t AdapterCount = 0;
    std::int32_t SearchMode = 0; // 0 before any search, else the tab (1 or 2) last searched

public slots:
    void RefreshClick();
    void SPRefreshClick();
    void Production_ListClick();
    void SPListViewClick();
    void ConfigureClick();
    void SPConfigureClick();
    void IdUDPServer1UDPRead(std::string_view datagram);

private:
    void ConnectHandlers();
    void FormCreate(const AdapterInventory& inventory);
    void LoadAdapters(const AdapterInventory& inventory);
    void Search(DeviceListModel& rows, std::int32_t mode);
    void SendRequest(std::uint8_t command, std::string_view payload);

    std::unique_ptr<Ui::TForm1> m_ui;
    DeviceListModel* m_productionRows; // owned by Production_List
    DeviceListModel* m_spRows;         // owned by SPListView
    ReplyListener* IdUDPServer1;
    RequestBroadcaster* IdUDPClient1;
};
