// SPDX-License-Identifier: GPL-3.0-or-later
// The source tree stands on the floors of floors.txt: an include that runs up a floor, or across
// to another folder of its floor, fails here with its file and line.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// One line of the floor table: a folder, its floor and its restrictions.
struct Folder
{
    std::string path;
    std::string floor;               // as the table writes it, "2.3"
    // "2" parses to {2, 0} and "2.3" to {2, 3}. Pairs compare major then minor, so 2.1 < 2.2 < 3.
    std::pair<int, int> level;       // the same, to compare
    bool noQt = false;               // includes no <Q…> header
    std::vector<std::string> only{}; // when not empty, the folders it may stand on
};

// Parses floors.txt into folders and judges each quoted include by the floors of the including and
// the included folder.
class FloorTable final
{
public:
    // Throws std::invalid_argument on a line that is neither a comment nor a floor.
    explicit FloorTable(const std::string& text)
    {
        // Group 1 is the major floor, group 2 the optional ".minor" with its dot, group 3 the
        // minor digits, group 4 the folder and group 5 the remaining restrictions.
        static const std::regex line(R"(^([0-9]+)(\.([0-9]+))?\s+(\S+)\s*(.*)$)");
        std::istringstream lines(text);
        std::string each;
        while (std::getline(lines, each)) {
            // Only empty lines and lines starting with '#' are skipped. A whitespace-only or
            // indented line fails the regex and throws.
            if (each.empty() || each.front() == '#') {
                continue;
            }
            std::smatch parts;
            if (!std::regex_match(each, parts, line)) {
                throw std::invalid_argument("not a floor: " + each);
            }
            // The floor text joins groups 1 and 2 so it keeps the dot. A missing minor counts as
            // 0, so "2" and "2.0" share a level.
            Folder folder{parts[4],
                          parts[1].str() + parts[2].str(),
                          {std::stoi(parts[1]), parts[3].matched ? std::stoi(parts[3]) : 0}};
            std::istringstream restrictions(parts[5]);
            // Restrictions are whitespace-separated words. Several "only:" words add up to a list.
            for (std::string word; restrictions >> word;) {
                if (word == "no-qt") {
                    folder.noQt = true;
                } else if (word.starts_with("only:")) {
                    folder.only.push_back(word.substr(5));
                } else {
                    throw std::invalid_argument("no such restriction: " + word);
                }
            }
            // Table order is kept. FolderOf depends on it when two folders have paths of equal
            // length.
            m_folders.push_back(std::move(folder));
        }
    }

    // The folder a file or an include path lies in: the longest one of the table that holds it.
    const Folder* FolderOf(std::string_view path) const
    {
        const Folder* found = nullptr;
        for (const Folder& folder : m_folders) {
            // A '/' must follow the prefix, so "mid" holds "mid/x.h" but not "middle/x.h" or "mid"
            // itself. The longest match wins: "mid/sub/b.h" goes to mid/sub rather than mid.
            // Because the test is a strict >, the first of equal-length matches stays.
            if (path.starts_with(folder.path) && path.size() > folder.path.size() &&
                path[folder.path.size()] == '/' &&
                (found == nullptr || folder.path.size() > found->path.size())) {
                found = &folder;
            }
        }
        return found;
    }

