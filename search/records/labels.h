// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/common/clause.h"
#include "search/common/filetext.h"
#include "search/records/records.h"

#include <cstddef>
#include <map>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

// The user's names for devices, one a MAC, kept in a file of theirs (CSV: mac,label) that the
// window edits and every record carries. A label is the user's text: whatever it holds is
// written and read back exactly.

// A labels file that cannot be read or written; its clause names the file and, where there is
// one, the line. A file that could not be read is never written over.
class LabelsError final : public ClauseError
{
public:
    enum class Kind
    {
        Unreadable, // not a file that can be read, not UTF-8, or CSV that does not parse
        NotLabels,  // its header is not mac,label
        BadRecord,  // a record without a MAC, of the wrong width, or a label too long
        MacTwice,   // two labels for one device
        NotWritten, // the new file could not be written; the old one stays
    };

    LabelsError(Kind kind, const QString& clause) : ClauseError(clause, Opening::Name), m_kind(kind)
    {}
    Kind What() const { return m_kind; }

private:
    Kind m_kind;
};

// The longest label: a field of the file, with room for the guard a formula's first character
// gets.
inline constexpr std::size_t kMostLabelBytes = kMostFieldBytes - 1;

class Labels final
{
public:
    // The file both front ends keep labels in unless told otherwise: labels.csv beside the
    // window's settings, in the desktop's configuration folder.
    static QString UserFile();

    // The labels in `path`; none when there is no such file. Throws LabelsError.
    static Labels Read(const QString& path);
    // The labels in `text`; `source` names the file in messages. Throws LabelsError.
    static Labels Parse(std::string_view text, const QString& source);

    // The file's text: the header, then one line a device in the order of their MACs.
    std::string Text() const;

    // The label of the device with that MAC, in any spelling; empty when it has none.
    const std::string& Of(std::string_view mac) const;
    // Names a device, or takes its name away with an empty label. False, and nothing changed,
    // for a label longer than kMostLabelBytes.
    bool Set(std::string_view mac, std::string label);

    std::size_t Size() const { return m_labels.size(); }

private:
    struct Entry
    {
        std::string mac; // as the user or the device spelt it
        std::string label;
    };
    std::map<std::string, Entry> m_labels; // by MacKey
};

struct LabelChange
{
    std::string mac;
    std::string label; // empty: the device's label goes
};

// Makes the changes in `labels`, or none when a label is too long; `source` names the labels
// in that message. Throws LabelsError.
void ApplyLabelChanges(Labels& labels, const std::vector<LabelChange>& changes,
                       const QString& source);

// Reads `path` anew, so that what was changed in it meanwhile stays, makes the changes and
// writes it whole or not at all. The labels now kept. Throws LabelsError, the file then as it
// was.
Labels ChangeLabels(const QString& path, const std::vector<LabelChange>& changes);

// The columns of a plan or an inventory a label may be taken from, by MAC.
struct NameColumns
{
    std::vector<std::string> names;               // the header's, but the MAC's
    std::vector<std::string> macs;                // a record each
    std::vector<std::vector<std::string>> values; // a record each, a value of each name
};

// The columns of `text`, a CSV file with a mac column (any case); `source` names the file in
// messages. Throws LabelsError.
NameColumns ReadNameColumns(std::string_view text, const QString& source);

// `record` with a label field last: the label of its mac field's device, empty when none.
void AddLabel(Record& record, const Labels& labels);
