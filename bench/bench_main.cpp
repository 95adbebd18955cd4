// qc_bench: measures qcreview against a peer program for terminal forms in the same
// pseudo-terminal and prints one table, then the paste rows against `dialog --inputbox`;
// `qc_bench soak` drives the program hard instead.
//
//   qc_bench [--runs N] [--ours PATH] [--peer PATH] [--nano PATH] [--whiptail PATH]
//            [--valgrind PATH] [--keyview PATH] [--memo] [--input] [--keys]
//   qc_bench soak --program PATH [--events N] [--seed S] [--seconds T]
//   qc_bench release --driver PATH [--runs N]   (the release layer beside bsdtar and unzip)
//   qc_bench desk --driver PATH [--runs N] [--program PATH [--before PATH]]
//                                               (the desk layer beside sqlite3; the program
//                                               with and without a desk, and --list)
//   qc_bench desk-form --program PATH --desk DESK [--runs N]
//                                               (the form with and without a given desk)
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desk_bench.h"
#include "input_cost_bench.h"
#include "measure.h"
#include "memo_reflow_bench.h"
#include "paste_bench.h"
#include "release_bench.h"
#include "screen_cost.h"
#include "soak.h"

namespace {

using bench::Figures;
using bench::Subject;

// Only describes the program; nothing is started here. table() hands the result to bench::measure
// and compares the name with "qcreview" to decide whether the paste, memo and input rows apply, so
// another name here would silently drop those rows.
Subject qcreviewSubject(const std::string& path) {
    Subject s;
    s.name = "qcreview";
    s.program = path;
    s.readyText = "- ENTER YOUR VOXA USER HANDLE";
    s.nextFieldKey = "Tab";
    s.finishKey = "F10";
    return s;
}

// The terminal platform's test program: a picture, and each key shown as an event line.
Subject keyviewSubject(const std::string& path) {
    // Because this name is not "qcreview", table() prints just the main comparison for it and
    // returns before the paste, memo and input tables.
    Subject s;
    s.name = "keyview";
    s.program = path;
    s.readyText = "Esc Esc or F10 ends";
    s.nextFieldKey = "Tab";
    s.finishKey = "F10";
    return s;
}

// dialog's form with six fields like ours.
struct DialogField {
    // The label goes to column 1 of the form and the value to column 16, so a label longer than 15
    // characters would run into its value.
    const char* label;
    const char* value;
    // Columns shown, against the longest text accepted in length: with 30 and 40, the field
    // scrolls once the text outgrows its 30 columns.
    int width;
    int length;
};
// The order here is the order on the form, since dialogSubject() numbers the lines as it walks the
// array. The number of entries also has to agree with the form height of 6 given there.
constexpr DialogField dialogFields[] = {
    {"User Name:", "", 30, 40}, {"Zip Name:", "", 12, 8}, {"Description:", "", 30, 40},
    {"Num Disks:", "1", 2, 2},  {"Rating:", "", 2, 2},    {"Program Type:", "OTHER", 19, 19},
};

// dialog draws on standard output, so that is the terminal; Down is its key for the next
// field (its Tab goes to the buttons).
Subject dialogSubject(const std::string& path) {
    Subject s;
    s.name = "dialog";
    s.program = path;
    s.standardOutputPath = "/dev/tty";
    s.readyText = "User Name:";
    s.nextFieldKey = "Down";
    s.finishKey = "Enter";  // its OK button
    // ncurses waits a whole second for the rest of an escape sequence unless told.
    s.environment = {{"ESCDELAY", "25"}};
    // The three numbers are dialog's box height, box width and form height, in that order. The
    // form height is the count of lines visible at once, so with 6 the six fields show without
    // scrolling.
    s.arguments = {"--title", "QUALITY CONTROL REVIEW",
                   "--form",  "Down to change fields. Enter to finish",
                   "20",      "70",
                   "6"};
    int row = 1;
    // dialog reads eight arguments per field: label, its line and column, value, its line and
    // column, shown width, longest length. The first field becomes "User Name:" 1 1 "" 1 16 30 40
    // and the second starts "Zip Name:" 2 1. One argument too few or too many would shift the
    // meaning of those after it.
    for (const DialogField& field : dialogFields) {
        // Made once per field because the label and its value sit on the same line; the increment
        // moves on to the next field's line.
        const std::string line = std::to_string(row++);
        for (const std::string& part :
             {std::string(field.label), line, std::string("1"), std::string(field.value), line,
              std::string("16"), std::to_string(field.width), std::to_string(field.length)}) {
            s.arguments.push_back(part);
        }
    }
    return s;
}

// Takes its own copy, since sorting must not disturb the caller's order. An empty list gives NAN,
// which number() turns into a dash. An odd count gives the middle value, {4, 1, 3} giving 3; an
// even count gives the mean of the middle two, {1, 2, 3, 4} giving 2.5.
double median(std::vector<double> values) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One line of the main table. The functions pick figures out of a run, so adding a measure means
// adding an entry to rows, with no change to the loop that prints them.
struct Row {
    const char* measure;
    const char* unit;
    std::function<double(const Figures&)> value;
    std::function<double(const Figures&)> fewest;  // empty: no fewest column
    // The target, given our figures and the peer's of the same run; empty text: none.
    const char* target;
    // Judged run by run and counted, not applied to the medians, so the "met" column can read 3/5.
    // When empty, that column stays blank.
    std::function<bool(const Figures&, const Figures&)> met;
};

// NAN is this program's mark for "no figure" and prints as a dash, so callers can pass on an empty
// median or an undefined ratio without testing for it. Longer text than the buffer holds is cut
// short by snprintf.
std::string number(double v, int decimals) {
    if (std::isnan(v)) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// The two lists are paired by index: entry i of each must come from the same run, and peers must
// be at least as long as ours. The runs argument is only printed in the heading; the loops and the
// met counts go by ours.size().
void printTable(const std::vector<Figures>& ours, const std::vector<Figures>& peers,
                const Subject& us, const Subject& peer, int runs) {
    const std::vector<Row> rows = {
        {"first frame", "B", [](const Figures& f) { return f.firstFrameBytes; },
         [](const Figures& f) { return f.firstFrameFewest; }, "<= 1.10 x fewest",
         [](const Figures& o, const Figures&) {
             // The limit is relative to this run's own fewest figure, not the peer's: a fewest of
             // 1000 B allows up to 1100 B.
             return o.firstFrameBytes <= 1.10 * o.firstFrameFewest;
         }},
        {"time to first complete frame", "ms", [](const Figures& f) { return f.firstFrameMs; },
         nullptr, "", nullptr},
        {"per typed character (mean of 20)", "B", [](const Figures& f) { return f.typedBytes; },
         [](const Figures& f) { return f.typedFewest; }, "<= 4 B",
         [](const Figures& o, const Figures&) { return o.typedBytes <= 4; }},
        {"next field (Tab; dialog: Down)", "B", [](const Figures& f) { return f.nextFieldBytes; },
         [](const Figures& f) { return f.nextFieldFewest; }, "<= 135 B",
         [](const Figures& o, const Figures&) { return o.nextFieldBytes <= 135; }},
        {"CPU while waiting 5 s", "ticks", [](const Figures& f) { return f.idleTicks; }, nullptr,
         "0 ticks", [](const Figures& o, const Figures&) { return o.idleTicks == 0; }},
        {"output while waiting 5 s", "B", [](const Figures& f) { return f.idleBytes; }, nullptr,
         "0 B", [](const Figures& o, const Figures&) { return o.idleBytes == 0; }},
        {"peak resident memory (VmHWM)", "kB", [](const Figures& f) { return f.peakKb; }, nullptr,
         "<= peer", [](const Figures& o, const Figures& p) { return o.peakKb <= p.peakKb; }},
        {"Esc acted on (screen change or exit)", "ms", [](const Figures& f) { return f.escapeMs; },
         nullptr, "<= 30 ms", [](const Figures& o, const Figures&) { return o.escapeMs <= 30; }},
        {"Esc -> exit", "ms", [](const Figures& f) { return f.escapeExitMs; }, nullptr,
         "<= 1.10 x peer",
         [](const Figures& o, const Figures& p) {
             // Compared with the peer's figure from the same run, so a peer time of 20 ms allows
             // ours up to 22 ms in that run, whatever the other runs gave.
             return o.escapeExitMs <= 1.10 * p.escapeExitMs;
         }},
        {"F10 -> exit (dialog: Enter on OK)", "ms", [](const Figures& f) { return f.finishExitMs; },
         nullptr, "< 5 ms", [](const Figures& o, const Figures&) { return o.finishExitMs < 5; }},
        {"80 x 25 -> 81 x 26", "B", [](const Figures& f) { return f.growthBytes; }, nullptr,
         "<= 100 B", [](const Figures& o, const Figures&) { return o.growthBytes <= 100; }},
        {"  that resize -> its last byte", "ms", [](const Figures& f) { return f.growthMs; },
         nullptr, "<= 1.10 x peer",
         [](const Figures& o, const Figures& p) { return o.growthMs <= 1.10 * p.growthMs; }},
        {"resize storm (20, 10 ms apart)", "B", [](const Figures& f) { return f.stormBytes; },
         nullptr, "<= 2 first frames",
         [](const Figures& o, const Figures&) { return o.stormBytes <= 2 * o.firstFrameBytes; }},
        {"storm: last resize -> quiet", "ms", [](const Figures& f) { return f.stormQuietMs; },
         nullptr, "", nullptr},
        {"slow link 960 B/s: keys after a storm", "ms",
         [](const Figures& f) { return f.slowKeysMs; }, nullptr, "<= 1 frame's time",
         [](const Figures& o, const Figures&) {
             // The time one first frame takes on the slow link, in milliseconds: at 960 B/s a
             // first frame of 1920 B allows 1000 * 1920 / 960 = 2000 ms. Starting with 1000.0
             // keeps the arithmetic in floating point.
             return o.slowKeysMs <= 1000.0 * o.firstFrameBytes / bench::slowLinkBytesPerSecond;
         }},
    };

    // The terminal type shown is our subject's; the subject functions in this program leave it at
    // its default for both sides.
    std::printf("\n%s against %s, TERM=%s, 80 x 25, medians of %d runs\n", us.name.c_str(),
                peer.name.c_str(), us.term.c_str(), runs);
    std::printf("%-38s %5s %10s %8s %10s %8s %9s  %-17s %s\n", "measure", "unit", us.name.c_str(),
                "fewest", peer.name.c_str(), "fewest", "ours/peer", "target", "met");
    for (const Row& row : rows) {
        // Our figures, our fewest, the peer's figures, the peer's fewest, and ours over the
        // peer's. They start afresh for each row, as does the met count.
        std::vector<double> a, af, p, pf, ratio;
        int met = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            a.push_back(row.value(ours[i]));
            p.push_back(row.value(peers[i]));
            // An empty std::function tests false, and calling one throws, so rows given nullptr
            // must be skipped here and again when printing.
            if (row.fewest) {
                af.push_back(row.fewest(ours[i]));
                pf.push_back(row.fewest(peers[i]));
            }
            // The ratio is taken within each run and its median printed later, so it need not
            // equal the quotient of the two medians beside it.
            const double peerValue = row.value(peers[i]);
            // Zero is an ordinary result for the waiting rows. Zero against zero counts as equal,
            // 1.0; anything else over zero has no meaningful ratio and becomes NAN rather than
            // infinity.
            ratio.push_back(peerValue == 0 ? (row.value(ours[i]) == 0 ? 1.0 : NAN)
                                           : row.value(ours[i]) / peerValue);
            if (row.met && row.met(ours[i], peers[i])) ++met;
        }
        // Bytes, ticks and kilobytes print as whole numbers, times and the typed-character mean
        // with one decimal. The mean is recognised by its label, so the text here must stay the
        // same as in rows or that line loses its decimal.
        const bool whole = std::strcmp(row.unit, "ms") != 0 &&
                           std::strcmp(row.measure, "per typed character (mean of 20)") != 0;
        const int decimals = whole ? 0 : 1;
        // The strings made by number() and std::to_string are temporaries, yet their c_str()
        // pointers hold: temporaries last until the end of the full expression, which is after
        // printf has returned. Storing such a pointer in a variable first would leave it dangling.
        std::printf(
            "%-38s %5s %10s %8s %10s %8s %9s  %-17s %s\n", row.measure, row.unit,
            number(median(a), decimals).c_str(),
            row.fewest ? number(median(af), decimals).c_str() : "",
            number(median(p), decimals).c_str(),
            row.fewest ? number(median(pf), decimals).c_str() : "",
            number(median(ratio), 2).c_str(), row.target,
            row.met ? (std::to_string(met) + "/" + std::to_string(ours.size())).c_str() : "");
    }
    std::printf("\n%s\n", bench::fewestBytesRule().c_str());
    std::printf(
        "ratios: the median over the runs of ours / peer within the same run; met: in how\n"
        "many runs our figure met the target. Clock ticks: %ld per second.\n"
        "The peer runs with ESCDELAY=25. Resizes: the terminal grows by a column and a row\n"
        "each time from 80 x 25; a frame's time on the slow link is our first frame's bytes\n"
        "at %d B/s; the keys are typed right after the storm's last resize. The first\n"
        "resize comes after a quiet spell; its time runs to the last byte it drew.\n",
        sysconf(_SC_CLK_TCK), bench::slowLinkBytesPerSecond);
}

// The paste rows: ours and the peer's medians side by side, with the target.
void printPasteTable(const std::vector<bench::PasteFigures>& ours,
                     const std::vector<bench::PasteFigures>& peers, const std::string& peerName,
                     int runs) {
    // The value is a pointer to a member, so one loop can read a different field of PasteFigures
    // for each row through ours[i].*row.value.
    struct PasteRow {
        const char* measure;
        const char* unit;
        double bench::PasteFigures::*value;
        int decimals;
        const char* target;
        // Takes only our figures, as these targets are fixed limits that do not depend on the
        // peer.
        std::function<bool(const bench::PasteFigures&)> met;
    };
    const PasteRow rows[] = {
        {"Tab acted on after the paste", "ms", &bench::PasteFigures::tabMs, 1, "< 50 ms",
         [](const bench::PasteFigures& f) { return f.tabMs < 50; }},
        {"bells rung", "", &bench::PasteFigures::bells, 0, "", nullptr},
        {"bytes written (paste and Tab)", "B", &bench::PasteFigures::bytes, 0, "", nullptr},
        {"Esc after a lone press, to exit", "ms", &bench::PasteFigures::escAfterPressMs, 1,
         "< 1000 ms", [](const bench::PasteFigures& f) { return f.escAfterPressMs < 1000; }},
    };
    std::printf(
        "\n%d B pasted in one write into a %d-character field, then Tab; medians of %d "
        "runs\n",
        bench::pastedBytes, bench::pasteFieldLength, runs);
    // Our column's name can be fixed text because table() calls this only when the subject is
    // named "qcreview".
    std::printf("%-38s %5s %10s %18s  %-10s %s\n", "measure", "unit", "qcreview", peerName.c_str(),
                "target", "met");
    for (const PasteRow& row : rows) {
        std::vector<double> a, p;
        int met = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            a.push_back(ours[i].*row.value);
            const double peerValue = peers[i].*row.value;
            // A negative peer figure means there is none and is left out. If that happens in every
            // run, the list stays empty, its median is NAN and the peer's column shows a dash, as
            // with dialog's missing lone-press row.
            if (peerValue >= 0) p.push_back(peerValue);
            if (row.met && row.met(ours[i])) ++met;
        }
        std::printf(
            "%-38s %5s %10s %18s  %-10s %s\n", row.measure, row.unit,
            number(median(a), row.decimals).c_str(), number(median(p), row.decimals).c_str(),
            row.target,
            row.met ? (std::to_string(met) + "/" + std::to_string(ours.size())).c_str() : "");
    }
    std::printf(
        "Tab acted on: from the paste's write until the screen shows the next field (dialog:\n"
        "the cursor on its buttons). dialog takes no mouse here, so it has no lone-press row.\n");
}

