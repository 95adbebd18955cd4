// Measurements of the terminal platform through the pseudo-terminal harness (run by hand,
// not a test): the CPU time keyview uses while it waits for a key, and the bytes the
// writer sends for one character typed at the cursor.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "harness/pty_session.h"
#include "keyview_layout.h"

namespace {

using namespace std::chrono_literals;

// Time on the CPU in nanoseconds (the scheduler's own count, finer than ticks); -1 if the
// kernel does not keep it.
long long cpuNanoseconds(const harness::PtySession& session) {
    std::istringstream stat(session.processFile("schedstat"));
    long long onCpu = -1;
    if (!(stat >> onCpu)) return -1;
    return onCpu;
}

harness::SessionOptions keyview(bool echo) {
    harness::SessionOptions options;
    options.program = KEYVIEW_PATH;
    if (echo) options.arguments = {"--echo"};
    return options;
}

}  // namespace

int main() {
    std::printf("%-44s %12s %12s\n", "measure", "value", "target");

    {
        const auto start = std::chrono::steady_clock::now();
        harness::PtySession session(keyview(false));
        if (!session.waitForText(keyviewPicture::typedLabel)) {
            std::fprintf(stderr, "keyview did not draw its picture\n");
            return 1;
        }
        const auto drawn = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        session.waitForQuiet(300ms);
        std::printf("%-44s %9zu B %12s\n", "first frame", session.bytesFromProgram(), "-");
        std::printf("%-44s %9lld ms %11s\n", "time to first frame",
                    static_cast<long long>(drawn.count()), "-");
        const long before = session.cpuTicks();
        const long long beforeNs = cpuNanoseconds(session);
        session.waitUntil([] { return false; }, 3000ms);  // the program waits for a key
        const long after = session.cpuTicks();
        const long long afterNs = cpuNanoseconds(session);
        std::printf("%-44s %6ld ticks %12s\n", "CPU while waiting 3 s for a key", after - before,
                    "0 ticks");
        if (beforeNs >= 0 && afterNs >= 0) {
            std::printf("%-44s %9lld us\n", "  (on the CPU meanwhile)",
                        (afterNs - beforeNs) / 1000);
        }
        std::printf("%-44s %9ld Hz\n", "  (clock ticks per second)", sysconf(_SC_CLK_TCK));
        session.key("F10");
        session.waitForExit();
    }

    {
        harness::PtySession session(keyview(true));
        if (!session.waitForQuiet(300ms)) return 1;
        session.key("a");  // a first keystroke, so that nothing of the start-up remains
        session.waitUntil([&] { return session.cell(1, 1).character == U'a'; });
        session.waitForQuiet(300ms);
        const std::size_t before = session.bytesFromProgram();
        session.key("b");
        session.waitUntil([&] { return session.cell(2, 1).character == U'b'; });
        session.waitForQuiet(300ms);
        const std::string sent = session.terminalOutput().substr(before);
        std::printf("%-44s %9zu B %10s B\n", "one character typed at the cursor", sent.size(),
                    "<= 4");
        std::printf("%-44s %12s\n", "  the bytes", harness::visibleBytes(sent, true).c_str());
        session.key("F10");
        session.waitForExit();
    }
    return 0;
}
