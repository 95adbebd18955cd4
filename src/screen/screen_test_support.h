// What the screen tests share: a fresh scripted platform with the layers below started,
// expected rows written with the box characters themselves, and attribute maps.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input/keyboard.h"
#include "input/mouse.h"
#include "platform/scripted_platform.h"
#include "screen/boxes.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "screen/screen_start.h"

using Rows = std::vector<std::string>;

// The scripted platform, with every change of the pointer's visibility recorded.
class PointerRecordingPlatform : public ScriptedPlatform {
public:
    void setPointerVisible(bool visible) override {
        pointerChanges.push_back(visible);
        ScriptedPlatform::setPointerVisible(visible);
    }
    std::vector<bool> pointerChanges;
};

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        installPlatform(&p);
        startDisplay();
        startKeyboard();
        startScreen();
    }

    // Blank the visible grid to a known pattern: '.' in attribute 07h.
    void blank() { screen->fill(1, 1, 80, 25, 0x07, '.'); }

    // Puts the pointer on a cell and shows it; the record starts empty afterwards.
    void pointerAt(int column, int row) {
        p.moveTo(column, row);
        mouse->status();
        mouse->show();
        p.pointerChanges.clear();
    }

    // One character a cell: '#' where the cell has attr, '.' elsewhere.
    Rows attrMap(int x1, int y1, int x2, int y2, Attr attr) const {
        Rows map;
        for (int y = y1; y <= y2; ++y) {
            std::string row;
            for (int x = x1; x <= x2; ++x) row += p.attrAt(x, y) == attr ? '#' : '.';
            map.push_back(row);
        }
        return map;
    }

    PointerRecordingPlatform p;
};

// A fatal error of a layer: its code and the one line it leaves on the console.
struct FatalLine {
    int code;
    const char* line;
};

// Each code ends the program, with its line on the console.
inline void expectFatalLines(ScriptedPlatform& machine, void (*fatal)(int),
                             std::span<const FatalLine> cases) {
    for (const FatalLine& c : cases) {
        SCOPED_TRACE(c.code);
        machine.consoleText.clear();
        EXPECT_THROW(fatal(c.code), ProgramEnded);
        EXPECT_EQ(machine.consoleText, c.line);
    }
}

// The code page 437 bytes of a text written with the box, block and arrow characters the
// tests use; every other character is taken as it is.
inline std::string cp(std::string_view utf8) {
    struct Glyph {
        std::string_view text;
        char code;
    };
    static constexpr Glyph glyphs[] = {
        {"┌", '\xDA'}, {"─", '\xC4'}, {"┐", '\xBF'}, {"│", '\xB3'}, {"┤", '\xB4'}, {"┘", '\xD9'},
        {"└", '\xC0'}, {"├", '\xC3'}, {"╔", '\xC9'}, {"═", '\xCD'}, {"╗", '\xBB'}, {"║", '\xBA'},
        {"╣", '\xB9'}, {"╝", '\xBC'}, {"╚", '\xC8'}, {"╠", '\xCC'}, {"╓", '\xD6'}, {"╖", '\xB7'},
        {"╢", '\xB6'}, {"╜", '\xBD'}, {"╙", '\xD3'}, {"╟", '\xC7'}, {"╒", '\xD5'}, {"╕", '\xB8'},
        {"╡", '\xB5'}, {"╛", '\xBE'}, {"╘", '\xD4'}, {"╞", '\xC6'}, {"▒", '\xB1'}, {"▀", '\xDF'},
        {"░", '\xB0'}, {"◘", '\x08'}, {"↑", '\x18'}, {"↓", '\x19'}, {"■", '\xFE'},
    };
    std::string out;
    while (!utf8.empty()) {
        bool matched = false;
        for (const Glyph& g : glyphs) {
            if (utf8.starts_with(g.text)) {
                out += g.code;
                utf8.remove_prefix(g.text.size());
                matched = true;
                break;
            }
        }
        if (!matched) {
            out += utf8.front();
            utf8.remove_prefix(1);
        }
    }
    return out;
}

inline Rows cp(const Rows& rows) {
    Rows out;
    for (const auto& r : rows) out.push_back(cp(r));
    return out;
}
