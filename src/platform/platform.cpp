#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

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
