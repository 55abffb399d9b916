// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/errorreport.h"
#include "search/common/clause.h"
#include "tests/app/errorcapture.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Each case runs through ReportingErrors, which reports an exception's message with its first
// letter raised ("bad address: none" becomes "Bad address: none"), keeps a clause opening with a
// name as written, reports an empty message as one empty text, and reports nothing when the action
// succeeds.
TEST(ReportingErrors, HandsTheErrorToTheUserAsASentence)
{
    struct Case
    {
        const char* name;
        std::function<void()> action;
        QStringList reported;
    };
    const Case cases[] = {
        {"succeeds", [] {}, {}},
        {"raises",
         [] { throw std::runtime_error("Address already in use"); },
         {"Address already in use"}},
        {"raises a derived error",
         [] { throw std::invalid_argument("bad address: none"); },
         {"Bad address: none"}},
        {"raises a clause opening with a name",
         [] { throw ClauseError("nfeth0 is down", ClauseError::Opening::Name); },
         {"nfeth0 is down"}},
        {"raises a clause",
         [] { throw ClauseError("port 55332 is already in use", ClauseError::Opening::Word); },
         {"Port 55332 is already in use"}},
        {"raises nothing to say", [] { throw std::runtime_error(""); }, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture per case starts each list empty and hands the sink back at the end of
        // the iteration.
        ErrorCapture errors;
        ReportingErrors(c.action);
        EXPECT_EQ(errors.Texts(), c.reported);
    }
}

TEST(ReportingErrors, AnEndedCaptureHandsBackToThePreviousSink)
{
    ErrorCapture outer;
    {
        ErrorCapture inner;
        ReportError("first");
        EXPECT_EQ(inner.Texts(), QStringList{"first"});
    }
    ReportError("second");
    EXPECT_EQ(outer.Texts(), QStringList{"second"});
}

} // namespace
