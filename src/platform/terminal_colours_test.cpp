/*
 * Checks the choice of colour support and the exact escape sequences, using tables of cases. The
 * first two tests feed made-up terminal descriptions to colourSupportOf. The others send attribute
 * bytes through penFor and compare what sgrChange returns, first with the terminal's state unknown
 * and then from a known pen. Expected strings are compared whole, so a change in the order of
 * parameters fails them too.
 */
#include "platform/terminal_colours.h"

#include <gtest/gtest.h>

namespace {

// Sets the two fields colourSupportOf decides by, and the name, which only labels a failure.
TerminalDescription described(const char* name, int colors, bool canSetColour) {
    TerminalDescription d;
    d.name = name;
    d.colors = colors;
    d.canSetColour = canSetColour;
    return d;
}

TEST(ColourSupport, DecidedByTheTerminalsDescription) {
    struct Case {
        TerminalDescription description;
        ColourSupport expected;
    };
    // 16 and 8 sit exactly on the lower bounds of their levels. The row with 8 colours but no way
    // to set them shows that the count alone is not enough.
    const Case cases[] = {
        {described("xterm-256color", 256, true), ColourSupport::sixteen},
        {described("xterm-16color", 16, true), ColourSupport::sixteen},
        {described("xterm", 8, true), ColourSupport::eight},
        {described("linux", 8, true), ColourSupport::eight},
        {described("vt100", -1, false), ColourSupport::monochrome},
        {described("vt220", -1, false), ColourSupport::monochrome},
        {described("colours without a way to set them", 8, false), ColourSupport::monochrome},
        {described("fewer than eight", 2, true), ColourSupport::monochrome},
    };
    for (const auto& c : cases) {
        // Adds the row's name to a failure message; EXPECT_EQ does not stop the loop, so the
        // remaining rows still run.
        SCOPED_TRACE(c.description.name);
        EXPECT_EQ(colourSupportOf(c.description), c.expected);
    }
}

TEST(ColourSupport, NoColorAsksForTheMonochromeLook) {
    struct Case {
        const char* name;
        TerminalDescription description;
        const char* noColor;  // NO_COLOR's value; null: not set
        ColourSupport expected;
    };
    // "no" turns colours off just as "1" does, because only emptiness is tested. An empty value
    // and a null pointer both leave the decision to the description: 256 colours give sixteen, 8
    // give eight.
    const Case cases[] = {
        {"set", described("xterm-256color", 256, true), "1", ColourSupport::monochrome},
        {"any value", described("linux", 8, true), "no", ColourSupport::monochrome},
        {"set but empty", described("xterm-256color", 256, true), "", ColourSupport::sixteen},
        {"not set", described("xterm", 8, true), nullptr, ColourSupport::eight},
        {"set, no colours anyway", described("vt100", -1, false), "1", ColourSupport::monochrome},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(colourSupportOf(c.description, noColourAsked(c.noColor)), c.expected);
    }
}

TEST(AttributeToSgr, FromAnUnknownTerminalState) {
    struct Case {
        const char* name;
        uint8_t attr;
        ColourSupport support;
        std::string expected;
    };
    // Parameters come in the order reset, bold, underline, blink, reverse, foreground, background.
    // For 0x4E, the foreground 14 is bright with low bits 6, which swap to 3 and give 93; the
    // background 4 swaps to 1 and gives 41.
    const Case cases[] = {
        {"light grey on black", 0x07, ColourSupport::sixteen, "\x1b[0;37;40m"},
        {"blue and red swap places", 0x41, ColourSupport::sixteen, "\x1b[0;34;41m"},
        {"cyan on brown", 0x63, ColourSupport::sixteen, "\x1b[0;36;43m"},
        {"bright white on blue, 16 colours", 0x1F, ColourSupport::sixteen, "\x1b[0;97;44m"},
        {"yellow on red, 16 colours", 0x4E, ColourSupport::sixteen, "\x1b[0;93;41m"},
        {"bright white on blue, 8 colours", 0x1F, ColourSupport::eight, "\x1b[0;1;37;44m"},
        {"dark grey, 8 colours", 0x08, ColourSupport::eight, "\x1b[0;1;30;40m"},
        {"blink bit", 0x81, ColourSupport::sixteen, "\x1b[0;5;34;40m"},
        {"monochrome normal", 0x07, ColourSupport::monochrome, "\x1b[m"},
        {"monochrome bright", 0x0F, ColourSupport::monochrome, "\x1b[0;1m"},
        {"monochrome reverse", 0x70, ColourSupport::monochrome, "\x1b[0;7m"},
        {"monochrome reverse of a colour pair", 0x30, ColourSupport::monochrome, "\x1b[0;7m"},
        {"monochrome underline", 0x01, ColourSupport::monochrome, "\x1b[0;4m"},
        {"monochrome bright underline", 0x09, ColourSupport::monochrome, "\x1b[0;1;4m"},
        {"monochrome white on blue stays legible", 0x1F, ColourSupport::monochrome, "\x1b[0;1m"},
        {"monochrome blinking reverse", 0xF0, ColourSupport::monochrome, "\x1b[0;5;7m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With false as the last argument the first pen is ignored. That is why plain 0x07 in
        // monochrome, whose pen equals Pen{}, still yields a bare reset and not an empty string.
        EXPECT_EQ(sgrChange(Pen{}, penFor(c.attr, c.support), false), c.expected);
    }
}

TEST(AttributeToSgr, TheReviewFormsAttributesInMonochrome) {
    // Every text stays in the terminal's own colours, so none can vanish; what is bright on
    // the PC is bold, the grey dialog is in reverse video and its selected entry stands out.
    struct Case {
        uint8_t attr;
        const char* use;
        std::string expected;
    };
    // Reverse needs a background number above the foreground's low three bits, or a foreground of
    // 0. 0x74 has 7 > 4 and is reversed; 0x4C has 4 against 4 and is only bold. 0x19 has 1 against
    // 1, so it is not reversed, and foreground 1 adds the underline to the bold.
    const Case cases[] = {
        {0x1B, "labels and the frame", "\x1b[0;1m"},
        {0x1E, "hot keys", "\x1b[0;1m"},
        {0x1F, "the footer, a focused label", "\x1b[0;1m"},
        {0x0A, "a field being edited", "\x1b[0;1m"},
        {0x19, "a field's fourth colour", "\x1b[0;1;4m"},
        {0x0C, "the help line", "\x1b[0;1m"},
        {0x0F, "the cleared screen", "\x1b[0;1m"},
        {0x70, "the failure dialog", "\x1b[0;7m"},
        {0x74, "its hot keys and box", "\x1b[0;7m"},
        {0x7F, "its selected entry", "\x1b[0;1m"},
        {0x4C, "a window's frame", "\x1b[0;1m"},
        {0x4F, "a window's title", "\x1b[0;1m"},
        {0x4E, "a window's text", "\x1b[0;1m"},
        {0x43, "a window's fourth colour", "\x1b[0;7m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.use);
        EXPECT_EQ(sgrChange(Pen{}, penFor(c.attr, ColourSupport::monochrome), false), c.expected);
    }
}

TEST(AttributeToSgr, NamesOnlyWhatChanged) {
    struct Case {
        const char* name;
        uint8_t from;
        uint8_t to;
        ColourSupport support;
        std::string expected;
    };
    // In the rows that need a reset, 37 comes back although the foreground number is the same on
    // both sides, because the reset wiped it. "Bold switched on" names only 1, since with eight
    // colours 0x07 and 0x0F share foreground 37; with sixteen the change would be to 97.
    const Case cases[] = {
        {"same attribute", 0x1F, 0x1F, ColourSupport::sixteen, ""},
        {"foreground only", 0x07, 0x04, ColourSupport::sixteen, "\x1b[31m"},
        {"background only", 0x07, 0x17, ColourSupport::sixteen, "\x1b[44m"},
        {"both colours", 0x07, 0x1E, ColourSupport::sixteen, "\x1b[93;44m"},
        {"bold switched on", 0x07, 0x0F, ColourSupport::eight, "\x1b[1m"},
        {"bold switched off needs a reset", 0x0F, 0x07, ColourSupport::eight, "\x1b[0;37;40m"},
        {"blink switched off needs a reset", 0x87, 0x17, ColourSupport::sixteen, "\x1b[0;37;44m"},
        {"monochrome reverse to normal", 0x70, 0x07, ColourSupport::monochrome, "\x1b[m"},
        {"monochrome normal to underline", 0x07, 0x01, ColourSupport::monochrome, "\x1b[4m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both pens come from the same support level, and fromKnown keeps its default of true, so
        // an unchanged attribute gives an empty string.
        EXPECT_EQ(sgrChange(penFor(c.from, c.support), penFor(c.to, c.support)), c.expected);
    }
}

}  // namespace
