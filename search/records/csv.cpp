// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/records/csv.h"

#include "search/common/filetext.h"

#include <algorithm>
#include <iterator>
#include <QCoreApplication>

namespace {

// The context of this file's texts in the translations.
struct CsvTexts
{
    Q_DECLARE_TR_FUNCTIONS(CsvTexts)
};

// A text that begins with the guard itself is guarded too, so that reading back is exact.
bool NeedsFormulaGuard(std::string_view text)
{
    // An empty text is never guarded, so an empty field stays empty. For example "-5" becomes
    // "'-5", and "'abc" becomes "''abc", which Unguarded reads back as "'abc".
    return !text.empty() &&
           std::string_view("=+-@\t\r'").find(text.front()) != std::string_view::npos;
}

bool NeedsQuotes(std::string_view text)
{
    // The test runs on the guarded text. Leading or trailing spaces are quoted because a trimmed
    // ParseCsv dialect drops spaces outside quotes, so " a" written plain would read back as "a".
    return text.find_first_of(",\"\r\n") != std::string_view::npos ||
           (!text.empty() && (text.front() == ' ' || text.back() == ' '));
}

} // namespace

std::string_view Unguarded(std::string_view field)
{
    // Exactly one "'" is taken off, and only when the rest would itself need the guard, which is
    // what FormulaGuarded added. So "'=1" gives "=1" and "''x" gives "'x", but "'abc" stays as it
    // is, and so does a lone "'".
    return field.size() > 1 && field.front() == '\'' && NeedsFormulaGuard(field.substr(1))
               ? field.substr(1)
               : field;
}

std::string FormulaGuarded(std::string_view text)
{
    std::string guarded;
    if (NeedsFormulaGuard(text)) {
        guarded += '\'';
    }
    guarded += text;
    return guarded;
}

std::string CsvField(std::string_view text)
{
    // The guard is added before the quoting test, so a guarded text that also holds a line break
    // is quoted with its guard inside: "\rx" becomes the quoted field "'\rx".
    std::string field = FormulaGuarded(text);
    if (!NeedsQuotes(field)) {
        return field;
    }
    // Following RFC 4180, each quotation mark inside is doubled. For example a"b is written as
    // "a""b".
    std::string quoted = "\"";
    for (const char c : field) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    quoted += '"';
    return quoted;
}

std::string CsvLine(std::span<const std::string> fields)
{
    std::string line;
    // The separator is always a comma. An empty span gives a line that holds only CRLF.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        line += CsvField(fields[i]);
    }
    line += "\r\n";
    return line;
}

char CsvSeparatorOf(std::string_view text)
{
    constexpr std::string_view kSeparators = ",;\t";
    std::size_t start = 0;
    // The text is scanned line by line until one line holds something besides separators and
    // spaces. For example ";;;" followed by "a;b,c;d" skips the first line and counts {1, 2, 0} on
    // the second, which gives ';'.
    while (start < text.size()) {
        std::size_t counts[3] = {};
        bool quoted = false;
        bool content = false;
        std::size_t i = start;
        // While a quote is open, line breaks do not end the line, so the first line may run over
        // several physical lines.
        for (; i < text.size() && (quoted || (text[i] != '\n' && text[i] != '\r')); ++i) {
            const char c = text[i];
            if (c == '"') {
                quoted = !quoted;
                content = true;
            } else if (const std::size_t which = kSeparators.find(c);
                       !quoted && which != std::string_view::npos) {
                ++counts[which];
            } else if (c != ' ') {
                content = true;
            }
        }
        if (content) {
            // On a tie, max_element returns the first of the tied counts, so ',' wins over ';' and
            // ';' wins over tab.
            const std::size_t* most = std::max_element(std::begin(counts), std::end(counts));
            return *most == 0 ? ',' : kSeparators[static_cast<std::size_t>(most - counts)];
        }
        // This skips one break character. With CRLF, the LF then forms an empty line with no
        // content, and the next pass skips it too.
        start = i + 1;
    }
    return ',';
}

