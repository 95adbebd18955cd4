// The layer map, checked on the source tree. Each layer is a library linked only to the
// layers it uses, so a call upward fails to link; an include of a header that is only
// declarations or inline code runs up a layer unnoticed. This test reads every file under
// src/ and checks its quoted includes against the map, and checks that no two parts of one
// layer include each other's headers in a loop (foo.cpp includes bar.h, bar.cpp foo.h).
// The map is CMake's own (the qc_layer lines, written out at configure time); the README's
// table of layers must say the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A layer by its place in the map.
using Layer = std::size_t;

struct LayerRow {
    std::string library;  // qc_util_text
    std::string folder;   // util
    std::string part;     // text: set where two layers share a folder
    std::string pattern;  // the file names the layer takes from its folder (none: all)
    std::string exclude;  // and those it leaves out
    std::vector<std::string> usesLibraries;
    std::vector<Layer> uses;  // the layers it links; those they link come with them

    // As the README names it: "fields", "util (text)".
    std::string name() const { return part.empty() ? folder : folder + " (" + part + ")"; }
};

std::vector<std::string> splitOn(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, separator)) pieces.push_back(piece);
    if (!text.empty() && text.back() == separator) pieces.emplace_back();
    return pieces;
}

// The map as CMake wrote it: a line a layer, its fields separated by tabs.
std::vector<LayerRow> readLayerMap() {
    std::ifstream in(QC_LAYER_MAP_PATH);
    std::vector<LayerRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = splitOn(line, '\t');
        if (fields.size() != 6) {
            ADD_FAILURE() << "a line of the layer map with " << fields.size()
                          << " fields: " << line;
            continue;
        }
        LayerRow row{fields[0], fields[1], fields[2], fields[3], fields[4], {}, {}};
        for (const std::string& library : splitOn(fields[5], ' ')) {
            if (!library.empty()) row.usesLibraries.push_back(library);
        }
        rows.push_back(std::move(row));
    }
    for (LayerRow& row : rows) {
        for (const std::string& library : row.usesLibraries) {
            const auto found = std::find_if(
                rows.begin(), rows.end(), [&](const LayerRow& r) { return r.library == library; });
            if (found == rows.end()) {
                ADD_FAILURE() << row.library << " links " << library << ", which is no layer";
            } else {
                row.uses.push_back(static_cast<Layer>(found - rows.begin()));
            }
        }
    }
    return rows;
}

const std::vector<LayerRow>& layerMap() {
    static const std::vector<LayerRow> map = readLayerMap();
    return map;
}

const LayerRow& rowOf(Layer layer) { return layerMap().at(layer); }

bool matches(const std::string& regex, const std::string& name) {
    return std::regex_search(name, std::regex(regex));
}

// The layer of a file, by its path under src/ ("util/message_box.h"): the layer of its
// folder that takes its name, or else the folder's layer that takes every name (the app's
// main.cpp is the program itself, not part of its library, and still of its layer).
std::optional<Layer> layerOf(std::string_view path) {
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string folder(path.substr(0, slash));
    const std::string file(path.substr(slash + 1));
    std::optional<Layer> takesAll;
    for (Layer layer = 0; layer < layerMap().size(); ++layer) {
        const LayerRow& row = rowOf(layer);
        if (row.folder != folder) continue;
        if ((row.pattern.empty() || matches(row.pattern, file)) &&
            (row.exclude.empty() || !matches(row.exclude, file))) {
            return layer;
        }
        if (row.pattern.empty()) takesAll = layer;
    }
    return takesAll;
}

// The layers a layer may use: those it links, and theirs.
std::set<Layer> reachedFrom(const std::vector<Layer>& uses) {
    std::set<Layer> reached;
    std::function<void(Layer)> walk = [&](Layer l) {
        if (!reached.insert(l).second) return;
        for (const Layer used : rowOf(l).uses) walk(used);
    };
    for (const Layer used : uses) walk(used);
    return reached;
}

// Whether a file of `from` may include one of `to`: its own layer, or one it uses, directly
// or through a layer it uses.
bool mayUse(Layer from, Layer to) {
    return from == to || reachedFrom(rowOf(from).uses).contains(to);
}

