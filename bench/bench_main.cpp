// qc_bench: measures qcreview against a peer program for terminal forms in the same
// pseudo-terminal and prints one table; `qc_bench soak` drives the program hard instead.
//
//   qc_bench [--runs N] [--ours PATH] [--peer PATH] [--nano PATH] [--memo] [--keyview PATH]
//   (--memo: only the memo's reflow rows, against nano)
//   qc_bench soak --program PATH [--events N] [--seed S] [--seconds T]
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "measure.h"
#include "memo_bench.h"
#include "screen_cost.h"
#include "soak.h"

namespace {

using bench::Figures;
using bench::Subject;

Subject qcreviewSubject(const std::string& path) {
    Subject s;
    s.name = "qcreview";
    s.program = path;
    s.readyText = "- ENTER YOUR VOXA USER HANDLE";
    s.nextFieldKey = "Tab";
    return s;
}

// The terminal platform's test program: a picture, and each key shown as an event line.
Subject keyviewSubject(const std::string& path) {
    Subject s;
    s.name = "keyview";
    s.program = path;
    s.readyText = "Esc Esc or F10 ends";
    s.nextFieldKey = "Tab";
    return s;
}

// dialog's form with six fields like ours.
struct DialogField {
    const char* label;
    const char* value;
    int width;
    int length;
};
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
    s.arguments = {"--title", "QUALITY CONTROL REVIEW",
                   "--form",  "Down to change fields. Enter to finish",
                   "20",      "70",
                   "6"};
    int row = 1;
    for (const DialogField& field : dialogFields) {
        const std::string line = std::to_string(row++);
        for (const std::string& part :
             {std::string(field.label), line, std::string("1"), std::string(field.value), line,
              std::string("16"), std::to_string(field.width), std::to_string(field.length)}) {
            s.arguments.push_back(part);
        }
    }
    return s;
}

double median(std::vector<double> values) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Row {
    const char* measure;
    const char* unit;
    std::function<double(const Figures&)> value;
    std::function<double(const Figures&)> fewest;  // empty: no fewest column
    // The target, given our figures and the peer's of the same run; empty text: none.
    const char* target;
    std::function<bool(const Figures&, const Figures&)> met;
};

std::string number(double v, int decimals) {
    if (std::isnan(v)) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

void printTable(const std::vector<Figures>& ours, const std::vector<Figures>& peers,
                const Subject& us, const Subject& peer, int runs) {
    const std::vector<Row> rows = {
        {"first frame", "B", [](const Figures& f) { return f.firstFrameBytes; },
         [](const Figures& f) { return f.firstFrameFewest; }, "<= 1.10 x fewest",
         [](const Figures& o, const Figures&) {
             return o.firstFrameBytes <= 1.10 * o.firstFrameFewest;
         }},
        {"time to first complete frame", "ms", [](const Figures& f) { return f.firstFrameMs; },
         nullptr, "", nullptr},
        {"per typed character (mean of 20)", "B", [](const Figures& f) { return f.typedBytes; },
         [](const Figures& f) { return f.typedFewest; }, "<= 4 B",
         [](const Figures& o, const Figures&) { return o.typedBytes <= 4; }},
        {"next field (Tab; dialog: Down)", "B", [](const Figures& f) { return f.nextFieldBytes; },
         [](const Figures& f) { return f.nextFieldFewest; }, "<= 0.5 x peer",
         [](const Figures& o, const Figures& p) {
             return o.nextFieldBytes <= 0.5 * p.nextFieldBytes;
         }},
        {"CPU while waiting 5 s", "ticks", [](const Figures& f) { return f.idleTicks; }, nullptr,
         "0 ticks", [](const Figures& o, const Figures&) { return o.idleTicks == 0; }},
        {"output while waiting 5 s", "B", [](const Figures& f) { return f.idleBytes; }, nullptr,
         "0 B", [](const Figures& o, const Figures&) { return o.idleBytes == 0; }},
        {"peak resident memory (VmHWM)", "kB", [](const Figures& f) { return f.peakKb; }, nullptr,
         "<= peer", [](const Figures& o, const Figures& p) { return o.peakKb <= p.peakKb; }},
        {"Esc acted on (screen change or exit)", "ms", [](const Figures& f) { return f.escapeMs; },
         nullptr, "<= 30 ms", [](const Figures& o, const Figures&) { return o.escapeMs <= 30; }},
    };

    std::printf("\n%s against %s, TERM=%s, 80 x 25, medians of %d runs\n", us.name.c_str(),
                peer.name.c_str(), us.term.c_str(), runs);
    std::printf("%-38s %5s %10s %8s %10s %8s %9s  %-17s %s\n", "measure", "unit", us.name.c_str(),
                "fewest", peer.name.c_str(), "fewest", "ours/peer", "target", "met");
    for (const Row& row : rows) {
        std::vector<double> a, af, p, pf, ratio;
        int met = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            a.push_back(row.value(ours[i]));
            p.push_back(row.value(peers[i]));
            if (row.fewest) {
                af.push_back(row.fewest(ours[i]));
                pf.push_back(row.fewest(peers[i]));
            }
            const double peerValue = row.value(peers[i]);
            ratio.push_back(peerValue == 0 ? (row.value(ours[i]) == 0 ? 1.0 : NAN)
                                           : row.value(ours[i]) / peerValue);
            if (row.met && row.met(ours[i], peers[i])) ++met;
        }
        const bool whole = std::strcmp(row.unit, "ms") != 0 &&
                           std::strcmp(row.measure, "per typed character (mean of 20)") != 0;
        const int decimals = whole ? 0 : 1;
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
        "many runs our figure met the target. Clock ticks: %ld per second.\n",
        sysconf(_SC_CLK_TCK));
}

