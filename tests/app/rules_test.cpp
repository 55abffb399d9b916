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
#include <QTabWidget>
#include <string>

namespace {

// One configuration given to both front ends; its expected refusal is compared word for word with
// what WindowSays and CliSays return, so both must accept it or refuse it alike.
struct RuleCase
{
    // Also the gtest name of the instance, through the generator at the end of
    // INSTANTIATE_TEST_SUITE_P, so each must be unique and spelled only with letters, digits and
    // underscores.
    const char* name;
    // Chooses the window's tab (Json is tab 0 with the unprefixed edits, anything else tab 1 with
    // the SP edits) and the word given to --family.
    DeviceFamily family;
    // Raw text handed unchanged to both front ends, so malformed spellings such as "02-00,01" or
    // an empty gateway reach each parser as they are.
    const char* mac;
    const char* ip;
    const char* netmask;
    const char* gateway;
    QString refusal; // empty: sent
};

// Found by gtest through argument-dependent lookup, so a failing instance is shown by its name
// rather than as the struct's raw bytes.
void PrintTo(const RuleCase& c, std::ostream* out)
{
    *out << c.name;
}

// Written with an upper-case A, while other cases spell the same address in lower case, with
// colons or with dots, and expect the same acceptance.
const char* const kMac = "02-00-00-00-01-0A";

// Each parameter gets its own fixture, so every case starts from a freshly opened window.
class RulesTest : public FormTest, public testing::WithParamInterface<RuleCase>
{
protected:
    // On an adapter in the settings' network: the second tab's Configure searches it
    // afterwards.
    void SetUp() override
    {
        Open(FakeHost({{"nfeth0", "10.201.1.1", "02-00-00-00-00-01"}}));
        auto& adapters = Find<QComboBox>("AdapterList");
        // Chosen by its text rather than by index, so the order in which the adapters are listed
        // does not matter.
        adapters.setCurrentIndex(adapters.findText("nfeth0"));
    }

    // The window's words: the refusal before ": nothing sent", or empty once sent.
    QString WindowSays(const RuleCase& c)
    {
        const bool json = c.family == DeviceFamily::Json;
        // Each tab says what its Configure did.
        Find<QTabWidget>("PageControl1").setCurrentIndex(json ? 0 : 1);
        // fromLatin1 keeps one character per byte, so the text in the edit is exactly the text
        // that CliSays passes on the command line.
        Find<QLineEdit>(json ? "MACEdit" : "SPMACEdit").setText(QString::fromLatin1(c.mac));
        Find<QLineEdit>(json ? "IPEdit" : "SPIPEdit").setText(QString::fromLatin1(c.ip));
        Find<QLineEdit>(json ? "NetMaskEdit" : "SPNetMaskEdit")
            .setText(QString::fromLatin1(c.netmask));
        Find<QLineEdit>(json ? "GWEdit" : "SPGWEdit").setText(QString::fromLatin1(c.gateway));
        // Only the Configure of the tab just made current is clicked, so each family's own handler
        // takes the decision.
        if (json) {
            Form().ConfigureClick();
        } else {
            Form().SPConfigureClick();
        }
        // The words are read from the label's accessible description, not from its visible text.
        const QString said = Find<QLabel>("StatusLabel").accessibleDescription();
        const QString refused = QStringLiteral(": nothing sent");
        // "IP \"10.201.1\" is not an IPv4 address: nothing sent" loses its 14-character suffix and
        // leaves the refusal; any text without that suffix counts as sent and gives an empty
        // string.
        return said.endsWith(refused) ? said.chopped(refused.size()) : QString();
    }

