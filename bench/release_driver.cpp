// qc_release_driver: the release layer alone, for the benchmark's release rows, without
// the form and its terminal around it. Works as the window does, in steps of 50 ms.
//
//   qc_release_driver list FILE   every entry's name, one a line, then the summary
//   qc_release_driver test FILE   the listing, then the test; one line a volume
//   qc_release_driver show FILE   until the files are listed (when the window shows)
//   qc_release_driver held FILE   the listing, then the bytes its entries are held in
//   qc_release_driver idle        nothing: the driver's own memory, for comparison
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "release/release.h"

namespace {

constexpr std::chrono::milliseconds stepBudget{50};

void runSteps(Release& release) {
    while (release.step(stepBudget)) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    // As the program does at start-up: with TZ unset, glibc looks at /etc/localtime again on
    // every mktime, which the archive library calls for each zip entry's date; naming that
    // same file keeps the local time and has it read once.
    if (!std::getenv("TZ")) setenv("TZ", ":/etc/localtime", 0);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "idle") return 0;
    if ((command != "list" && command != "test" && command != "show" && command != "held") ||
        argc != 3) {
        std::fprintf(stderr, "usage: qc_release_driver list|test|show|held FILE | idle\n");
        return 2;
    }
    Release release(argv[2]);
    if (!release.problem().empty()) {
        std::fprintf(stderr, "%s\n", release.problem().c_str());
        return 1;
    }
    if (command == "show") {
        // As the window waits: woken by the worker, not at the end of a step's budget.
        std::mutex mutex;
        std::condition_variable woken;
        bool wake = false;
        release.setWake([&] {
            const std::lock_guard lock(mutex);
            wake = true;
            woken.notify_all();
        });
        while (release.step(std::chrono::milliseconds(0)) && !release.listed()) {
            std::unique_lock lock(mutex);
            woken.wait(lock, [&] { return wake; });
            wake = false;
        }
        std::printf("%zu entries\n", release.entries().count());
        return 0;
    }
    runSteps(release);
    if (command == "held") {
        std::printf("%zu %zu\n", release.entries().count(), release.entries().bytesHeld());
        return 0;
    }
    if (command == "list") {
        const ReleaseEntries& entries = release.entries();
        for (std::size_t i = 0; i < entries.count(); ++i)
            std::printf("%s\n", std::string(entries.name(i)).c_str());
        const ReleaseSummary s = release.summary();
        std::printf("%lld files, %lld bytes\n", static_cast<long long>(s.files),
                    static_cast<long long>(s.totalSize));
    } else {
        release.startTest();
        runSteps(release);
        for (const ReleaseVolume& v : release.volumes())
            std::printf("%s: %s\n", v.name.c_str(), v.testText.c_str());
    }
    int status = 0;
    for (const ReleaseVolume& v : release.volumes())
        if (!v.error.empty() || (command == "test" && v.test != VolumeTest::ok)) status = 1;
    return status;
}
