// Random bytes in random reads, with the clock and the expiries in random places: the
// decoder must not crash, must keep its buffers bounded, must give only well-formed events,
// and must give the same events however the same bytes are cut into reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/input_decoder.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void checkEvent(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::key: check(e.key.character != 0 || e.key.scan != 0); break;
        case InputEvent::Kind::mouse:
            check(e.mouse.button >= 0 && e.mouse.button < 3);
            check(e.mouse.kind == MouseTransition::Kind::press ||
                  e.mouse.kind == MouseTransition::Kind::release ||
                  e.mouse.kind == MouseTransition::Kind::move ||
                  e.mouse.kind == MouseTransition::Kind::wheelUp ||
                  e.mouse.kind == MouseTransition::Kind::wheelDown);
            check(e.column >= 1 && e.row >= 1);
            check(e.mouse.column >= 1 && e.mouse.row >= 1);
            check(e.mouse.column == (e.column > 255 ? 255 : e.column));
            check(e.mouse.row == (e.row > 255 ? 255 : e.row));
            break;
        case InputEvent::Kind::refused: {
            check(e.refusedCharacter >= 0x80 && e.refusedCharacter <= 0x10FFFF);
            const auto code = unicodeToCodePage(e.refusedCharacter);
            check(!code || *code < 0x20);
            break;
        }
        default: check(false);
    }
}

void checkBounds(const InputDecoder& d) {
    check(d.waitingBytes() <= InputDecoder::maxSequenceBytes + 1);
}

std::vector<InputEvent> drain(InputDecoder& d) {
    std::vector<InputEvent> out;
    while (auto e = d.takeEvent()) {
        checkEvent(*e);
        out.push_back(*e);
    }
    return out;
}

bool same(const InputEvent& a, const InputEvent& b) {
    return a.kind == b.kind && a.key.character == b.key.character && a.key.scan == b.key.scan &&
           a.key.shift == b.key.shift && a.key.paste == b.key.paste &&
           a.mouse.kind == b.mouse.kind && a.mouse.button == b.mouse.button &&
           a.column == b.column && a.row == b.row && a.refusedCharacter == b.refusedCharacter;
}

const std::vector<TerminalKeyString> ownStrings = {
    {"\x1b[[F", {0, 0x40, 0}},
    {"\x1bN1", {0, 0x85, 0}},
    {"\x1b[211z", {0, 0x3B, 0}},
    {"\x1b[A", {0, 0x3B, 0}},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte splits the input into cut points and the bytes themselves.
    const std::size_t controlSize = std::min<std::size_t>(data[0], size - 1);
    const uint8_t* control = data + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1 + controlSize),
                                 size - 1 - controlSize);

    const LocaleEncoding encoding =
        (data[0] & 0x80) ? LocaleEncoding::latin1 : LocaleEncoding::utf8;

    // One read against reads cut where the control bytes say, all at the same moment.
    InputDecoder whole(ownStrings);
    whole.setTextEncoding(encoding);
    whole.feed(bytes, 0);
    checkBounds(whole);
    // The longest wait is an open paste's.
    const int64_t quiet = InputDecoder::pasteSilenceMs;
    whole.expire(quiet);
    check(!whole.deadline());
    const auto expected = drain(whole);
    check(expected.size() <= InputDecoder::maxQueuedEvents);

    InputDecoder cut(ownStrings);
    cut.setTextEncoding(encoding);
    std::size_t at = 0;
    for (std::size_t i = 0; i < controlSize && at < bytes.size(); ++i) {
        const std::size_t n = std::min<std::size_t>(control[i] % 16, bytes.size() - at);
        cut.feed(bytes.substr(at, n), 0);
        checkBounds(cut);
        at += n;
    }
    cut.feed(bytes.substr(at), 0);
    cut.expire(quiet);
    const auto got = drain(cut);
    check(got.size() == expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) check(same(got[i], expected[i]));

    // The clock moving and expiries in between: any events, but well-formed and bounded.
    InputDecoder timed;
    timed.setTextEncoding(encoding);
    int64_t now = 0;
    at = 0;
    for (std::size_t i = 0; i < controlSize && at < bytes.size(); ++i) {
        const uint8_t c = control[i];
        switch (c >> 6) {
            case 0: {
                const std::size_t n = std::min<std::size_t>(c % 32 + 1, bytes.size() - at);
                timed.feed(bytes.substr(at, n), now);
                at += n;
                // Whatever waits, waits for the delay from this read (a paste for longer).
                if (auto due = timed.deadline()) {
                    check(*due == now + (timed.pasting() ? quiet : InputDecoder::escapeDelayMs));
                }
                break;
            }
            case 1: now += c % 64; break;
            case 2:
                if (auto due = timed.deadline()) {
                    check(*due <= now + quiet);
                    timed.expire(now);
                    if (now >= *due) check(!timed.deadline());
                }
                break;
            default: drain(timed); break;
        }
        checkBounds(timed);
    }
    timed.feed(bytes.substr(at), now);
    timed.expire(now + quiet);
    check(!timed.deadline());
    check(drain(timed).size() <= InputDecoder::maxQueuedEvents);
    return 0;
}