// The memo's word-wrap rows: ours and nano's medians side by side, with their fewest bytes.
void printMemoTable(const std::vector<bench::MemoFigures>& ours,
                    const std::vector<bench::MemoFigures>& peers, int runs) {
    // Unlike the other tables' rows, every memo row has a fewest figure and the same unit and
    // target, so those need no optional functions here.
    struct MemoRow {
        const char* measure;
        double bench::MemoFigures::*value;
        double bench::MemoFigures::*fewest;
    };
    // Each label must stay with its own pair of members: the value and the fewest have the same
    // type, so a swapped pair would compile and print plausible but wrong columns.
    const MemoRow rows[] = {
        {"memo: character that wraps a word", &bench::MemoFigures::wrapBytes,
         &bench::MemoFigures::wrapFewest},
        {"memo: Backspace that pulls words up", &bench::MemoFigures::pullUpBytes,
         &bench::MemoFigures::pullUpFewest},
        {"memo: mid-row character pushing down", &bench::MemoFigures::pushDownBytes,
         &bench::MemoFigures::pushDownFewest},
    };
    std::printf(
        "\nA paragraph typed into the Comments memo, %d Backspaces in its first row "
        "and a few words\ntyped there, beside nano -S -a in a %d-column terminal; means "
        "per event, medians of %d runs\n",
        bench::memoBackspaces, bench::memoLineWidth, runs);
    std::printf("%-38s %5s %10s %8s %10s %8s %9s  %-17s %s\n", "measure", "unit", "qcreview",
                "fewest", "nano", "fewest", "ours/peer", "target", "met");
    for (const MemoRow& row : rows) {
        std::vector<double> a, af, p, pf, ratio;
        int met = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            a.push_back(ours[i].*row.value);
            af.push_back(ours[i].*row.fewest);
            p.push_back(peers[i].*row.value);
            pf.push_back(peers[i].*row.fewest);
            // Divided run by run, like the main table's ratios, but without its special case for
            // zero: a run is expected to have written something for each of these events.
            ratio.push_back(ours[i].*row.value / peers[i].*row.value);
            // The target is the peer itself: our run counts as met when it wrote no more bytes per
            // event than nano did in the same run, a tie included.
            if (ours[i].*row.value <= peers[i].*row.value) ++met;
        }
        std::printf("%-38s %5s %10s %8s %10s %8s %9s  %-17s %s\n", row.measure, "B",
                    number(median(a), 1).c_str(), number(median(af), 1).c_str(),
                    number(median(p), 1).c_str(), number(median(pf), 1).c_str(),
                    number(median(ratio), 2).c_str(), "<= peer",
                    (std::to_string(met) + "/" + std::to_string(ours.size())).c_str());
    }
    // Reads the first run without checking that there is one. main() raises the run count to at
    // least 1, and both callers return on a failed measurement before reaching this table, so
    // entry 0 exists in both lists.
    std::printf(
        "wraps / pull-ups / push-downs seen in the first run: qcreview %d / %d / %d, "
        "nano %d / %d / %d\n(the push-downs: \"%s\" typed where the Backspaces "
        "ended)\n",
        ours[0].wraps, ours[0].pullUps, ours[0].pushDowns, peers[0].wraps, peers[0].pullUps,
        peers[0].pushDowns, bench::memoInserted);
}

