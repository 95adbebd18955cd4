/*
 * Checks the text of the F1 box through keyHelpLines, without opening the box. Real fields and
 * groups supply their own key tables, and itemLines keeps what stands before the separating empty
 * line. A change to a field's key table, to the column width or to the hot-key filter therefore
 * shows up here as a changed line.
 */
#include "app/key_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/review_run.h"
#include "fields/integer_field.h"
#include "fields/memo_field.h"
#include "fields/string_field.h"
#include "form/choice_group.h"
#include "input/key_codes.h"
#include "platform/scripted_platform.h"

namespace {

class KeyHelpTest : public testing::Test {
protected:
    void SetUp() override {
        installPlatform(&platform);
        startUp();
    }

    // The item's part of the box: the lines before the empty one.
    std::vector<std::string> itemLines(const FormItem& item, std::vector<KeyCode> hotKeys = {}) {
        std::vector<std::string> lines = keyHelpLines(&item, hotKeys);
        std::vector<std::string> own;
        for (const std::string& line : lines) {
            // The first empty line is the separator: lineOf pads the key column to 18 characters,
            // so a line with keys is not empty, even when its key has no name.
            if (line.empty()) return own;
            own.push_back(line);
        }
        // Records the failure but goes on, so the caller's comparison still prints the lines
        // found.
        ADD_FAILURE() << "no empty line before the form's keys";
        return own;
    }

    // A member, because installPlatform is given its address, which has to stay valid while the
    // test body runs.
    ScriptedPlatform platform;
};

// The lines come from the items' own key tables, a line a task.
TEST_F(KeyHelpTest, TheItemsTellTheirKeys) {
    StringField text(10, 5, 20, 20);
    EXPECT_EQ(itemLines(text),
              (std::vector<std::string>{
                  " Characters       typed at the cursor; the first replaces the text ",
                  " Left, Right      move the cursor ",
                  " Home, End        to the start, to the end ",
                  " Backspace, Del   delete before, under the cursor ",
                  " Ins              overtype or insert (a block cursor) ",
                  " Alt-D            clear the field ",
              }));
    // The form takes its items' hot keys first: in the review form Alt-D is Description's.
    const std::vector<std::string> inTheForm = itemLines(text, {altLetter('D'), altLetter('U')});
    // Six lines less the one for Alt-D. Alt-U is passed too but takes no line away, as the field
    // lists no such key.
    EXPECT_EQ(inTheForm.size(), 5u);
    EXPECT_EQ(inTheForm.back(), " Ins              overtype or insert (a block cursor) ");

    IntegerField number(10, 5, 3);
    EXPECT_EQ(itemLines(number).front(),
              " Digits           typed at the cursor; a full field moves on ");

    MemoField memo(2, 2, 40, 8, "Comments");
    // " Ctrl-PgUp, -PgDn" is 17 characters, so the 18-wide column leaves one blank before the
    // text; a longer key text would lose its gap and then be cut.
    EXPECT_EQ(itemLines(memo),
              (std::vector<std::string>{
                  " Characters       typed at the cursor; words wrap by themselves ",
                  " Arrows           move by line and by character ",
                  " Home, End        to the start, to the end of the line ",
                  " PgUp, PgDn       a page up, down ",
                  " Ctrl-PgUp, -PgDn to the start, to the end of the text ",
                  " Enter            end the paragraph ",
                  " Backspace, Del   delete before, under the cursor ",
                  " Ins              overtype or insert (a block cursor) ",
              }));

    CheckBoxGroup boxes(2, 2, 20, 5, "SYSTEM");
    EXPECT_EQ(itemLines(boxes), (std::vector<std::string>{
                                    " Up, Down         move through the entries ",
                                    " Space            check or uncheck the entry ",
                                    " Enter            next item ",
                                }));
}

// A null focus fails both casts in itemKeyLines, which then returns no lines.
TEST_F(KeyHelpTest, AnItemWithoutKeysListsNone) {
    // The form's keys follow the empty line all the same.
    const std::vector<std::string> lines = keyHelpLines(nullptr, {});
    // Stops the test here on an empty vector, where front() and back() would be undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "");
    EXPECT_EQ(lines.back(), " F1 or Esc        close this box ");
}

}  // namespace
