// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/devicesim.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The simulator receives this process's whole environment through posix_spawnp.
extern char** environ;

namespace {

// The whole text read up to and including the chunk that holds the first newline must equal this;
// extra bytes in that chunk count as not ready.
constexpr std::string_view kReadyLine = "netfindra-devicesim ready\n";

// A fresh, empty file under TMPDIR; returns its path.
std::string TemporaryFile(const char* suffix)
{
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string{folder != nullptr && *folder != '\0' ? folder : "/tmp"} +
                       "/netfindra-devicesim-XXXXXX" + suffix;
    // mkstemps replaces the six X's and keeps the suffix, whose length it is told (4 for ".log");
    // it creates the file, so the name is taken before the simulator or the error redirect opens
    // it by path.
    const int fd = mkstemps(path.data(), static_cast<int>(std::char_traits<char>::length(suffix)));
    if (fd < 0) {
        throw std::runtime_error("cannot create a file like " + path);
    }
    // Only the name is kept; the file is reopened by path later.
    close(fd);
    return path;
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened gives the empty text.
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

int ExitStatus(int status)
{
    // A child ended by a signal, such as an unhandled SIGTERM, reports -1 rather than a signal
    // number.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the child's first line from `fd`, for at most `timeout`; the empty text on end of
// file or timeout.
std::string FirstLine(int fd, std::chrono::milliseconds timeout)
{
    // The deadline is fixed once, so a line that arrives in pieces shares one timeout rather than
    // each read getting a fresh one.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string line;
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd watch{fd, POLLIN, 0};
        // poll returns 0 on timeout and a negative value on error or interruption; either ends the
        // wait with the empty text.
        if (left.count() <= 0 || poll(&watch, 1, static_cast<int>(left.count())) <= 0) {
            return {};
        }
        char chunk[256];
        const ssize_t size = read(fd, chunk, sizeof chunk);
        // A result of 0 is end of file: the simulator closed its standard output or exited before
        // writing the line.
        if (size <= 0) {
            return {};
        }
        line.append(chunk, static_cast<std::size_t>(size));
    }
    return line;
}

} // namespace

DeviceSim::DeviceSim(const std::string& netns, const std::vector<std::string>& options,
                     std::chrono::milliseconds timeout)
    : m_logPath(TemporaryFile(".log")), m_errorPath(TemporaryFile(".err"))
{
    // The caller's options come before --log, so every run writes its datagrams to this object's
    // own log file.
    std::vector<std::string> args{"ip", "netns", "exec", netns, NETFINDRA_DEVICESIM_PATH};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"--log", m_logPath});
    std::vector<char*> argv;
    // argv points into `args`, which must stay alive and unchanged until posix_spawnp returns.
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    int ready[2];
    // O_CLOEXEC keeps both ends out of the child except where dup2 puts the write end on
    // descriptor 1, because dup2 clears the flag on the new descriptor.
    if (pipe2(ready, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe for the simulator");
    }
    const int errors = open(m_errorPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input reads /dev/null, standard output is the ready pipe, and standard error
    // appends to the error file.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errors, 2);
    // The test process may block or ignore signals; the simulator starts from the defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    // The mask is empty when it is set here; the signals added afterwards go only into the set
    // that is reset to default handling.
    posix_spawnattr_setsigmask(&attributes, &signals);
    for (const int signal : {SIGTERM, SIGINT, SIGPIPE}) {
        sigaddset(&signals, signal);
    }
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // posix_spawnp searches PATH for ip and returns an error number rather than setting errno.
    const int spawned = posix_spawnp(&m_pid, "ip", &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end, or FirstLine would never see end of file when the
    // simulator dies and would wait out the whole timeout.
    close(ready[1]);
    close(errors);

    std::string problem;
    if (spawned != 0) {
        m_pid = -1;
        problem = "cannot start ip netns exec: " + std::string{std::strerror(spawned)};
    } else {
        const std::string line = FirstLine(ready[0], timeout);
        if (line != kReadyLine) {
            // Stop kills and reaps the failed child; its status and its standard error go into the
            // message.
            const int status = Stop();
            problem = "netfindra-devicesim in " + netns + " did not become ready (exit status " +
                      std::to_string(status) + "): " + ReadFile(m_errorPath);
        }
    }
    // With the read end closed, a later write to the simulator's standard output raises SIGPIPE,
    // which it has at its default.
    close(ready[0]);
    if (!problem.empty()) {
        // The destructor does not run when the constructor throws, so the temporary files are
        // removed here.
        unlink(m_logPath.c_str());
        unlink(m_errorPath.c_str());
        throw std::runtime_error(problem);
    }
}

DeviceSim::~DeviceSim()
{
    // The simulator is stopped first, so the error file holds everything it wrote before it ended.
    Stop();
    // Whatever it complained about belongs in the test's output.
    const std::string errors = ReadFile(m_errorPath);
    if (!errors.empty()) {
        std::cerr << errors;
    }
    unlink(m_logPath.c_str());
    unlink(m_errorPath.c_str());
}

std::string DeviceSim::LogLineOf(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string line;
    line.reserve(2 * bytes.size());
    for (const char c : bytes) {
        // The byte is made unsigned so that a value above 0x7F indexes correctly: 0xA0 gives
        // indices 10 and 0, written "a0"; 0x1F gives "1f".
        const auto byte = static_cast<unsigned char>(c);
        line += kDigits[byte >> 4];
        line += kDigits[byte & 0xF];
    }
    return line;
}

std::vector<std::string> DeviceSim::LogLines() const
{
    // Each call reads the file again from the start, so the result grows as datagrams arrive.
    std::ifstream file(m_logPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

int DeviceSim::Stop()
{
    // m_pid is -1 after a failed spawn or an earlier Stop; m_status then holds the result already
    // recorded.
    if (m_pid < 0) {
        return m_status;
    }
    kill(m_pid, SIGTERM);
    int status = 0;
    pid_t reaped = 0;
    // Checks every 10 ms for up to 500 tries, about five seconds, before SIGKILL is used.
    for (int tries = 0; tries < 500 && reaped == 0; ++tries) {
        reaped = waitpid(m_pid, &status, WNOHANG);
        // An interrupted waitpid counts as still running and is retried.
        if (reaped < 0 && errno == EINTR) {
            reaped = 0;
        }
        if (reaped == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds{10});
        }
    }
    // The child is still alive after the grace time: SIGKILL and a blocking wait reap it, and the
    // status is -1 because it did not exit by itself.
    if (reaped == 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
        m_status = -1;
    } else {
        // waitpid returning -1 for any reason other than EINTR also gives -1.
        m_status = reaped == m_pid ? ExitStatus(status) : -1;
    }
    m_pid = -1;
    return m_status;
}

std::string TestNetVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

namespace {

void RunIp(const std::string& arguments)
{
    // std::system runs the text through the shell, so the arguments are split at spaces; any
    // nonzero result throws.
    if (std::system(("ip " + arguments).c_str()) != 0) {
        throw std::runtime_error("ip " + arguments + " failed");
    }
}

} // namespace

void DeleteFirstLink()
{
    // Deleting one end of a veth pair removes its peer, the eth0 in device namespace 1, with it.
    RunIp("link del nfeth0");
}

void MakeFirstLinkAgain()
{
    const std::string dev1 = TestNetVariable("NETFINDRA_DEV1_NS");
    // The peer is created directly inside device namespace 1 and named eth0 there.
    RunIp("link add nfeth0 type veth peer name eth0 netns " + dev1);
    RunIp("addr add 10.201.1.1/24 dev nfeth0");
    RunIp("-n " + dev1 + " addr add 10.201.1.2/24 dev eth0");
    RunIp("link set nfeth0 up");
    RunIp("-n " + dev1 + " link set eth0 up");
    // With replace, the command succeeds whether or not a default route is already there.
    RunIp("route replace default via 10.201.1.2 dev nfeth0");
}

std::string AddHostOnTheLink(const std::string& ip)
{
    RunIp("-n " + TestNetVariable("NETFINDRA_DEV1_NS") + " addr add " + ip + "/24 dev eth0");
    std::string hardware = TestNetVariable("NETFINDRA_DEV1_MAC");
    // For example "0a:1b" becomes "0A-1B".
    std::transform(hardware.begin(), hardware.end(), hardware.begin(), [](char c) {
        return c == ':' ? '-' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    });
    return hardware;
}

std::unique_ptr<DeviceSim> SimulatedDevices(int network, std::vector<std::string> options)
{
    // Any network number other than 1 selects namespace 2; the timeout is the constructor's
    // default.
    return std::make_unique<DeviceSim>(
        TestNetVariable(network == 1 ? "NETFINDRA_DEV1_NS" : "NETFINDRA_DEV2_NS"),
        std::move(options));
}
