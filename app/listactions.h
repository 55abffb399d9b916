// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lists/webpage.h"
#include "protocol/columns.h"

#include <cstddef>
#include <functional>
#include <QObject>

class QAction;
class QMenu;
class QPoint;
class DeviceListView;
class QWidget;
class StatusLine;

// What a device list offers beyond picking a row: a context menu and keys to open the picked
// device's web page, copy its row or cells, and export the list as it is shown.
class ListActions final : public QObject
{
    Q_OBJECT

public:
    // The entries are children of `view`, found by their object names (OpenWebPage,
    // OpenSecureWebPage, CopyRow, CopyMac, CopyIp, ExportList). Export is also a key of `window`
    // while the list is the one shown.
    ListActions(DeviceListView& view, DeviceFamily family, StatusLine& status, QWidget& window);

    // Entries for many devices at once, after the others: Assign addresses (AssignAddresses,
    // Ctrl+Shift+A) for the selected rows and Import plan (ImportPlan, Ctrl+O).
    void AddCommissioning(std::function<void()> assign, std::function<void()> import);
    // Entries for the devices' labels: Name this device (NameDevice, F2) for the picked row and
    // Names from a file (NamesFromFile) for the selected rows.
    void AddLabels(std::function<void()> name, std::function<void()> fromFile);
    // Entries for a saved inventory, last: Compare with inventory (CompareInventory, Ctrl+I) and
    // Clear comparison (ClearComparison, Ctrl+Alt+I), enabled while `compared` says so.
    void AddInventory(std::function<void()> compare, std::function<void()> clear,
                      std::function<bool()> compared);

    void SetShown(bool shown);
    // `at` in the view's viewport.
    void ShowMenu(const QPoint& at);

    void OpenWebPage(bool secure);
    // The secure page when the device offers one, else the plain one: double click and Enter.
    void OpenPreferredWebPage();
    void CopyRow();
    void CopyCell(std::size_t column);
    void ExportList();
    // Enables the entries that fit the picked row, the selection and the comparison.
    void UpdateEntries();

private:
    QAction& Entry(const char* name, const QString& text, std::function<void()> handler);
    WebPage PageOf(int row, bool secure) const;
    // The list's accessible description tells every entry's key.
    void DescribeKeys();

    DeviceListView& m_view;
    DeviceFamily m_family;
    StatusLine& m_status;
    QMenu* m_menu;
    QAction* m_openPage = nullptr;
    QAction* m_openSecurePage = nullptr;
    QAction* m_copyRow;
    QAction* m_copyMac;
    QAction* m_copyIp;
    QAction* m_export;
    QAction* m_assign = nullptr;
    QAction* m_import = nullptr;
    QAction* m_clearComparison = nullptr;
    QAction* m_name = nullptr;
    QAction* m_namesFromFile = nullptr;
    std::function<bool()> m_compared;
};
