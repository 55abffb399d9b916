// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/comparison.h"

#include "app/errorreport.h"
#include "app/listactions.h"
#include "app/savedialog.h"
#include "app/utility.h"
#include "lists/flaggedrows.h"
#include "lists/inventorymarks.h"
#include "search/common/logging.h"
#include "search/common/wholefile.h"
#include "search/records/inventory.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

// Holds only references and callbacks: the window, the lists and the actions are used here but
// none is owned.
Comparison::Comparison(QWidget& window, std::array<DeviceListModel*, 2> rows,
                       std::array<FlaggedRows*, 2> flagged, std::array<ListActions*, 2> actions,
                       std::function<void(DeviceFamily)> changed,
                       std::function<bool(DeviceFamily)> searched)
    : m_window(window), m_rows(rows), m_flagged(flagged), m_actions(actions),
      m_changed(std::move(changed)), m_searched(std::move(searched))
{}

Comparison::~Comparison()
{
    // The lists outlive the marks they draw.
    for (FlaggedRows* flagged : m_flagged) {
        // Without this each list would still point at the InventoryMarks that m_marks frees right
        // after the body.
        flagged->SetMarks(nullptr);
    }
}

void Comparison::CompareWithInventory()
{
    const QString path = AskOpenPath(&m_window, TForm1::tr("Compare with inventory"));
    // An empty path means the dialog was cancelled: nothing changes, and a comparison already on
    // stays as it was.
    if (path.isEmpty()) {
        return;
    }
    // One inventory, read once, is shared by both families' marks.
    std::shared_ptr<const Inventory> inventory;
    try {
        inventory = std::make_shared<const Inventory>(
            ReadInventory(ReadWholeFile(path, FileKind::Regular), QFileInfo(path).fileName()));
    } catch (const ClauseError& error) { // InventoryError, FileError
        // Neither m_on nor the marks are touched, so a failed read leaves the lists as they were.
        qCDebug(lcWindow) << "no inventory:" << error.what();
        ReportError(
            TForm1::tr("The lists were not compared: %1").arg(QString::fromUtf8(error.what())));
        return;
    }
    // The inventory file's last-modified day, as ISO yyyy-MM-dd, given to each family's marks.
    const QString date = QFileInfo(path).lastModified().date().toString(Qt::ISODate);
    m_on = true;
    for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
        const auto slot = static_cast<std::size_t>(family);
        // The old marks are taken off the list before they are freed, so the list never draws
        // through a freed pointer.
        m_flagged[slot]->SetMarks(nullptr);
        m_marks[slot].reset();
        // A family never searched gets no marks, and Summary says "not searched yet" for it.
        if (m_searched(family)) {
            m_marks[slot] = std::make_unique<InventoryMarks>(*m_rows[slot], inventory, date);
            // The marks are the connection's context, so it ends when the marks are reset or
            // replaced.
            QObject::connect(m_marks[slot].get(), &InventoryMarks::Changed, m_marks[slot].get(),
                             [this, family] { m_changed(family); });
            m_flagged[slot]->SetMarks(m_marks[slot].get());
        }
        // Called for every family, marked or not, since either way its marks came or went.
        m_changed(family);
        m_actions[slot]->UpdateEntries();
    }
}

void Comparison::Clear()
{
    m_on = false;
    for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
        const auto slot = static_cast<std::size_t>(family);
        m_flagged[slot]->SetMarks(nullptr);
        m_marks[slot].reset();
        m_changed(family);
        m_actions[slot]->UpdateEntries();
    }
}

QString Comparison::Summary(DeviceFamily family) const
{
    // Null marks with m_on set means the family was not searched when the comparison started.
    if (!m_on) {
        return {};
    }
    const InventoryMarks* marks = m_marks[SlotOf(family)].get();
    return marks != nullptr ? marks->Summary() : TForm1::tr("not searched yet");
}
