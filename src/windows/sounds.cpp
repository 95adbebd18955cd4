#include "windows/sounds.h"

#include "platform/platform.h"

namespace {

struct Note {
    int hertz;
    int ms;
};

constexpr Note beepNotes[] = {{2000, 100}};
constexpr Note bleepNotes[] = {{800, 150}, {600, 100}};

template <std::size_t n>
void play(const Note (&notes)[n]) {
    for (const Note& note : notes) {
        platform().tone(note.hertz);
        platform().sleepMs(note.ms);
    }
    platform().silence();
}

}  // namespace

void beep() { play(beepNotes); }

void bleep() { play(bleepNotes); }
