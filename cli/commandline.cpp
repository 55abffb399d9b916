// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commandline.h"

#include "search/common/filetext.h"
#include "search/common/wholefile.h"
#include "search/configuration/plan.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <utility>

namespace {

// The context of this file's texts in the translations.
struct CommandLineTexts
{
    // Gives the struct a static tr() that looks texts up under the context "CommandLineTexts", the
    // same context the QT_TRANSLATE_NOOP marks below use, so their texts are found at run time.
    Q_DECLARE_TR_FUNCTIONS(CommandLineTexts)
};

// QT_TRANSLATE_NOOP only marks the text for extraction; the pointer holds the untranslated text,
// which is translated where it is used by passing it through CommandLineTexts::tr. The raw string
// opens with a newline, so it starts on a line of its own after the help text it is appended to.
constexpr const char* kExitCodes = QT_TRANSLATE_NOOP("CommandLineTexts", R"(
Exit codes:
  0  success: search found a device; configure: every device verified or already set; diff:
     nothing changed
  1  a run-time failure (port 55332 taken, adapter gone, send failed), said on stderr
  2  a usage error (unknown option, bad value, bad CSV, a file that is no inventory) or refused
     settings; nothing was sent
  3  search found nothing or fewer devices than --expect, some device did not verify, or
     diff or --compare found changes
  130, 143  configure stopped by SIGINT or SIGTERM, every result printed first)");

// Translated only when FormatOption builds the option, through CommandLineTexts::tr.
const char* const kFormatHelp =
    QT_TRANSLATE_NOOP("CommandLineTexts", "table, csv, json or jsonl (default: table on a "
                                          "terminal, else jsonl).");

// Writes the UTF-8 bytes as they are with fwrite, so a percent sign in a translated text is never
// read as a printf format.
void Print(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

// Every refusal in this file ends here as a UsageError carrying the text. Being [[noreturn]], it
// lets callers such as ParseCommandLine fall off their end after calling it.
[[noreturn]] void Refuse(const QString& text)
{
    throw UsageError(text.toStdString());
}

// Qt's parser words its errors as sentences; ours begin in lower case without a full stop.
[[noreturn]] void RefuseParse(const QCommandLineParser& parser)
{
    // For example, "Unknown option 'x'." becomes "unknown option 'x'". The emptiness check guards
    // the indexing of text[0].
    QString text = parser.errorText();
    if (!text.isEmpty()) {
        text[0] = text[0].toLower();
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    Refuse(text);
}

std::string Text(const QString& text)
{
    // Converts to UTF-8 std::string, the form in which the configure settings are stored on
    // WantedDevice.
    return text.toUtf8().toStdString();
}

// Without --format, a terminal gets Table. Otherwise records-only commands get Json and the rest
// get Jsonl. For example, adapters piped to a file prints JSON, and search piped to a file prints
// JSON lines.
Format ParseFormat(const QString& text, bool terminal, bool recordsOnly)
{
    if (text.isEmpty()) {
        return terminal ? Format::Table : (recordsOnly ? Format::Json : Format::Jsonl);
    }
    // Built once on first use. Lookups are exact and case-sensitive, so "JSON" is refused.
    static const std::map<QString, Format> kFormats{{QStringLiteral("table"), Format::Table},
                                                    {QStringLiteral("csv"), Format::Csv},
                                                    {QStringLiteral("json"), Format::Json},
                                                    {QStringLiteral("jsonl"), Format::Jsonl}};
    const auto found = kFormats.find(text);
    // Refused when the name is unknown, or when a records-only command is given csv or jsonl; for
    // example, adapters --format csv is found in the map but still refused.
    if (found == kFormats.end() ||
        (recordsOnly && found->second != Format::Table && found->second != Format::Json)) {
        // The message names the set of formats this command accepts.
        Refuse(CommandLineTexts::tr("--format wants %1, not '%2'")
                   .arg(recordsOnly ? CommandLineTexts::tr("table or json")
                                    : CommandLineTexts::tr("table, csv, json or jsonl"),
                        text));
    }
    return found->second;
}

// The search library's words for a bad value or file, as a usage error.
template <typename Read> auto Usage(Read&& read)
{
    // Turns the four library error types into UsageError with the same text; any other exception
    // passes through unchanged. The return type is whatever `read` returns.
    try {
        return std::forward<Read>(read)();
    } catch (const PlanError& error) {
        throw UsageError(error.what());
    } catch (const InventoryError& error) {
        throw UsageError(error.what());
    } catch (const FileError& error) {
        throw UsageError(error.what());
    } catch (const LabelsError& error) {
        throw UsageError(error.what());
    }
}

Inventory ReadInventoryFile(const QString& path)
{
    // Reads the whole file, whatever its kind, and hands the content together with its path to
    // ReadInventory; a missing file or a malformed inventory becomes a usage error.
    return Usage([&] { return ReadInventory(ReadWholeFile(path, FileKind::Any), path); });
}

std::optional<DeviceFamily> ParseFamily(const QString& text, bool bothAllowed)
{
    // bothAllowed is true for search and watch and false for configure, which has to send to one
    // family.
    return Usage([&] { return FamilyValue(QStringLiteral("--family"), text, bothAllowed); });
}

// A whole number of `things` within [least, most].
int ParseNumber(const QString& option, const QString& text, int least, int most,
                const QString& things)
{
    bool ok = false;
    // toInt leaves ok false for text that is not a whole number, such as "2.5" or an empty value.
    // The bounds are inclusive, so --rounds 0 with least 1 is refused.
    const int number = text.toInt(&ok);
    if (!ok || number < least || number > most) {
        Refuse(CommandLineTexts::tr("--%1 wants a number of %2 from %3 to %4, not '%5'")
                   .arg(option, things)
                   .arg(least)
                   .arg(most)
                   .arg(text));
    }
    return number;
}

// Seconds as milliseconds, within [least, most].
int ParseSeconds(const QString& option, const QString& text, double least, double most)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < least || seconds > most) {
        Refuse(CommandLineTexts::tr("--%1 wants seconds from %2 to %3, not '%4'")
                   .arg(option)
                   .arg(least)
                   .arg(most)
                   .arg(text));
    }
    // Rounds to the nearest millisecond: 0.1 gives 100, and 2.0004 gives 2000. The largest bound
    // used, 3600 s, gives 3,600,000, well within int.
    return static_cast<int>(std::lround(seconds * 1000));
}

// The program a name or path stands for, as it will be started: found now, so that a typing
// mistake is said before the watch begins rather than at its first event.
QString ExecutableFile(const QString& program)
{
    // A name is looked up on PATH, as a shell would; a path is taken as it is.
    const QFileInfo file(program);
    // Text with a slash, such as "./hook.sh", or an absolute path is checked as the file it names;
    // a bare name such as "hook" is searched for on PATH.
    const bool path = program.contains(QLatin1Char('/')) || file.isAbsolute();
    // A path has to name a regular, executable file, so a directory fails. findExecutable gives an
    // empty text when nothing on PATH matches, and both failures lead to the same refusal.
    QString found = path ? (file.isFile() && file.isExecutable() ? program : QString())
                         : QStandardPaths::findExecutable(program);
    if (found.isEmpty()) {
        Refuse(CommandLineTexts::tr("--exec wants a program that can be run, and '%1' is none")
                   .arg(program));
    }
    return found;
}

QCommandLineOption FormatOption(bool recordsOnly)
{
    // The third argument is the value name, so the option takes a value rather than being a flag.
    return {QStringLiteral("format"),
            recordsOnly
                ? CommandLineTexts::tr("table or json (default: table on a terminal, else json).")
                : CommandLineTexts::tr(kFormatHelp),
            QStringLiteral("format")};
}

QCommandLineOption LabelsOption()
{
    return {QStringLiteral("labels"),
            CommandLineTexts::tr("The file of the devices' labels (mac,label), the window's own "
                                 "by default."),
            QStringLiteral("file")};
}

// The labels --labels names, else the window's; a file named that is not there is a usage
// error, for the labels would silently be none.
Labels ReadLabelsFile(const QCommandLineParser& parser)
{
    // Only a file named with --labels has to exist; the default file from Labels::UserFile is read
    // without this check.
    const bool named = parser.isSet(QStringLiteral("labels"));
    const QString path = named ? parser.value(QStringLiteral("labels")) : Labels::UserFile();
    if (named && !QFileInfo(path).exists()) {
        Refuse(CommandLineTexts::tr("--labels %1: no such file").arg(path));
    }
    return Usage([&] { return Labels::Read(path); });
}

QCommandLineOption AdapterOption()
{
    return {
        QStringLiteral("adapter"),
        CommandLineTexts::tr(
            "The adapter to use: its name (see 'adapters'), one of its IPv4 addresses, or 'all' "
            "for every adapter with an IPv4 address."),
        QStringLiteral("adapter")};
}

// Parses `arguments` with `parser`, which knows a command's options and its `positionals`
// arguments; --help is handled.
bool ParseCommand(QCommandLineParser& parser, const QStringList& arguments, const QString& usage,
                  qsizetype positionals = 0, const QStringList& repeatable = {})
{
    // Each command's parser gets its own --help, so "search --help" shows the options of search.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  CommandLineTexts::tr("Show this help."));
    parser.addOption(help);
    // parse fails on an unknown option or an option that is missing its value.
    if (!parser.parse(arguments)) {
        RefuseParse(parser);
    }
    if (parser.isSet(help)) {
        // Qt's help text opens with its own usage line and a blank line; taking it from the third
        // line on drops both in favour of this command's usage.
        Print(CommandLineTexts::tr("Usage: netfindra-cli %1\n\n").arg(usage) +
              parser.helpText().section(QLatin1Char('\n'), 2) + CommandLineTexts::tr(kExitCodes) +
              QLatin1Char('\n'));
        // False tells the caller that help was printed and there is nothing to run, so it returns
        // nullopt.
        return false;
    }
    const QStringList given = parser.positionalArguments();
    // Names the first surplus argument, given[positionals].
    if (given.size() > positionals) {
        Refuse(CommandLineTexts::tr("unexpected argument '%1'").arg(given[positionals]));
    }
    if (given.size() < positionals) {
        // The usage words after the command name list what is needed. For diff, with usage "diff
        // OLD NEW ..." and 2 positionals, fields 1 to 2 give "OLD NEW".
        Refuse(CommandLineTexts::tr("%n argument(s) are needed: %1", nullptr,
                                    static_cast<int>(positionals))
                   .arg(usage.section(QLatin1Char(' '), 1, static_cast<int>(positionals))));
    }
    // A second value would silently win over the first.
    for (const QString& name : parser.optionNames()) {
        // Only names listed in `repeatable`, such as exec-arg for watch, may carry several values.
        if (parser.values(name).size() > 1 && !repeatable.contains(name)) {
            Refuse(CommandLineTexts::tr("--%1 is given more than once").arg(name));
        }
    }
    return true;
}

QString Required(const QCommandLineParser& parser, const QString& name)
{
    // A missing option and an empty value such as "--adapter=" get different messages.
    if (!parser.isSet(name)) {
        Refuse(CommandLineTexts::tr("--%1 is required").arg(name));
    }
    if (parser.value(name).isEmpty()) {
        Refuse(CommandLineTexts::tr("--%1 wants a value, not an empty text").arg(name));
    }
    return parser.value(name);
}

// A setting must be given; what it may be is the configuration road's to judge, as for a box
// of the window.
std::string Setting(const QCommandLineParser& parser, const QString& name)
{
    // Unlike Required, an empty value passes here and is judged later, with the other settings, by
    // CheckDevices.
    if (!parser.isSet(name)) {
        Refuse(CommandLineTexts::tr("--%1 is required").arg(name));
    }
    return Text(parser.value(name));
}

std::optional<Command> ParseAdapters(const QStringList& arguments, bool terminal)
{
    QCommandLineParser parser;
    // adapters takes only --format, and only table or json.
    parser.addOption(FormatOption(true));
    if (!ParseCommand(parser, arguments, QStringLiteral("adapters [--format table|json]"))) {
        return std::nullopt;
    }
    return AdaptersCommand{ParseFormat(parser.value(QStringLiteral("format")), terminal, true)};
}

std::optional<Command> ParseSearch(const QStringList& arguments, bool terminal)
{
    QCommandLineParser parser;
    parser.addOption(AdapterOption());
    parser.addOption({QStringLiteral("family"),
                      CommandLineTexts::tr("json, text or both (default)."),
                      QStringLiteral("family")});
    parser.addOption(
        {QStringLiteral("wait"),
         CommandLineTexts::tr("Seconds to listen from the first request, 0.1 to 60 (default 2); "
                              "the rounds go out within them."),
         QStringLiteral("seconds")});
    parser.addOption(
        {QStringLiteral("rounds"),
         CommandLineTexts::tr("Discovery requests at most, 1 to 10 (default 4): the same request "
                              "again while the last one brought a new device."),
         QStringLiteral("n")});
    parser.addOption(
        {QStringLiteral("expect"),
         CommandLineTexts::tr("End as soon as this many devices are listed, 1 to 1000000; fewer "
                              "is exit code 3."),
         QStringLiteral("n")});
    parser.addOption({QStringLiteral("compare"),
                      CommandLineTexts::tr(
                          "Print how the devices found differ from this inventory (as diff does) "
                          "rather than the devices."),
                      QStringLiteral("file")});
    parser.addOption(LabelsOption());
    parser.addOption(FormatOption(false));
    if (!ParseCommand(
            parser, arguments,
            QStringLiteral("search --adapter A [--family json|text|both] [--wait SECONDS] "
                           "[--rounds N] [--expect N] [--compare FILE] [--labels FILE] "
                           "[--format table|csv|json|jsonl]"))) {
        return std::nullopt;
    }
    SearchCommand command;
    // Options left unset keep the defaults of the SearchCommand fields.
    command.adapter = Required(parser, QStringLiteral("adapter"));
    // Called even when --family is absent, with the empty text that value() then gives.
    command.family = ParseFamily(parser.value(QStringLiteral("family")), true);
    if (parser.isSet(QStringLiteral("wait"))) {
        command.waitMs =
            ParseSeconds(QStringLiteral("wait"), parser.value(QStringLiteral("wait")), 0.1, 60);
    }
    if (parser.isSet(QStringLiteral("rounds"))) {
        // The upper bound is kMostRounds rather than a literal.
        command.rounds =
            ParseNumber(QStringLiteral("rounds"), parser.value(QStringLiteral("rounds")), 1,
                        kMostRounds, CommandLineTexts::tr("requests"));
    }
    if (parser.isSet(QStringLiteral("expect"))) {
        command.expect =
            ParseNumber(QStringLiteral("expect"), parser.value(QStringLiteral("expect")), 1,
                        1000000, CommandLineTexts::tr("devices"));
    }
    // A bad --format is refused before any inventory or labels file is read.
    command.format = ParseFormat(parser.value(QStringLiteral("format")), terminal, false);
    if (parser.isSet(QStringLiteral("compare"))) {
        command.compare = ReadInventoryFile(parser.value(QStringLiteral("compare")));
    }
    command.labels = ReadLabelsFile(parser);
    return command;
}

std::optional<Command> ParseDiff(const QStringList& arguments, bool terminal)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(
        QStringLiteral("OLD"),
        CommandLineTexts::tr("An inventory: what search printed or the window "
                             "exported, as CSV, JSON or JSON lines."));
    parser.addPositionalArgument(QStringLiteral("NEW"),
                                 CommandLineTexts::tr("Another, to compare with the first."));
    parser.addOption({QStringLiteral("all"),
                      CommandLineTexts::tr("The devices that did not change too, as 'same'.")});
    parser.addOption(LabelsOption());
    parser.addOption(FormatOption(false));
    if (!ParseCommand(
            parser, arguments,
            QStringLiteral("diff OLD NEW [--all] [--labels FILE] [--format table|csv|json|jsonl]"),
            2)) {
        return std::nullopt;
    }
    DiffCommand command;
    // Indexing is sound because ParseCommand has already required exactly two positionals.
    command.was = ReadInventoryFile(parser.positionalArguments()[0]);
    command.now = ReadInventoryFile(parser.positionalArguments()[1]);
    command.all = parser.isSet(QStringLiteral("all"));
    command.format = ParseFormat(parser.value(QStringLiteral("format")), terminal, false);
    command.labels = ReadLabelsFile(parser);
    return command;
}

