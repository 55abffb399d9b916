// SPDX-License-Identifier: GPL-3.0-or-later
// One table of configurations, fed to both front ends: the window's Configure handlers and the
// command line's parser must take the same decision and say the same words.
#include "cli/commandline.h"
#include "tests/app/formfixture.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <string>

namespace {

struct RuleCase
{
    const char* name;
    DeviceFamily family;
    const char* mac;
    const char* ip;
    const char* netmask;
    const char* gateway;
    QString refusal; // empty: sent
};

void PrintTo(const RuleCase& c, std::ostream* out)
{
    *out << c.name;
}

const char* const kMac = "02-00-00-00-01-0A";

class RulesTest : public FormTest, public testing::WithParamInterface<RuleCase>
{
protected:
    // On the test network's adapters: the second tab's Configure searches nfeth0 afterwards.
    void SetUp() override
    {
        FormTest::SetUp();
        if (!HasFatalFailure()) {
            Open(TakeHostAdapters);
            auto& adapters = Find<QComboBox>("AdapterList");
            adapters.setCurrentIndex(adapters.findText("nfeth0"));
        }
    }

    // The window's words: the refusal before ": nothing sent", or empty once sent.
    QString WindowSays(const RuleCase& c)
    {
        const bool json = c.family == DeviceFamily::Json;
        Find<QLineEdit>(json ? "MACEdit" : "SPMACEdit").setText(QString::fromLatin1(c.mac));
        Find<QLineEdit>(json ? "IPEdit" : "SPIPEdit").setText(QString::fromLatin1(c.ip));
        Find<QLineEdit>(json ? "NetMaskEdit" : "SPNetMaskEdit")
            .setText(QString::fromLatin1(c.netmask));
        Find<QLineEdit>(json ? "GWEdit" : "SPGWEdit").setText(QString::fromLatin1(c.gateway));
        if (json) {
            Form().ConfigureClick();
        } else {
            Form().SPConfigureClick();
        }
        const QString said = Find<QLabel>("StatusLabel").accessibleDescription();
        const QString refused = QStringLiteral(": nothing sent");
        return said.endsWith(refused) ? said.chopped(refused.size()) : QString();
    }

    // The command line's words: the refusal after "refused, nothing sent: ", or empty once the
    // command would run.
    static QString CliSays(const RuleCase& c)
    {
        try {
            ParseCommandLine({"netfindra-cli", "configure", "--adapter", "nfeth0", "--mac", c.mac,
                              "--ip", c.ip, "--netmask", c.netmask, "--gateway", c.gateway,
                              "--family", c.family == DeviceFamily::Json ? "json" : "text"},
                             false);
            return {};
        } catch (const UsageError& error) {
            const QString said = QString::fromUtf8(error.what());
            const QString refused = QStringLiteral("refused, nothing sent: ");
            return said.startsWith(refused) ? said.mid(refused.size()) : said;
        }
    }
};

TEST_P(RulesTest, TheWindowAndTheCommandLineRefuseAlikeWithTheSameWords)
{
    const RuleCase& c = GetParam();
    EXPECT_EQ(WindowSays(c), c.refusal);
    EXPECT_EQ(CliSays(c), c.refusal);
    if (!c.refusal.isEmpty()) {
        EXPECT_TRUE(m_errors.Texts().isEmpty()) << m_errors.Texts().join('\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, RulesTest,
    testing::Values(RuleCase{"json_good",
                             DeviceFamily::Json,
                             kMac,
                             "10.201.1.50",
                             "255.255.255.0",
                             "10.201.1.1",
                             {}},
                    RuleCase{"text_good",
                             DeviceFamily::Text,
                             kMac,
                             "10.201.1.50",
                             "255.255.255.0",
                             "10.201.1.1",
                             {}},
                    RuleCase{"json_mac_in_lower_case",
                             DeviceFamily::Json,
                             "02-00-00-00-01-0a",
                             "10.201.1.50",
                             "255.255.255.0",
                             "10.201.1.1",
                             {}},
                    RuleCase{"text_mac_in_lower_case",
                             DeviceFamily::Text,
                             "02-00-00-00-01-0a",
                             "10.201.1.50",
                             "255.255.255.0",
                             "10.201.1.1",
                             {}},
                    RuleCase{"json_bad_ip", DeviceFamily::Json, kMac, "10.201.1", "255.255.255.0",
                             "10.201.1.1", "IP \"10.201.1\" is not an IPv4 address"},
                    RuleCase{"text_bad_ip", DeviceFamily::Text, kMac, "10.201.1", "255.255.255.0",
                             "10.201.1.1", "IP \"10.201.1\" is not an IPv4 address"},
                    RuleCase{"json_bad_gateway", DeviceFamily::Json, kMac, "10.201.1.50",
                             "255.255.255.0", "gateway",
                             "Gateway \"gateway\" is not an IPv4 address"},
                    RuleCase{"text_empty_gateway", DeviceFamily::Text, kMac, "10.201.1.50",
                             "255.255.255.0", "", "Gateway \"\" is not an IPv4 address"},
                    RuleCase{"json_netmask_not_contiguous", DeviceFamily::Json, kMac, "10.201.1.50",
                             "255.0.255.0", "10.201.1.1",
                             "Netmask \"255.0.255.0\" is not a contiguous netmask"},
                    RuleCase{"text_netmask_not_contiguous", DeviceFamily::Text, kMac, "10.201.1.50",
                             "255.0.255.0", "10.201.1.1",
                             "Netmask \"255.0.255.0\" is not a contiguous netmask"},
                    RuleCase{"text_comma_in_ip", DeviceFamily::Text, kMac, "10.201.1.50,1",
                             "255.255.255.0", "10.201.1.1",
                             "IP \"10.201.1.50,1\" is not an IPv4 address"},
                    RuleCase{"text_comma_in_mac", DeviceFamily::Text, "02-00,01", "10.201.1.50",
                             "255.255.255.0", "10.201.1.1", "MAC \"02-00,01\" holds a comma"},
                    // A JSON payload carries a comma inside its string.
                    RuleCase{"json_comma_in_mac",
                             DeviceFamily::Json,
                             "02-00,01",
                             "10.201.1.50",
                             "255.255.255.0",
                             "10.201.1.1",
                             {}}),
    [](const testing::TestParamInfo<RuleCase>& run) { return std::string{run.param.name}; });

} // namespace
