// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/backgroundcheck.h"
#include "lists/commissionrows.h"
#include "search/configuration/addressrange.h"
#include "search/configuration/configuration.h"
#include "search/configuration/configurationrun.h"

#include <QDialog>
#include <QTimer>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class WindowSettings;
class SearchController;

// Where a commissioning dialog's settings come from.
enum class CommissionSource : int
{
    Range,    // the settings are proposed from a first address
    Plan,     // the settings are the plan's
    Settings, // every device keeps its address and gets the same netmask and gateway
};

// The questions of a batch: one line per kind, with how many devices and the first few; every
// device's question in `details`, a line each.
struct Asked
{
    QStringList lines;
    QString details;
};
Asked Summarised(const std::vector<WantedDevice>& wanted, const Surroundings& around);

// Many devices of one family commissioned at once: addresses assigned from a range, or a plan
// imported, shown before anything is sent; then sent on the configuration run, verified, the
// results kept with a way to send again and to restore what the devices had before.
class CommissionDialog final : public QDialog
{
    Q_OBJECT

public:
    using Source = CommissionSource;

    // `rows` in the order the list shows them; `around`: what settings are checked against (this
    // host, the adapter searched last, every device listed). A range starts from the netmask and
    // gateway last sent one, kept in `settings` when given.
    CommissionDialog(SearchController& search, DeviceFamily family, Surroundings around,
                     std::vector<CommissionRow> rows, Source source, QWidget* parent,
                     WindowSettings* settings = nullptr);
    ~CommissionDialog() override;

    // What refuses the whole plan before anything is sent: Send stays disabled.
    void Refuse(const QStringList& problems);
    void SetTiming(const ConfigurationRun::Timing& timing) { m_timing = timing; }
    // The labels its results carry.
    void SetLabels(Labels labels) { m_rows.SetLabels(std::move(labels)); }

    const CommissionRows& Rows() const { return m_rows; }
    // The run under way or last ended; none before the first.
    const ConfigurationRun* Run() const { return m_run; }

signals:
    // How far the run is, or how it ended, for the window's status line.
    void Progress(const QString& text);

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* RangeBox();
    void Propose();
    // Shows `range` from `first` in the table and the message; while the link is asked, that.
    void Preview(const std::string& first, const AddressRange& range);
    QString CheckingText() const;
    // Gives the gateway box the gateway proposed for a range from `first`; one the user typed
    // stays.
    void OfferGateway(const std::string& first, const std::string& netmask);
    void SendPlan();
    void SendAgain();
    void Restore();
    void ExportResults();
    // Checks `wanted` (for rows `rows`), asks the link about their addresses, then Confirm.
    void Start(const std::vector<std::size_t>& rows, const std::vector<WantedDevice>& wanted,
               const QString& summary);
    // Asks with `summary` and what `around` says of `wanted`, then runs.
    void Confirm(const std::vector<std::size_t>& rows, const std::vector<WantedDevice>& wanted,
                 const QString& summary, const Surroundings& around);
    void Ended();
    void Say(const QString& text, bool problem);
    void UpdateButtons();
    std::vector<std::size_t> NotVerified() const;
    std::vector<std::size_t> Restorable() const;

    SearchController& m_search;
    DeviceFamily m_family;
    Surroundings m_around;
    Source m_source;
    WindowSettings* m_settings;
    CommissionRows m_rows;
    std::vector<CommissionRow> m_listed; // as the list showed them, for the order box
    ConfigurationRun::Timing m_timing;
    ConfigurationRun* m_run = nullptr;
    std::vector<std::size_t> m_runRows; // the row of each device of the run
    bool m_refused = false;
    bool m_proposed = false;
    std::string m_keptGateway; // the last range's
    QString m_gatewayProposed; // what the gateway box was last given
    bool m_gatewayTyped = false;
    QTimer m_progress;

    QLineEdit* m_first = nullptr;
    QLineEdit* m_netmask = nullptr;
    QLineEdit* m_gateway = nullptr;
    QCheckBox* m_dhcp = nullptr;
    QComboBox* m_order = nullptr;
    QLabel* m_message;
    QTableView* m_table;
    QProgressBar* m_bar;
    QPushButton* m_send;
    QPushButton* m_cancel;
    QPushButton* m_sendAgain;
    QPushButton* m_restore;
    QPushButton* m_export;
    QPushButton* m_close;

    // How many addresses the link is being asked about; 0 when it is not.
    std::size_t m_checking = 0;
    bool m_sendWhenChecked = false; // Send was pressed while the link was asked
    bool m_confirming = false;      // the link is asked about what is to be sent
    // Last, so that a check under way is waited for before anything it hands back is gone.
    BackgroundCheck m_check;
};
