// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/startup.h"
#include "protocol/columns.h"

#include <optional>
#include <QRect>
#include <QSettings>
#include <QString>
#include <vector>

// What the window keeps from one run to the next: the adapter chosen (by name), the tab shown,
// each list's sorting and column widths, the window's place, and the commissioning dialog's
// last netmask and gateway, whether Keep searching notifies the desktop. Nothing about any device.
// A file that cannot be read, or a value that makes no sense, reads as the default.
class WindowSettings final
{
public:
    // The desktop's configuration folder's netfindra/netfindra.conf.
    static QString UserFile();

    // A link is followed to the file it names; a file that is no regular file (a device, a
    // folder, a link to one) is read as the defaults and never written.
    explicit WindowSettings(const QString& file);

    // Where settings kept in `file` may be written: the file, or the regular file a link
    // names; nothing when it is there and no regular file.
    static std::optional<QString> WritableFile(const QString& file);

    // The user's labels file, beside the settings: for the desktop's file, Labels::UserFile().
    QString LabelsFile() const;

    // Back to the defaults (--reset-settings).
    void Clear();

    // Empty when none was kept.
    QString Adapter() const;
    void KeepAdapter(const QString& name);

    // The tab's index, when one of `tabs` was kept.
    std::optional<int> Tab(int tabs) const;
    void KeepTab(int tab);

    struct Sorting
    {
        int column = -1; // -1: the order the devices answered in
        Qt::SortOrder order = Qt::AscendingOrder;
    };
    std::optional<Sorting> SortingOf(DeviceFamily family, int columns) const;
    void KeepSorting(DeviceFamily family, Sorting sorting);

    // One width for each of `columns`, or empty.
    std::vector<int> WidthsOf(DeviceFamily family, int columns) const;
    void KeepWidths(DeviceFamily family, const std::vector<int>& widths);

    std::optional<WindowPlace> KeptWindowPlace() const;
    void KeepWindowPlace(const WindowPlace& place);

    // The last netmask and gateway a range was sent with; empty when none.
    QString CommissionNetmask() const;
    QString CommissionGateway() const;
    void KeepCommission(const QString& netmask, const QString& gateway);

    // Whether Keep searching notifies the desktop of devices that appear or go; off unless kept.
    bool Notifying() const;
    void KeepNotifying(bool on);

private:
    QSettings m_settings;
    QString m_file;
};
