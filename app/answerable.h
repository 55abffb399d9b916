// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <utility>

// A question the window puts to the user in a modal dialog, unless tests have set the answer:
// nothing a test drives ever waits on a box.
template <typename Signature> class Answerable;

template <typename Result, typename... Args> class Answerable<Result(Args...)> final
{
public:
    using Answer = std::function<Result(Args...)>;

    explicit Answerable(Answer dialog) : m_dialog(dialog), m_current(std::move(dialog)) {}

    Result operator()(Args... args) const { return m_current(std::forward<Args>(args)...); }

    // `answer` answers from now on, an empty one the dialog again; returns the previous one.
    Answer Set(Answer answer)
    {
        return std::exchange(m_current, answer ? std::move(answer) : m_dialog);
    }

private:
    Answer m_dialog;
    Answer m_current;
};
