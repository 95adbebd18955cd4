// The mouse driver's bookkeeping, shared by both backends: reports are kept in arrival
// order and applied one per status poll, so a press and its release that arrive together
// are still seen as a held button by one poll, as a PC mouse would have shown them.
#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "platform/platform.h"

struct MouseTransition {
    // A wheel notch moves the pointer to its cell and turns the wheel; no button.
    enum class Kind { press, release, move, wheelUp, wheelDown };
    Kind kind = Kind::move;
    int button = buttonLeft;
    uint8_t column = 1;
    uint8_t row = 1;
};

class MouseDriver {
public:
    void push(const MouseTransition& transition);
    bool pending() const { return !queue_.empty(); }
    // Applies the oldest waiting report, if any, and answers the state after it.
    MouseStatus poll();
    ButtonCount pressInfo(int button);
    ButtonCount releaseInfo(int button);
    // Every button let go, as after the terminal gave the mouse back and took it again.
    void releaseAll();
    // A release report queued for each button held, as if the terminal had sent them.
    void releaseHeld();

private:
    // Answers the wheel's notch the transition makes (0 for the buttons and motion).
    int8_t apply(const MouseTransition& transition);

    std::deque<MouseTransition> queue_;
    std::array<bool, 3> held_{};
    std::array<ButtonCount, 3> presses_{};
    std::array<ButtonCount, 3> releases_{};
    uint8_t column_ = 1;
    uint8_t row_ = 1;
};