std::optional<std::vector<CsvRecord>> ParseCsv(std::string_view text, std::string& problem,
                                               CsvDialect dialect)
{
    const char separator = dialect.separator;
    // A tab counts as blank only when it is not the separator.
    const auto blank = [&](char c) { return c == ' ' || (c == '\t' && separator != '\t'); };
    // These characters end a run of plain characters in the bulk copy further down.
    const std::string specials = std::string{separator} + "\"\r\n";
    std::vector<CsvRecord> records;
    CsvRecord record;
    std::string field;
    bool quoted = false;     // inside a quoted field
    bool wasQuoted = false;  // the current field was quoted and has been closed
    bool hasContent = false; // the current record holds something
    // `line` counts physical lines, including breaks inside quotes. `record.line` keeps the line
    // where the record began.
    int line = 1;
    record.line = 1;
    // Checked as the text is read, so that no file builds more than the bounds allow.
    const auto tooMany = [&] {
        if (field.size() > kMostFieldBytes) {
            problem = CsvTexts::tr("line %1: a field of more than %2 bytes")
                          .arg(line)
                          .arg(kMostFieldBytes)
                          .toStdString();
        } else if (record.fields.size() >= kMostFields) {
            problem = CsvTexts::tr("line %1: more than %2 fields")
                          .arg(record.line)
                          .arg(kMostFields)
                          .toStdString();
        } else if (records.size() > kMostRecords) { // the header and as many devices
            problem = CsvTexts::tr("line %1: more than %L2 records")
                          .arg(record.line)
                          .arg(kMostRecords)
                          .toStdString();
        }
        return !problem.empty();
    };
    const auto endField = [&] {
        // Only trailing blanks are trimmed here; leading ones never enter the field. A quoted
        // field keeps all its blanks.
        if (dialect.trimmed && !wasQuoted) {
            while (!field.empty() && blank(field.back())) {
                field.pop_back();
            }
        }
        record.fields.push_back(std::move(field));
        // The clear gives the moved-from string a known empty state for the next field.
        field.clear();
        wasQuoted = false;
    };
    const auto endRecord = [&] {
        // A line with no characters gives no record. A line with only spaces or commas is a
        // record: "," gives two empty fields.
        if (hasContent) {
            if (tooMany()) {
                return false;
            }
            // The last field of a record has no separator after it, so it ends here. For example
            // "a,b" gives two fields.
            endField();
            records.push_back(std::move(record));
        }
        record = {};
        field.clear();
        wasQuoted = false;
        hasContent = false;
        record.line = line;
        return true;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                // Inside quotes, a doubled quotation mark stands for one. A single one closes the
                // field, and anything after it is judged by the unquoted rules.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                    wasQuoted = true;
                }
            } else {
                if (c == '\n') {
                    ++line;
                }
                field += c;
                // The bound is checked only once it is passed, so tooMany is not called for every
                // character, and the message it gives is the field-size one.
                if (field.size() > kMostFieldBytes && tooMany()) {
                    return std::nullopt;
                }
            }
            continue;
        }
        // The CR of a CRLF is skipped so that the LF alone ends the record. A lone CR also ends
        // one.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        if (c == '\n' || c == '\r') {
            ++line;
            if (!endRecord()) {
                return std::nullopt;
            }
            continue;
        }
        // Any character, even one about to be trimmed, makes the line a record.
        hasContent = true;
        // Leading blanks are dropped, and so are blanks after a closing quote. For example `"a"
        // ,b` gives "a", whereas untrimmed it is refused.
        if (dialect.trimmed && blank(c) && (field.empty() || wasQuoted)) {
            continue;
        }
        if (c == separator) {
            if (tooMany()) {
                return std::nullopt;
            }
            endField();
        } else if (c == '"' && field.empty() && !wasQuoted) {
            quoted = true;
        } else if (c == '"' || wasQuoted) {
            problem =
                CsvTexts::tr("line %1: a quotation mark inside a field").arg(line).toStdString();
            return std::nullopt;
        } else {
            // The plain characters up to the next that means something, at once.
            const std::size_t end = std::min(text.find_first_of(specials, i), text.size());
            field.append(text.substr(i, end - i));
            i = end - 1;
            if (field.size() > kMostFieldBytes && tooMany()) {
                return std::nullopt;
            }
        }
    }
    // The message gives the line where the unclosed record began, not where the text ended.
    if (quoted) {
        problem =
            CsvTexts::tr("line %1: a quoted field is not closed").arg(record.line).toStdString();
        return std::nullopt;
    }
    // This ends the last record for a text that has no final line break.
    if (!endRecord()) {
        return std::nullopt;
    }
    return records;
}