// The programs of the input rows.
struct InputPrograms {
    std::string ours;
    std::string dialog;
    std::string whiptail;
    std::string nano;
    std::string valgrind;
};

// Tests for execute permission only. An empty path counts as not runnable, and callers then skip
// the rows that need the program instead of failing the whole benchmark.
bool runnable(const std::string& path) { return !path.empty() && access(path.c_str(), X_OK) == 0; }

// What a long paste wrote before frames were drawn while it was being handled (the
// program of commit efe906c, measured with these rows): its bytes may grow by a tenth at
// most.
struct PasteBefore {
    // The target and the pasted size together form the key that bytesBefore() looks up.
    bench::InputTarget target;
    int bytes;
    // Bytes the program wrote in response, not bytes pasted. With the allowed tenth, 228 permits
    // up to 250.8 and 36 up to 39.6.
    double outputBytes;
};
// The sizes must match those in inputTable()'s paste rows exactly. A new qcreview target or size
// there needs an entry here as well for its byte target to be reachable.
constexpr PasteBefore pasteBytesBefore[] = {
    {bench::InputTarget::qcreviewMemo, 2048, 228},
    {bench::InputTarget::qcreviewMemo, 65536, 228},
    {bench::InputTarget::qcreviewDescription, 2048, 36},
    {bench::InputTarget::qcreviewDescription, 65536, 38},
};

