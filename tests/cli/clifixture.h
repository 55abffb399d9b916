// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/support/devicesim.h"
#include "tests/support/isolation.h"
#include "tests/support/programrun.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <QStringList>
#include <rapidjson/document.h>
#include <string>
#include <unistd.h>
#include <vector>

// netfindra-cli run as a script would run it, inside the pc namespace of scripts/testnet, with
// simulated devices behind its veth pairs.
class CliTest : public testing::Test
{
public:
    // Run keeps every field of ProgramRun and adds only the splitting of its standard output.
    struct Run : ProgramRun
    {

        // Splits out at each '\n' and keeps any '\r', so CSV lines keep a trailing CR; "a\nb\n"
        // gives {"a","b"}, while "a\nb" gives only {"a"}, because a last piece without a newline
        // is dropped.
        std::vector<std::string> Lines() const
        {
            std::vector<std::string> lines;
            std::size_t start = 0;
            for (std::size_t end; (end = out.find('\n', start)) != std::string::npos;
                 start = end + 1) {
                lines.push_back(out.substr(start, end - start));
            }
            return lines;
        }
    };

protected:
    // Every CLI test starts by requiring the isolated test network, since the runs send real
    // frames on its adapters.
    void SetUp() override { REQUIRE_ISOLATED_NETWORK(); }

    // Removes every file File() created during the test, whether the test passed or failed.
    void TearDown() override
    {
        for (const std::string& path : m_files) {
            unlink(path.c_str());
        }
    }

    static std::string Env(const char* name) { return TestNetVariable(name); }

    static std::unique_ptr<DeviceSim> Devices(int network, std::vector<std::string> options)
    {
        return SimulatedDevices(network, std::move(options));
    }

    static Run
    Cli(const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        // Each run is given 60000 ms before RunProgram gives up on it.
        return {RunProgram(QStringLiteral(NETFINDRA_CLI_PATH), arguments, environment, 60000)};
    }

    // A file of the test's own with this text; removed after the test.
    std::string File(const std::string& text)
    {
        // mkstemp replaces the trailing XXXXXX in this buffer with a unique name and creates the
        // file, so the array must stay writable.
        char path[] = "/tmp/netfindra-cli-test-XXXXXX";
        const int fd = mkstemp(path);
        EXPECT_GE(fd, 0);
        // The descriptor is only needed to reserve the name; the text is then written through
        // ofstream in binary mode, so bytes such as "\r\n" go out unchanged.
        close(fd);
        std::ofstream(path, std::ios::binary) << text;
        // The path is recorded before it is returned, so TearDown removes it even if the test
        // fails afterwards.
        m_files.emplace_back(path);
        return path;
    }

    static rapidjson::Document Json(const std::string& text)
    {
        rapidjson::Document document;
        document.Parse(text.c_str());
        // A parse error is reported together with the text that failed to parse, but the document
        // is returned all the same.
        EXPECT_FALSE(document.HasParseError()) << text;
        return document;
    }

    static std::string Text(const rapidjson::Value& value)
    {
        // A value that is not a string gives a fixed placeholder instead of calling GetString on
        // it, so a wrong type shows up as a readable mismatch.
        return value.IsString() ? value.GetString() : "<not a string>";
    }

private:
    std::vector<std::string> m_files;
};
