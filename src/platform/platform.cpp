/*
 * Holds the one process-wide platform pointer; platform() prints a message and aborts while it is
 * null.
 */
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {
Platform* installedPlatform = nullptr;
}

Platform& platform() {
    if (installedPlatform == nullptr) {
        std::fputs("qcreview: no platform installed\n", stderr);
        std::abort();
    }
    return *installedPlatform;
}

void installPlatform(Platform* installed) { installedPlatform = installed; }

void Platform::runHangUpHook() {
    std::function<void()> hook = std::move(hangUpHook_);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
    hangUpHook_ = nullptr;
    if (hook) hook();
}