// Gives NAN when there is no earlier figure. A comparison with NAN is false, so such a row would
// report its byte target as met in none of the runs rather than passing unnoticed.
double bytesBefore(bench::InputTarget target, int bytes) {
    for (const PasteBefore& b : pasteBytesBefore) {
        if (b.target == target && b.bytes == bytes) return b.outputBytes;
    }
    return NAN;
}

// Callgrind runs typing a number of characters, each run once and kept: callgrind counts the
// same each time, and several rows share a run.
class TypingRuns {
public:
    explicit TypingRuns(std::string valgrind) : valgrind_(std::move(valgrind)) {}

    // Per key between the runs typing `few` and `many` characters into the subject.
    bench::InstructionFigures between(const bench::InputSubject& subject, int few, int many) {
        // Both references point into the map, and the second call may insert into it. std::map
        // leaves references to existing entries valid on insertion; a container that moves its
        // elements would leave the first one dangling.
        const bench::TypingRun& a = run(subject, few);
        const bench::TypingRun& b = run(subject, many);
        // Subtracting the shorter run cancels the cost of starting and ending the program. If 5
        // keys took 1,000,000 instructions and 25 keys took 1,160,000, the 20 keys between them
        // cost 8,000 each.
        return bench::perKeyBetween(a, few, b, many);
    }

private:
    const bench::TypingRun& run(const bench::InputSubject& subject, int keys) {
        // The program's path is not part of the key, so within one TypingRuns a target has to
        // stand for a single program. A second program under the same target would be given the
        // first one's counts.
        const auto key = std::pair{static_cast<int>(subject.target), keys};
        auto found = runs_.find(key);
        // The progress line is printed only when a run really happens; a repeated request is
        // answered from the map.
        if (found == runs_.end()) {
            std::fprintf(stderr, "%s: %d characters under callgrind\n", subject.name.c_str(), keys);
            // emplace returns the new entry's position and a flag, and only the position is
            // wanted. The result is stored whatever its outcome, so it is not tried again.
            found = runs_.emplace(key, bench::runTyping(subject, valgrind_, keys)).first;
        }
        return found->second;
    }

