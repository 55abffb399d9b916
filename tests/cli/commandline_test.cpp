// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commandline.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <vector>
#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace {

// The list is taken by value so the program name can be prepended as argv[0] without touching the
// caller's list; terminal selects the defaults for output to a terminal.
Command Parse(QStringList arguments, bool terminal = false)
{
    arguments.prepend("netfindra-cli");
    const std::optional<Command> command = ParseCommandLine(arguments, terminal);
    // A parse that yields no command is turned into an exception, so every caller receives a
    // Command value directly.
    if (!command) {
        throw std::logic_error("no command");
    }
    return *command;
}

// How the system words a missing file, which is its own text on each system.
std::string MissingFileText(const char* path)
{
    QFile file(path);
    // Opening a path that does not exist fails, and errorString then holds the system's own
    // wording, which the expected refusal is built from.
    file.open(QIODevice::ReadOnly);
    return file.errorString().toStdString();
}

// Gives the UsageError's message, or "accepted" when parsing succeeds; any other exception
// propagates out and fails the test.
std::string Refusal(QStringList arguments)
{
    try {
        Parse(std::move(arguments));
    } catch (const UsageError& error) {
        return error.what();
    }
    return "accepted";
}

TEST(CommandLine, TheDefaultsAreThoseAScriptExpects)
{
    // std::get throws if the parse produced any other command kind, which fails the test.
    const auto search = std::get<SearchCommand>(Parse({"search", "--adapter", "eth0"}));
    EXPECT_EQ(search.adapter, "eth0");
    EXPECT_FALSE(search.family.has_value());
    // 2000 ms is the default wait of a search.
    EXPECT_EQ(search.waitMs, 2000);
    EXPECT_EQ(search.format, Format::Jsonl);
    // The same arguments choose a table when output goes to a terminal and JSON lines otherwise.
    EXPECT_EQ(std::get<SearchCommand>(Parse({"search", "--adapter", "eth0"}, true)).format,
              Format::Table);
    // The adapters command defaults to JSON.
    EXPECT_EQ(std::get<AdaptersCommand>(Parse({"adapters"})).format, Format::Json);

    const auto configure = std::get<ConfigureCommand>(
        Parse({"configure", "--adapter", "all", "--mac", "00-11-22-33-44-55", "--ip", "10.0.0.2",
               "--netmask", "255.0.0.0", "--gateway", "10.0.0.1"}));
    // Configure verifies for 5000 ms by default.
    EXPECT_EQ(configure.verifyMs, 5000);
    // The --mac, --ip, --netmask and --gateway options given together make one device, and none of
    // dhcp or family is set unless it is asked for.
    ASSERT_EQ(configure.devices.size(), 1u);
    EXPECT_FALSE(configure.devices[0].dhcp.has_value());
    EXPECT_FALSE(configure.devices[0].family.has_value());
}

// A program every system has on its PATH.
#ifdef Q_OS_WIN
constexpr const char* kOnPath = "cmd";
#else
// Used for any non-Windows build, not only Linux.
constexpr const char* kOnPath = "true";
#endif

TEST(CommandLine, AWatchHookIsAProgramFoundNowWithItsArgumentsInOrder)
{
    const auto watch =
        std::get<WatchCommand>(Parse({"watch", "--adapter", "a", "--exec", kOnPath, "--exec-arg",
                                      "-x", "--exec-arg", "two words", "--exec-arg", "-x"}));
    ASSERT_TRUE(watch.hook.has_value());
    // The program is looked up on PATH while parsing and stored as an absolute path; baseName
    // drops a suffix such as ".exe".
    EXPECT_EQ(QFileInfo(watch.hook->program).baseName(), QLatin1String(kOnPath))
        << watch.hook->program.toStdString();
    EXPECT_TRUE(QFileInfo(watch.hook->program).isAbsolute()) << watch.hook->program.toStdString();
    EXPECT_EQ(watch.hook->arguments, (QStringList{"-x", "two words", "-x"}));
    // A hook without --exec-timeout gets 60000 ms.
    EXPECT_EQ(watch.hook->timeoutMs, 60000);
    // Without --exec there is no hook at all.
    EXPECT_FALSE(std::get<WatchCommand>(Parse({"watch", "--adapter", "a"})).hook.has_value());
}

