// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/eventhooks.h"
#include "protocol/columns.h"
#include "search/configuration/configuration.h"
#include "search/records/inventory.h"
#include "search/records/labels.h"
#include "search/records/records.h"

#include <optional>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// A command line that cannot be run: nothing was sent. The text says why, in one line.
class UsageError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct AdaptersCommand
{
    Format format = Format::Table;
};

// The most discovery requests one search may send.
constexpr int kMostRounds = 10;

struct SearchCommand
{
    QString adapter;
    std::optional<DeviceFamily> family; // both when unset
    int waitMs = 2000;                  // from the first request
    int rounds = 4;                     // discovery requests at most
    std::optional<std::size_t> expect;  // devices: the search ends once they are listed
    Format format = Format::Table;
    std::optional<Inventory> compare; // print the changes against it rather than the devices
    Labels labels;
};

struct DiffCommand
{
    Inventory was;
    Inventory now;
    bool all = false; // the devices that did not change too
    Format format = Format::Table;
    Labels labels;
};

struct ConfigureCommand
{
    QString adapter;
    std::vector<WantedDevice> devices;
    int waitMs = 2000;   // for the discovery that learns the devices' families
    int verifyMs = 5000; // 0: sent, not verified
    bool force = false;  // send what would otherwise be refused as a likely mistake, and to
                         // devices that already have the settings
    bool dryRun = false; // check and find the devices, send nothing
    QStringList leftOut; // rows of a results file without previous settings, each said
    Format format = Format::Table;
    Labels labels;
};

struct WatchCommand
{
    QString adapter;
    std::optional<DeviceFamily> family; // both when unset
    int everyMs = 5000;
    int goneAfter = 3; // rounds
    Format format = Format::Table;
    std::optional<HookCommand> hook;   // run for each event
    std::optional<Inventory> expected; // devices not heard in the first round are missing
    Labels labels;
};

using Command =
    std::variant<AdaptersCommand, SearchCommand, ConfigureCommand, DiffCommand, WatchCommand>;

// The command `arguments` (the program's name first) ask for, or nothing when they asked for
// --help or --version, which has then been printed. `terminal`: whether standard output is a
// terminal, which makes the table the default format. Throws UsageError.
std::optional<Command> ParseCommandLine(const QStringList& arguments, bool terminal);

// Refuses a set of devices that cannot all be configured (see RefusalsOf). Throws UsageError
// listing every problem, by line for a batch.
void CheckDevices(const std::vector<WantedDevice>& devices);
