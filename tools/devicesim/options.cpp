// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/devicesim/options.h"

#include "protocol/frame.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <getopt.h>
#include <limits>
#include <string_view>

namespace {

// Turns the simulator's command line into an Options value, or throws UsageError with a one-line
// reason. ParseOptions walks the long options with getopt_long, passes numbers, hardware
// addresses, IPv4 addresses and the address-list file to the helpers below, and stores each result
// in its field. Checks that tie options together run only after the loop, so the order of options
// never matters. Defaults come from the Options initialisers, except the product name, which
// depends on the family. kLastMac is the largest 48-bit hardware address.
constexpr std::uint64_t kLastMac = 0xFFFFFFFFFFFF;
// Upper bound of --count; the lower bound is 1, so count - 1 in the checks after parsing never
// wraps.
constexpr std::size_t kMaxCount = 1'000'000;
// One hour, shared by --delay-ms, --jitter-ms and --reboot-ms; delay plus jitter stays under two
// hours of milliseconds, well inside unsigned.
constexpr unsigned kMaxDelayMs = 3'600'000;

// Printed unchanged by --help. The defaults it names are the Options initialisers and the limits
// checked below, so a change to one belongs in the other too.
constexpr const char* kHelp = R"(Usage: netfindra-devicesim --family json|text [OPTION]...
Plays network devices of one family. Every device answers a discovery request broadcast to
UDP port 51446 with one reply to port 55332 of the requester's address, and takes the settings
of a configuration request that names its hardware address.

  --family json|text   the device family to play (required)
  --count N            number of devices (default 1)
  --first-mac MAC      hardware address of the first device, counted up for the others
                       (default 02-00-00-00-00-01; written upper-case with "-")
  --mac-list FILE      hardware-address texts, one a line, taken exactly as they stand:
                       one device per non-empty line, instead of the counted addresses
  --first-ip ADDR      IPv4 address of the first device, counted up (default 10.201.1.100)
  --netmask TEXT       netmask of every device (default 255.255.255.0)
  --gateway TEXT       gateway of every device (default 10.201.1.1)
  --product TEXT       product name (default QM7093E for json, QM7093 for text)
  --firmware TEXT      firmware version (default 1.0.0)
  --dhcp               json devices start with DHCP on
  --http-closed        json devices report HTTP closed (default open)
  --http-port N        json devices' HTTP port (default 80)
  --https-open         json devices report HTTPS open (default closed)
  --https-port N       json devices' HTTPS port (default 443)
  --delay-ms N         each device answers N ms after the request (default 0: at once)
  --jitter-ms N        adds a random 0 to N ms to each device's delay (default 0)
  --loss PERCENT       each device misses each request with this chance, as on a lossy
                       link: it neither answers a discovery nor takes a configuration
                       (default 0)
  --seed N             draws the losses and the jitter from seed N, so a run can be
                       played again (default: a new seed every run)
  --reply-instance N   answer with instance number N instead of the request's
  --cut-reply N        answer with only the first N bytes of each reply's payload
  --ignore-configure   devices answer a configuration as usual but keep their settings
  --reboot-ms N        a device that takes new settings restarts with them: it answers
                       nothing, and takes nothing, for N ms, then answers with them
  --log FILE           append every datagram received to FILE in lowercase hex, one a line
  --bind ADDR          local address to listen on (default 0.0.0.0, which hears broadcasts)
  --reply-from ADDR    send every reply from this local address (default: the one the
                       route picks), as a second responder on the segment would
  --help               show this text and exit

A json device answers a configuration with its new reply (unless it restarts); a text device
does not answer.
Prints "netfindra-devicesim ready" once it listens; SIGTERM or SIGINT stop it (exit 0).
Exit status 2: a bad command line, or a reply payload longer than 255 bytes.
)";

// Values getopt_long returns for the long options; starting at 256 keeps them apart from any
// character, including the '?' it returns for an unknown option or a missing value.
enum OptionId : int
{
    optFamily = 256,
    optCount,
    optFirstMac,
    optMacList,
    optFirstIp,
    optNetmask,
    optGateway,
    optProduct,
    optFirmware,
    optDhcp,
    optHttpClosed,
    optHttpPort,
    optHttpsOpen,
    optHttpsPort,
    optDelayMs,
    optJitterMs,
    optLoss,
    optSeed,
    optReplyInstance,
    optCutReply,
    optIgnoreConfigure,
    optRebootMs,
    optLog,
    optBind,
    optReplyFrom,
    optHelp,
};