    // "file:line: why" for every include of `text`, the file `file`, that leaves its floor.
    std::vector<std::string> Trespasses(const std::string& file, const std::string& text) const
    {
        // `file` must be relative to the root and use '/', as the tree test passes it.
        const Folder* from = FolderOf(file);
        if (from == nullptr) {
            return {file + ": is on no floor: give its folder a line in floors.txt"};
        }
        static const std::regex include(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
        std::vector<std::string> found;
        std::istringstream lines(text);
        std::string each;
        // Every line is counted, matching or not, so reported numbers are the file's real line
        // numbers.
        for (int number = 1; std::getline(lines, each); ++number) {
            std::smatch parts;
            if (!std::regex_search(each, parts, include)) {
                continue;
            }
            const std::string where = file + ":" + std::to_string(number) + ": ";
            const std::string path = parts[2];
            // Angle-bracket includes are never placed on a floor. They are only checked against
            // no-qt, by a leading 'Q', which catches both <QString> and <QtCore/QString>.
            if (parts[1] == "<") {
                if (from->noQt && path.starts_with('Q')) {
                    found.push_back(where + "<" + path + "> is Qt, and " + from->path +
                                    " is Qt-free");
                }
                continue;
            }
            // Generated headers and other projects' are on no floor of ours.
            const Folder* to = FolderOf(path);
            // Includes of unknown folders, such as generated ui_ headers or other projects'
            // headers, and includes within the same folder pass.
            if (to == nullptr || to == from) {
                continue;
            }
            const std::string named = "\"" + path + "\" ";
            // A folder missing from a non-empty only: list is reported first. A listed folder
            // still has to pass the level checks below.
            if (!from->only.empty() &&
                std::find(from->only.begin(), from->only.end(), to->path) == from->only.end()) {
                found.push_back(where + named + "is in " + to->path + ", and " + from->path +
                                " stands on " + Joined(from->only) + " only");
            } else if (to->level > from->level) {
                found.push_back(where + named + "runs up from " + from->path + " (floor " +
                                from->floor + ") to " + to->path + " (floor " + to->floor + ")");
            } else if (to->level == from->level) {
                found.push_back(where + named + "runs across floor " + from->floor + " from " +
                                from->path + " to " + to->path);
            }
        }
        return found;
    }

private:
    // Joins words with ", ", so {"low", "side"} becomes "low, side".
    static std::string Joined(const std::vector<std::string>& words)
    {
        std::string joined;
        for (const std::string& word : words) {
            joined += (joined.empty() ? "" : ", ") + word;
        }
        return joined;
    }

    std::vector<Folder> m_folders;
};

// Reads a whole file and throws rather than returning empty text when it cannot be opened.
std::string Contents(const std::filesystem::path& path)
{
    std::ifstream file(path);
    if (!file) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(Floors, EachIncludeThatLeavesItsFloorIsCaught)
{
    const FloorTable table(R"(# a comment
1      low     no-qt
1      side
2.1    mid/sub
2.2    mid
3      top     only:low
)");
    struct Case
    {
        const char* name;
        std::string file;
        std::string text;
        std::vector<std::string> trespasses;
    };
    // Each case gives a file, its text and the exact messages expected, in order of appearance.
    const Case cases[] = {
        {"a lower floor, the own folder, a sub-floor below, others' headers",
         "mid/x.cpp",
         "#include \"mid/x.h\"\n#include \"low/a.h\"\n#include \"mid/sub/b.h\"\n"
         "#include \"ui_x.h\"\n#include \"rapidjson/document.h\"\n#include <QString>\n",
         {}},
        {"up a floor, however the directive is spaced",
         "low/deep/a.cpp",
         "// one\n#  include   \"mid/x.h\"\n",
         {"low/deep/a.cpp:2: \"mid/x.h\" runs up from low (floor 1) to mid (floor 2.2)"}},
        {"a sub-floor up to the folder above it",
         "mid/sub/b.h",
         "#pragma once\n#include \"mid/x.h\"\n",
         {"mid/sub/b.h:2: \"mid/x.h\" runs up from mid/sub (floor 2.1) to mid (floor 2.2)"}},
        {"across a floor",
         "side/c.cpp",
         "#include \"low/a.h\"\n",
         {"side/c.cpp:1: \"low/a.h\" runs across floor 1 from side to low"}},
        {"Qt where there must be none",
         "low/a.cpp",
         "#include <string>\n#include <QtCore/QString>\n",
         {"low/a.cpp:2: <QtCore/QString> is Qt, and low is Qt-free"}},
        {"a lower floor it may not stand on",
         "top/t.cpp",
         "#include \"low/a.h\"\n#include \"mid/x.h\"\n",
         {"top/t.cpp:2: \"mid/x.h\" is in mid, and top stands on low only"}},
        {"a file on no floor",
         "new/n.cpp",
         "",
         {"new/n.cpp: is on no floor: give its folder a line in floors.txt"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(table.Trespasses(each.file, each.text), each.trespasses);
    }
}

TEST(Floors, NoIncludeInTheTreeRunsUpOrAcross)
{
    // The source root and table path come from the build as macros.
    const std::filesystem::path root = NETFINDRA_SOURCE_DIR;
    const FloorTable table(Contents(NETFINDRA_FLOORS_TABLE));
    std::string trespasses;
    int files = 0;
    for (auto entry = std::filesystem::recursive_directory_iterator(root);
         entry != std::filesystem::recursive_directory_iterator(); ++entry) {
        const std::filesystem::path& path = entry->path();
        // A folder whose name starts with '.', or one holding a CMakeCache.txt, is not descended
        // into. disable_recursion_pending skips its whole subtree.
        if (entry->is_directory()) {
            // Build trees, wherever they were made, and the hidden folders hold no sources.
            if (path.filename().string().starts_with('.') ||
                std::filesystem::exists(path / "CMakeCache.txt")) {
                entry.disable_recursion_pending();
            }
            continue;
        }
        const std::string extension = path.extension().string();
        if (extension != ".h" && extension != ".cpp" && extension != ".hpp" && extension != ".cc") {
            continue;
        }
        ++files;
        // Paths are made relative with '/' separators so they match the table's folder paths on
        // any platform.
        const std::string file = path.lexically_relative(root).generic_string();
        for (const std::string& trespass : table.Trespasses(file, Contents(path))) {
            trespasses += trespass + "\n";
        }
    }
    // Keeps a wrong root, which finds no files, from passing with nothing checked.
    EXPECT_GT(files, 0) << "no sources under " << root;
    EXPECT_TRUE(trespasses.empty())
        << "An include may only go down the floors of tests/floors/floors.txt:\n"
        << trespasses;
}

} // namespace