std::optional<Command> ParseWatch(const QStringList& arguments, bool terminal)
{
    QCommandLineParser parser;
    parser.addOption(AdapterOption());
    parser.addOption({QStringLiteral("family"),
                      CommandLineTexts::tr("json, text or both (default)."),
                      QStringLiteral("family")});
    parser.addOption(
        {QStringLiteral("every"),
         CommandLineTexts::tr("Seconds between two searches, 0.2 to 3600 (default 5)."),
         QStringLiteral("seconds")});
    parser.addOption(
        {QStringLiteral("gone-after"),
         CommandLineTexts::tr("Searches without an answer after which a device is gone, 1 to 1000 "
                              "(default 3)."),
         QStringLiteral("rounds")});
    // The help for this --format leaves json out, yet ParseFormat still accepts it, so watch
    // refuses it separately below.
    parser.addOption(
        {QStringLiteral("format"),
         CommandLineTexts::tr("table, csv or jsonl (default: table on a terminal, else jsonl)."),
         QStringLiteral("format")});
    parser.addOption(
        {QStringLiteral("expect"),
         CommandLineTexts::tr("An inventory of the devices that ought to answer: those the first "
                              "search does not hear are 'missing' events."),
         QStringLiteral("file")});
    parser.addOption(
        {QStringLiteral("exec"),
         CommandLineTexts::tr(
             "A program to run for each event, without a shell: the event's record on its "
             "standard input (CSV with --format csv, else a JSON line), NETFINDRA_EVENT, "
             "NETFINDRA_MAC and NETFINDRA_IP in its environment; one at a time, in order."),
         QStringLiteral("program")});
    parser.addOption({QStringLiteral("exec-arg"),
                      CommandLineTexts::tr("An argument for the --exec program; once for each, "
                                           "in order."),
                      QStringLiteral("argument")});
    parser.addOption(
        {QStringLiteral("exec-timeout"),
         CommandLineTexts::tr("Seconds a hook may run before it is killed, 1 to 3600 (default "
                              "60)."),
         QStringLiteral("seconds")});
    parser.addOption(LabelsOption());
    if (!ParseCommand(parser, arguments,
                      QStringLiteral("watch --adapter A [--family json|text|both] [--every "
                                     "SECONDS] [--gone-after ROUNDS] [--expect FILE] [--exec "
                                     "PROGRAM [--exec-arg ARG]... [--exec-timeout SECONDS]] "
                                     "[--labels FILE] [--format table|csv|jsonl]"),
                      0, {QStringLiteral("exec-arg")})) {
        return std::nullopt;
    }
    WatchCommand command;
    command.adapter = Required(parser, QStringLiteral("adapter"));
    command.family = ParseFamily(parser.value(QStringLiteral("family")), true);
    if (parser.isSet(QStringLiteral("every"))) {
        command.everyMs =
            ParseSeconds(QStringLiteral("every"), parser.value(QStringLiteral("every")), 0.2, 3600);
    }
    if (parser.isSet(QStringLiteral("gone-after"))) {
        command.goneAfter =
            ParseNumber(QStringLiteral("gone-after"), parser.value(QStringLiteral("gone-after")), 1,
                        1000, CommandLineTexts::tr("searches"));
    }
    // A JSON array is only whole once it ends, and a watch ends when it is stopped.
    command.format = ParseFormat(parser.value(QStringLiteral("format")), terminal, false);
    // Only an explicit --format json reaches this, since the default with recordsOnly false is
    // Table or Jsonl.
    if (command.format == Format::Json) {
        Refuse(CommandLineTexts::tr("--format wants table, csv or jsonl for watch, not 'json'"));
    }
    if (parser.isSet(QStringLiteral("expect"))) {
        command.expected = ReadInventoryFile(parser.value(QStringLiteral("expect")));
    }
    if (parser.isSet(QStringLiteral("exec"))) {
        // Required refuses "--exec=" with nothing after it before ExecutableFile looks the program
        // up. The --exec-arg values are kept in the order given, since ParseCommand allowed them
        // to repeat.
        command.hook = HookCommand{ExecutableFile(Required(parser, QStringLiteral("exec"))),
                                   parser.values(QStringLiteral("exec-arg"))};
        if (parser.isSet(QStringLiteral("exec-timeout"))) {
            // Without --exec-timeout, the hook keeps the HookCommand's own default timeout.
            command.hook->timeoutMs =
                ParseSeconds(QStringLiteral("exec-timeout"),
                             parser.value(QStringLiteral("exec-timeout")), 1, 3600);
        }
    } else {
        // Without --exec, its companion options are refused rather than silently ignored.
        for (const char* alone : {"exec-arg", "exec-timeout"}) {
            if (parser.isSet(QLatin1String(alone))) {
                Refuse(CommandLineTexts::tr("--%1 goes with --exec").arg(QLatin1String(alone)));
            }
        }
    }
    command.labels = ReadLabelsFile(parser);
    return command;
}