TEST(CommandLine, EveryBadValueIsRefusedWithItsReason)
{
    // These device settings are added to the configure cases so that each one is refused for the
    // option under test and not because a required setting is missing.
    const QStringList device{"--mac",     "00-11-22-33-44-55", "--ip",      "10.0.0.2",
                             "--netmask", "255.0.0.0",         "--gateway", "10.0.0.1"};
    struct Case
    {
        QStringList arguments;
        std::string refusal;
    };
    // The cases sit just outside each accepted range, for example --every 0.1 below its 0.2
    // minimum and --wait 0.05 below 0.1; "nan" is refused as well, and /etc/passwd exists but is
    // not a program that can be run.
    const Case cases[] = {
        {{}, "a command is needed: adapters, search, configure, diff or watch (see --help)"},
        {{"watch", "--adapter", "a", "--every", "0.1"},
         "--every wants seconds from 0.2 to 3600, not '0.1'"},
        {{"watch", "--adapter", "a", "--gone-after", "0"},
         "--gone-after wants a number of searches from 1 to 1000, not '0'"},
        {{"watch", "--adapter", "a", "--format", "json"},
         "--format wants table, csv or jsonl for watch, not 'json'"},
        {{"watch", "--adapter", "a", "--exec", "no-such-hook-program"},
         "--exec wants a program that can be run, and 'no-such-hook-program' is none"},
        {{"watch", "--adapter", "a", "--exec", "/etc/passwd"},
         "--exec wants a program that can be run, and '/etc/passwd' is none"},
        {{"watch", "--adapter", "a", "--exec-arg", "x"}, "--exec-arg goes with --exec"},
        {{"watch", "--adapter", "a", "--exec", kOnPath, "--exec-timeout", "0"},
         "--exec-timeout wants seconds from 1 to 3600, not '0'"},
        {{"watch", "--adapter", "a", "--exec", kOnPath, "--exec", "false"},
         "--exec is given more than once"},
        {{"diff", "a.csv", "b.csv", "c.csv"}, "unexpected argument 'c.csv'"},
        {{"diff", "/nonexistent/a.csv", "b.csv"},
         "cannot read /nonexistent/a.csv: " + MissingFileText("/nonexistent/a.csv")},
        {{"search", "--adapter", "a", "--wait", "0.05"},
         "--wait wants seconds from 0.1 to 60, not '0.05'"},
        {{"search", "--adapter", "a", "--wait", "nan"},
         "--wait wants seconds from 0.1 to 60, not 'nan'"},
        {{"search", "--adapter", "a", "--format", "xml"},
         "--format wants table, csv, json or jsonl, not 'xml'"},
        {{"adapters", "--format", "csv"}, "--format wants table or json, not 'csv'"},
        {{"search", "--adapter", "a", "extra"}, "unexpected argument 'extra'"},
        {QStringList{"configure", "--adapter", "a", "--dhcp", "maybe"} + device,
         "--dhcp wants on or off, not 'maybe'"},
        {QStringList{"configure", "--adapter", "a", "--family", "text", "--dhcp", "on"} + device,
         "refused, nothing sent: DHCP applies to the json family only"},
        {QStringList{"configure", "--adapter", "a", "--verify", "-1"} + device,
         "--verify wants seconds from 0 to 600, not '-1'"},
        {QStringList{"configure", "--adapter", "a", "--from", "x.csv"} + device,
         "--mac goes with one device, not with --from"},
        {{"configure", "--adapter", "a", "--mac", "m"}, "--ip is required"},
    };
    for (const Case& c : cases) {
        // The trace shows the arguments joined by spaces; the empty case shows an empty trace.
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(Refusal(c.arguments), c.refusal);
    }
}

TEST(CommandLine, DevicesAreCheckedTogetherBeforeAnythingIsSent)
{
    // Every device gets the same netmask and gateway and no DHCP setting; only MAC, IP, family and
    // file line vary between cases.
    const auto device = [](std::string mac, std::string ip, std::optional<DeviceFamily> family,
                           int line) {
        return WantedDevice{
            std::move(mac), std::move(ip), "255.255.255.0", "10.0.0.1", std::nullopt, family, line};
    };
    struct Case
    {
        const char* name;
        std::vector<WantedDevice> devices;
        std::string refusal;
    };
    // The same MAC "a,b" gets different refusals depending on whether a family is given; MACs
    // differing only in case count as the same; two bad rows are reported together, joined by ";
    // ".
    const Case cases[] = {
        {"good", {device("a", "10.0.0.2", {}, 2), device("b", "10.0.0.3", {}, 3)}, ""},
        {"comma in a MAC of unknown family",
         {device("a,b", "10.0.0.2", {}, 2)},
         "refused, nothing sent: line 2: MAC \"a,b\" holds a comma"},
        {"a MAC in no usual spelling, sent without a discovery",
         {device("a,b", "10.0.0.2", DeviceFamily::Json, 2)},
         "refused, nothing sent: line 2: MAC \"a,b\" is neither six bytes in a usual spelling "
         "(02-00-00-00-01-02, 02:00:00:00:01:02, 0200.0000.0102, 020000000102) nor the MAC of a "
         "device heard"},
        {"MAC twice, whatever the case",
         {device("aa", "10.0.0.2", {}, 2), device("AA", "10.0.0.3", {}, 5)},
         "refused, nothing sent: line 5: MAC AA is given again (first on line 2)"},
        {"empty MAC",
         {device("", "10.0.0.2", {}, 2)},
         "refused, nothing sent: line 2: no MAC address"},
        {"two problems",
         {device("a", "1.2.3", {}, 2), device("b", "1.2.3.4.5", {}, 3)},
         "refused, nothing sent: line 2: IP \"1.2.3\" is not an IPv4 address; line 3: IP "
         "\"1.2.3.4.5\" is not an IPv4 address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // For the "good" case, refusal is empty, so an unexpected throw fails the test; for
            // the others, returning normally fails at the EXPECT below.
            CheckDevices(c.devices);
            EXPECT_EQ(c.refusal, "");
        } catch (const UsageError& error) {
            EXPECT_EQ(error.what(), c.refusal);
        }
    }
}

