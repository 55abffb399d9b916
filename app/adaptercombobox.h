// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

// The adapter box: says when its list is about to open, so that the list can follow the system
// first.
class AdapterComboBox final : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        emit PopupAboutToShow();
        QComboBox::showPopup();
    }

signals:
    void PopupAboutToShow();
};