    // The command line's words: the refusal after "refused, nothing sent: ", or empty once the
    // command would run.
    static QString CliSays(const RuleCase& c)
    {
        try {
            // The first argument stands in the place of the program's name; a parse that returns
            // normally counts as accepted, whatever it returned.
            ParseCommandLine({"netfindra-cli", "configure", "--adapter", "nfeth0", "--mac", c.mac,
                              "--ip", c.ip, "--netmask", c.netmask, "--gateway", c.gateway,
                              "--family", c.family == DeviceFamily::Json ? "json" : "text"},
                             false);
            return {};
        } catch (const UsageError& error) {
            // A message without the prefix is returned whole, so an unrelated usage error still
            // fails the comparison and shows in full.
            const QString said = QString::fromUtf8(error.what());
            const QString refused = QStringLiteral("refused, nothing sent: ");
            return said.startsWith(refused) ? said.mid(refused.size()) : said;
        }
    }
};

TEST_P(RulesTest, TheWindowAndTheCommandLineRefuseAlikeWithTheSameWords)
{
    const RuleCase& c = GetParam();
    // The window runs first on the same fixture, then the parser; each result is checked on its
    // own, so a failure shows which front end disagrees.
    EXPECT_EQ(WindowSays(c), c.refusal);
    EXPECT_EQ(CliSays(c), c.refusal);
    // A refused configuration must produce no texts in m_errors; their joined texts become the
    // failure message when it does.
    if (!c.refusal.isEmpty()) {
        EXPECT_TRUE(m_errors.Texts().isEmpty()) << m_errors.Texts().join('\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, RulesTest,
    testing::Values(
        RuleCase{"json_good",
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
        RuleCase{"json_bad_ip", DeviceFamily::Json, kMac, "10.201.1", "255.255.255.0", "10.201.1.1",
                 "IP \"10.201.1\" is not an IPv4 address"},
        RuleCase{"text_bad_ip", DeviceFamily::Text, kMac, "10.201.1", "255.255.255.0", "10.201.1.1",
                 "IP \"10.201.1\" is not an IPv4 address"},
        RuleCase{"json_bad_gateway", DeviceFamily::Json, kMac, "10.201.1.50", "255.255.255.0",
                 "gateway", "Gateway \"gateway\" is not an IPv4 address"},
        RuleCase{"text_empty_gateway", DeviceFamily::Text, kMac, "10.201.1.50", "255.255.255.0", "",
                 "Gateway \"\" is not an IPv4 address"},
        RuleCase{"json_netmask_not_contiguous", DeviceFamily::Json, kMac, "10.201.1.50",
                 "255.0.255.0", "10.201.1.1",
                 "Netmask \"255.0.255.0\" is not a contiguous netmask"},
        RuleCase{"text_netmask_not_contiguous", DeviceFamily::Text, kMac, "10.201.1.50",
                 "255.0.255.0", "10.201.1.1",
                 "Netmask \"255.0.255.0\" is not a contiguous netmask"},
        RuleCase{"text_comma_in_ip", DeviceFamily::Text, kMac, "10.201.1.50,1", "255.255.255.0",
                 "10.201.1.1", "IP \"10.201.1.50,1\" is not an IPv4 address"},
        RuleCase{"text_comma_in_mac", DeviceFamily::Text, "02-00,01", "10.201.1.50",
                 "255.255.255.0", "10.201.1.1", "MAC \"02-00,01\" holds a comma"},
        // No device was heard with that text, and it spells no six bytes.
        RuleCase{"json_mac_no_address", DeviceFamily::Json, "02-00,01", "10.201.1.50",
                 "255.255.255.0", "10.201.1.1",
                 "MAC \"02-00,01\" is neither six bytes in a usual spelling "
                 "(02-00-00-00-01-02, 02:00:00:00:01:02, 0200.0000.0102, "
                 "020000000102) nor the MAC of a device heard"},
        RuleCase{"text_mac_cut_off", DeviceFamily::Text, "02-00-00-00-01", "10.201.1.50",
                 "255.255.255.0", "10.201.1.1",
                 "MAC \"02-00-00-00-01\" is neither six bytes in a usual spelling "
                 "(02-00-00-00-01-02, 02:00:00:00:01:02, 0200.0000.0102, "
                 "020000000102) nor the MAC of a device heard"},
        RuleCase{"json_mac_with_colons",
                 DeviceFamily::Json,
                 "02:00:00:00:01:0a",
                 "10.201.1.50",
                 "255.255.255.0",
                 "10.201.1.1",
                 {}},
        RuleCase{"text_mac_in_dots",
                 DeviceFamily::Text,
                 "0200.0000.010A",
                 "10.201.1.50",
                 "255.255.255.0",
                 "10.201.1.1",
                 {}},
        RuleCase{"json_no_address", DeviceFamily::Json, kMac, "0.0.0.0", "255.255.255.0",
                 "10.201.1.1", "IP \"0.0.0.0\" is no device's address (it means none)"},
        RuleCase{"text_loopback", DeviceFamily::Text, kMac, "127.0.0.1", "255.0.0.0", "0.0.0.0",
                 "IP \"127.0.0.1\" is a loopback address"},
        RuleCase{"json_multicast", DeviceFamily::Json, kMac, "224.0.0.1", "255.255.255.0",
                 "10.201.1.1", "IP \"224.0.0.1\" is a multicast address"},
        RuleCase{"text_reserved", DeviceFamily::Text, kMac, "240.1.2.3", "255.255.255.0",
                 "10.201.1.1", "IP \"240.1.2.3\" is a reserved address"},
        RuleCase{"json_limited_broadcast", DeviceFamily::Json, kMac, "255.255.255.255",
                 "255.255.255.0", "10.201.1.1",
                 "IP \"255.255.255.255\" is the limited broadcast address"},
        RuleCase{"text_network_address", DeviceFamily::Text, kMac, "10.201.1.0", "255.255.255.0",
                 "10.201.1.1", "IP \"10.201.1.0\" is the network address of 10.201.1.0/24"},
        RuleCase{"json_broadcast_address", DeviceFamily::Json, kMac, "10.201.1.255",
                 "255.255.255.0", "10.201.1.1",
                 "IP \"10.201.1.255\" is the broadcast address of 10.201.1.0/24"},
        RuleCase{"json_slash_31_has_no_broadcast",
                 DeviceFamily::Json,
                 kMac,
                 "10.201.1.255",
                 "255.255.255.254",
                 "10.201.1.254",
                 {}},
        RuleCase{"text_netmask_none", DeviceFamily::Text, kMac, "10.201.1.50", "0.0.0.0",
                 "10.201.1.1", "Netmask \"0.0.0.0\" leaves no network"},
        RuleCase{"json_leading_zero", DeviceFamily::Json, kMac, "10.201.1.070", "255.255.255.0",
                 "10.201.1.1",
                 "IP \"10.201.1.070\" has a part with a leading zero, which some "
                 "systems read as octal (10.201.1.56)"},
        RuleCase{"text_leading_zero_in_gateway", DeviceFamily::Text, kMac, "10.201.1.50",
                 "255.255.255.0", "10.201.01.9",
                 "Gateway \"10.201.01.9\" has a part with a leading zero, which some "
                 "systems read as octal (10.201.1.9)"},
        RuleCase{"json_gateway_is_the_ip", DeviceFamily::Json, kMac, "10.201.1.50", "255.255.255.0",
                 "10.201.1.50", "Gateway \"10.201.1.50\" is the device's own IP"},
        RuleCase{"json_no_gateway",
                 DeviceFamily::Json,
                 kMac,
                 "10.201.1.50",
                 "255.255.255.0",
                 "0.0.0.0",
                 {}}),
    [](const testing::TestParamInfo<RuleCase>& run) { return std::string{run.param.name}; });

} // namespace
