#include "app/key_help.h"

#include <span>

#include "form/key_items.h"
#include "input/key_codes.h"
#include "screen/boxes.h"
#include "util/message_box.h"

namespace {

struct KeyLine {
    const char* keys;
    const char* does;
};

constexpr KeyLine textFieldKeys[] = {
    {"Characters", "typed at the cursor; the first replaces the text"},
    {"Left, Right", "move the cursor"},
    {"Home, End", "to the start, to the end"},
    {"Backspace, Del", "delete before, under the cursor"},
    {"Ins", "overtype or insert (a block cursor)"},
};

constexpr KeyLine zipFieldKeys[] = {
    {"Characters", "typed at the cursor in capitals"},
    {"Left, Right", "move the cursor"},
    {"Home, End", "to the start, to the end"},
    {"Backspace, Del", "delete before, under the cursor"},
    {"Ins", "overtype or insert (a block cursor)"},
};

constexpr KeyLine numberFieldKeys[] = {
    {"Digits", "typed at the cursor; a full field moves on"},
    {"Left, Right", "move the cursor"},
    {"Home, End", "to the start, to the end"},
    {"Backspace, Del", "delete before, under the cursor"},
    {"Ins", "overtype or insert (a block cursor)"},
};

constexpr KeyLine radioGroupKeys[] = {
    {"Up, Down", "move the check through the entries"},
    {"Enter", "next item"},
};

constexpr KeyLine checkBoxKeys[] = {
    {"Up, Down", "move through the entries"},
    {"Space", "check or uncheck the entry"},
    {"Enter", "next item"},
};

constexpr KeyLine commentsKeys[] = {
    {"Characters", "typed at the cursor; words wrap by themselves"},
    {"Arrows", "move by line and by character"},
    {"Home, End", "to the start, to the end of the line"},
    {"PgUp, PgDn", "a page up, down"},
    {"Ctrl-PgUp, -PgDn", "to the start, to the end of the text"},
    {"Enter", "end the paragraph"},
    {"Backspace, Del", "delete before, under the cursor"},
    {"Ins", "overtype or insert (a block cursor)"},
};

constexpr KeyLine buttonKeys[] = {
    {"Enter", "press the button"},
};

constexpr KeyLine formKeys[] = {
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

std::span<const KeyLine> itemKeys(KeyHelpPlace place) {
    switch (place) {
        case KeyHelpPlace::textField: return textFieldKeys;
        case KeyHelpPlace::zipField: return zipFieldKeys;
        case KeyHelpPlace::numberField: return numberFieldKeys;
        case KeyHelpPlace::radioGroup: return radioGroupKeys;
        case KeyHelpPlace::checkBoxes: return checkBoxKeys;
        case KeyHelpPlace::comments: return commentsKeys;
        case KeyHelpPlace::button: return buttonKeys;
    }
    return {};
}

// The keys in a column of their own, the text beside them.
constexpr std::size_t keyColumnWidth = 18;

std::string lineOf(const KeyLine& line) {
    std::string text = std::string(" ") + line.keys;
    text.resize(keyColumnWidth, ' ');
    return text + line.does + " ";
}

}  // namespace

std::vector<std::string> keyHelpLines(KeyHelpPlace place) {
    std::vector<std::string> lines;
    for (const KeyLine& line : itemKeys(place)) lines.push_back(lineOf(line));
    lines.emplace_back();
    for (const KeyLine& line : formKeys) lines.push_back(lineOf(line));
    return lines;
}

void showKeyHelp(KeyHelpPlace place) {
    MessageBox box(doubleLineStyle, " Keys ");
    for (const std::string& line : keyHelpLines(place)) box.addLine(line);
    // F1 closes the box it opened, as Esc and the OK button do.
    HotKeyItem close(keyF1, actionFinish);
    box.registerItem(&close);
    box.showAndWait();
}
