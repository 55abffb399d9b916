// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/errorreport.h"
#include "app/parentconsole.h"
#include "app/startup.h"
#include "app/utility.h"
#include "app/windowsettings.h"
#include "search/common/stopsignals.h"
#include "search/searchcontroller.h"
#include "search/transport/udplink.h"
#include "translations/languages.h"

#include <cstdio>
#include <memory>
#include <QApplication>

int main(int argc, char** argv)
{
    const StartOptions options = ReadCommandLine(argc, argv);
    if (options.action != StartOptions::Action::Open || !HasDisplay()) {
        const QCoreApplication application(argc, argv);
        const Translations speaking(WantedLanguages(options.language, ProcessEnvironment));
        AnswerInParentConsole();
        return AnswerWithoutWindow(options, stdout, stderr);
    }
    KeepSessionBusFromStarting();
    QApplication application(argc, argv);
    const Translations speaking(WantedLanguages(options.language, ProcessEnvironment));
    if (const std::optional<QString> unmet = speaking.Unmet(options.language)) {
        std::fprintf(stderr, "netfindra: %s\n", unmet->toUtf8().constData());
    }
    // SIGTERM and SIGINT end the program as closing the window would.
    const StopSignals stop;
    QObject::connect(&stop, &StopSignals::Stopped, &application, [] {
        QApplication::closeAllWindows();
        QApplication::quit();
    });
    WindowSettings settings(WindowSettings::UserFile());
    if (options.resetSettings) {
        settings.Clear();
    }
    // The core the window is handed: the host's sockets and adapters, the search over them.
    UdpLink link;
    SearchController search(link, TakeHostAdapters);
    std::unique_ptr<TForm1> form;
    // A window that cannot be made (its listener port taken, say) is reported, never shown.
    ReportingErrors(
        [&form, &search, &settings] { form = std::make_unique<TForm1>(search, &settings); });
    if (!form) {
        return 1;
    }
    form->show();
    return QApplication::exec();
}
