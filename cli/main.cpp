// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/standardstreams.h"
#include "search/configuration/configurationrun.h"
#include "translations/languages.h"

#include <exception>
#include <QCoreApplication>
#include <variant>

namespace {

// Every failure leaves through here: it is logged under lcCli, said on standard error, and its
// code becomes main's return value.
int Fail(int code, const QString& text)
{
    qCDebug(lcCli) << "exit" << code << ":" << text;
    Say(text);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareStandardStreams();
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    // This runs before the parse; ParseCommandLine gets the argument list as TakeLanguage leaves
    // it.
    const QString language = TakeLanguage(arguments);
    const Translations speaking(WantedLanguages(language, ProcessEnvironment));
    // A language that cannot be met is only said, and the command still runs.
    if (const std::optional<QString> unmet = speaking.Unmet(language)) {
        Say(*unmet);
    }
    try {
        const std::optional<Command> command =
            ParseCommandLine(arguments, StandardOutputIsTerminal());
        // With no command to run, the program exits with 0.
        if (!command) {
            return 0;
        }
        return std::visit(
            [](const auto& chosen) {
                using Chosen = std::decay_t<decltype(chosen)>;
                if constexpr (std::is_same_v<Chosen, AdaptersCommand>) {
                    return RunAdapters(chosen);
                } else if constexpr (std::is_same_v<Chosen, SearchCommand>) {
                    return RunSearch(chosen);
                } else if constexpr (std::is_same_v<Chosen, ConfigureCommand>) {
                    return RunConfigure(chosen);
                } else if constexpr (std::is_same_v<Chosen, DiffCommand>) {
                    return RunDiff(chosen);
                } else {
                    // Every alternative not named above goes to RunWatch.
                    return RunWatch(chosen);
                }
            },
            *command);
    } catch (const UsageError& error) {
        // Usage errors and refusals exit with 2, and other std::exception types with 1. The
        // catches are tried in order, so the catch that exits with 1 must stay last.
        return Fail(2, QString::fromUtf8(error.what()));
    } catch (const RefusedError& error) {
        QString reasons = error.Reasons().join(QStringLiteral("; "));
        // Only a refusal of Kind::Asked gets the --force hint.
        if (error.What() == RefusedError::Kind::Asked) {
            reasons += QCoreApplication::translate("Cli", " (--force sends them all the same)");
        }
        return Fail(2,
                    QCoreApplication::translate("Cli", "refused, nothing sent: %1").arg(reasons));
    } catch (const std::exception& error) {
        return Fail(1, QString::fromUtf8(error.what()));
    }
}
