// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostnet/adapterinventory.h"
#include "protocol/columns.h"
#include "search/rows/replyrouter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

namespace Ui {
class TForm1;
}
class ColumnFit;
enum class CommissionSource : int;
class Comparison;
class ConfigurationRun;
class DeviceListModel;
class FlaggedRows;
class KeptLabels;
class Labelling;
class ListActions;
class QCheckBox;
struct CommissionRow;
class QLineEdit;
class QPushButton;
struct SettingBoxes;
struct Surroundings;
struct WantedDevice;
class DeviceListView;
class SearchController;
class ShownRows;
class StatusLine;
class Watching;
class WindowLayout;
class WindowSettings;

// The program's one window: the adapter box above one tab per device family.
class TForm1 final : public QWidget, private ReplyObserver
{
    Q_OBJECT

public:
    // Over the search core `search`, which outlives the window and whose adapters it lists:
    // activates its link, and throws EndpointError when it cannot (its port is taken). With
    // `settings`, the window starts as it was left and keeps how it is left there.
    explicit TForm1(SearchController& search, WindowSettings* settings = nullptr,
                    QWidget* parent = nullptr);
    ~TForm1() override;

    std::vector<TAdapterInfo> Adapters; // entry i belongs to item i of AdapterList
    std::int32_t AdapterCount = 0;

    // How often Keep searching searches, and after how many searches without an answer a
    // device is greyed; tests make it quick.
    void SetWatchTiming(int everyMs, int goneAfter);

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
    // Every reply that made or updated a row of either list.
    void IdUDPServer1UDPRead(const HeardReply& reply);

private:
    void Heard(const HeardReply& reply) override { IdUDPServer1UDPRead(reply); }
    void ConnectHandlers();
    void FormCreate();
    void LoadAdapters();
    // Reads the adapters again, the chosen one staying chosen by its name.
    void FollowAdapters();
    // The chosen adapter as the system has it now. Throws AdapterError when there is none, it
    // has gone, or it has no IPv4 address.
    const HostAdapter& ChosenAdapter();
    SettingBoxes BoxesOf(DeviceFamily family) const;
    // The picked device's boxes the user has not edited show what row `row` now says, when it
    // is the picked device's.
    void FollowPicked(DeviceFamily family, std::size_t row);
    // What the device has now beside what the boxes would send, when it changed after boxes
    // were filled; empty when it did not.
    QString MovedSincePick(const WantedDevice& wanted, const SettingBoxes& boxes) const;
    void FillAdapters(std::vector<HostAdapter> adapters);
    // The closed adapter box tells the chosen adapter's facts, as its items do.
    void ShowChosenAdapter();
    void Search(DeviceFamily family);
    std::string_view ProductionCell(int row, JsonColumn column) const;
    std::string_view SPCell(int row, TextColumn column) const;

    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The window's place, tab, sorting and column widths as they were left.
    void RestoreSettings();
    // The adapter chosen last, when it is still there; the status line says when it is not.
    void ChooseKeptAdapter();
    void KeepSettings();
    bool event(QEvent* event) override;
    // What the first paint does without, done once the window is on the screen.
    void AfterFirstPaint();
    void KeepPicking(DeviceListView& view, DeviceFamily family, void (TForm1::*click)());
    // Picks the highlighted row when it is another device than the one picked; with none
    // highlighted, the tab has no target.
    void FollowPick(DeviceFamily family, void (TForm1::*click)());
    // Shows the picked device as the tab's target, or that there is none.
    void Target(DeviceFamily family, bool shown);
    QPushButton& ConfigureButton(DeviceFamily family) const;
    // Alt and a letter for the buttons and boxes; Enter in a box.
    void ConnectKeys();
    // The filter, F5 and the lists' keys.
    void ConnectListKeys();
    // A filtered tab's caption says how many of its rows are shown.
    void ShowCounts(DeviceFamily family);
    // What the settings of a Configure are checked against: this host, the adapter searched
    // last, the devices listed.
    Surroundings Around() const;
    // Checks the settings of one tab's boxes and sends them on a run of their own, which judges
    // the device's answer; says whether they were sent.
    bool Configure(const WantedDevice& wanted, const SettingBoxes& boxes);
    // No longer waits for the last Configure's answer, but for a search of the text family
    // (`searched`) after a Configure of that family: that search is what it is judged by.
    void EndConfiguring(std::optional<DeviceFamily> searched = std::nullopt);
    // Marks an address box whose text is not what it should be, and says why in its tip.
    void CheckAddressBoxes();
    // Many devices at once: the selected rows given consecutive addresses, or a plan's rows.
    void AssignAddresses(DeviceFamily family);
    void ImportPlan(DeviceFamily family);
    void Commission(DeviceFamily family, std::vector<CommissionRow> rows, CommissionSource source,
                    const QStringList& refusals);
    void CommissionSelected(DeviceFamily family, CommissionSource source);
    // With several rows selected, Configure opens the dialog for them all; says whether it did.
    bool ConfigureSelected(DeviceFamily family);
    CommissionRow Listed(DeviceFamily family, int row) const;
    // The status line and the tab say how many rows are selected when more than one is.
    void ShowSelected(DeviceFamily family);
    // Keep searching, after a search of the shown tab when none listens yet.
    void StartWatching();
    FlaggedRows& FlaggedOf(DeviceFamily family) const;

    DeviceListView& ListOf(DeviceFamily family) const;

    std::unique_ptr<Ui::TForm1> m_ui;
    SearchController* m_search;
    StatusLine* m_status;
    std::array<DeviceListModel*, 2> m_rows{}; // per family
    std::array<ShownRows*, 2> m_shown{};      // per family, as its list shows its rows
    std::array<ListActions*, 2> m_actions{};  // per family
    std::array<ColumnFit*, 2> m_fits{};       // per family
    WindowSettings* m_settings;
    KeptLabels* m_labels;
    Labelling* m_labelling = nullptr;
    std::unique_ptr<ConfigurationRun> m_configuring; // the last Configure's
    QCheckBox* m_keepSearching;
    std::array<std::string, 2> m_picked; // the MAC last picked in each family's list
    std::array<bool, 2> m_searched{};    // per family, whether any search was for it
    bool m_repicking = false;
    bool m_painted = false;
    std::vector<HostAdapter> m_hostAdapters; // beside Adapters, entry for entry
    std::unique_ptr<WindowLayout> m_layout;
    // Last, so they are gone while the rest of the window still stands.
    std::unique_ptr<Comparison> m_comparison;
    std::unique_ptr<Watching> m_watching;
};
