/*
 * Queues mouse reports and turns them into button, pointer and wheel state, one per poll. push
 * only stores; poll applies the oldest report through apply, which counts a press or release when
 * it changes whether the button is held. pressInfo and releaseInfo then hand out those counts and
 * clear them.
 */
#include "platform/mouse_driver.h"

namespace {

bool validButton(int button) { return button >= 0 && button < 3; }

void count(ButtonCount& counter, uint8_t column, uint8_t row) {
    // Stops at 255 instead of wrapping to 0; the place is still updated.
    if (counter.count < 255) ++counter.count;
    counter.column = column;
    counter.row = row;
}

}  // namespace

void MouseDriver::push(const MouseTransition& transition) { queue_.push_back(transition); }

MouseStatus MouseDriver::poll() {
    bool fresh = false;
    int8_t wheel = 0;
    if (!queue_.empty()) {
        wheel = apply(queue_.front());
        queue_.pop_front();
        fresh = true;
    }
    return MouseStatus{
        held_[buttonLeft], held_[buttonRight], held_[buttonMiddle], column_, row_, fresh, wheel};
}

int8_t MouseDriver::apply(const MouseTransition& transition) {
    column_ = transition.column;
    row_ = transition.row;
    if (transition.kind == MouseTransition::Kind::wheelUp) return -1;
    if (transition.kind == MouseTransition::Kind::wheelDown) return 1;
    if (!validButton(transition.button)) return 0;
    const auto b = static_cast<std::size_t>(transition.button);
    switch (transition.kind) {
        case MouseTransition::Kind::press:
            // A press repeated while the button is held is not counted again.
            if (!held_[b]) count(presses_[b], column_, row_);
            held_[b] = true;
            break;
        case MouseTransition::Kind::release:
            if (held_[b]) count(releases_[b], column_, row_);
            held_[b] = false;
            break;
        default: break;
    }
    return 0;
}

ButtonCount MouseDriver::pressInfo(int button) {
    if (!validButton(button)) return {};
    ButtonCount result = presses_[static_cast<std::size_t>(button)];
    // Only the count is cleared, so the next call still gives the last place.
    presses_[static_cast<std::size_t>(button)].count = 0;
    return result;
}

ButtonCount MouseDriver::releaseInfo(int button) {
    if (!validButton(button)) return {};
    ButtonCount result = releases_[static_cast<std::size_t>(button)];
    releases_[static_cast<std::size_t>(button)].count = 0;
    return result;
}

void MouseDriver::releaseHeld() {
    for (std::size_t b = 0; b < held_.size(); ++b) {
        if (!held_[b]) continue;
        // held_ changes only when a poll applies the report.
        queue_.push_back({MouseTransition::Kind::release, static_cast<int>(b), column_, row_});
    }
}

void MouseDriver::releaseAll() {
    // Waiting reports are dropped unapplied; the releases are counted at once, at the pointer's
    // last place.
    queue_.clear();
    for (std::size_t b = 0; b < held_.size(); ++b) {
        if (held_[b]) count(releases_[b], column_, row_);
        held_[b] = false;
    }
}