    // Path of the valgrind program, used for every run of this object.
    std::string valgrind_;
    // Keyed by target and number of characters; it only grows, so references handed out by run()
    // last as long as the object.
    std::map<std::pair<int, int>, bench::TypingRun> runs_;
};

// Instructions and bytes per typed key, ours beside each peer given the same characters.
int instructionRows(const InputPrograms& programs) {
    using bench::InputSubject;
    using bench::InputTarget;
    // These subjects live until the function returns, because the table below holds pointers to
    // them.
    const InputSubject description{"qcreview", programs.ours, InputTarget::qcreviewDescription};
    const InputSubject userName{"qcreview", programs.ours, InputTarget::qcreviewField};
    const InputSubject memo{"qcreview", programs.ours, InputTarget::qcreviewMemo};
    const InputSubject dialog{"dialog --inputbox", programs.dialog, InputTarget::dialog};
    const InputSubject whiptail{"whiptail --inputbox", programs.whiptail, InputTarget::whiptail};
    const InputSubject nano{"nano", programs.nano, InputTarget::nano};
    // The labels in the table spell out the key ranges as text, so changing any of these constants
    // means changing the labels, and the note printed at the end, by hand.
    constexpr int few = bench::instructionKeysFew;
    constexpr int many = bench::instructionKeysMany;
    constexpr int columns = bench::descriptionColumns;
    constexpr int length = bench::descriptionLength;
    struct KeyRow {
        const char* measure;
        // Pointers, so that several rows can name the same subject without copying its strings.
        const InputSubject* ours;
        const InputSubject* peer;
        // Runs of this many and of `to` characters are made, and the first is taken away from the
        // second. With 0 the first run types nothing, so the result is the mean over the whole
        // text.
        int from;  // the keys between the two runs: from+1 .. to
        int to;
        double target;  // instructions per key
        const char* targetText;
    };
    // The target stands twice, as the number compared and as the text printed, and the two must
    // agree: 8000 and "<= 8 k". Rows against different peers repeat our subject and range on
    // purpose; TypingRuns then answers our side from runs it has already made.
    const KeyRow rows[] = {
        {"line field: keys 6-25 (a cell each)", &description, &whiptail, few, many, 8000, "<= 8 k"},
        {"line field: keys 6-25 (a cell each)", &description, &dialog, few, many, 8000, "<= 8 k"},
        {"line field: keys 31-40 (scroll by one)", &description, &whiptail, columns, length, 16000,
         "<= 16 k"},
        {"line field: keys 31-40 (scroll by one)", &description, &dialog, columns, length, 16000,
         "<= 16 k"},
        {"line field: keys 1-40, mean", &description, &whiptail, 0, length, 10000, "<= 10 k"},
        {"line field: keys 1-40, mean", &description, &dialog, 0, length, 10000, "<= 10 k"},
        {"User Name: keys 6-25 (a cell each)", &userName, &whiptail, few, many, 8000, "<= 8 k"},
        {"memo: keys 6-25 (a cell each)", &memo, &nano, few, many, 8000, "<= 8 k"},
    };
    // Shared by the rows below and gone at the end of this call, so counts are reused between rows
    // but not between calls.
    TypingRuns runs(programs.valgrind);
    std::printf("%-40s %5s %10s %-18s %10s %9s  %-17s %s\n", "instructions per key", "", "", "", "",
                "", "", "");
    for (const KeyRow& row : rows) {
        // Tested before our own side is counted, so a missing peer also saves the slow callgrind
        // runs needed for its row.
        if (!runnable(row.peer->program)) continue;
        const bench::InstructionFigures o = runs.between(*row.ours, row.from, row.to);
        // A failure ends the table at this row with status 1. Rows already printed stay on
        // standard output, while the reason goes to standard error.
        if (!o.ok) {
            std::fprintf(stderr, "qcreview, instructions: %s\n", o.failure.c_str());
            return 1;
        }
        const bench::InstructionFigures p = runs.between(*row.peer, row.from, row.to);
        if (!p.ok) {
            std::fprintf(stderr, "%s, instructions: %s\n", row.peer->name.c_str(),
                         p.failure.c_str());
            return 1;
        }
        // Counts are shown in thousands, 7500 as 7.5, but the target is checked against the
        // unrounded figure. The last column is yes or no and not a count of runs, since each count
        // is taken once.
        std::printf("  %-38s %5s %10s %-18s %10s %9s  %-17s %s\n", row.measure, "k",
                    number(o.perKey / 1000, 1).c_str(), row.peer->name.c_str(),
                    number(p.perKey / 1000, 1).c_str(), number(o.perKey / p.perKey, 2).c_str(),
                    row.targetText, o.perKey <= row.target ? "yes" : "no");
        // These bytes come from the same pair of runs as the instructions above. They are given
        // for comparison and have no target.
        std::printf("  %-38s %5s %10s %-18s %10s %9s\n", "  bytes written per key", "B",
                    number(o.bytesPerKey, 1).c_str(), "", number(p.bytesPerKey, 1).c_str(),
                    number(o.bytesPerKey / p.bytesPerKey, 2).c_str());
    }
    std::printf(
        "instructions: callgrind's count over the characters typed one at a time, each shown\n"
        "before the next, less the count over the first ones (the start and the end taken\n"
        "out), per key; the same characters to every program. Description is %d columns\n"
        "and %d long: its keys 31-40 scroll it by a column.\n",
        columns, length);
    return 0;
}