std::optional<Command> ParseConfigure(const QStringList& arguments, bool terminal)
{
    QCommandLineParser parser;
    parser.addOption(AdapterOption());
    parser.addOption({QStringLiteral("mac"),
                      CommandLineTexts::tr("The device's MAC address, as search lists it."),
                      QStringLiteral("mac")});
    parser.addOption({QStringLiteral("ip"), CommandLineTexts::tr("Its new IPv4 address."),
                      QStringLiteral("ip")});
    parser.addOption({QStringLiteral("netmask"), CommandLineTexts::tr("Its new netmask."),
                      QStringLiteral("netmask")});
    parser.addOption({QStringLiteral("gateway"), CommandLineTexts::tr("Its new gateway."),
                      QStringLiteral("gateway")});
    parser.addOption({QStringLiteral("dhcp"),
                      CommandLineTexts::tr("on or off (default off); JSON family only."),
                      QStringLiteral("on|off")});
    parser.addOption(
        {QStringLiteral("family"),
         CommandLineTexts::tr("json or text: send at once, without a discovery to learn it."),
         QStringLiteral("family")});
    parser.addOption(
        {QStringLiteral("from"),
         CommandLineTexts::tr(
             "A CSV file of devices instead: a header naming mac, ip, netmask, gateway "
             "and optionally dhcp and family, then one device a row."),
         QStringLiteral("file")});
    parser.addOption({QStringLiteral("wait"),
                      CommandLineTexts::tr(
                          "Seconds to listen for the devices before sending, 0.1 to 60 (default 2; "
                          "ends once every device is heard)."),
                      QStringLiteral("seconds")});
    parser.addOption(
        {QStringLiteral("verify"),
         CommandLineTexts::tr(
             "Seconds, for the whole run, to wait for the devices to answer with their "
             "new settings (default 5; 0: do not verify); a device heard without them is "
             "sent them again, four requests at most."),
         QStringLiteral("seconds")});
    parser.addOption(
        {QStringLiteral("force"),
         CommandLineTexts::tr(
             "Send settings that are likely mistakes all the same: this computer's own "
             "address, one another device holds or another host on the link answers for, a "
             "gateway or an address outside the network; and send a device settings it "
             "already has.")});
    parser.addOption(
        {QStringLiteral("dry-run"),
         CommandLineTexts::tr(
             "Check everything, the link asked who holds each new address too, and find "
             "the devices, but send nothing: each record says would-send, already-set or "
             "not-found.")});
    parser.addOption(
        {QStringLiteral("restore"),
         CommandLineTexts::tr(
             "With --from a file of configure's results: send each device the settings "
             "it had before (its previous_* columns).")});
    parser.addOption(LabelsOption());
    parser.addOption(FormatOption(false));
    if (!ParseCommand(
            parser, arguments,
            QStringLiteral("configure --adapter A (--mac MAC --ip IP --netmask MASK --gateway GW "
                           "[--dhcp on|off] [--family json|text] | --from FILE.csv [--restore]) "
                           "[--wait SECONDS] [--verify SECONDS] [--force] [--dry-run] "
                           "[--labels FILE] [--format table|csv|json|jsonl]"))) {
        return std::nullopt;
    }
    ConfigureCommand command;
    command.adapter = Required(parser, QStringLiteral("adapter"));
    if (parser.isSet(QStringLiteral("wait"))) {
        command.waitMs =
            ParseSeconds(QStringLiteral("wait"), parser.value(QStringLiteral("wait")), 0.1, 60);
    }
    if (parser.isSet(QStringLiteral("verify"))) {
        // The lower bound of 0 lets --verify 0 through, which the help describes as not verifying.
        command.verifyMs =
            ParseSeconds(QStringLiteral("verify"), parser.value(QStringLiteral("verify")), 0, 600);
    }
    command.force = parser.isSet(QStringLiteral("force"));
    command.dryRun = parser.isSet(QStringLiteral("dry-run"));
    // --restore reads previous_* columns from a file, so it is refused when --from is absent.
    if (parser.isSet(QStringLiteral("restore")) && !parser.isSet(QStringLiteral("from"))) {
        Refuse(CommandLineTexts::tr("--restore goes with --from and a file of results"));
    }
    command.format = ParseFormat(parser.value(QStringLiteral("format")), terminal, false);
    command.labels = ReadLabelsFile(parser);
    if (parser.isSet(QStringLiteral("from"))) {
        // With --from, any one-device option, dhcp and family among them, is refused rather than
        // ignored.
        for (const char* single : {"mac", "ip", "netmask", "gateway", "dhcp", "family"}) {
            if (parser.isSet(QLatin1String(single))) {
                Refuse(CommandLineTexts::tr("--%1 goes with one device, not with --from")
                           .arg(QLatin1String(single)));
            }
        }
        const QString path = parser.value(QStringLiteral("from"));
        // ReadPlan receives the restore flag and the address of command.leftOut. Its errors and
        // those of reading the file become usage errors.
        command.devices = Usage([&] {
            return ReadPlan(ReadWholeFile(path, FileKind::Any), path,
                            parser.isSet(QStringLiteral("restore")), &command.leftOut);
        });
    } else {
        WantedDevice device;
        // Each of the four settings has to be given; Setting refuses any that is absent.
        device.mac = Setting(parser, QStringLiteral("mac"));
        device.ip = Setting(parser, QStringLiteral("ip"));
        device.netmask = Setting(parser, QStringLiteral("netmask"));
        device.gateway = Setting(parser, QStringLiteral("gateway"));
        // Parsed even when --dhcp is absent, with an empty text, by SwitchValue.
        device.dhcp = Usage([&] {
            return SwitchValue(QStringLiteral("--dhcp"), parser.value(QStringLiteral("dhcp")));
        });
        if (parser.isSet(QStringLiteral("family"))) {
            // A single device may name only json or text, since both is not allowed here.
            device.family = ParseFamily(parser.value(QStringLiteral("family")), false);
        }
        command.devices.push_back(std::move(device));
    }
    // Runs for both the CSV plan and the single device, so both meet the same checks before
    // anything is sent.
    CheckDevices(command.devices);
    return command;
}

} // namespace

