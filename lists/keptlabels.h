// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/records/labels.h"

#include <optional>
#include <QObject>
#include <QString>
#include <vector>

// The window's labels: those of the user's file, shown in the lists and changed through it.
class KeptLabels final : public QObject
{
    Q_OBJECT

public:
    // Reads `path`; an empty path keeps the labels for this run alone. A file that cannot be
    // read is left as it is: Problem() says why, and it is read again at the next change.
    explicit KeptLabels(QString path, QObject* parent = nullptr);

    const Labels& Current() const { return m_labels; }
    const QString& Path() const { return m_path; }
    const std::optional<QString>& Problem() const { return m_problem; }

    // Makes the changes in the file, and so in the lists. Throws LabelsError, nothing changed.
    void Change(const std::vector<LabelChange>& changes);

signals:
    void Changed();

private:
    QString m_path;
    Labels m_labels;
    std::optional<QString> m_problem;
};