// The quoted includes of a source text, in order.
std::vector<std::string> quotedIncludes(const std::string& text) {
    std::vector<std::string> includes;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        const auto skipBlanks = [&] {
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
                line.remove_prefix(1);
            }
        };
        skipBlanks();
        if (!line.starts_with('#')) continue;
        line.remove_prefix(1);
        skipBlanks();
        if (!line.starts_with("include")) continue;
        line.remove_prefix(7);
        skipBlanks();
        if (!line.starts_with('"')) continue;
        const std::size_t close = line.find('"', 1);
        if (close == std::string_view::npos) continue;
        includes.emplace_back(line.substr(1, close - 1));
    }
    return includes;
}

const fs::path projectRoot = fs::path(__FILE__).parent_path().parent_path();
const fs::path sourceRoot = projectRoot / "src";

TEST(LayerIncludesTest, TheRules) {
    // A map read wrongly must not pass for an empty one.
    ASSERT_GE(layerMap().size(), 10u) << QC_LAYER_MAP_PATH;
    struct Case {
        const char* from;
        const char* included;
        bool allowed;
    };
    const Case cases[] = {
        {"screen/screen.cpp", "screen/boxes.h", true},
        {"screen/write_engine.cpp", "input/mouse.h", true},
        {"screen/screen.cpp", "windows/window.h", false},
        {"platform/terminal_platform.cpp", "input/key_codes.h", false},
        {"input/keyboard.cpp", "platform/platform.h", true},
        {"util/strings.cpp", "input/character_classes.h", true},
        {"util/strings.cpp", "screen/screen.h", false},
        {"util/dates.cpp", "util/message_box.h", false},
        {"util/message_box.cpp", "form/form.h", true},
        {"util/message_box.cpp", "util/strings.h", true},
        {"util/message_box.cpp", "fields/line_field.h", false},
        {"form/form.cpp", "util/message_box.h", false},
        {"form/form.cpp", "util/strings.h", true},
        {"fields/integer_field.cpp", "util/message_box.h", true},
        {"fields/memo_field.cpp", "screen/screen.h", true},
        {"fields/memo_field.cpp", "app/review_form.h", false},
        {"fields/memo_field.cpp", "release/release.h", false},
        {"release/release.cpp", "platform/locale_encoding.h", true},
        {"release/release.cpp", "util/strings.h", true},
        {"release/release.cpp", "screen/screen.h", false},
        {"release/release.cpp", "util/message_box.h", false},
        {"release/release.cpp", "fields/memo_text.h", false},
        {"release/release.cpp", "desk/desk.h", false},
        {"desk/desk.h", "platform/locale_encoding.h", true},
        {"desk/desk.h", "util/strings.h", true},
        {"desk/desk.h", "release/release.h", false},
        {"desk/desk.h", "form/form.h", false},
        {"app/review_form.cpp", "release/release.h", true},
        {"app/review_form.cpp", "desk/desk.h", true},
        {"app/main.cpp", "platform/terminal_platform.h", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " includes " + c.included);
        // The rules speak of files that are there.
        EXPECT_TRUE(fs::exists(sourceRoot / c.from));
        EXPECT_TRUE(fs::exists(sourceRoot / c.included));
        const std::optional<Layer> from = layerOf(c.from);
        const std::optional<Layer> to = layerOf(c.included);
        ASSERT_TRUE(from && to);
        EXPECT_EQ(mayUse(*from, *to), c.allowed);
    }
    EXPECT_EQ(rowOf(*layerOf("util/message_box_test.cpp")).name(), "util (message box)");
    EXPECT_EQ(rowOf(*layerOf("util/strings.h")).name(), "util (text)");
    EXPECT_EQ(rowOf(*layerOf("app/main.cpp")).name(), "app");
    EXPECT_EQ(layerOf("keyview_layout.h"), std::nullopt);
    EXPECT_EQ(layerOf("tests/app_fixture.h"), std::nullopt);
    EXPECT_EQ(quotedIncludes("#include \"a/b.h\"\n  #  include \"c/d.h\" // x\n#include <vector>\n"
                             "// #include \"e/f.h\"\n#define X \"g/h.h\"\n"),
              (std::vector<std::string>{"a/b.h", "c/d.h"}));
}

