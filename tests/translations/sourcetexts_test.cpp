// SPDX-License-Identifier: GPL-3.0-or-later
// Every text the program shows a person is marked for the translations: a new message written
// as a plain literal fails here, with its file and line.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Literal
{
    std::string text; // adjacent literals joined
    int line;
    bool marked; // inside a translation function, or where a literal is not for people
};

// Calls whose literals are translated, or are no text for people (object names, style sheets,
// logging categories, compile-time checks).
const std::set<std::string> kMarkedCalls{"tr",
                                         "translate",
                                         "QT_TR_NOOP",
                                         "QT_TRANSLATE_NOOP",
                                         "QT_TR_N_NOOP",
                                         "QT_TRANSLATE_N_NOOP",
                                         "NETFINDRA_CAPTION",
                                         "setObjectName",
                                         "findChild",
                                         "findChildren",
                                         "Q_LOGGING_CATEGORY",
                                         "setStyleSheet",
                                         "static_assert",
                                         "ParseCommand" /* a command's synopsis is syntax */,
                                         "createMethodCall" /* a D-Bus method's names */};
// Wrappers that only make a QString of a literal: the call around them decides.
const std::set<std::string> kWrappers{"QStringLiteral", "QLatin1String", "QLatin1StringView",
                                      "fromLatin1",     "fromUtf8",      "QString"};
// Logging is for developers; its statements are not translated.
const std::regex kLogging("q(C)?(Debug|Info|Warning|Critical)");

// Words a person reads: two words or more, or one capitalised word ("Refresh"). Not object
// names ("SendButton"), formats ("HH:mm:ss", "%1/%2"), style sheets, resources, or the devices'
// own words for truth and the program's name.
bool ForPeople(const std::string& text)
{
    static const std::regex word("[A-Za-z]{2,}");
    static const std::regex twoWords("[A-Za-z][A-Za-z'.,:;)]* +[(A-Za-z%]");
    static const std::regex capitalised("[A-Z][a-z]+[.…:]?");
    static const std::set<std::string> notWords{"True", "False", "Netfindra"};
    // The programs' names before a message or a version are no words to translate.
    static const std::regex names("netfindra(-cli)?:? ");
    if (std::regex_replace(text, names, "").find_first_of(" ") == std::string::npos &&
        text.starts_with("netfindra")) {
        return false;
    }
    if (!std::regex_search(text, word) || text.find('{') != std::string::npos ||
        text.starts_with(":/") || notWords.contains(text)) {
        return false;
    }
    return std::regex_search(text, twoWords) || std::regex_match(text, capitalised);
}

// The string literals of C++ source, with whether each stands where it is marked.
std::vector<Literal> LiteralsOf(const std::string& source)
{
    std::vector<Literal> literals;
    std::vector<std::string> calls; // innermost last; "{" for a brace
    std::string lastWord;           // the identifier just before, for a call's name
    std::string statementStart;     // the first identifier of the statement
    bool atStatementStart = true;
    bool joining = false; // the previous token was a literal, so this one joins it
    int line = 1;
    const auto marked = [&calls, &statementStart] {
        if (std::regex_match(statementStart, kLogging)) {
            return true;
        }
        for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
            if (*call == "{" || kWrappers.contains(*call)) {
                continue;
            }
            return kMarkedCalls.contains(*call);
        }
        return false;
    };
    const auto add = [&](std::string text, int at) {
        if (joining && !literals.empty()) {
            literals.back().text += text;
        } else {
            literals.push_back({std::move(text), at, marked()});
        }
        joining = true;
    };
    std::size_t i = 0;
    const std::size_t n = source.size();
    bool lineStart = true;
    while (i < n) {
        const char c = source[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (lineStart && c == '#') { // a preprocessor line, with its continuations
            while (i < n && !(source[i] == '\n' && source[i - 1] != '\\')) {
                line += source[i] == '\n';
                ++i;
            }
            continue;
        }
        lineStart = false;
        if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i);
            i = i == std::string::npos ? n : i;
            continue;
        }
        if (source.compare(i, 2, "/*") == 0) {
            const std::size_t end = source.find("*/", i + 2);
            line += static_cast<int>(std::count(source.begin() + static_cast<long>(i),
                                                source.begin() + static_cast<long>(end), '\n'));
            i = end + 2;
            continue;
        }
        if (c == 'R' && i + 1 < n && source[i + 1] == '"' &&
            (i == 0 || !std::isalnum(static_cast<unsigned char>(source[i - 1])))) {
            const std::size_t open = source.find('(', i);
            const std::string close = ")" + source.substr(i + 2, open - i - 2) + "\"";
            const std::size_t end = source.find(close, open);
            const int at = line;
            std::string text = source.substr(open + 1, end - open - 1);
            line += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
            add(std::move(text), at);
            i = end + close.size();
            continue;
        }
        if (c == '"') {
            std::string text;
            ++i;
            while (i < n && source[i] != '"') {
                if (source[i] == '\\' && i + 1 < n) {
                    text += source[i + 1] == 'n' ? '\n' : source[i + 1];
                    i += 2;
                } else {
                    text += source[i++];
                }
            }
            ++i;
            add(std::move(text), line);
            continue;
        }
        joining = false;
        if (c == '\'') { // a character literal
            ++i;
            while (i < n && source[i] != '\'') {
                i += source[i] == '\\' ? 2U : 1U;
            }
            ++i;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const std::size_t start = i;
            while (i < n &&
                   (std::isalnum(static_cast<unsigned char>(source[i])) || source[i] == '_')) {
                ++i;
            }
            lastWord = source.substr(start, i - start);
            if (atStatementStart) {
                statementStart = lastWord;
                atStatementStart = false;
            }
            continue;
        }
        if (c == '(') {
            calls.push_back(lastWord);
        } else if (c == '{') {
            calls.push_back("{");
            atStatementStart = true;
            statementStart.clear();
        } else if ((c == ')' || c == '}') && !calls.empty()) {
            calls.pop_back();
            if (c == '}') {
                atStatementStart = true;
                statementStart.clear();
            }
        } else if (c == ';') {
            atStatementStart = true;
            statementStart.clear();
        }
        lastWord.clear();
        ++i;
    }
    return literals;
}

