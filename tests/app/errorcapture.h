// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/errorreport.h"
#include "tests/app/qtprinters.h"

#include <QStringList>

// While alive, errors meant for the user are collected here instead of shown.
class ErrorCapture final
{
public:
    ErrorCapture() : m_previous(SetErrorSink([this](const QString& text) { m_texts.append(text); }))
    {}
    ~ErrorCapture() { SetErrorSink(std::move(m_previous)); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    const QStringList& Texts() const { return m_texts; }
    void Clear() { m_texts.clear(); }

private:
    QStringList m_texts;
    ErrorSink m_previous;
};
