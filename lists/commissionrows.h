// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/configuration/configuration.h"
#include "search/records/labels.h"
#include "search/records/records.h"

#include <optional>
#include <QAbstractTableModel>
#include <string>
#include <utility>
#include <vector>

class ConfigurationRun;
class ReplyRouter;

// One device of a commissioning: what it is and has, what it is to get, and what came of the
// last run that took it.
struct CommissionRow
{
    WantedDevice wanted;             // the MAC as listed, its family, the settings to send
    std::string product;             // empty when not listed
    std::vector<std::string> before; // its cells before the first run; empty: not listed
    std::optional<Verdict> verdict;  // of the last run that took it; not-found when not listed
    Record result;                   // that run's result record; empty before
    QString clash; // why its last answer clashes with another device or this computer, as the
                   // list flags it; empty: it does not
    // Given back an address it shared with others of the batch before, as a restore may: no
    // clash.
    bool sharesAsBefore = false;
};

// The rows of a commissioning as its table shows them: MAC, product, address now (as the device
// last answered), address to be, result, then the plan's own columns (a location). The result's
// tool tip gives the settings before and after, and the clash or the address shared as before.
class CommissionRows final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        Mac,
        Product,
        AddressNow,
        AddressToBe,
        Result,
        Columns, // how many there are
    };

    // A row's clash, for every column.
    static constexpr int kClashRole = Qt::UserRole + 1;
    // Whether a row shares its address as before, for every column.
    static constexpr int kSharesAsBeforeRole = Qt::UserRole + 2;

    explicit CommissionRows(QObject* parent = nullptr);

    void SetRows(std::vector<CommissionRow> rows);
    const std::vector<CommissionRow>& Rows() const { return m_rows; }
    const CommissionRow& Row(std::size_t row) const { return m_rows[row]; }
    // The new settings of one row, the table told.
    void SetWanted(std::size_t row, const WantedDevice& wanted);
    // What `run` says of its device `device`, for row `row`; `router` holds the rows and flags
    // the run listens with.
    void TakeResult(std::size_t row, const ConfigurationRun& run, std::size_t device,
                    const ReplyRouter& router);
    // The labels the results carry.
    void SetLabels(Labels labels) { m_labels = std::move(labels); }
    const Labels& KnownLabels() const { return m_labels; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void Changed(std::size_t row);
    // The plan's own columns, which its rows share; none for a range.
    const std::vector<std::string>& KeptNames() const;

    std::vector<CommissionRow> m_rows;
    Labels m_labels;
};

// How far a run is, for people: "Verified 37 of 50 · 2 not answering yet".
QString ProgressText(const ConfigurationRun& run);