struct SourceFile {
    std::string path;  // under src/, with "/"
    std::vector<std::string> includes;
};

std::vector<SourceFile> sourceFiles() {
    std::vector<SourceFile> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sourceRoot)) {
        const fs::path& p = entry.path();
        if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) {
            continue;
        }
        std::ifstream in(p, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        files.push_back({fs::relative(p, sourceRoot).generic_string(), quotedIncludes(text)});
    }
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return files;
}

TEST(LayerIncludesTest, NoIncludeRunsUpALayer) {
    const std::vector<SourceFile> files = sourceFiles();
    // A tree read wrongly must not pass for a clean one.
    ASSERT_GT(files.size(), 100u) << sourceRoot;
    std::size_t checked = 0;
    std::vector<std::string> faults;
    for (const SourceFile& file : files) {
        const std::optional<Layer> from = layerOf(file.path);
        if (!from) {
            faults.push_back(file.path + ": not in any layer's folder");
            continue;
        }
        for (const std::string& included : file.includes) {
            const std::optional<Layer> to = layerOf(included);
            if (!to) {
                faults.push_back(file.path + ": \"" + included + "\" is in no layer");
            } else if (!mayUse(*from, *to)) {
                faults.push_back(file.path + " (" + rowOf(*from).name() + ") includes \"" +
                                 included + "\" (" + rowOf(*to).name() + ")");
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 300u);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '`')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '`')) text.remove_suffix(1);
    return std::string(text);
}

// A row of the README's table of layers: | 4 | `util/` (text) | holds | input |
struct ReadmeRow {
    std::string number;
    std::string folder;
    std::string part;
    std::vector<std::string> uses;  // as written, each without its remark in brackets
};