// Instructions per key (counted once: callgrind counts the same each time) and the long
// pastes (each run), ours beside the peer's.
int inputTable(int runs, const InputPrograms& programs) {
    using bench::InputSubject;
    using bench::InputTarget;
    std::printf("\nInput beside the peers, TERM=xterm-256color, 80 x 25\n");
    std::printf("%-40s %5s %10s %-18s %10s %9s  %-17s %s\n", "measure", "unit", "qcreview", "peer",
                "peer's", "ours/peer", "target", "met");
    // Without valgrind only the instruction rows are dropped; the paste rows do not use it and
    // still follow.
    const bool counted = runnable(programs.valgrind);
    if (!counted) std::printf("(valgrind not found: no instruction rows)\n");
    if (counted && instructionRows(programs) != 0) return 1;

    // Holds its subjects by value, as each row names its own pair of programs, unlike the pointers
    // in instructionRows().
    struct PasteRow {
        const char* into;
        InputSubject ours;
        InputSubject peer;
        int bytes;
    };
    // Each place is tried with a short and a long paste, so growth with size can be read from
    // neighbouring rows. The peer differs by place: nano for the memo, dialog for the single-line
    // field.
    const PasteRow pasteRows[] = {
        {"2 KB into the memo",
         {"qcreview", programs.ours, InputTarget::qcreviewMemo},
         {"nano", programs.nano, InputTarget::nano},
         2048},
        {"64 KB into the memo",
         {"qcreview", programs.ours, InputTarget::qcreviewMemo},
         {"nano", programs.nano, InputTarget::nano},
         65536},
        {"2 KB into Description",
         {"qcreview", programs.ours, InputTarget::qcreviewDescription},
         {"dialog --inputbox", programs.dialog, InputTarget::dialog},
         2048},
        {"64 KB into Description",
         {"qcreview", programs.ours, InputTarget::qcreviewDescription},
         {"dialog --inputbox", programs.dialog, InputTarget::dialog},
         65536},
    };
    // Each row makes its own runs and prints its three lines before the next begins, so a later
    // failure leaves the earlier rows on the screen.
    for (const PasteRow& row : pasteRows) {
        if (!runnable(row.peer.program)) continue;
        std::vector<bench::LongPasteFigures> ours, peers;
        for (int run = 1; run <= runs; ++run) {
            std::fprintf(stderr, "%s: run %d of %d\n", row.into, run, runs);
            // Ours, then the peer, within every run: this keeps the two lists the same length and
            // lines up entry i of each for the ratio below.
            for (auto [subject, into] :
                 {std::pair{&row.ours, &ours}, std::pair{&row.peer, &peers}}) {
                bench::LongPasteFigures f = bench::measureLongPaste(*subject, row.bytes);
                if (!f.ok) {
                    std::fprintf(stderr, "%s, %s: %s\n", subject->name.c_str(), row.into,
                                 f.failure.c_str());
                    return 1;
                }
                into->push_back(f);
            }
        }
        // Looked up by our side's target only; the peer has no earlier figure to be held to.
        const double before = bytesBefore(row.ours.target, row.bytes);
        struct Measure {
            const char* what;
            const char* unit;
            double bench::LongPasteFigures::*value;
            int decimals;
            const char* target;
            std::function<bool(const bench::LongPasteFigures&)> met;
        };
        // Built anew for each paste row because the last target captures that row's own earlier
        // byte count. For 2 KB into Description the count is 36, so 39 bytes meet the target and
        // 40 do not.
        const Measure measures[] = {
            {"first byte out", "ms", &bench::LongPasteFigures::firstByteMs, 1, "<= 20 ms",
             [](const bench::LongPasteFigures& f) { return f.firstByteMs <= 20; }},
            {"settled", "ms", &bench::LongPasteFigures::settledMs, 1, "", nullptr},
            {"bytes written", "B", &bench::LongPasteFigures::bytes, 0, "<= 1.10 x before",
             [before](const bench::LongPasteFigures& f) { return f.bytes <= 1.10 * before; }},
        };
        for (const Measure& m : measures) {
            std::vector<double> a, p, ratio;
            int met = 0;
            for (std::size_t i = 0; i < ours.size(); ++i) {
                a.push_back(ours[i].*m.value);
                p.push_back(peers[i].*m.value);
                ratio.push_back(ours[i].*m.value / peers[i].*m.value);
                if (m.met && m.met(ours[i])) ++met;
            }
            // Kept in a named string so that the pointer passed to printf below stays valid.
            const std::string measure = std::string(row.into) + ": " + m.what;
            std::printf(
                "%-40s %5s %10s %-18s %10s %9s  %-17s %s\n", measure.c_str(), m.unit,
                number(median(a), m.decimals).c_str(), row.peer.name.c_str(),
                number(median(p), m.decimals).c_str(), number(median(ratio), 2).c_str(), m.target,
                m.met ? (std::to_string(met) + "/" + std::to_string(ours.size())).c_str() : "");
        }
    }
    // The 200 below is only printed. It tells the reader how long a silence counts as settled and
    // does not set that time.
    std::printf(
        "pastes: in one write, timed from it; settled: the last byte before %d ms without\n"
        "output. Bytes before: the program before it drew frames while a paste was handled.\n",
        200);
    return 0;
}

