// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/errorreport.h"
#include "app/startup.h"
#include "app/utility.h"

#include <cstdio>
#include <memory>
#include <QApplication>

int main(int argc, char** argv)
{
    if (const std::optional<int> exitCode = TakeCommandLine(argc, argv, stdout, stderr)) {
        return *exitCode;
    }
    // Qt would abort on a missing display with a message about its platform plugin.
    if (!HasDisplay()) {
        std::fputs("netfindra: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are "
                   "unset). Run it on a desktop, try scripts/demo under Xvfb, or use "
                   "netfindra-cli.\n",
                   stderr);
        return 1;
    }
    KeepSessionBusFromStarting();
    TerminationSignals termination;
    QApplication application(argc, argv);
    termination.QuitOnThem();
    std::unique_ptr<TForm1> form;
    // A window that cannot be made (its listener port taken, say) is reported, never shown.
    ReportingErrors([&form] { form = std::make_unique<TForm1>(); });
    if (!form) {
        return 1;
    }
    form->show();
    return QApplication::exec();
}
