/*
 * Builds five archives in a scratch folder, then times the release driver and its peers on them
 * and prints a table of medians beside the aims. One function reads the options, makes the
 * archives, runs the subjects in rounds, asks the driver once for its own count of bytes held,
 * deletes the folder and only then prints. Each command runs in a child process of its own, so
 * wall time and peak memory belong to that run alone. The samples gather in the subjects, and the
 * rows are worked out from those. A failure to make an archive or a failed timed run ends the
 * whole bench without a table.
 */
#include "release_bench.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace bench {
namespace {

constexpr int listedFiles = 10000;
// 40 members of 2 MiB give 80 MiB to unpack; the table's label shows the size of the zip on disk
// instead.
constexpr int testedFiles = 40;
constexpr std::size_t testedFileSize = 2 << 20;  // letters: deflate leaves about 60 %
constexpr long memoryAimKb = 4 * 1024;
constexpr int manyFiles = 100000;
constexpr int solidParts = 12;
constexpr std::size_t solidPartSize = 2 << 20;
// Compared with a figure from which the name's 11 bytes have already been taken off.
constexpr double bytesPerEntryAim = 150;

// A default Run reads as failed, which is what the early returns in runCommand rely on.
struct Run {
    bool ok = false;
    double ms = 0;
    double peakKb = 0;
};

// Runs the command with its output thrown away; the wall time and the child's peak memory.
Run runCommand(const std::vector<std::string>& command) {
    // execv wants a null-terminated array of char*. The pointers borrow from the command's
    // strings, which outlive the call, and execv doesn't write through them.
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the stdio buffers copied from the parent,
        // which exit would flush a second time; the 127 makes the parent see a failed run.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 hands back the usage of this one child, where RUSAGE_CHILDREN would give the largest
    // peak of all children so far. Linux reports ru_maxrss in kB.
    if (wait4(pid, &status, 0, &usage) != pid) return {};
    Run run;
    run.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = static_cast<double>(usage.ru_maxrss);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Pseudo-random lower-case letters, the same for the same size and seed, so each bench run packs
// the same data. Unsigned arithmetic wraps without harm. The letter comes from the bits above the
// 16th because the low bits of such a generator repeat quickly: seed 1 becomes 1103527590, shifted
// 16838, modulo 26 gives 16, so 'q'.
std::string letters(std::size_t size, unsigned seed) {
    std::string text(size, ' ');
    for (char& c : text) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>('a' + (seed >> 16) % 26);
    }
    return text;
}

// Asks for name and data one entry at a time, so only one member's bytes are in memory at once.
// The first failure stops the loop, yet the archive is still closed and freed.
bool writeZip(const std::string& path, int files, const std::function<std::string(int)>& name,
              const std::function<std::string(int)>& data) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    bool ok = archive_write_open_filename(a, path.c_str()) == ARCHIVE_OK;
    for (int i = 0; ok && i < files; ++i) {
        const std::string bytes = data(i);
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name(i).c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, static_cast<la_int64_t>(bytes.size()));
        // One fixed time for all entries keeps the archive from depending on when the bench runs.
        archive_entry_set_mtime(e, 866376000, 0);
        ok = archive_write_header(a, e) == ARCHIVE_OK &&
             archive_write_data(a, bytes.data(), bytes.size()) ==
                 static_cast<la_ssize_t>(bytes.size());
        archive_entry_free(e);
    }
    // The close comes first in the condition so that it runs even after a failure. It also writes
    // the zip's central directory, so its own result has to count.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// F, six digits and .TXT make 11 characters for any index below a million. The per-entry figures
// further down subtract that 11, so the two must change together.
std::string elevenCharacterName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%06d.TXT", i);
    return name;
}

