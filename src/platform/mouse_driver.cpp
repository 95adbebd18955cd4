#include "platform/mouse_driver.h"

namespace {

bool validButton(int button) { return button >= 0 && button < 3; }

void count(ButtonCount& counter, uint8_t column, uint8_t row) {
    if (counter.count < 255) ++counter.count;
    counter.column = column;
    counter.row = row;
}

}  // namespace

void MouseDriver::push(const MouseTransition& transition) { queue.push_back(transition); }

MouseStatus MouseDriver::poll() {
    bool fresh = false;
    int8_t wheel = 0;
    if (!queue.empty()) {
        wheel = apply(queue.front());
        queue.pop_front();
        fresh = true;
    }
    return MouseStatus{
        held[buttonLeft], held[buttonRight], held[buttonMiddle], column, row, fresh, wheel};
}

int8_t MouseDriver::apply(const MouseTransition& transition) {
    column = transition.column;
    row = transition.row;
    if (transition.kind == MouseTransition::Kind::wheelUp) return -1;
    if (transition.kind == MouseTransition::Kind::wheelDown) return 1;
    if (!validButton(transition.button)) return 0;
    const auto b = static_cast<std::size_t>(transition.button);
    switch (transition.kind) {
        case MouseTransition::Kind::press:
            if (!held[b]) count(presses[b], column, row);
            held[b] = true;
            break;
        case MouseTransition::Kind::release:
            if (held[b]) count(releases[b], column, row);
            held[b] = false;
            break;
        default: break;
    }
    return 0;
}

ButtonCount MouseDriver::pressInfo(int button) {
    if (!validButton(button)) return {};
    ButtonCount result = presses[static_cast<std::size_t>(button)];
    presses[static_cast<std::size_t>(button)].count = 0;
    return result;
}

ButtonCount MouseDriver::releaseInfo(int button) {
    if (!validButton(button)) return {};
    ButtonCount result = releases[static_cast<std::size_t>(button)];
    releases[static_cast<std::size_t>(button)].count = 0;
    return result;
}

void MouseDriver::releaseHeld() {
    for (std::size_t b = 0; b < held.size(); ++b) {
        if (!held[b]) continue;
        queue.push_back({MouseTransition::Kind::release, static_cast<int>(b), column, row});
    }
}

void MouseDriver::releaseAll() {
    queue.clear();
    for (std::size_t b = 0; b < held.size(); ++b) {
        if (held[b]) count(releases[b], column, row);
        held[b] = false;
    }
}
