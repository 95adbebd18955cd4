// Turns the bytes a terminal sends into PC keystrokes and mouse transitions. A pure object:
// it is fed bytes with the time they were read, and told when time has passed, so it needs
// no terminal and its behaviour is exact in tests.
//
// The terminal backend reads what is there, feeds it, and takes the events out one by one.
// When deadline() has a value, a lone ESC or an unfinished sequence is waiting for more
// bytes; if the terminal stays silent until then, the backend calls expire(), and the ESC
// comes out as the Esc key (an unfinished sequence is dropped).
//
// Text the terminal brackets as a paste (ESC [ 200 ~ ... ESC [ 201 ~) comes out as
// keystrokes marked with the paste's number: its characters, each line break (CR, LF or
// CR LF) as Enter and each Tab as Tab; other control bytes in it are dropped. A paste whose
// end mark never comes ends after pasteSilenceMs without a byte.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_strings.h"
#include "platform/locale_encoding.h"
#include "platform/mouse_driver.h"
#include "platform/platform.h"

struct InputEvent {
    enum class Kind {
        key,      // `key` holds the keystroke, its modifiers in key.shift
        mouse,    // `mouse` holds the transition
        refused,  // typed text with no code page 437 form; the backend sounds the bell
    };
    Kind kind = Kind::key;
    KeyStroke key{};
    // The mouse cell as the terminal reported it, 1-based: `column`/`row` in full (the
    // backend moves them into the centred picture), `mouse` with them cut to 1 ... 255.
    MouseTransition mouse{};
    int column = 1;
    int row = 1;
    char32_t refusedCharacter = 0;  // kind == refused: the code point typed
};

class InputDecoder {
public:
    // How long a lone ESC waits for the rest of a sequence, in ms.
    static constexpr int64_t escapeDelayMs = 25;
    // Events not taken out beyond this many are dropped (a stuck reader must not let
    // memory grow).
    static constexpr std::size_t maxQueuedEvents = 4096;
    // The longest sequence it waits for; a longer control sequence is dropped to its end.
    static constexpr std::size_t maxSequenceBytes = 48;
    // How long a paste waits for its end mark in silence before it counts as ended.
    static constexpr int64_t pasteSilenceMs = 500;

    InputDecoder() = default;
    // The terminal's own key strings from terminfo. They are used for sequences the decoder
    // does not know by itself, and before it takes ESC + a key for Alt (the Linux console's
    // Shift-Tab is ESC Tab). Strings not led by ESC, single bytes and strings longer than
    // maxSequenceBytes are ignored.
    explicit InputDecoder(std::vector<TerminalKeyString> terminalKeys);
    // How the terminal sends typed text beyond ASCII: one byte per character in a Latin-1
    // locale, UTF-8 in any other (the default).
    void setTextEncoding(LocaleEncoding encoding) { textEncoding_ = encoding; }

    // Bytes read from the terminal at nowMs. Never expires a waiting ESC by itself: bytes
    // that sat in the terminal's buffer still complete the sequence they belong to.
    void feed(std::string_view bytes, int64_t nowMs);
    // Called when the terminal had nothing more to read: once nowMs has reached deadline(),
    // a waiting lone ESC becomes the Esc key (ESC [ and ESC O Alt-[ and Alt-O) and any
    // other unfinished sequence is dropped; a paste still open ends.
    void expire(int64_t nowMs);
    // When expire should be called, if anything is waiting for more bytes.
    std::optional<int64_t> deadline() const;

    bool hasEvent() const { return !events_.empty(); }
    // The oldest decoded event, removed from the queue.
    std::optional<InputEvent> takeEvent();

    // How many bytes wait for the rest of their sequence (at most maxSequenceBytes + 1).
    std::size_t waitingBytes() const { return pending_.size(); }
    // Inside a paste: between its start mark and its end.
    bool pasting() const { return pasteOpen_; }

    // Forgets waiting bytes, queued events and the buttons it believes are held (after the
    // terminal was given back and taken again).
    void reset();

private:
    void decode(bool final);
    void dropSkippedBytes();
    void applyMouse(int code, int column, int row, bool release);
    void push(const InputEvent& event);

    std::vector<TerminalKeyString> terminalKeys_;
    LocaleEncoding textEncoding_ = LocaleEncoding::utf8;
    std::string pending_;    // an unfinished sequence, at most maxSequenceBytes + 1
    bool skipping_ = false;  // inside an overlong control sequence, dropping to its end
    int64_t lastFeedMs_ = 0;
    std::deque<InputEvent> events_;
    bool held_[3] = {false, false, false};  // buttons pressed, for the old form's releases
    bool pasteOpen_ = false;
    uint16_t pasteNumber_ = 0;  // of the latest paste
};