// A solid 7-Zip whose FILE_ID.DIZ comes last in its one block, behind 24 MB of letters.
bool writeSolid7z(const std::string& path) {
    archive* a = archive_write_new();
    archive_write_set_format_7zip(a);
    bool ok = archive_write_set_options(a, "7zip:compression=lzma1,7zip:compression-level=1") ==
                  ARCHIVE_OK &&
              archive_write_open_filename(a, path.c_str()) == ARCHIVE_OK;
    for (int i = 0; ok && i <= solidParts; ++i) {
        // The loop runs once more than there are parts; that extra, last turn writes the DIZ.
        const bool diz = i == solidParts;
        const std::string bytes =
            diz ? "GAME v1.0\r\n" : letters(solidPartSize, static_cast<unsigned>(i) + 99);
        archive_entry* e = archive_entry_new();
        const std::string name = diz ? "FILE_ID.DIZ" : "PART" + std::to_string(i) + ".DAT";
        archive_entry_set_pathname(e, name.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, static_cast<la_int64_t>(bytes.size()));
        ok = archive_write_header(a, e) == ARCHIVE_OK &&
             archive_write_data(a, bytes.data(), bytes.size()) ==
                 static_cast<la_ssize_t>(bytes.size());
        archive_entry_free(e);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// Takes a copy, so the caller's samples keep their order. An even count gives the upper of the two
// middle values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// What to run and what it measured; ms and peakKb grow together, one value each per round.
struct Subject {
    const char* name;
    std::vector<std::string> command;
    std::vector<double> ms;
    std::vector<double> peakKb;
};

}  // namespace

int releaseTable(const std::vector<std::string>& args) {
    std::string driver;
    std::string bsdtar = "/usr/bin/bsdtar";
    std::string unzip = "/usr/bin/unzip";
    int runs = 5;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--driver")
            driver = args[i + 1];
        else if (args[i] == "--runs")
            runs = std::max(1, std::atoi(args[i + 1].c_str()));
        else if (args[i] == "--bsdtar")
            bsdtar = args[i + 1];
        else if (args[i] == "--unzip")
            unzip = args[i + 1];
    }
    // The loop above reads pairs and stops short of a lone last argument; the odd count is caught
    // here.
    if (driver.empty() || args.size() % 2 != 0) {
        std::fprintf(stderr,
                     "usage: qc_bench release --driver PATH [--runs N] [--bsdtar PATH] "
                     "[--unzip PATH]\n");
        return 2;
    }

    std::string folder =
        (std::filesystem::temp_directory_path() / "qc_release_bench_XXXXXX").string();
    // mkdtemp overwrites the six X's in the string's own buffer, so folder holds the real path
    // from here on.
    if (!mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string listed = folder + "/LISTED.ZIP";
    const std::string many = folder + "/MANY.ZIP";
    const std::string one = folder + "/ONE.ZIP";
    const std::string solid = folder + "/SOLID.7Z";
    const std::string tested = folder + "/TESTED.ZIP";
    std::fprintf(stderr, "making the archives in %s\n", folder.c_str());
    const bool made =
        writeZip(
            listed, listedFiles,
            [](int i) {
                // 500 files to a directory, so 10000 files fill DIR00 to DIR19; file 1234 becomes
                // DIR02/FILE01234.TXT.
                char name[40];
                std::snprintf(name, sizeof name, "DIR%02d/FILE%05d.TXT", i / 500, i);
                return std::string(name);
            },
            [](int i) { return letters(200, static_cast<unsigned>(i)); }) &&
        writeZip(
            tested, testedFiles,
            [](int i) {
                std::string name = "PART";
                return name.append(std::to_string(i)).append(".DAT");
            },
            [](int i) { return letters(testedFileSize, static_cast<unsigned>(i) + 7); }) &&
        writeZip(
            many, manyFiles, [](int i) { return elevenCharacterName(i); },
            [](int) { return std::string("0123456789"); }) &&
        writeZip(
            one, 1, [](int i) { return elevenCharacterName(i); },
            [](int) { return std::string("0123456789"); }) &&
        writeSolid7z(solid);
    if (!made) {
        std::fprintf(stderr, "could not write the archives\n");
        std::filesystem::remove_all(folder);
        return 1;
    }
    const double testedMb = static_cast<double>(std::filesystem::file_size(tested)) / 1e6;

    Subject ourList{"qcreview's layer: listing", {driver, "list", listed}, {}, {}};
    Subject bsdtarList{"bsdtar -tf", {bsdtar, "-tf", listed}, {}, {}};
    Subject unzipList{"unzip -l", {unzip, "-l", listed}, {}, {}};
    Subject ourTest{"qcreview's layer: test", {driver, "test", tested}, {}, {}};
    Subject unzipTest{"unzip -tq", {unzip, "-tq", tested}, {}, {}};
    Subject idle{"qc_release_driver idle", {driver, "idle"}, {}, {}};
    Subject ourShow{"qcreview's layer: 7z listed", {driver, "show", solid}, {}, {}};
    Subject bsdtarShow{"bsdtar -tvf", {bsdtar, "-tvf", solid}, {}, {}};
    // The many and one archives differ only in their number of entries, so subtracting their peaks
    // cancels the program's fixed memory.
    Subject ourMany{"qcreview's layer: many", {driver, "list", many}, {}, {}};
    Subject ourOne{"qcreview's layer: one", {driver, "list", one}, {}, {}};
    Subject bsdtarMany{"bsdtar many", {bsdtar, "-tf", many}, {}, {}};
    Subject bsdtarOne{"bsdtar one", {bsdtar, "-tf", one}, {}, {}};
    Subject* subjects[] = {&ourList, &bsdtarList, &unzipList, &ourTest, &unzipTest,  &idle,
                           &ourShow, &bsdtarShow, &ourMany,   &ourOne,  &bsdtarMany, &bsdtarOne};
    // Every round runs each subject once, so a machine that slows down for a while burdens ours
    // and the peers alike.
    for (int run = 1; run <= runs; ++run) {
        std::fprintf(stderr, "release run %d of %d\n", run, runs);
        for (Subject* s : subjects) {
            const Run r = runCommand(s->command);
            if (!r.ok) {
                std::fprintf(stderr, "%s failed on its archive\n", s->name);
                std::filesystem::remove_all(folder);
                return 1;
            }
            s->ms.push_back(r.ms);
            s->peakKb.push_back(r.peakKb);
        }
    }
    // The bytes the listing's entries are held in, counted by the layer itself.
    double heldPerEntry = 0;
    // Has to run before the folder is removed, since it reads the many archive. It isn't timed.
    if (FILE* held = popen((driver + " held " + many).c_str(), "r")) {
        unsigned long long entries = 0;
        unsigned long long bytes = 0;
        // Bytes per entry less the 11 of the name: 3000000 bytes for 100000 entries give 19.
        // Without two numbers the figure stays 0 and its share shows up in the rest row.
        if (std::fscanf(held, "%llu %llu", &entries, &bytes) == 2 && entries > 0)
            heldPerEntry = static_cast<double>(bytes) / static_cast<double>(entries) - 11;
        pclose(held);
    }
    std::filesystem::remove_all(folder);

    // Above 1 means ours took longer; the floor under the divisor avoids a division by zero.
    const auto ratio = [](const Subject& a, const Subject& b) {
        return median(a.ms) / std::max(median(b.ms), 1e-9);
    };
    std::printf(
        "\nThe release's archives: the release layer through qc_release_driver (the layer\n"
        "alone, in 50 ms steps, not the whole program) beside the peers on the same\n"
        "files; medians of %d runs, wall time from start to exit\n\n",
        runs);
    std::printf("%-46s %10s %10s %7s  %s\n", "row", "ours", "peer", "ratio", "aim");
    // The verdict uses the unrounded ratio, so 1.104 prints as 1.10x and still says MISSED.
    const auto timeRow = [&](const char* row, const Subject& ours, const Subject& peer) {
        const double r = ratio(ours, peer);
        std::printf("%-46s %8.1f ms %7.1f ms %6.2fx  <= 1.10x %s\n", row, median(ours.ms),
                    median(peer.ms), r, r <= 1.1 ? "met" : "MISSED");
    };
    char row[80];
    std::snprintf(row, sizeof row, "list a %d-file zip, beside bsdtar -tf", listedFiles);
    timeRow(row, ourList, bsdtarList);
    std::snprintf(row, sizeof row, "list a %d-file zip, beside unzip -l", listedFiles);
    timeRow(row, ourList, unzipList);
    std::snprintf(row, sizeof row, "test a %.0f MB zip, beside unzip -tq", testedMb);
    timeRow(row, ourTest, unzipTest);
    // The idle driver's peak stands for what the process costs anyway; only the raise above it
    // counts. A peak of 9000 kB over 5200 is 3800, within the 4096 allowed.
    const double peak = median(ourTest.peakKb);
    const double base = median(idle.peakKb);
    std::printf("%-46s %7.0f kB %7.0f kB %+6.0f kB  <= idle + %ld kB %s\n",
                "peak memory in the test, beside the idle driver", peak, base, peak - base,
                memoryAimKb, peak - base <= memoryAimKb ? "met" : "MISSED");
    std::printf("%-46s %7.0f kB\n", "peak memory of unzip -tq, for comparison",
                median(unzipTest.peakKb));
    {
        const double r = ratio(ourShow, bsdtarShow);
        std::printf("%-46s %8.1f ms %7.1f ms %6.2fx  <= 1.50x %s\n",
                    "a solid 7z's listing shown, beside bsdtar -tvf", median(ourShow.ms),
                    median(bsdtarShow.ms), r, r <= 1.5 ? "met" : "MISSED");
    }
    // Turns the raise in peak from kB to bytes, spreads it over the entries and drops the name:
    // 10000 kB more gives 102.4 bytes an entry, less 11 is 91.4.
    const auto perEntry = [](const Subject& many, const Subject& one) {
        return (median(many.peakKb) - median(one.peakKb)) * 1024 / manyFiles - 11;
    };
    // The peak raise against the aim; the archive library's own share of it is bsdtar's
    // raise (it holds a zip's whole central directory while it lists), the entries' share
    // what the layer counts itself, and the rest the allocator's.
    const double ours = perEntry(ourMany, ourOne);
    const double library = perEntry(bsdtarMany, bsdtarOne);
    std::printf("%-46s %7.0f B  %7.0f B   <= %.0f B %s (peak raise beyond the name)\n",
                "listing memory per entry, 100 000-entry zip", ours, library, bytesPerEntryAim,
                ours <= bytesPerEntryAim ? "met" : "MISSED");
    std::printf("%-46s %7.0f B\n", "  of which the library's reader (bsdtar's raise)", library);
    std::printf("%-46s %7.0f B\n", "  of which the entries as held", heldPerEntry);
    // A remainder of separately measured figures, so it can come out negative: 140 less 80 for the
    // library and 30 held leaves 30.
    std::printf("%-46s %7.0f B\n", "  of which the rest (allocator, thread arena)",
                ours - library - heldPerEntry);
    // A missed aim shows only in the table; the exit status tells whether the bench ran.
    return 0;
}

}  // namespace bench
