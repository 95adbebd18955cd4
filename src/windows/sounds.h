// The program's two sounds. Each plays its full length when nothing else is going on, but
// no sound makes input wait: with a key or mouse report waiting it does not wait at all, a
// report arriving cuts it short, and after a sound cut short the sounds of the next 100 ms
// stay silent, so a paste into a full field rings once instead of once per byte. The keys
// of one bracketed paste ring once between them.
#pragma once

// A refused key or a help request: 2000 Hz for 100 ms.
void beep();
// A window move refused for lack of memory: 800 Hz for 150 ms, then 600 Hz for 100 ms.
void bleep();

// Forgets a sound cut short, so a fresh start (a new platform in a test) rings at once.
void resetSounds();