std::optional<Command> ParseCommandLine(const QStringList& arguments, bool terminal)
{
    QCommandLineParser parser;
    // Everything after the command name, including that command's own options such as --adapter,
    // is kept as positional, so this parser does not refuse them as unknown. Only options placed
    // before the command are parsed here.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.addPositionalArgument(
        QStringLiteral("command"),
        CommandLineTexts::tr("adapters, search, configure, diff or watch"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  CommandLineTexts::tr("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     CommandLineTexts::tr("Show the version."));
    parser.addOption(help);
    parser.addOption(version);
    if (!parser.parse(arguments)) {
        RefuseParse(parser);
    }
    if (parser.isSet(version)) {
        // NETFINDRA_VERSION has to be defined as a string at build time for this to compile.
        Print(QStringLiteral("netfindra-cli %1\n").arg(QStringLiteral(NETFINDRA_VERSION)));
        return std::nullopt;
    }
    const QStringList rest = parser.positionalArguments();
    // --help prints the general help; a missing command without --help is refused.
    if (parser.isSet(help) || rest.isEmpty()) {
        if (!parser.isSet(help)) {
            Refuse(CommandLineTexts::tr("a command is needed: adapters, search, configure, diff or "
                                        "watch (see --help)"));
        }
        Print(CommandLineTexts::tr(
                  "Usage: netfindra-cli COMMAND [OPTION]...\n"
                  "Finds QM7093E (JSON) and QM7093 (text) devices on the local network and "
                  "changes their IPv4 settings.\n\n"
                  "Commands:\n"
                  "  adapters   list this host's network adapters\n"
                  "  search     list the devices that answer on an adapter\n"
                  "  configure  send new settings to devices and verify that they took them\n"
                  "  diff       compare two inventories: new, missing and changed devices\n"
                  "  watch      search again and again, saying what appears, changes and goes\n\n"
                  "Options:\n"
                  "  -h, --help   show this help; after a command, that command's options\n"
                  "  --version    show the version\n"
                  "  --lang CODE  write messages in this language (de, en) rather than the\n"
                  "               locale's; records are never translated\n\n"
                  "'netfindra-cli COMMAND --help' tells a command's options.\n"
                  "Records go to standard output, messages to standard error.") +
              CommandLineTexts::tr(kExitCodes) + QLatin1Char('\n'));
        return std::nullopt;
    }
    // QCommandLineParser::parse skips the first element as the program name, so it is kept in
    // front. For example, ["netfindra-cli", "search", "--adapter", "eth0"] becomes
    // ["netfindra-cli", "--adapter", "eth0"] for the search parser.
    QStringList commandArguments{arguments.front()};
    commandArguments.append(rest.mid(1));
    const QString name = rest.front();
    if (name == QLatin1String("adapters")) {
        return ParseAdapters(commandArguments, terminal);
    }
    if (name == QLatin1String("search")) {
        return ParseSearch(commandArguments, terminal);
    }
    if (name == QLatin1String("configure")) {
        return ParseConfigure(commandArguments, terminal);
    }
    if (name == QLatin1String("diff")) {
        return ParseDiff(commandArguments, terminal);
    }
    if (name == QLatin1String("watch")) {
        return ParseWatch(commandArguments, terminal);
    }
    // Any other name is refused; because Refuse never returns, no return follows.
    Refuse(CommandLineTexts::tr("unknown command '%1': adapters, search, configure, diff or watch")
               .arg(name));
}

void CheckDevices(const std::vector<WantedDevice>& devices)
{
    RefusalList problems;
    // Collects every refusal before throwing, so one message lists all the problems, for example
    // two bad rows of a CSV plan together, rather than only the first.
    for (const Refusal& refusal : RefusalsOf(devices)) {
        problems.Add([&refusal] { return refusal.text; });
    }
    if (!problems.Empty()) {
        Refuse(CommandLineTexts::tr("refused, nothing sent: %1").arg(problems.Joined()));
    }
}