// The memo's reflow rows: ours against nano soft-wrapping at blanks in 50 columns.
int memoTable(int runs, const std::string& ours, const std::string& nano) {
    const bench::MemoSubject us = bench::qcreviewMemoSubject(ours);
    const bench::MemoSubject peer = bench::nanoSubject(nano);
    std::vector<bench::MemoFigures> a;
    std::vector<bench::MemoFigures> p;
    for (int run = 1; run <= runs; ++run) {
        std::fprintf(stderr, "memo run %d of %d\n", run, runs);
        a.push_back(bench::measureMemo(us));
        p.push_back(bench::measureMemo(peer));
        for (const bench::MemoFigures* f : {&a.back(), &p.back()}) {
            if (!f->ok) {
                std::fprintf(stderr, "%s: %s\n", f == &a.back() ? us.name.c_str() : peer.name.c_str(),
                             f->failure.c_str());
                return 1;
            }
        }
    }
    struct MemoRow {
        const char* measure;
        double bench::MemoFigures::*value;
        double bench::MemoFigures::*fewest;
        int bench::MemoFigures::*count;
    };
    const MemoRow rows[] = {
        {"memo: a letter that wraps its word", &bench::MemoFigures::wrapBytes,
         &bench::MemoFigures::wrapFewest, &bench::MemoFigures::wraps},
        {"memo: a mid-row Backspace pulling up", &bench::MemoFigures::pullBytes,
         &bench::MemoFigures::pullFewest, &bench::MemoFigures::pulls},
    };
    std::printf("\nthe memo's reflow, %s against %s in 50 columns, the same text, medians of %d runs\n",
                us.name.c_str(), peer.name.c_str(), runs);
    std::printf("%-38s %5s %10s %8s %10s %8s %9s  %-17s %s\n", "measure", "unit", us.name.c_str(),
                "fewest", "nano", "fewest", "ours/peer", "target", "met");
    for (const MemoRow& row : rows) {
        std::vector<double> ours, oursFewest, peers, peersFewest, ratio;
        int met = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            ours.push_back(a[i].*row.value);
            oursFewest.push_back(a[i].*row.fewest);
            peers.push_back(p[i].*row.value);
            peersFewest.push_back(p[i].*row.fewest);
            ratio.push_back(p[i].*row.value == 0 ? NAN : a[i].*row.value / p[i].*row.value);
            if (a[i].*row.value <= p[i].*row.value) ++met;
        }
        std::printf("%-38s %5s %10s %8s %10s %8s %9s  %-17s %s\n", row.measure, "B",
                    number(median(ours), 1).c_str(), number(median(oursFewest), 1).c_str(),
                    number(median(peers), 1).c_str(), number(median(peersFewest), 1).c_str(),
                    number(median(ratio), 2).c_str(), "<= peer",
                    (std::to_string(met) + "/" + std::to_string(a.size())).c_str());
    }
    std::printf("means per event over the events of that kind in a run (ours %d and %d, nano %d and %d\n"
                "in the last run)\n",
                a.back().wraps, a.back().pulls, p.back().wraps, p.back().pulls);
    return 0;
}

int table(int runs, const Subject& us, const Subject& peer) {
    std::vector<Figures> ours;
    std::vector<Figures> peers;
    for (int run = 1; run <= runs; ++run) {
        std::fprintf(stderr, "run %d of %d\n", run, runs);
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
    }
    printTable(ours, peers, us, peer, runs);
    return 0;
}

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: qc_bench [--runs N] [--ours PATH] [--peer PATH] [--nano PATH] [--memo]\n"
                 "                [--keyview PATH]\n"
                 "       qc_bench soak --program PATH [--events N] [--seed S] [--seconds T]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto valueAfter = [&](std::size_t& i) {
        if (i + 1 >= args.size()) usage();
        return args[++i];
    };
    if (!args.empty() && args[0] == "soak") {
        bench::SoakOptions options;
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
        if (options.program.empty()) usage();
        return bench::soak(options);
    }

    int runs = 5;
    bool memoOnly = false;
    std::string nano = "/usr/bin/nano";
    Subject us = qcreviewSubject(QCREVIEW_PATH);
    Subject peer = dialogSubject("/usr/bin/dialog");
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--runs") {
            runs = std::max(1, std::stoi(valueAfter(i)));
        } else if (args[i] == "--ours") {
            us = qcreviewSubject(valueAfter(i));
        } else if (args[i] == "--peer") {
            peer = dialogSubject(valueAfter(i));
        } else if (args[i] == "--nano") {
            nano = valueAfter(i);
        } else if (args[i] == "--memo") {
            memoOnly = true;
        } else if (args[i] == "--keyview") {
            us = keyviewSubject(valueAfter(i));
        } else {
            usage();
        }
    }
    if (memoOnly) return memoTable(runs, us.program, nano);
    const int status = table(runs, us, peer);
    if (status != 0 || us.name != "qcreview") return status;
    return memoTable(runs, us.program, nano);
}