// Maps each name to its OptionId; the all-null entry ends the table, as getopt_long requires.
// Flags declared no_argument leave optarg null.
const option kLongOptions[] = {
    {"family", required_argument, nullptr, optFamily},
    {"count", required_argument, nullptr, optCount},
    {"first-mac", required_argument, nullptr, optFirstMac},
    {"mac-list", required_argument, nullptr, optMacList},
    {"first-ip", required_argument, nullptr, optFirstIp},
    {"netmask", required_argument, nullptr, optNetmask},
    {"gateway", required_argument, nullptr, optGateway},
    {"product", required_argument, nullptr, optProduct},
    {"firmware", required_argument, nullptr, optFirmware},
    {"dhcp", no_argument, nullptr, optDhcp},
    {"http-closed", no_argument, nullptr, optHttpClosed},
    {"http-port", required_argument, nullptr, optHttpPort},
    {"https-open", no_argument, nullptr, optHttpsOpen},
    {"https-port", required_argument, nullptr, optHttpsPort},
    {"delay-ms", required_argument, nullptr, optDelayMs},
    {"jitter-ms", required_argument, nullptr, optJitterMs},
    {"loss", required_argument, nullptr, optLoss},
    {"seed", required_argument, nullptr, optSeed},
    {"reply-instance", required_argument, nullptr, optReplyInstance},
    {"cut-reply", required_argument, nullptr, optCutReply},
    {"ignore-configure", no_argument, nullptr, optIgnoreConfigure},
    {"reboot-ms", required_argument, nullptr, optRebootMs},
    {"log", required_argument, nullptr, optLog},
    {"bind", required_argument, nullptr, optBind},
    {"reply-from", required_argument, nullptr, optReplyFrom},
    {"help", no_argument, nullptr, optHelp},
    {nullptr, 0, nullptr, 0},
};

// Accepts text only if from_chars consumes all of it and the value lies in [least, most]: "12ms"
// fails because end stops at 'm', a leading '+' or space fails, and "-1" fails for unsigned types.
// A value too big for Number fails the same way and gets the same message.
template <typename Number>
Number ParseNumber(std::string_view text, const char* name, Number least, Number most)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < least || value > most) {
        throw UsageError(std::string{"--"} + name + " wants a whole number from " +
                         std::to_string(least) + " to " + std::to_string(most) + ", not '" +
                         std::string{text} + "'");
    }
    return value;
}

// Builds the address in the low 48 bits, first group most significant: "02-00-00-00-00-01" gives
// 0x020000000001. Group g starts at offset 3g, both its digits must be hex in either case, and the
// character after each of the first five groups must be '-' or ':', so mixed separators pass. The
// length test is the only guard on the indexing, so it must stay first.
std::uint64_t ParseMac(std::string_view text)
{
    // Six groups of two hex digits, split by "-" or ":".
    std::uint64_t mac = 0;
    bool good = text.size() == 17;
    for (std::size_t group = 0; good && group < 6; ++group) {
        const std::size_t at = group * 3;
        unsigned byte = 0;
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 2, byte, 16);
        good = error == std::errc{} && end == text.data() + at + 2 &&
               (group == 5 || text[at + 2] == '-' || text[at + 2] == ':');
        mac = (mac << 8) | byte;
    }
    if (!good) {
        throw UsageError("--first-mac wants six hex bytes like 02-00-00-00-00-01, not '" +
                         std::string{text} + "'");
    }
    return mac;
}

// inet_pton with AF_INET takes only full dotted-quad text, so a short form such as "10.1" is
// refused; the result is in network byte order.
in_addr ParseAddress(const char* text, const char* name)
{
    in_addr address{};
    if (inet_pton(AF_INET, text, &address) != 1) {
        throw UsageError(std::string{"--"} + name + " wants an IPv4 address, not '" + text + "'");
    }
    return address;
}

// Each line becomes one unparsed address text, with a trailing carriage return removed for CRLF
// files. Empty lines are skipped, but a line of spaces counts as an address. An unreadable or
// address-free file throws, so the result is never empty.
std::vector<std::string> ReadMacList(const char* path)
{
    std::ifstream file(path);
    if (!file) {
        throw UsageError(std::string{"cannot read the MAC list '"} + path + "'");
    }
    std::vector<std::string> macs;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            macs.push_back(line);
        }
    }
    if (macs.empty()) {
        throw UsageError(std::string{"the MAC list '"} + path + "' holds no address");
    }
    return macs;
}

} // namespace