// The files a hostile site leaves, as --from, --compare and diff are given them.
TEST(CommandLine, HostileFilesAreReadOrRefusedBeforeAnythingIsSent)
{
    // The folder and everything written into it are removed when it goes out of scope.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Any short write throws, so a case never runs against a truncated file.
    const auto file = [&folder](const char* name, const std::string& text) {
        const QString path = folder.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(text.data(), static_cast<qint64>(text.size())) !=
                static_cast<qint64>(text.size())) {
            throw std::runtime_error("cannot write " + path.toStdString());
        }
        return path;
    };
    // An IP given as a number whose exponent lies far outside a double's range; diff must still
    // accept it.
    const QString number =
        file("number.json", "[{\"mac\":\"02-00-00-00-00-01\",\"family\":\"json\","
                            "\"ip\":1.0000000001e-2147483639}]");
    // 200000 nested brackets: the file must be refused because its first record is not an object,
    // rather than by failing while reading.
    const QString deep = file("deep.json", std::string(200000, '[') + std::string(200000, ']'));
    // Deep nesting inside one field of an otherwise valid record is accepted by diff.
    const QString deepField =
        file("field.json", "[{\"mac\":\"02-00-00-00-00-01\",\"family\":\"json\",\"ip\":" +
                               std::string(50000, '[') + std::string(50000, ']') + "}]");
    const QString wide = file("wide.csv", "mac,ip,netmask,gateway\n" + std::string(10 << 20, 'm') +
                                              ",10.0.0.2,255.0.0.0,10.0.0.1\n");
    // The explicit length of 8 keeps the embedded NUL bytes; the file begins with FF FE, the
    // UTF-16 little-endian byte order mark.
    const QString utf16 = file("utf16.csv", std::string("\xFF\xFEm\0a\0c\0", 8));
    const QStringList configure{"configure", "--adapter", "a", "--from"};
    struct Case
    {
        QStringList arguments;
        std::string refusal;
    };
    std::vector<Case> cases = {
        {{"diff", number, number}, "accepted"},
        {{"diff", deepField, number}, "accepted"},
        {{"diff", deep, number},
         deep.toStdString() + ", record 1: not an object, so this is no "
                              "inventory"},
        {configure + QStringList{wide},
         wide.toStdString() + ", line 2: a field of more than 16384 bytes"},
        {configure + QStringList{utf16}, utf16.toStdString() + " is UTF-16: save it as UTF-8"},
    };
#ifdef Q_OS_UNIX
    // A device that never ends, as a POSIX system names it.
    cases.push_back(
        {configure + QStringList{"/dev/zero"}, "cannot read /dev/zero: larger than 16 MiB"});
    // Reading stops at the 16 MiB limit, so an endless source is refused instead of being read
    // forever.
    cases.push_back({{"diff", "/dev/zero", number}, "cannot read /dev/zero: larger than 16 MiB"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(Refusal(c.arguments), c.refusal);
    }
}

#ifdef Q_OS_LINUX
// A shell's --from <(…) hands over a pipe by its /proc name.
TEST(CommandLine, APlanFromAPipeIsRead)
{
    int ends[2];
    // ends[0] is the read end and ends[1] the write end.
    ASSERT_EQ(pipe(ends), 0);
    const std::string plan = "mac,ip,netmask,gateway\n00-11-22-33-44-55,10.0.0.2,255.0.0.0,"
                             "10.0.0.1\n";
    // The whole plan is written before the parse; at about 70 bytes it is far smaller than a
    // pipe's buffer, so the write does not block.
    ASSERT_EQ(write(ends[1], plan.data(), plan.size()), static_cast<ssize_t>(plan.size()));
    // Closing the write end lets the reader see end of file after the plan.
    close(ends[1]);
    const auto configure =
        std::get<ConfigureCommand>(Parse({"configure", "--adapter", "a", "--from",
                                          QStringLiteral("/proc/self/fd/%1").arg(ends[0])}));
    // The read end is closed only after the parse, because the parse itself reads the pipe.
    close(ends[0]);
    ASSERT_EQ(configure.devices.size(), 1u);
    EXPECT_EQ(configure.devices[0].ip, "10.0.0.2");
}
#endif

} // namespace
