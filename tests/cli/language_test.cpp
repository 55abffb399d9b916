// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's messages speak the user's language; its records never change with it.
#include "tests/cli/clifixture.h"

#include <regex>
#include <string>

namespace {

using CliLanguageTest = CliTest;

// Starts from the test's own environment. LANGUAGE, LC_ALL and LC_MESSAGES are removed so that
// none of them, if set, can decide the messages' language ahead of the LANG put in here.
QProcessEnvironment Locale(const char* lang)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("LANG"), QString::fromLatin1(lang));
    return environment;
}

// The records with the times of their verdicts left out: two runs are not at one second.
std::string Timeless(const std::string& records)
{
    // Matches a date-time to the second followed by Z or a ±hh:mm offset. Each match is replaced
    // with "TIME", so two runs differ only where their verdicts were timed.
    static const std::regex time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d))");
    return std::regex_replace(records, time, "TIME");
}

// Each command runs three times: under C, under a German LANG, and with --lang de under C. All
// three outputs must be equal once times are masked. The --lang run's stderr must equal the
// German-locale run's, so the option and the locale choose the same messages.
TEST_F(CliLanguageTest, RecordsAreByteForByteTheSameInEveryLanguage)
{
    // One simulator, so that every run hears the devices in the same order.
    const auto json = Devices(1, {"--family", "json", "--count", "3"});
    const QString plan = QString::fromStdString(
        File("mac,ip,netmask,gateway\n02-00-00-00-00-01,10.201.1.40,255.255.255.0,10.201.1.1\n"
             "02-00-00-00-00-77,10.201.1.41,255.255.255.0,10.201.1.1\n"));
    const QStringList commands[] = {
        {"adapters", "--format", "json"},
        {"search", "--adapter", "nfeth0", "--wait", "0.5", "--format", "table"},
        {"search", "--adapter", "nfeth0", "--wait", "0.5", "--format", "csv"},
        {"search", "--adapter", "nfeth0", "--wait", "0.5", "--format", "json"},
        {"configure", "--adapter", "nfeth0", "--from", plan, "--wait", "0.5", "--dry-run",
         "--format", "csv"},
        {"configure", "--adapter", "nfeth0", "--from", plan, "--wait", "0.5", "--dry-run",
         "--format", "table"},
    };
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(' ').toStdString());
        const Run english = Cli(command, Locale("C"));
        const Run german = Cli(command, Locale("de_DE.UTF-8"));
        const Run asked = Cli(QStringList{"--lang", "de"} + command, Locale("C"));
        EXPECT_EQ(german.exitCode, english.exitCode);
        // Two empty outputs would pass the comparisons below without proving anything.
        EXPECT_FALSE(english.out.empty());
        EXPECT_EQ(Timeless(german.out), Timeless(english.out));
        EXPECT_EQ(Timeless(asked.out), Timeless(english.out));
        EXPECT_EQ(asked.err, german.err);
    }
    // Its messages are German: a device not found, and the summary's results.
    const Run german =
        Cli({"configure", "--adapter", "nfeth0", "--from", plan, "--wait", "0.5", "--dry-run"},
            Locale("de_DE.UTF-8"));
    // The plan's device 02-00-00-00-00-77 is not among the simulator's three. The German summary
    // names the results "würde-senden" and "nicht-gefunden", while the JSON record keeps
    // "would-send".
    EXPECT_NE(german.err.find("würde-senden"), std::string::npos) << german.err;
    EXPECT_NE(german.err.find("nicht-gefunden"), std::string::npos) << german.err;
    EXPECT_NE(german.out.find("\"would-send\""), std::string::npos) << german.out;
}

// de_AT still gets German help, so a German locale of any region is enough. French falls back to
// English. An explicit --lang fr first warns which languages exist, then goes on to report the
// unknown command. With no simulator in this test, the last case's search hears nothing and exits
// 3.
TEST_F(CliLanguageTest, MessagesAndHelpSpeakTheLocalesLanguage)
{
    const struct
    {
        QStringList arguments;
        const char* lang;
        int exitCode;
        // Only a prefix is compared, so the rest of a message, such as the advice after "prüfen,
        // ob ", may vary.
        std::string start; // of stderr, else of stdout
    } cases[] = {
        {{"search"}, "de_DE.UTF-8", 2, "netfindra-cli: --adapter fehlt\n"},
        {{"search"}, "C", 2, "netfindra-cli: --adapter is required\n"},
        {{"search"}, "fr_FR.UTF-8", 2, "netfindra-cli: --adapter is required\n"},
        {{"--lang=de", "search"}, "C", 2, "netfindra-cli: --adapter fehlt\n"},
        {{"--help"}, "de_AT", 0, "Aufruf: netfindra-cli BEFEHL [OPTION]...\n"},
        {{"--help"}, "C", 0, "Usage: netfindra-cli COMMAND [OPTION]...\n"},
        {{"--lang", "fr", "frobnicate"},
         "C",
         2,
         "netfindra-cli: there is no translation for 'fr', so the texts stay English "
         "(languages: en, de)\nnetfindra-cli: unknown command 'frobnicate'"},
        {{"search", "--adapter", "nfeth0", "--wait", "0.2", "--family", "json"},
         "de_DE.UTF-8",
         3,
         "netfindra-cli: kein Gerät hat an nfeth0 (10.201.1.1/24) geantwortet: prüfen, ob "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString() + " LANG=" + c.lang);
        const Run run = Cli(c.arguments, Locale(c.lang));
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Help is printed to stdout, so when stderr is empty the prefix is checked there.
        const std::string& said = run.err.empty() ? run.out : run.err;
        EXPECT_TRUE(said.starts_with(c.start)) << said;
    }
}

} // namespace
