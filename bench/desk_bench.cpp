/*
 * Times the desk's lookups, listings and effect on the form, and prints medians with each aim
 * marked met or MISSED. deskTable has the driver make a scratch desk, reads the seen-before times
 * the driver prints, and times whole listing processes beside sqlite3. Given a program, it passes
 * the same desk to programRows, which calls formRows for the start and exit figures and then times
 * --list. deskFormTable goes straight to formRows with a desk that already exists. Tables go to
 * standard output and progress to standard error; a missed aim changes the printed word, not the
 * returned status.
 */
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

#include "measure.h"

namespace bench {
namespace {

// Passed to the driver's `make`, which reckons with 100000 - 100000 / 7 = 85715 names and so
// 1000000 / 85715 = 11 files a release.
constexpr int deskReviews = 100000;
constexpr int deskFiles = 1000000;
constexpr double seenAimMs = 100;
constexpr double listAimRatio = 1.5;

// The defaults stand for a failed run: runCommand returns `{}` when a system call fails, so the
// figures mean something only when ok is true.
struct Run {
    bool ok = false;
    double ms = 0;
    double peakKb = 0;
    std::string output;  // standard output, when asked for
};

// Runs the command (with `environment` added); its wall time, peak memory and (keep) its
// standard output, else thrown away as a listing to a file would be written.
Run runCommand(const std::vector<std::string>& command, bool keep,
               const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    // execv wants an array of mutable pointers ending in null. The characters stay owned by
    // `command`, which outlives the call. execv does not search PATH, so the first element has to
    // be a path.
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    if (keep && pipe(pipeFds) != 0) return {};
    // Taken before fork, so the time includes making the process and loading the program, for each
    // command alike.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        // From here to _exit is the child. Its standard error is thrown away, so a failing command
        // shows only through its exit status.
        const int null = open("/dev/null", O_WRONLY);
        dup2(keep ? pipeFds[1] : null, 1);
        dup2(null, 2);
        // Set in the child alone, so the bench's own environment stays as it was and later
        // commands do not inherit it. The last argument, 1, replaces a value that is already
        // there.
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit leaves the stdio buffers copied from the parent
        // unflushed, which would otherwise print twice, and 127 makes ok false.
        _exit(127);
    }
    Run run;
    if (keep) {
        // While the parent holds a write end open, read never reports the end of the output and
        // the loop below would hang.
        close(pipeFds[1]);
        char buffer[4096];
        // The pipe is emptied before the wait: a child that writes more than the pipe holds blocks
        // until somebody reads, and would never exit.
        ssize_t n;
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, n);
        close(pipeFds[0]);
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the resource usage of this one child, where getrusage would mix in the children
    // waited for earlier.
    if (wait4(pid, &status, 0, &usage) != pid) return {};
    run.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Linux gives ru_maxrss in kilobytes, so no conversion is needed.
    run.peakKb = static_cast<double>(usage.ru_maxrss);
    // A child ended by a signal counts as failed, as does one with a non-zero exit status.
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Takes a copy, so sorting leaves the caller's run order alone. 7, 3, 5 gives 5; an even count
// gives the upper of the middle two, so 1, 2, 3, 4 gives 3. No values give 0, which is why the
// ratios below guard their divisor.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The program's rows: the form as it opens without a desk (beside the program before the
// desk, when given) and with the desk, and --list beside the sqlite3 command.
struct ProgramRows {
    std::string program;
    std::string before;  // the program before the desk; empty: no such column
    std::string desk;
    std::string sqlite3;
    std::string latestQuery;
    std::string folder;
    int runs = 5;
};

// Limits the form without a desk against the earlier program: 100 ms before allows 103 ms now.
constexpr double withoutDeskAimRatio = 1.03;
// This aim and the two finish aims are milliseconds added by the desk over the same program
// without one, not totals.
constexpr double firstFrameAimMs = 2;
constexpr double finishAimMs = 5;
constexpr double serverFinishAimMs = 10;  // a desk on a server on this machine

// An empty `desk` adds no variable, which is what makes a column a run without a desk. The screen
// text and keys are the same for each column, so the figures can be compared.
bench::Subject formSubject(const std::string& program, const std::string& name,
                           const std::string& desk) {
    bench::Subject s;
    s.name = name;
    s.program = program;
    s.readyText = "- ENTER YOUR VOXA USER HANDLE";
    s.nextFieldKey = "Tab";
    s.finishKey = "F10";
    if (!desk.empty()) s.environment = {{"QCREVIEW_DESK", desk}};
    return s;
}

// The form as it opens without a desk (beside the program before the desk, when given) and
// with `desk`, each run in a session of its own in `folder`; prints the rows, medians of
// `runs`. An aim below zero: none for that row.
struct FormRows {
    std::string program;
    std::string before;  // the program before the desk; empty: no such column
    std::string desk;
    std::string deskName;  // how the heading names the desk
    std::string folder;
    int runs = 5;
    double firstFrameAim = firstFrameAimMs;
    double finishAim = finishAimMs;
};

// Returns 0, or 1 at the first start that fails. The table is printed only after all runs have
// succeeded, so no median comes from a shorter set.
int formRows(const FormRows& p) {
    struct Column {
        const char* name;
        std::string program;
        std::string desk;
        std::vector<bench::StartFigures> runs;
    };
    // The order is relied on below: index 0 is without a desk, 1 is with it, and 2 exists only
    // when `before` was given.
    std::vector<Column> columns = {{"without", p.program, "", {}}, {"desk", p.program, p.desk, {}}};
    if (!p.before.empty()) columns.push_back({"before", p.before, "", {}});
    const std::string forms = p.folder + "/forms";
    // Makes one level only, so p.folder must exist already.
    std::filesystem::create_directory(forms);
    for (int run = 1; run <= p.runs; ++run) {
        std::fprintf(stderr, "program run %d of %d\n", run, p.runs);
        // The columns take turns within each run, so a slow spell of the machine falls on all of
        // them rather than on one.
        for (Column& c : columns) {
            // A name of its own each time: a name the desk holds a review of opens with a box.
            bench::Subject s = formSubject(c.program, c.name, c.desk);
            s.arguments = {"BENCH" + std::to_string(run) + ".zip"};
            bench::StartFigures f = bench::measureStart(s, forms);
            if (!f.ok) {
                std::fprintf(stderr, "%s: %s\n", c.name, f.failure.c_str());
                return 1;
            }
            c.runs.push_back(f);
        }
    }
    // The member pointer picks which figure to collect, so one lambda serves every row of the
    // table.
    const auto med = [](const Column& c, double bench::StartFigures::*value) {
        std::vector<double> v;
        for (const bench::StartFigures& f : c.runs) v.push_back(f.*value);
        return median(v);
    };
    // These references stay valid because `columns` does not grow after this point.
    const Column& without = columns[0];
    const Column& desk = columns[1];
    std::printf(
        "\nThe program, medians of %d runs: the form as it opens without a desk%s, and\n"
        "with %s (QCREVIEW_DESK)\n\n",
        p.runs, p.before.empty() ? "" : " (beside the program before the desk)",
        p.deskName.c_str());
    std::printf("%-40s %11s %11s %11s  %s\n", "row", "without", "with desk",
                p.before.empty() ? "" : "before", "aim");
    // Pairs a label with the figure it shows. The unit also decides how the number is printed, and
    // a negative deskAim leaves the desk column without a verdict.
    struct Row {
        const char* name;
        double bench::StartFigures::*value;
        const char* unit;
        double deskAim;  // the desk's figure at most this much above the one without; < 0: none
    };
    const Row rows[] = {
        {"start: exec to the first byte", &bench::StartFigures::firstByteMs, "ms", -1},
        {"first frame", &bench::StartFigures::firstFrameMs, "ms", p.firstFrameAim},
        {"peak memory (VmHWM), the form drawn", &bench::StartFigures::peakKb, "kB", -1},
        {"F10 -> exit", &bench::StartFigures::finishExitMs, "ms", p.finishAim},
    };
    for (const Row& row : rows) {
        const double a = med(without, row.value);
        const double d = med(desk, row.value);
        std::string aim;
        if (!p.before.empty()) {
            const double b = med(columns[2], row.value);
            // The floor keeps the division defined if the median is 0. With 42 ms now and 40 ms
            // before the ratio is 1.050, above 1.03, so the row says MISSED.
            const double ratio = a / std::max(b, 1e-9);
            char text[96];
            std::snprintf(text, sizeof text, "without/before %.3f (<= %.2f %s)", ratio,
                          withoutDeskAimRatio, ratio <= withoutDeskAimRatio ? "met" : "MISSED");
            aim = text;
        }
        // Judges the difference, not a ratio: 30.0 ms without and 31.5 ms with the desk prints
        // "desk +1.5 ms (<= +2 met)". A desk run that is faster gives a negative difference and
        // meets the aim too. The text is appended, so both verdicts can stand in one row.
        if (row.deskAim >= 0) {
            char text[96];
            std::snprintf(text, sizeof text, "%sdesk %+.1f %s (<= +%.0f %s)",
                          aim.empty() ? "" : "; ", d - a, row.unit, row.deskAim,
                          d - a <= row.deskAim ? "met" : "MISSED");
            aim += text;
        }
        // The unit's first letter picks the precision: kB is printed whole, ms with one decimal,
        // so 12.34 becomes "12.3 ms".
        const auto cell = [&](double v) {
            char text[32];
            std::snprintf(text, sizeof text, row.unit[0] == 'k' ? "%.0f %s" : "%.1f %s", v,
                          row.unit);
            return std::string(text);
        };
        // The strings returned by cell live until the printf call ends, so their c_str pointers
        // hold. columns[2] is read only when that column exists.
        std::printf("%-40s %11s %11s %11s  %s\n", row.name, cell(a).c_str(), cell(d).c_str(),
                    p.before.empty() ? "" : cell(med(columns[2], row.value)).c_str(), aim.c_str());
    }
    return 0;
}

// The form comes first, and a failure there returns before any listing is timed. p.desk must be an
// SQLite file, because the sqlite3 command opens it by path.
int programRows(const ProgramRows& p) {
    FormRows form;
    form.program = p.program;
    form.before = p.before;
    form.desk = p.desk;
    form.deskName = "the desk above";
    form.folder = p.folder;
    form.runs = p.runs;
    if (const int status = formRows(form); status != 0) return status;

    // qcreview --list against the sqlite3 command running the same query, both to /dev/null
    // (a file: qcreview writes code page 437, as to any file); and --list of a few rows,
    // for its memory beside the long one's.
    const std::vector<std::pair<std::string, std::string>> env = {{"QCREVIEW_DESK", p.desk}};
    std::vector<double> ours, peer, ourKb, peerKb, fewKb;
    for (int run = 1; run <= p.runs; ++run) {
        // qcreview finds the desk through the environment, while sqlite3 gets the path and the
        // query as arguments.
        const Run a = runCommand({p.program, "--list"}, false, env);
        const Run b = runCommand({p.sqlite3, p.desk, p.latestQuery}, false);
        // The driver names releases R and seven digits, so with ? as one character this asks for
        // R0000010 to R0000019, the 10 rows named in the table.
        const Run few = runCommand({p.program, "--list", "R000001?"}, false, env);
        if (!a.ok || !b.ok || !few.ok) {
            std::fprintf(stderr, "--list failed on the desk\n");
            return 1;
        }
        ours.push_back(a.ms);
        peer.push_back(b.ms);
        ourKb.push_back(a.peakKb);
        peerKb.push_back(b.peakKb);
        fewKb.push_back(few.peakKb);
    }
    const double r = median(ours) / std::max(median(peer), 1e-9);
    std::printf("\n%-48s %10s %10s %7s  %s\n", "row", "qcreview", "sqlite3", "ratio", "aim");
    std::printf("%-48s %7.1f ms %7.1f ms %6.2fx  <= %.1fx %s\n",
                "qcreview --list (the latest of each name)", median(ours), median(peer), r,
                listAimRatio, r <= listAimRatio ? "met" : "MISSED");
    std::printf("%-48s %7.0f kB %7.0f kB\n", "  its peak memory", median(ourKb), median(peerKb));
    // Set beside the peak of the long listing, this shows how far memory grows with the number of
    // rows.
    std::printf("%-48s %7.0f kB\n", "  qcreview --list of 10 rows, its peak memory", median(fewKb));
    return 0;
}

}  // namespace

// Returns 2 for wrong usage, 1 when the folder or a run fails, and 0 otherwise, whether or not the
// aims are met.
int deskFormTable(const std::vector<std::string>& args) {
    FormRows form;
    form.deskName = "the desk given";
    // Negative, so the first frame is shown without a verdict; only F10 to exit is judged here.
    form.firstFrameAim = -1;
    form.finishAim = serverFinishAimMs;
    // Options are read as name and value pairs. The bound keeps a last name without a value from
    // reading past the end, and the odd count is refused below. An unknown name is passed over
    // with its value. For --runs, text that is no number becomes 0 in atoi and is raised to 1.
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        // Made absolute because the sessions run in the scratch folder, where a relative path
        // would point elsewhere.
        if (args[i] == "--program")
            form.program = std::filesystem::absolute(args[i + 1]).string();
        else if (args[i] == "--desk")
            form.desk = args[i + 1];
        else if (args[i] == "--runs")
            form.runs = std::max(1, std::atoi(args[i + 1].c_str()));
    }
    if (form.program.empty() || form.desk.empty() || args.size() % 2 != 0) {
        std::fprintf(stderr, "usage: qc_bench desk-form --program PATH --desk DESK [--runs N]\n");
        return 2;
    }
    form.folder = (std::filesystem::temp_directory_path() / "qc_desk_form_XXXXXX").string();
    // mkdtemp writes over the six X's in place, so form.folder names the real folder afterwards.
    if (!mkdtemp(form.folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const int status = formRows(form);
    std::filesystem::remove_all(form.folder);
    return status;
}

int deskTable(const std::vector<std::string>& args) {
    std::string driver;
    std::string sqlite3 = "/usr/bin/sqlite3";
    int runs = 5;
    std::string program;
    // Used only together with --program; alone it adds no column and no rows.
    std::string before;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--driver")
            driver = args[i + 1];
        else if (args[i] == "--program")
            program = args[i + 1];
        else if (args[i] == "--before")
            before = args[i + 1];
        else if (args[i] == "--runs")
            runs = std::max(1, std::atoi(args[i + 1].c_str()));
        else if (args[i] == "--sqlite3")
            sqlite3 = args[i + 1];
    }
    if (driver.empty() || args.size() % 2 != 0) {
        std::fprintf(stderr,
                     "usage: qc_bench desk --driver PATH [--runs N] [--sqlite3 PATH]\n"
                     "                     [--program PATH [--before PATH]]\n");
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
    // Making the desk is not timed; only the ok of this run is used.
    const Run made = runCommand(
        {driver, "make", desk, std::to_string(deskReviews), std::to_string(deskFiles)}, false);
    // The SQL comes from the driver itself, so its text is kept in one place and not repeated
    // here.
    const Run latestQuery = runCommand({driver, "query"}, true);
    const Run allQuery = runCommand({driver, "query", "all"}, true);
    if (!made.ok || !latestQuery.ok || !allQuery.ok) {
        std::fprintf(stderr, "could not make the desk\n");
        std::filesystem::remove_all(folder);
        return 1;
    }
    // The driver ends the query with a newline, which must not become part of the argument.
    // Without a newline, find gives npos and substr keeps the whole output.
    const auto sql = [](const Run& r) { return r.output.substr(0, r.output.find('\n')); };

    // Hides bench::Subject inside this function. Each one keeps its command beside the figures
    // gathered for it, one value a run.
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
        // The output is kept because the driver times the lookups itself, so starting the process
        // and opening the desk are not in these figures.
        const Run seen = runCommand({driver, "seen", desk}, true);
        double nameMs = 0, crcMs = 0;
        std::size_t found = 0;
        std::istringstream lines(seen.output);
        // Expects two lines of milliseconds and count, so four numbers. Both counts go into
        // `found` merely to step over them. A missing or unreadable number fails the whole table.
        if (!seen.ok || !(lines >> nameMs >> found >> crcMs >> found)) {
            std::fprintf(stderr, "seen-before failed\n");
            std::filesystem::remove_all(folder);
            return 1;
        }
        byName.push_back(nameMs);
        byCrc.push_back(crcMs);
        // Pointers, so the figures land in the four subjects themselves and not in copies.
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
        // Empty output counts as different, so two commands that both print nothing are not
        // reported as agreeing. The answer appears in the heading and does not change the status.
        if (a.output.empty() || a.output != b.output) sameOutput = "no";
    }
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
        // The verdict uses the unrounded ratio, so 1.504 prints as 1.50x and still says MISSED
        // against 1.5.
        const double r = median(ours.ms) / std::max(median(peer.ms), 1e-9);
        std::printf("%-48s %7.1f ms %7.1f ms %6.2fx  <= %.1fx %s\n", row, median(ours.ms),
                    median(peer.ms), r, listAimRatio, r <= listAimRatio ? "met" : "MISSED");
        std::printf("%-48s %7.0f kB %7.0f kB\n", "  its peak memory", median(ours.peakKb),
                    median(peer.peakKb));
    };
    listRow("list the latest of each name, beside sqlite3", ourLatest, peerLatest);
    listRow("list every review (--all), beside sqlite3", ourAll, peerAll);
    // Stays 0 when no program is given; otherwise programRows decides it, after the driver's rows
    // have been printed.
    int status = 0;
    if (!program.empty()) {
        ProgramRows rows;
        rows.program = std::filesystem::absolute(program).string();
        if (!before.empty()) rows.before = std::filesystem::absolute(before).string();
        rows.desk = desk;
        rows.sqlite3 = sqlite3;
        rows.latestQuery = sql(latestQuery);
        rows.folder = folder;
        rows.runs = runs;
        status = programRows(rows);
    }
    // Has to come after programRows, which still reads the desk in this folder.
    std::filesystem::remove_all(folder);
    return status;
}

}  // namespace bench
