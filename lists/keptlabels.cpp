// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/keptlabels.h"

#include "search/common/logging.h"

#include <utility>

KeptLabels::KeptLabels(QString path, QObject* parent) : QObject(parent), m_path(std::move(path))
{
    // With an empty path nothing is read. A read failure leaves the labels empty and keeps the
    // error's text as the problem.
    if (m_path.isEmpty()) {
        return;
    }
    try {
        m_labels = Labels::Read(m_path);
    } catch (const LabelsError& error) {
        qCWarning(lcSearch) << "the labels were not read:" << error.what();
        m_problem = QString::fromStdString(error.what());
    }
}

void KeptLabels::Change(const std::vector<LabelChange>& changes)
{
    // Without a file the changes are made in memory only. With one, the file's result replaces the
    // labels and clears an earlier read problem. If either step throws, Changed is not emitted.
    if (m_path.isEmpty()) {
        ApplyLabelChanges(m_labels, changes, tr("the labels"));
    } else {
        m_labels = ChangeLabels(m_path, changes);
        m_problem.reset();
    }
    emit Changed();
}
