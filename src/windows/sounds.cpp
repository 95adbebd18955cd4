#include "windows/sounds.h"

#include <cstdint>

#include "input/keyboard.h"
#include "platform/platform.h"

namespace {

struct Note {
    int hertz;
    int ms;
};

constexpr Note beepNotes[] = {{2000, 100}};
constexpr Note bleepNotes[] = {{800, 150}, {600, 100}};

// How long the sounds stay silent after one that waiting input cut short: the keys of one
// paste (or of fast typing) get one bell between them, not one each.
constexpr int64_t quietAfterCutMs = 100;

// The last sound that input cut short, and on which platform (tests install a new one, with
// its clock started afresh).
struct CutSound {
    const Platform* platform = nullptr;
    int64_t at = 0;
};
CutSound lastCut;

bool inQuietSpell(const Platform& p, int64_t now) {
    return lastCut.platform == &p && now >= lastCut.at && now - lastCut.at < quietAfterCutMs;
}

// The paste whose keys last made a sound: a paste rings once, whatever of it was refused
// and however long it took to arrive.
struct PasteSound {
    const Platform* platform = nullptr;
    uint16_t paste = 0;
};
PasteSound lastPaste;

bool pasteRungAlready(const Platform& p) {
    const uint16_t paste = keyboard != nullptr ? keyboard->paste() : 0;
    if (paste == 0) return false;
    if (lastPaste.platform == &p && lastPaste.paste == paste) return true;
    lastPaste = {&p, paste};
    return false;
}

// Holds one note for its length unless input is there or comes first; answers whether it
// was held to its end.
bool holdNote(Platform& p, int ms) {
    if (p.keyWaiting()) return false;
    const int64_t start = p.milliseconds();
    p.waitForInput(ms);
    return p.milliseconds() - start >= ms;
}

template <std::size_t n>
void play(const Note (&notes)[n]) {
    Platform& p = platform();
    const int64_t start = p.milliseconds();
    if (pasteRungAlready(p) || inQuietSpell(p, start)) return;
    bool whole = true;
    for (const Note& note : notes) {
        p.tone(note.hertz);
        if (whole) whole = holdNote(p, note.ms);
    }
    p.silence();
    lastCut = whole ? CutSound{} : CutSound{&p, start};
}

}  // namespace

void beep() { play(beepNotes); }

void bleep() { play(bleepNotes); }

void resetSounds() {
    lastCut = CutSound{};
    lastPaste = PasteSound{};
}
