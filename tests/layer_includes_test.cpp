// The layer map, checked on the source tree. Each layer is a library linked only to the
// layers it uses, so a call upward fails to link; an include of a header that is only
// declarations or inline code runs up a layer unnoticed. This test reads every file under
// src/ and checks its quoted includes against the map, and checks that no two parts of one
// layer include each other's headers in a loop (foo.cpp includes bar.h, bar.cpp foo.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Layer {
    platform,
    input,
    screen,
    utilText,
    windows,
    form,
    messageBox,
    fields,
    release,
    desk,
    app
};

struct LayerRow {
    Layer layer;
    const char* name;
    std::vector<Layer> uses;  // the layers it uses directly; those they use come with them
};

// Bottom up, as in the design notes; release/ may not be there yet.
const LayerRow layerMap[] = {
    {Layer::platform, "platform", {}},
    {Layer::input, "input", {Layer::platform}},
    {Layer::screen, "screen", {Layer::platform, Layer::input}},
    {Layer::utilText, "util (text)", {Layer::input}},
    {Layer::windows, "windows", {Layer::screen, Layer::input}},
    {Layer::form, "form", {Layer::windows, Layer::screen, Layer::input, Layer::utilText}},
    {Layer::messageBox, "util (message box)", {Layer::form, Layer::windows}},
    {Layer::fields, "fields", {Layer::form, Layer::messageBox, Layer::utilText}},
    {Layer::release, "release", {Layer::platform, Layer::utilText}},
    {Layer::desk, "desk", {Layer::platform, Layer::utilText}},
    {Layer::app,
     "app",
     {Layer::platform, Layer::input, Layer::screen, Layer::utilText, Layer::windows, Layer::form,
      Layer::messageBox, Layer::fields, Layer::release, Layer::desk}},
};

const LayerRow& rowOf(Layer layer) {
    return *std::find_if(std::begin(layerMap), std::end(layerMap),
                         [&](const LayerRow& r) { return r.layer == layer; });
}

// The layer of a file, by its path under src/ ("util/message_box.h").
std::optional<Layer> layerOf(std::string_view path) {
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view folder = path.substr(0, slash);
    const std::string_view file = path.substr(slash + 1);
    if (folder == "util")
        return file.starts_with("message_box") ? Layer::messageBox : Layer::utilText;
    static const std::map<std::string_view, Layer> folders = {
        {"platform", Layer::platform}, {"input", Layer::input}, {"screen", Layer::screen},
        {"windows", Layer::windows},   {"form", Layer::form},   {"fields", Layer::fields},
        {"release", Layer::release},   {"desk", Layer::desk},       {"app", Layer::app},
    };
    const auto found = folders.find(folder);
    if (found == folders.end()) return std::nullopt;
    return found->second;
}

// Whether a file of `from` may include one of `to`: its own layer, or one it uses, directly
// or through a layer it uses.
bool mayUse(Layer from, Layer to) {
    std::set<Layer> reached;
    std::function<void(Layer)> walk = [&](Layer l) {
        for (const Layer used : rowOf(l).uses) {
            if (reached.insert(used).second) walk(used);
        }
    };
    walk(from);
    return from == to || reached.contains(to);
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

TEST(LayerIncludesTest, TheRules) {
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
        {"fields/memo_field.cpp", "release/volumes.h", false},
        {"release/listing.cpp", "platform/locale_encoding.h", true},
        {"release/listing.cpp", "util/strings.h", true},
        {"release/listing.cpp", "screen/screen.h", false},
        {"release/listing.cpp", "util/message_box.h", false},
        {"release/listing.cpp", "fields/memo_text.h", false},
        {"app/review_form.cpp", "release/volumes.h", true},
        {"app/main.cpp", "platform/terminal_platform.h", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " includes " + c.included);
        const std::optional<Layer> from = layerOf(c.from);
        const std::optional<Layer> to = layerOf(c.included);
        ASSERT_TRUE(from && to);
        EXPECT_EQ(mayUse(*from, *to), c.allowed);
    }
    EXPECT_EQ(layerOf("keyview_layout.h"), std::nullopt);
    EXPECT_EQ(layerOf("tests/app_fixture.h"), std::nullopt);
    EXPECT_EQ(quotedIncludes("#include \"a/b.h\"\n  #  include \"c/d.h\" // x\n#include <vector>\n"
                             "// #include \"e/f.h\"\n#define X \"g/h.h\"\n"),
              (std::vector<std::string>{"a/b.h", "c/d.h"}));
}

const fs::path sourceRoot = fs::path(__FILE__).parent_path().parent_path() / "src";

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
                faults.push_back(file.path + " (" + rowOf(*from).name + ") includes \"" + included +
                                 "\" (" + rowOf(*to).name + ")");
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 300u);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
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