// Measures each subject once, its figures added to its list; false at the first failure,
// told on standard error after the subject's name and `what` was measured.
template <class MeasuredSubject, class MeasuredFigures>
bool measureEach(
    MeasuredFigures (*measure)(const MeasuredSubject&), const char* what,
    std::initializer_list<std::pair<const MeasuredSubject*, std::vector<MeasuredFigures>*>>
        subjects) {
    // Subjects are measured in the order given. On a failure those before it have already been
    // added, so the lists can then differ in length; callers must stop on false and not print
    // them.
    for (auto [subject, into] : subjects) {
        MeasuredFigures f = measure(*subject);
        if (!f.ok) {
            std::fprintf(stderr, "%s, %s: %s\n", subject->name.c_str(), what, f.failure.c_str());
            return false;
        }
        into->push_back(f);
    }
    return true;
}

// The peer's path arrives twice, inside peer for the form and as inputboxPath for the paste rows.
// Returns 1 at the first failed measurement and otherwise 0, whether or not the targets were met.
int table(int runs, const Subject& us, const Subject& peer, const std::string& inputboxPath,
          const std::string& nanoPath, const InputPrograms& inputPrograms) {
    std::vector<Figures> ours;
    std::vector<Figures> peers;
    std::vector<bench::PasteFigures> ourPastes;
    std::vector<bench::PasteFigures> peerPastes;
    // The paste rows are qcreview's; the keyview test program has no form to paste into.
    const bool pastes = us.name == "qcreview";
    const bench::PasteSubject ourPaste{us.name, us.program, false};
    const bench::PasteSubject peerPaste{"dialog --inputbox", inputboxPath, true};
    std::vector<bench::MemoFigures> ourMemos;
    std::vector<bench::MemoFigures> peerMemos;
    // Memo rows need the qcreview form as well as nano. A missing nano costs only these rows and a
    // notice, not the whole benchmark.
    const bool memos = pastes && access(nanoPath.c_str(), X_OK) == 0;
    if (pastes && !memos) std::fprintf(stderr, "%s not found: no memo rows\n", nanoPath.c_str());
    const bench::MemoSubject ourMemo{us.name, us.program, false};
    const bench::MemoSubject peerMemo{"nano", nanoPath, true};
    // One pass measures every program once, so the figures compared in a ratio were taken close
    // together in time and a slow spell of the machine tends to touch both sides.
    for (int run = 1; run <= runs; ++run) {
        std::fprintf(stderr, "run %d of %d\n", run, runs);
        // Both sides are measured before either is checked; if both fail, only ours is reported.
        Figures a = bench::measure(us);
        Figures p = bench::measure(peer);
        if (!a.ok) {
            std::fprintf(stderr, "%s: %s\n", us.name.c_str(), a.failure.c_str());
            return 1;
        }
        if (!p.ok) {
            std::fprintf(stderr, "%s: %s\n", peer.name.c_str(), p.failure.c_str());
            return 1;
        }
        ours.push_back(a);
        peers.push_back(p);
        // Also passes over the memo step below, which is never wanted without the paste step.
        if (!pastes) continue;
        if (!measureEach(bench::measurePaste, "paste",
                         {std::pair{&ourPaste, &ourPastes}, std::pair{&peerPaste, &peerPastes}})) {
            return 1;
        }
        if (!memos) continue;
        if (!measureEach(bench::measureMemoReflow, "memo",
                         {std::pair{&ourMemo, &ourMemos}, std::pair{&peerMemo, &peerMemos}})) {
            return 1;
        }
    }
    // Tables come only after the last run, so a failure on the way leaves standard output empty.
    // Progress and errors go to standard error, which lets the tables be redirected to a file on
    // their own.
    printTable(ours, peers, us, peer, runs);
    if (pastes) printPasteTable(ourPastes, peerPastes, peerPaste.name, runs);
    if (memos) printMemoTable(ourMemos, peerMemos, runs);
    // The input rows make their own runs instead of sharing the loop above, and their status
    // becomes the program's.
    if (pastes) return inputTable(runs, inputPrograms);
    return 0;
}

