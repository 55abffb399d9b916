// SPDX-License-Identifier: GPL-3.0-or-later
// netfindra-bench-sites: many sites through Ansible (scripts/bench sites runs it inside
// scripts/sitesnet 8). Eight site hosts with 500 devices each: inventory.yml across all of them,
// eight forks, against one netfindra-cli search of one site's 500 on its own host.
#include "bench/probes.h"
#include "bench/report.h"
#include "tests/support/devicesim.h"
#include "tests/support/isolation.h"
#include "tests/support/programrun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <rapidjson/document.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Each site runs two simulators, one per family, with 250 devices each, so a site has 500.
constexpr int kEachFamily = 250; // of each site's 500 devices
// Passed as --wait both to the lone search and to the playbook's variables, so both runs wait
// alike.
constexpr const char* kWait = "2";

// An unset or empty variable throws, and main turns this into a message and exit code 1.
std::string Env(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || *value == '\0') {
        throw std::runtime_error(name + " is not set: run this under scripts/sitesnet");
    }
    return value;
}

double Seconds(Clock::time_point since)
{
    return Milliseconds(Clock::now() - since) / 1000;
}

// Each program gets up to 600000 ms, which is ten minutes. A nonzero exit throws, carrying the
// program's stdout and stderr for the message.
ProgramRun Checked(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& environment)
{
    ProgramRun run = RunProgram(program, arguments, environment, 600000);
    if (run.exitCode != 0) {
        throw std::runtime_error(program.toStdString() + " failed: " + run.out + run.err);
    }
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    try {
        // The check runs before any simulator starts; if it fails, its message becomes the error.
        if (const testing::AssertionResult isolated = InIsolatedNetwork(); !isolated) {
            throw std::runtime_error(isolated.message());
        }
        // stoi throws on text that is not a number, which main catches like any other failure.
        const int sites = std::stoi(Env("NETFINDRA_SITES"));
        std::printf("sites: %d hosts over SSH, %d devices each\n", sites, 2 * kEachFamily);
        std::fflush(stdout);
        std::vector<std::unique_ptr<DeviceSim>> devices;
        // Sites are counted from 1 to match the NETFINDRA_DEV<n>_NS variables.
        for (int site = 1; site <= sites; ++site) {
            const std::string ns = Env("NETFINDRA_DEV" + std::to_string(site) + "_NS");
            char first[32];
            // The site number goes in the third byte, and the fourth byte is 00 for json and 01
            // for text. Site 3, for example, gets 02-00-03-00-00-01 and 02-00-03-01-00-01, so no
            // two simulators share MACs.
            std::snprintf(first, sizeof first, "02-00-%02X-00-00-01", site);
            devices.push_back(std::make_unique<DeviceSim>(
                ns,
                std::vector<std::string>{"--family", "json", "--count", std::to_string(kEachFamily),
                                         "--first-mac", first, "--first-ip", "10.201.1.2"}));
            std::snprintf(first, sizeof first, "02-00-%02X-01-00-01", site);
            devices.push_back(std::make_unique<DeviceSim>(
                ns,
                std::vector<std::string>{"--family", "text", "--count", std::to_string(kEachFamily),
                                         "--first-mac", first, "--first-ip", "10.201.3.2"}));
        }
        const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();

        // One site's devices from its own host, as the site's admin would search them.
        const std::string site = Env("NETFINDRA_SITES_INVENTORY");
        // The first site's host namespace is taken from the first device namespace by replacing
        // "-dev1" with "-site1", so the two names must follow that pattern.
        const QString siteNamespace =
            QString::fromStdString(Env("NETFINDRA_DEV1_NS"))
                .replace(QStringLiteral("-dev1"), QStringLiteral("-site1"));
        Clock::time_point start = Clock::now();
        const ProgramRun one =
            Checked(QStringLiteral("ip"),
                    {"netns", "exec", siteNamespace, NETFINDRA_BENCH_CLI_PATH, "search",
                     "--adapter", "seg0", "--wait", kWait, "--format", "jsonl"},
                    system);
        const double alone = Seconds(start);
        // jsonl output has one record per line, so the count of newlines is the number of devices
        // heard.
        const auto heard = static_cast<int>(std::count(one.out.begin(), one.out.end(), '\n'));

        // The folder holds hosts.ini, Ansible's temporary files and the playbook output. It is
        // removed when main's try block ends.
        QTemporaryDir folder;
        QFile hosts(folder.filePath(QStringLiteral("hosts.ini")));
        if (!hosts.open(QIODevice::WriteOnly)) {
            throw std::runtime_error("cannot write the hosts file");
        }
        // Adds variables for the [sites] group: the adapter, the CLI path (joined into the
        // literal) and the wait.
        hosts.write("[sites:vars]\nnetfindra_adapter=seg0\nnetfindra_cli=" NETFINDRA_BENCH_CLI_PATH
                    "\nnetfindra_wait=");
        hosts.write(kWait);
        hosts.write("\n");
        hosts.close();
        QProcessEnvironment environment = system;
        environment.insert(QStringLiteral("ANSIBLE_COLLECTIONS_PATH"),
                           QStringLiteral(NETFINDRA_ANSIBLE_DIR));
        environment.insert(QStringLiteral("ANSIBLE_HOST_KEY_CHECKING"), QStringLiteral("False"));
        environment.insert(QStringLiteral("ANSIBLE_NOCOLOR"), QStringLiteral("1"));
        // Eight forks, so the eight site hosts can be worked on at once.
        environment.insert(QStringLiteral("ANSIBLE_FORKS"), QStringLiteral("8"));
        environment.insert(QStringLiteral("ANSIBLE_LOCAL_TEMP"), folder.filePath("tmp"));
        start = Clock::now();
        // Two inventories are given: the site inventory named by the environment and the generated
        // hosts.ini. inventory.json is then looked for in the folder passed as netfindra_output.
        Checked(QStringLiteral("ansible-playbook"),
                {"-i", QString::fromStdString(site), "-i", hosts.fileName(), "-e",
                 "netfindra_output=" + folder.path(),
                 QStringLiteral(NETFINDRA_ANSIBLE_DIR "/playbooks/inventory.yml")},
                environment);
        const double all = Seconds(start);
        QFile merged(folder.filePath(QStringLiteral("inventory.json")));
        if (!merged.open(QIODevice::ReadOnly)) {
            throw std::runtime_error("no merged inventory");
        }
        const QByteArray bytes = merged.readAll();
        rapidjson::Document records;
        records.Parse(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        // The count is -1 when the file does not hold a JSON array, which then also fails the exit
        // check.
        const int count = records.IsArray() ? static_cast<int>(records.Size()) : -1;

        std::printf("  one site's host alone: %d devices in %.2f s\n  inventory.yml over %d "
                    "sites: %d records in %.2f s\n",
                    heard, alone, sites, count, all);
        Report report;
        // Both times are in milliseconds so that kShortestBaselineMs applies to the lone search.
        // For example, 12 s over 3 s gives 4.
        report.Add("sites.inventory_vs_one_search", Better::Lower,
                   Ratio(all * 1000, alone * 1000, kShortestBaselineMs),
                   Formatted("%.2f s for %d sites, eight forks / %.2f s for one site's search "
                          "(--wait %s)",
                          all, sites, alone, kWait));
        // The share of expected records. Eight sites expect 4000, so 3900 records give 0.975.
        report.Add(
            "sites.merged_records", Better::Higher,
            static_cast<double>(count) / (sites * 2.0 * kEachFamily),
            Formatted("%d of %d devices in the merged inventory", count, sites * 2 * kEachFamily));
        report.Print();
        // The run succeeds only when every device of every site is in the merged inventory.
        return count == sites * 2 * kEachFamily ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "netfindra-bench-sites: %s\n", error.what());
        return 1;
    }
}
