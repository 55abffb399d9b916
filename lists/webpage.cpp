// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/webpage.h"

#include "lists/cellorder.h"
#include "protocol/dottedquad.h"
#include "search/common/celltext.h"

#include <optional>
#include <QCoreApplication>

namespace {

// The context of this file's texts in the translations.
struct WebPageTexts
{
    Q_DECLARE_TR_FUNCTIONS(WebPageTexts)
};

std::optional<int> PortNumber(std::string_view port)
{
    // Texts longer than 5 characters are turned away before parsing. Results outside 1 to 65535
    // are also refused, so "0" and "65536" give nullopt while "443" gives 443.
    const std::optional<std::uint64_t> number =
        port.size() <= 5 ? DecimalValue(port) : std::nullopt;
    return number && *number >= 1 && *number <= 65535
               ? std::optional<int>(static_cast<int>(*number))
               : std::nullopt;
}

} // namespace

WebPage WebPageOf(bool secure, std::string_view open, std::string_view ip, std::string_view port)
{
    WebPage page;
    // Only the exact text "True" counts as offered.
    page.offered = open == "True";
    const std::optional<std::uint32_t> address = DottedQuadValue(ip);
    const std::optional<int> number = PortNumber(port);
    // The address is checked first, so when both cells are bad only the address is named.
    if (!address) {
        page.why =
            WebPageTexts::tr("The IP address \"%1\" is not a dotted quad").arg(CellToQString(ip));
        return page;
    }
    if (!number) {
        page.why = WebPageTexts::tr("The port \"%1\" is not a number from 1 to 65535")
                       .arg(CellToQString(port));
        return page;
    }
    // Made from the numbers rather than the cells, so only these characters can reach the
    // browser.
    page.url.setScheme(secure ? QStringLiteral("https") : QStringLiteral("http"));
    // The host is rewritten from the parsed value rather than copied from the cell.
    page.url.setHost(QString::fromStdString(DottedQuadText(*address)));
    if (*number != (secure ? 443 : 80)) {
        page.url.setPort(*number);
    }
    page.url.setPath(QStringLiteral("/"));
    return page;
}