// --memo: the memo rows alone, for a quick look at the wrap bytes.
int memoTable(int runs, const Subject& us, const std::string& nanoPath) {
    // Unlike table(), this does not look for nano first: the memo rows were asked for by name, so
    // nano failing is an error and not a reason to skip them.
    std::vector<bench::MemoFigures> ours;
    std::vector<bench::MemoFigures> peers;
    const bench::MemoSubject ourMemo{us.name, us.program, false};
    const bench::MemoSubject peerMemo{"nano", nanoPath, true};
    for (int run = 1; run <= runs; ++run) {
        std::fprintf(stderr, "run %d of %d\n", run, runs);
        if (!measureEach(bench::measureMemoReflow, "memo",
                         {std::pair{&ourMemo, &ours}, std::pair{&peerMemo, &peers}})) {
            return 1;
        }
    }
    printMemoTable(ours, peers, runs);
    return 0;
}

// Exits with 2, so a script can tell a wrong command line from a failed measurement, which gives
// 1. Being noreturn, it lets callers go on without a return value of their own.
[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: qc_bench [--runs N] [--ours PATH] [--peer PATH] [--nano PATH]\n"
                 "                [--whiptail PATH] [--valgrind PATH] [--keyview PATH]\n"
                 "                [--memo] [--input] [--keys]\n"
                 "       qc_bench soak --program PATH [--events N] [--seed S] [--seconds T]\n"
                 "       qc_bench release --driver PATH [--runs N]\n"
                 "       qc_bench desk --driver PATH [--runs N] [--sqlite3 PATH]\n"
                 "                     [--program PATH [--before PATH]]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Moves the caller's index onto the value, and the loop's own ++i then steps past it: for
    // {"--runs", "3", "--memo"} it returns "3" with i at 1, and the loop goes on at 2. An option
    // that ends the command line without a value shows the usage.
    auto valueAfter = [&](std::size_t& i) {
        if (i + 1 >= args.size()) usage();
        return args[++i];
    };
    // The subcommands are recognised only as the first argument. Each gets the arguments after its
    // own name and its result becomes the exit status, so the options further down never apply to
    // them.
    if (!args.empty() && args[0] == "release")
        return bench::releaseTable({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "desk") return bench::deskTable({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "desk-form")
        return bench::deskFormTable({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "soak") {
        bench::SoakOptions options;
        // Starts at 1 to pass over the word "soak" itself.
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--program") {
                options.program = valueAfter(i);
            } else if (args[i] == "--events") {
                options.events = std::stol(valueAfter(i));
            } else if (args[i] == "--seed") {
                options.seed = std::stoul(valueAfter(i));
            } else if (args[i] == "--seconds") {
                options.seconds = std::stol(valueAfter(i));
            } else {
                usage();
            }
        }
        // There is no default program for the soak, unlike the comparison below, which falls back
        // on QCREVIEW_PATH.
        if (options.program.empty()) usage();
        return bench::soak(options);
    }

    int runs = 5;
    Subject us = qcreviewSubject(QCREVIEW_PATH);
    Subject peer = dialogSubject("/usr/bin/dialog");
    // Kept beside peer, and changed together with it, because the input and paste rows build their
    // own subjects from the plain path.
    std::string peerPath = "/usr/bin/dialog";
    std::string nanoPath = "/usr/bin/nano";
    bool memoOnly = false;
    bool inputOnly = false;
    bool keysOnly = false;
    std::string whiptailPath = "/usr/bin/whiptail";
    std::string valgrindPath = "/usr/bin/valgrind";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--runs") {
            // Zero and negative counts become 1. The tables rely on this: without a run the
            // medians would be dashes, and the memo note would read a first run that does not
            // exist.
            runs = std::max(1, std::stoi(valueAfter(i)));
        } else if (args[i] == "--ours") {
            // --ours and --keyview both replace the same subject, so the later one on the command
            // line wins.
            us = qcreviewSubject(valueAfter(i));
        } else if (args[i] == "--peer") {
            peerPath = valueAfter(i);
            peer = dialogSubject(peerPath);
        } else if (args[i] == "--nano") {
            nanoPath = valueAfter(i);
        } else if (args[i] == "--memo") {
            memoOnly = true;
        } else if (args[i] == "--input") {
            inputOnly = true;
        } else if (args[i] == "--keys") {
            keysOnly = true;
        } else if (args[i] == "--whiptail") {
            whiptailPath = valueAfter(i);
        } else if (args[i] == "--valgrind") {
            valgrindPath = valueAfter(i);
        } else if (args[i] == "--keyview") {
            us = keyviewSubject(valueAfter(i));
        } else {
            usage();
        }
    }
    // If several of these switches are given, --memo comes before --input, and --input before
    // --keys; with none of them the full comparison runs.
    if (memoOnly) return memoTable(runs, us, nanoPath);
    // Put together only after the options are read, so that their order on the command line does
    // not matter.
    const InputPrograms inputPrograms{us.program, peerPath, whiptailPath, nanoPath, valgrindPath};
    if (inputOnly) return inputTable(runs, inputPrograms);
    if (keysOnly) return instructionRows(inputPrograms);
    return table(runs, us, peer, peerPath, nanoPath, inputPrograms);
}