TEST(SourceTexts, TheScannerFindsUnmarkedTextsAndOnlyThem)
{
    const std::string source = R"cpp(
#include "app/some header.h"
// "A comment is no text"
Q_LOGGING_CATEGORY(lcWindow, "netfindra.window", QtInfoMsg)
void f()
{
    label->setText(QStringLiteral("Not marked"));
    label->setText(tr("Marked " "in two"));
    box->setObjectName(QStringLiteral("SendButton"));
    qCDebug(lcWindow) << "logged for developers" << 1;
    Say(QCoreApplication::translate("Ctx", "Marked too"));
    const char* const kHelp = QT_TRANSLATE_NOOP("Ctx", R"(Raw
and marked)");
    Refuse(QString("no quote ' here"), '"', "Also not marked");
    view->setStyleSheet(QStringLiteral("QTreeView::item { padding: 2px; }"));
    auto x = cell == "True" ? QStringLiteral("HH:mm:ss") : QStringLiteral("%1/%2");
    parser.addOption({"family", tr("json, text or both."), "family"});
}
)cpp";
    std::vector<std::pair<std::string, bool>> found;
    for (const Literal& literal : LiteralsOf(source)) {
        if (ForPeople(literal.text)) {
            found.emplace_back(literal.text, literal.marked);
        }
    }
    const std::vector<std::pair<std::string, bool>> expected{{"Not marked", false},
                                                             {"Marked in two", true},
                                                             {"logged for developers", true},
                                                             {"Ctx", true},
                                                             {"Marked too", true},
                                                             {"Ctx", true},
                                                             {"Raw\nand marked", true},
                                                             {"no quote ' here", false},
                                                             {"Also not marked", false},
                                                             {"json, text or both.", true}};
    EXPECT_EQ(found, expected);
}

TEST(SourceTexts, EveryTextForPeopleIsMarkedForTheTranslations)
{
    std::vector<std::string> unmarked;
    for (const char* folder : {"app", "lists", "search", "cli", "translations"}) {
        // The search library's sub-folders too.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 std::string{NETFINDRA_SOURCE_DIR} + "/" + folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h") {
                continue;
            }
            std::ifstream file(entry.path());
            std::stringstream text;
            text << file.rdbuf();
            for (const Literal& literal : LiteralsOf(text.str())) {
                if (!literal.marked && ForPeople(literal.text)) {
                    unmarked.push_back(
                        entry.path().lexically_relative(NETFINDRA_SOURCE_DIR).generic_string() +
                        ":" + std::to_string(literal.line) + ": \"" + literal.text + "\"");
                }
            }
        }
    }
    std::string list;
    for (const std::string& text : unmarked) {
        list += text + "\n";
    }
    EXPECT_TRUE(unmarked.empty())
        << "Texts a person reads go through tr() (or QT_TRANSLATE_NOOP), then "
           "scripts/translations update:\n"
        << list;
}

} // namespace
