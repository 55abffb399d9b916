// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/columns.h"
#include "search/common/clause.h"
#include "search/configuration/configuration.h"

#include <optional>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

// Plans: the devices a file names and the settings each is to get, as the command line's
// `configure --from` and the window's Import plan read them. A plan is checked whole: one bad
// line refuses it, and nothing is sent.

// A plan that cannot be used; its clause names the file and, where there is one, the line.
class PlanError final : public ClauseError
{
public:
    enum class Kind
    {
        Unreadable,    // not CSV: a quotation mark out of place
        Empty,         // no header and no device
        ColumnTwice,   // a header names a column twice
        MissingColumn, // a column the plan needs is not there
        NoDevice,      // a header and nothing else
        BadLines,      // lines with the wrong number of fields or a value that is no setting
        NoPrevious,    // a results file none of whose devices has previous settings
        BadValue,      // a switch or family that is none (a command line's option too)
    };

    PlanError(Kind kind, const QString& clause) : ClauseError(clause, Opening::Name), m_kind(kind)
    {}
    Kind What() const { return m_kind; }

private:
    Kind m_kind;
};

// The devices of a plan's CSV text (`mac,ip,netmask,gateway[,dhcp,family]`, any order, a header
// first), UTF-8 within the bounds of search/common/filetext.h; `source` names the file in
// messages. Throws PlanError. Read as spreadsheets write it: separated by ",", ";" or tabs as
// the header is, headers in any case and by their usual names (the window's captions in English
// and German too), fields trimmed, rows of empty cells skipped. A file of device records (an
// inventory, an export) is a plan of the settings its rows have; the other columns of the
// program's records are left aside, and the user's own (a location) are kept on each device
// (WantedDevice::kept) for its result. `restore`: the text is a file
// of configuration results, and each device is wanted back at its previous settings; devices
// without any are left out, each said in `skipped`. The settings themselves are the
// configuration road's to judge (RefusalsOf).
std::vector<WantedDevice> ReadPlan(std::string_view text, const QString& source,
                                   bool restore = false, QStringList* skipped = nullptr);

// A switch: on, true, yes, 1 (wahr, ja) or off, false, no, 0 (falsch, nein), any case; unset
// when empty. Throws PlanError
// (BadValue) naming `name`.
std::optional<bool> SwitchValue(const QString& name, const QString& text);

// "json" or "text"; with `bothAllowed`, "both" and the empty text are unset. Throws PlanError
// (BadValue) naming `name`.
std::optional<DeviceFamily> FamilyValue(const QString& name, const QString& text, bool bothAllowed);