// opterr = 0 stops getopt_long from printing its own messages, since every problem leaves as a
// UsageError. optind = 1 resets its global state so a second command line can be parsed in the
// same process. The empty short-option string means only long options exist.
std::optional<Options> ParseOptions(int argc, char** argv)
{
    Options options;
    bool familyGiven = false;
    bool countGiven = false;
    bool productGiven = false;
    opterr = 0;
    optind = 1;
    for (;;) {
        // NOLINTNEXTLINE(concurrency-mt-unsafe): read once, before the simulator starts a thread
        const int id = getopt_long(argc, argv, "", kLongOptions, nullptr);
        if (id == -1) {
            break;
        }
        // Flags without a value give a null optarg; the empty view lets every case read value
        // alike.
        const std::string_view value = optarg != nullptr ? optarg : "";
        switch (id) {
        case optFamily:
            if (value != "json" && value != "text") {
                throw UsageError("--family wants json or text, not '" + std::string{value} + "'");
            }
            options.family = value == "json" ? DeviceFamily::Json : DeviceFamily::Text;
            familyGiven = true;
            break;
        case optCount:
            options.count = ParseNumber<std::size_t>(value, "count", 1, kMaxCount);
            countGiven = true;
            break;
        case optFirstMac:
            options.firstMac = ParseMac(value);
            break;
        case optMacList:
            // A second --mac-list replaces the first; a --count is checked against the list only
            // after the loop.
            options.macTexts = ReadMacList(optarg);
            break;
        case optFirstIp:
            options.firstIp = ntohl(ParseAddress(optarg, "first-ip").s_addr);
            break;
        case optNetmask:
            // Netmask and gateway are stored as text, without any check that they are addresses.
            options.netmask = value;
            break;
        case optGateway:
            options.gateway = value;
            break;
        case optProduct:
            options.product = value;
            productGiven = true;
            break;
        case optFirmware:
            options.firmware = value;
            break;
        case optDhcp:
            options.dhcp = true;
            break;
        case optHttpClosed:
            options.httpOpen = false;
            break;
        case optHttpPort:
            options.httpPort = ParseNumber(value, "http-port", 0u, 65535u);
            break;
        case optHttpsOpen:
            options.httpsOpen = true;
            break;
        case optHttpsPort:
            options.httpsPort = ParseNumber(value, "https-port", 0u, 65535u);
            break;
        case optDelayMs:
            options.delayMs = ParseNumber(value, "delay-ms", 0u, kMaxDelayMs);
            break;
        case optJitterMs:
            options.jitterMs = ParseNumber(value, "jitter-ms", 0u, kMaxDelayMs);
            break;
        case optLoss:
            options.lossPercent = ParseNumber(value, "loss", 0u, 100u);
            break;
        case optSeed:
            // Any 64-bit value is accepted, so only malformed text fails; filling the optional is
            // what marks the seed as given.
            options.seed = ParseNumber(value, "seed", std::uint64_t{0},
                                       std::numeric_limits<std::uint64_t>::max());
            break;
        case optReplyInstance:
            options.replyInstance = ParseNumber(value, "reply-instance", std::uint32_t{0},
                                                std::numeric_limits<std::uint32_t>::max());
            break;
        case optCutReply:
            // kMaxPayloadSize bounds the cut; a cut longer than a reply leaves that reply whole.
            options.cutReply = ParseNumber(value, "cut-reply", std::size_t{0}, kMaxPayloadSize);
            break;
        case optIgnoreConfigure:
            options.ignoreConfigure = true;
            break;
        case optRebootMs:
            options.rebootMs = ParseNumber(value, "reboot-ms", 0u, kMaxDelayMs);
            break;
        case optLog:
            options.logPath = value;
            break;
        case optBind:
            // Both addresses stay in network byte order, the form bind takes.
            options.bindAddress = ParseAddress(optarg, "bind");
            break;
        case optReplyFrom:
            options.replyAddress = ParseAddress(optarg, "reply-from");
            break;
        case optHelp:
            std::fputs(kHelp, stdout);
            // Returning no options tells the caller to stop after the help.
            return std::nullopt;
        default:
            // getopt_long returns '?' both for an unknown option and for one lacking its value;
            // the message names the argument just before optind.
            throw UsageError(std::string{"unknown option or missing value: '"} + argv[optind - 1] +
                             "'");
        }
    }
    // getopt_long moves plain arguments behind the options, so anything left at optind is a stray
    // word, rejected rather than ignored.
    if (optind < argc) {
        throw UsageError(std::string{"unexpected argument '"} + argv[optind] + "'");
    }
    if (!familyGiven) {
        throw UsageError("--family json|text is required");
    }
    // A list sets the count by its length; an explicit --count must match, whichever comes first
    // on the command line: a 3-line list with --count 4 throws.
    if (!options.macTexts.empty()) {
        if (countGiven && options.count != options.macTexts.size()) {
            throw UsageError("--count " + std::to_string(options.count) + " disagrees with the " +
                             std::to_string(options.macTexts.size()) + " addresses of --mac-list");
        }
        options.count = options.macTexts.size();
    }
    // count is at least 1 and firstMac at most kLastMac, so the sum cannot wrap. FF-FF-FF-FF-FF-FE
    // with --count 3 would need one address past FF-FF-FF-FF-FF-FF and throws.
    if (options.firstMac + (options.count - 1) > kLastMac) {
        throw UsageError("the hardware addresses would count past FF-FF-FF-FF-FF-FF");
    }
    if (options.firstIp + std::uint64_t{options.count - 1} >
        std::numeric_limits<std::uint32_t>::max()) {
        throw UsageError("the IPv4 addresses would count past 255.255.255.255");
    }
    // Filled after the loop so --product and --family may come in either order.
    if (!productGiven) {
        options.product = std::string{FamilyProduct(options.family)};
    }
    return options;
}
