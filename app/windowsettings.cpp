// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowsettings.h"

#include "app/errorreport.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Widths a header can take; anything else in the file is not a width.
constexpr int kLeastWidth = 8;
// A width outside 8 to 4000 pixels makes WidthsOf discard every kept width of that list.
constexpr int kWidestWidth = 4000;

// The prefix puts each family's keys in its own INI group, e.g. "list-json/sort-column".
QString ListGroup(DeviceFamily family)
{
    return family == DeviceFamily::Json ? QStringLiteral("list-json/")
                                        : QStringLiteral("list-text/");
}

// Text that is not a whole number gives nothing rather than QVariant's 0, so junk is never taken
// for column 0 or width 0.
std::optional<int> Number(const QVariant& value)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

} // namespace

QString WindowSettings::UserFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("netfindra/netfindra.conf"));
}

// Built from the path as given, not from where a link leads, so the labels sit beside the name the
// user sees.
QString WindowSettings::LabelsFile() const
{
    return QFileInfo(m_file).dir().filePath(QStringLiteral("labels.csv"));
}

// A missing or regular file is used as it is; a folder or device gives nothing; a link to a
// regular file gives its canonical path; a dangling link gives its target, where the first write
// creates the file.
std::optional<QString> WindowSettings::WritableFile(const QString& file)
{
    // QSettings writes a new file and renames it over the old one, which would replace a link,
    // or the device it names, with a settings file.
    const QFileInfo info(file);
    if (!info.isSymLink()) {
        return !info.exists() || info.isFile() ? std::optional<QString>(file) : std::nullopt;
    }
    if (info.exists()) {
        return info.isFile() ? std::optional<QString>(info.canonicalFilePath()) : std::nullopt;
    }
    return info.symLinkTarget(); // a new file where the link points
}

WindowSettings::WindowSettings(const QString& file)
    : m_settings(WritableFile(file).value_or(QString()), QSettings::IniFormat), m_file(file)
{
    // WritableFile is asked again here to tell apart a path that must not be written from a file
    // that exists but could not be parsed.
    if (!WritableFile(file)) {
        qCWarning(lcWindow) << file
                            << "is no regular file, so the window's settings are neither read "
                               "from it nor kept in it";
    } else if (m_settings.status() != QSettings::NoError) {
        qCWarning(lcWindow) << "the settings in" << file
                            << "could not be read; the window starts from the defaults";
    }
}

void WindowSettings::Clear()
{
    m_settings.clear();
}

QString WindowSettings::Adapter() const
{
    return m_settings.value(QStringLiteral("adapter")).toString();
}

void WindowSettings::KeepAdapter(const QString& name)
{
    m_settings.setValue(QStringLiteral("adapter"), name);
}

// Only an index inside the tab count survives: with 2 tabs a kept 2, -1 or "x" gives nothing.
std::optional<int> WindowSettings::Tab(int tabs) const
{
    const std::optional<int> tab = Number(m_settings.value(QStringLiteral("tab")));
    return tab && *tab >= 0 && *tab < tabs ? tab : std::nullopt;
}

void WindowSettings::KeepTab(int tab)
{
    m_settings.setValue(QStringLiteral("tab"), tab);
}

// Both keys must be valid together; -1 is accepted as the answer order, so with 5 columns the
// allowed range is -1 to 4, and an order other than the exact words "ascending" or "descending"
// rejects the pair.
std::optional<WindowSettings::Sorting> WindowSettings::SortingOf(DeviceFamily family,
                                                                 int columns) const
{
    const std::optional<int> column =
        Number(m_settings.value(ListGroup(family) + QStringLiteral("sort-column")));
    const QString order =
        m_settings.value(ListGroup(family) + QStringLiteral("sort-order")).toString();
    if (!column || *column < -1 || *column >= columns ||
        (order != QLatin1String("ascending") && order != QLatin1String("descending"))) {
        return std::nullopt;
    }
    return Sorting{*column,
                   order == QLatin1String("ascending") ? Qt::AscendingOrder : Qt::DescendingOrder};
}

// Written as words rather than Qt's enum numbers, the same words SortingOf accepts.
void WindowSettings::KeepSorting(DeviceFamily family, Sorting sorting)
{
    m_settings.setValue(ListGroup(family) + QStringLiteral("sort-column"), sorting.column);
    m_settings.setValue(ListGroup(family) + QStringLiteral("sort-order"),
                        sorting.order == Qt::AscendingOrder ? QStringLiteral("ascending")
                                                            : QStringLiteral("descending"));
}

// All or nothing: a count differing from `columns` (a column added or removed), or any single bad
// entry, gives an empty list so the header keeps its own widths.
std::vector<int> WindowSettings::WidthsOf(DeviceFamily family, int columns) const
{
    const QStringList kept =
        m_settings.value(ListGroup(family) + QStringLiteral("widths")).toStringList();
    if (kept.size() != columns) {
        return {};
    }
    std::vector<int> widths;
    for (const QString& text : kept) {
        const std::optional<int> width = Number(text);
        if (!width || *width < kLeastWidth || *width > kWidestWidth) {
            return {};
        }
        widths.push_back(*width);
    }
    return widths;
}

// Written as a list of strings so that WidthsOf can check each entry with Number.
void WindowSettings::KeepWidths(DeviceFamily family, const std::vector<int>& widths)
{
    QStringList texts;
    for (const int width : widths) {
        texts << QString::number(width);
    }
    m_settings.setValue(ListGroup(family) + QStringLiteral("widths"), texts);
}

// Kept as x, y, width and height; any missing or non-numeric field, or a non-positive size,
// discards the whole place, and a missing maximised flag reads as false.
std::optional<WindowPlace> WindowSettings::KeptWindowPlace() const
{
    const QStringList kept = m_settings.value(QStringLiteral("window/geometry")).toStringList();
    if (kept.size() != 4) {
        return std::nullopt;
    }
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> number = Number(kept[i]);
        if (!number) {
            return std::nullopt;
        }
        numbers[i] = *number;
    }
    const QRect geometry(numbers[0], numbers[1], numbers[2], numbers[3]);
    if (geometry.width() <= 0 || geometry.height() <= 0) {
        return std::nullopt;
    }
    return WindowPlace{geometry, m_settings.value(QStringLiteral("window/maximised")).toBool()};
}

void WindowSettings::KeepWindowPlace(const WindowPlace& place)
{
    const QRect& geometry = place.geometry;
    m_settings.setValue(QStringLiteral("window/geometry"),
                        QStringList{QString::number(geometry.x()), QString::number(geometry.y()),
                                    QString::number(geometry.width()),
                                    QString::number(geometry.height())});
    m_settings.setValue(QStringLiteral("window/maximised"), place.maximised);
}

QString WindowSettings::CommissionNetmask() const
{
    return m_settings.value(QStringLiteral("commission/netmask")).toString();
}

QString WindowSettings::CommissionGateway() const
{
    return m_settings.value(QStringLiteral("commission/gateway")).toString();
}

void WindowSettings::KeepCommission(const QString& netmask, const QString& gateway)
{
    m_settings.setValue(QStringLiteral("commission/netmask"), netmask);
    m_settings.setValue(QStringLiteral("commission/gateway"), gateway);
}

// A missing key reads as an empty string, so notifying stays off.
bool WindowSettings::Notifying() const
{
    // Only what was written counts: a hand-edited "yes" is no consent to be interrupted.
    return m_settings.value(QStringLiteral("watch/notify")).toString() == QLatin1String("true");
}

void WindowSettings::KeepNotifying(bool on)
{
    m_settings.setValue(QStringLiteral("watch/notify"), on);
}
