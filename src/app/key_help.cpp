#include "app/key_help.h"

#include <algorithm>

#include "form/button.h"
#include "form/key_items.h"
#include "screen/boxes.h"
#include "util/message_box.h"

namespace {

struct KeyLine {
    std::string keys;
    std::string does;
};

// The button has no key table of its own to read.
const KeyLine buttonKeys[] = {
    {"Enter", "press the button"},
};

const KeyLine formKeys[] = {
    {"Tab, Shift-Tab", "next, previous item"},
    {"Alt + letter", "to the item: U Z D N R C"},
    {"Alt-O, Alt-A", "press OK (finish), Abort (abandon)"},
    {"Alt-P, Alt-F", "check Pass, Fail"},
    {"F10", "finish the review"},
    {"Esc", "abandon the review"},
    {"F3", "the RELEASE window: the release's archives"},
    {"Ctrl-F5", "move this box: the arrows, then Enter"},
    {"F1 or Esc", "close this box"},
};

// The keys in a column of their own, the text beside them.
constexpr std::size_t keyColumnWidth = 18;

std::string lineOf(const KeyLine& line) {
    std::string text = " " + line.keys;
    text.resize(keyColumnWidth, ' ');
    return text + line.does + " ";
}

// The focused item's keys, a line a task: a key without a text of its own is named on the
// line above, and one without a name is not named (the line stays when a key is left out).
std::vector<KeyLine> itemKeyLines(const FormItem* focused, std::span<const KeyCode> formHotKeys) {
    if (dynamic_cast<const Button*>(focused)) {
        return {std::begin(buttonKeys), std::end(buttonKeys)};
    }
    const auto* source = dynamic_cast<const KeyHelpSource*>(focused);
    if (!source) return {};
    std::vector<KeyLine> lines;
    bool lineTaken = true;  // the line above belongs to keys the form takes
    for (const KeyHelp& key : source->keyHelp()) {
        const bool taken = key.key != 0 && std::find(formHotKeys.begin(), formHotKeys.end(),
                                                     key.key) != formHotKeys.end();
        if (key.does) {
            lineTaken = taken;
            if (!taken) lines.push_back({key.name ? key.name : "", key.does});
        } else if (key.name && !taken && !lineTaken) {
            lines.back().keys += std::string(", ") + key.name;
        }
    }
    return lines;
}

}  // namespace

std::vector<std::string> keyHelpLines(const FormItem* focused,
                                      std::span<const KeyCode> formHotKeys) {
    std::vector<std::string> lines;
    for (const KeyLine& line : itemKeyLines(focused, formHotKeys)) lines.push_back(lineOf(line));
    lines.emplace_back();
    for (const KeyLine& line : formKeys) lines.push_back(lineOf(line));
    return lines;
}

void showKeyHelp(const FormItem* focused, std::span<const KeyCode> formHotKeys) {
    MessageBox box(doubleLineStyle, " Keys ");
    for (const std::string& line : keyHelpLines(focused, formHotKeys)) box.addLine(line);
    // F1 closes the box it opened, as Esc and the OK button do.
    HotKeyItem close(keyF1, actionFinish);
    box.registerItem(&close);
    box.showAndWait();
}
