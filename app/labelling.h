// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/columns.h"

#include <functional>
#include <optional>
#include <QObject>
#include <QString>
#include <QStringList>

class KeptLabels;
class QAbstractItemView;
class StatusLine;
class QWidget;

// The window's names for devices: a device named from its row's menu, the selected devices
// named from a column of a plan or an inventory, kept in the user's labels file.
class Labelling final : public QObject
{
    Q_OBJECT

public:
    Labelling(KeptLabels& labels, StatusLine& status, QWidget& window);

    // Asks for the picked device's label; an empty one takes it away.
    void NameDevice(const QAbstractItemView& view, DeviceFamily family);
    // Asks for a file and one of its columns, shows what would change, and names the selected
    // devices the file lists by MAC. An empty cell leaves a label as it is.
    void NamesFromFile(const QAbstractItemView& view, DeviceFamily family);

private:
    KeptLabels& m_labels;
    StatusLine& m_status;
    QWidget& m_window;
};

// A device's label as the user types it: a small dialog unless tests have set an answer.
// Nothing when the user cancelled.
using NameQuestion = std::function<std::optional<QString>(QWidget* parent, const QString& mac,
                                                          const QString& label)>;
NameQuestion SetNameQuestion(NameQuestion question);

// Which of a file's columns the labels are taken from: the index in `columns`, or nothing when
// the user cancelled.
using ColumnQuestion =
    std::function<std::optional<int>(QWidget* parent, const QStringList& columns)>;
ColumnQuestion SetColumnQuestion(ColumnQuestion question);
