// The terminal backend on a real pseudo-terminal, each case in a child process that makes it
// its controlling terminal: what the backend does as the program ends.
#include "platform/terminal_platform.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <string>

namespace {

// In a child with a terminal of its own: the platform set up, the hang-up hook set, the
// signal arrived (recorded, not yet acted on, as one that comes while the program works),
// then an error exit through endProgram. Answers the child's exit status, and whether the
// hook ran.
int statusOfErrorExitAfter(int signalNumber, bool& hookRan) {
    hookRan = false;
    const int user = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (user < 0 || ::grantpt(user) != 0 || ::unlockpt(user) != 0) return -1;
    const std::string terminalPath = ::ptsname(user);
    int told[2];
    if (::pipe(told) != 0) return -1;
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::close(told[0]);
        ::setsid();
        const int terminal = ::open(terminalPath.c_str(), O_RDWR);  // the controlling one
        if (terminal < 0) ::_exit(250);
        ::setenv("TERM", "xterm", 1);
        std::string error;
        std::unique_ptr<TerminalPlatform> platform = TerminalPlatform::open(error);
        if (!platform) ::_exit(251);
        platform->setHangUpHook([&] { (void)!::write(told[1], "hook", 4); });
        ::raise(signalNumber);
        platform->endProgram(3);
    }
    ::close(told[1]);
    int status = 0;
    // The terminal's output is read as it comes, so no write of the child's ever waits.
    // At the child's end its side closes, and the read fails instead of waiting.
    char buffer[4096];
    while (::read(user, buffer, sizeof buffer) > 0) {
    }
    ::waitpid(child, &status, 0);
    char said[8] = {};
    hookRan = ::read(told[0], said, sizeof said) == 4 && std::strncmp(said, "hook", 4) == 0;
    ::close(told[0]);
    ::close(user);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TerminalPlatformTest, AnEndingSignalJustBeforeAnErrorExitStillSavesTheDraft) {
    struct Case {
        const char* name;
        int signalNumber;
        bool hook;
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, true},
        {"SIGHUP", SIGHUP, true},
        {"Ctrl-C saves nothing", SIGINT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool hookRan = false;
        EXPECT_EQ(statusOfErrorExitAfter(c.signalNumber, hookRan), 128 + c.signalNumber);
        EXPECT_EQ(hookRan, c.hook);
    }
}

}  // namespace
