#include "desk_bench.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace bench {
namespace {

constexpr int deskReviews = 100000;
constexpr int deskFiles = 1000000;
constexpr double seenAimMs = 100;
constexpr double listAimRatio = 1.5;

struct Run {
    bool ok = false;
    double ms = 0;
    double peakKb = 0;
    std::string output;  // standard output, when asked for
};

// Runs the command; its wall time, peak memory and (keep) its standard output, else thrown
// away as a listing to a file would be written.
Run runCommand(const std::vector<std::string>& command, bool keep) {
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    if (keep && pipe(pipeFds) != 0) return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(keep ? pipeFds[1] : null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Run run;
    if (keep) {
        close(pipeFds[1]);
        char buffer[4096];
        ssize_t n;
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, n);
        close(pipeFds[0]);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return {};
    run.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = static_cast<double>(usage.ru_maxrss);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int deskTable(const std::vector<std::string>& args) {
    std::string driver;
    std::string sqlite3 = "/usr/bin/sqlite3";
    int runs = 5;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--driver")
            driver = args[i + 1];
        else if (args[i] == "--runs")
            runs = std::max(1, std::atoi(args[i + 1].c_str()));
        else if (args[i] == "--sqlite3")
            sqlite3 = args[i + 1];
    }
    if (driver.empty() || args.size() % 2 != 0) {
        std::fprintf(stderr, "usage: qc_bench desk --driver PATH [--runs N] [--sqlite3 PATH]\n");
        return 2;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "qc_desk_bench_XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string desk = folder + "/QCDESK.DB";
    std::fprintf(stderr, "making a desk of %d reviews and %d files in %s\n", deskReviews, deskFiles,
                 folder.c_str());
    const Run made = runCommand(
        {driver, "make", desk, std::to_string(deskReviews), std::to_string(deskFiles)}, false);
    const Run latestQuery = runCommand({driver, "query"}, true);
    const Run allQuery = runCommand({driver, "query", "all"}, true);
    if (!made.ok || !latestQuery.ok || !allQuery.ok) {
        std::fprintf(stderr, "could not make the desk\n");
        std::filesystem::remove_all(folder);
        return 1;
    }
    const auto sql = [](const Run& r) { return r.output.substr(0, r.output.find('\n')); };

    struct Subject {
        const char* name;
        std::vector<std::string> command;
        std::vector<double> ms;
        std::vector<double> peakKb;
    };
    Subject ourLatest{"ours", {driver, "list", desk}, {}, {}};
    Subject peerLatest{"sqlite3", {sqlite3, desk, sql(latestQuery)}, {}, {}};
    Subject ourAll{"ours", {driver, "list", desk, "all"}, {}, {}};
    Subject peerAll{"sqlite3", {sqlite3, desk, sql(allQuery)}, {}, {}};
    std::vector<double> byName, byCrc;
    std::string sameOutput = "yes";
    for (int run = 1; run <= runs; ++run) {
        std::fprintf(stderr, "desk run %d of %d\n", run, runs);
        const Run seen = runCommand({driver, "seen", desk}, true);
        double nameMs = 0, crcMs = 0;
        std::size_t found = 0;
        std::istringstream lines(seen.output);
        if (!seen.ok || !(lines >> nameMs >> found >> crcMs >> found)) {
            std::fprintf(stderr, "seen-before failed\n");
            std::filesystem::remove_all(folder);
            return 1;
        }
        byName.push_back(nameMs);
        byCrc.push_back(crcMs);
        for (Subject* s : {&ourLatest, &peerLatest, &ourAll, &peerAll}) {
            const Run r = runCommand(s->command, false);
            if (!r.ok) {
                std::fprintf(stderr, "%s failed on the desk\n", s->name);
                std::filesystem::remove_all(folder);
                return 1;
            }
            s->ms.push_back(r.ms);
            s->peakKb.push_back(r.peakKb);
        }
    }
    // The same rows, byte for byte, from both (checked once, outside the timed runs).
    for (const auto& [ours, peer] :
         {std::pair{&ourLatest, &peerLatest}, std::pair{&ourAll, &peerAll}}) {
        const Run a = runCommand(ours->command, true);
        const Run b = runCommand(peer->command, true);
        if (a.output.empty() || a.output != b.output) sameOutput = "no";
    }
    std::filesystem::remove_all(folder);

    std::printf(
        "\nThe desk: the desk layer through qc_desk_driver on an SQLite desk of %d reviews\n"
        "and %d files; medians of %d runs (the listing: wall time from start to exit, its\n"
        "rows to /dev/null; the same rows as sqlite3's: %s)\n\n",
        deskReviews, deskFiles, runs, sameOutput.c_str());
    std::printf("%-48s %10s %10s %7s  %s\n", "row", "ours", "peer", "ratio", "aim");
    for (const auto& [row, values] :
         {std::pair{"seen-before, 10 000 files by name and size", &byName},
          std::pair{"seen-before, 10 000 files by size and CRC-32", &byCrc}}) {
        const double ms = median(*values);
        std::printf("%-48s %7.1f ms %10s %7s  <= %.0f ms %s\n", row, ms, "", "", seenAimMs,
                    ms <= seenAimMs ? "met" : "MISSED");
    }
    const auto listRow = [&](const char* row, const Subject& ours, const Subject& peer) {
        const double r = median(ours.ms) / std::max(median(peer.ms), 1e-9);
        std::printf("%-48s %7.1f ms %7.1f ms %6.2fx  <= %.1fx %s\n", row, median(ours.ms),
                    median(peer.ms), r, listAimRatio, r <= listAimRatio ? "met" : "MISSED");
        std::printf("%-48s %7.0f kB %7.0f kB\n", "  its peak memory", median(ours.peakKb),
                    median(peer.peakKb));
    };
    listRow("list the latest of each name, beside sqlite3", ourLatest, peerLatest);
    listRow("list every review (--all), beside sqlite3", ourAll, peerAll);
    return 0;
}

}  // namespace bench