std::vector<ReadmeRow> readmeLayerTable() {
    std::ifstream in(projectRoot / "README.md");
    std::vector<ReadmeRow> rows;
    std::string line;
    while (std::getline(in, line) && !line.starts_with("| layer | folder |")) {
    }
    std::getline(in, line);  // |---|---|
    while (std::getline(in, line) && line.starts_with('|')) {
        const std::vector<std::string> cells = splitOn(line, '|');
        if (cells.size() < 5) {
            ADD_FAILURE() << "a row of the README's table of layers with too few cells: " << line;
            continue;
        }
        ReadmeRow row;
        row.number = trimmed(cells[1]);
        const std::string folder = trimmed(cells[2]);  // util/` (text)
        row.folder = trimmed(folder.substr(0, folder.find('/')));
        if (const std::size_t open = folder.find('('); open != std::string::npos) {
            row.part = folder.substr(open + 1, folder.find(')', open) - open - 1);
        }
        for (const std::string& use : splitOn(cells[4], ',')) {
            row.uses.push_back(trimmed(use.substr(0, use.find('('))));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The layer a README row's "uses" names: "form", "util text", "message box".
std::optional<Layer> layerNamed(const std::string& term) {
    for (Layer layer = 0; layer < layerMap().size(); ++layer) {
        const LayerRow& row = rowOf(layer);
        if (row.part.empty()
                ? term == row.folder
                : term == row.part || term == row.folder + " " + row.part || term == row.name()) {
            return layer;
        }
    }
    return std::nullopt;
}

std::string namesOf(const std::set<Layer>& layers) {
    std::string names;
    for (const Layer layer : layers) names += (names.empty() ? "" : ", ") + rowOf(layer).name();
    return names.empty() ? "nothing" : names;
}

TEST(LayerIncludesTest, TheReadmeTableSaysWhatCMakeLinks) {
    const std::vector<ReadmeRow> rows = readmeLayerTable();
    ASSERT_GE(rows.size(), 10u) << "no table of layers in " << projectRoot / "README.md";
    std::vector<Layer> above;  // the layers of the rows so far
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ReadmeRow& row = rows[i];
        const std::string shown = row.folder + (row.part.empty() ? "" : " (" + row.part + ")");
        SCOPED_TRACE("the README's row " + row.number + ", " + shown);
        EXPECT_EQ(row.number, std::to_string(i + 1));
        const auto found = std::find_if(
            layerMap().begin(), layerMap().end(),
            [&](const LayerRow& r) { return r.folder == row.folder && r.part == row.part; });
        if (found == layerMap().end()) {
            ADD_FAILURE() << "CMake has no layer " << shown;
            continue;
        }
        const Layer layer = static_cast<Layer>(found - layerMap().begin());
        if (std::find(above.begin(), above.end(), layer) != above.end()) {
            ADD_FAILURE() << "a second row for " << shown;
            continue;
        }
        std::vector<Layer> uses;
        std::vector<std::string> outside;  // what the bottom layer uses: the C++ library ...
        for (const std::string& term : row.uses) {
            if (term == "everything") {
                uses.insert(uses.end(), above.begin(), above.end());
            } else if (const std::optional<Layer> used = layerNamed(term)) {
                if (std::find(above.begin(), above.end(), *used) == above.end()) {
                    ADD_FAILURE() << "uses " << term << ", which is not in a row above";
                }
                uses.push_back(*used);
            } else {
                outside.push_back(term);
            }
        }
        // Only a layer that uses no other names what it uses outside the program.
        for (const std::string& term : outside) {
            if (!uses.empty() || !rowOf(layer).uses.empty()) {
                ADD_FAILURE() << "uses \"" << term << "\", which is no layer";
            }
        }
        EXPECT_EQ(namesOf(reachedFrom(uses)), namesOf(reachedFrom(rowOf(layer).uses)))
            << "the README (left) and CMake (right) differ in what " << shown << " may use";
        above.push_back(layer);
    }
    for (Layer layer = 0; layer < layerMap().size(); ++layer) {
        if (std::find(above.begin(), above.end(), layer) == above.end()) {
            ADD_FAILURE() << "the README's table has no row for CMake's layer "
                          << rowOf(layer).name() << " (" << rowOf(layer).library << ")";
        }
    }
}

// Files of one part: foo.h, foo.cpp and foo_test.cpp, by their name without the extension.
std::string partOf(std::string path) {
    path = path.substr(0, path.rfind('.'));
    for (const std::string_view suffix : {"_test", "_fuzz", "_bench"}) {
        if (path.ends_with(suffix)) path.resize(path.size() - suffix.size());
    }
    return path;
}

TEST(LayerIncludesTest, NoTwoPartsIncludeEachOther) {
    // The program's own parts: a test may include whatever it tests.
    std::map<std::string, std::set<std::string>> uses;
    for (const SourceFile& file : sourceFiles()) {
        if (file.path.ends_with("_test.cpp") || file.path.ends_with("_fuzz.cpp") ||
            file.path.ends_with("_bench.cpp")) {
            continue;
        }
        const std::string part = partOf(file.path);
        for (const std::string& included : file.includes) {
            const std::string other = partOf(included);
            if (other != part) uses[part].insert(other);
        }
    }
    ASSERT_GT(uses.size(), 50u);
    // A loop is a way from a part back to itself; each found once, from its smallest name.
    std::set<std::vector<std::string>> loops;
    std::vector<std::string> way;
    std::function<void(const std::string&)> follow = [&](const std::string& part) {
        for (const std::string& next : uses[part]) {
            if (next == way.front()) {
                loops.insert(way);
            } else if (next > way.front() && std::find(way.begin(), way.end(), next) == way.end() &&
                       way.size() < 8) {
                way.push_back(next);
                follow(next);
                way.pop_back();
            }
        }
    };
    std::vector<std::string> parts;
    for (const auto& [part, used] : uses) parts.push_back(part);
    for (const std::string& part : parts) {
        way = {part};
        follow(part);
    }
    for (const std::vector<std::string>& loop : loops) {
        std::string shown;
        for (const std::string& part : loop) shown += part + " -> ";
        ADD_FAILURE() << "a loop of includes: " << shown << loop.front();
    }
}

}  // namespace
