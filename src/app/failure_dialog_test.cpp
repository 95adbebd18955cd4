// The failure dialog run by the mouse: a double-click on a reason ends it with that reason.
#include <gtest/gtest.h>

#include <string>

#include "app/review_form.h"
#include "app/review_run.h"
#include "input/key_codes.h"
#include "platform/scripted_platform.h"

namespace {

// The reasons stand on rows 6 to 11 (OLDWAREZ to JUSTLAME), columns 10 to 24; row 12 is
// the box's bottom border, still inside the group.
constexpr int reasonColumn = 14;

class FailureDialogTest : public testing::Test {
protected:
    void SetUp() override {
        installPlatform(&platform);
        startUp();
    }
    void doubleClick(int column, int row) {
        platform.click(column, row);
        platform.click(column, row);
    }
    ScriptedPlatform platform;
};

TEST_F(FailureDialogTest, ADoubleClickOnAReasonEndsTheDialogWithIt) {
    struct Case {
        const char* name;
        int row;
        std::string reason;
    };
    const Case cases[] = {
        {"the first", 6, "OLDWAREZ"},
        {"FAKE", 7, "FAKE"},
        {"the last", 11, "JUSTLAME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform = ScriptedPlatform();
        startUp();
        doubleClick(reasonColumn, c.row);
        // Nothing else in the script: a dialog still open would throw ScriptExhausted.
        EXPECT_EQ(runFailureDialog(), c.reason);
    }
}

TEST_F(FailureDialogTest, ADoubleClickBesideTheReasonsDoesNotEndIt) {
    doubleClick(reasonColumn, 12);  // the bottom border: inside the group, on no reason
    platform.key(keyDown);
    platform.key(keyEnter);
    EXPECT_EQ(runFailureDialog(), "OLDWAREZ");
}

TEST_F(FailureDialogTest, AClickThenAKeyStillWorks) {
    platform.click(reasonColumn, 9);  // SHAREWARE
    platform.pause(2000);             // far apart: no double-click
    platform.click(reasonColumn, 7);  // FAKE
    platform.key(keyEnter);
    EXPECT_EQ(runFailureDialog(), "FAKE");
}

}  // namespace
