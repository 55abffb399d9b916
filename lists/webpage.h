// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>
#include <string_view>

// A device's own web page, built from the cells of its reply. Every cell comes from the network:
// the address must be a dotted quad and the port a decimal number, so a reply can never make
// the program open another scheme, host, path or argument.
struct WebPage
{
    bool offered = false; // the device says the page is open
    QUrl url;             // empty when the cells do not make one
    QString why;          // why there is no url
};

// `open` is the HttpOpen or HttpsOpen cell, `ip` and `port` the matching cells.
WebPage WebPageOf(bool secure, std::string_view open, std::string_view ip, std::string_view port);
