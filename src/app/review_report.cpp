/*
 * Turns a finished review into labelled text lines and pushes them through a ReportStream, which
 * decides where the bytes go. writeReport fixes the order of the lines and sees no errors:
 * FdReportStream keeps the first failure and drops what follows, so the caller asks error() once
 * at the end. LocaleReportStream can stand in front of another stream and converts each write on
 * its way.
 */
#include "app/review_report.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "app/choice_tables.h"
#include "app/report_layout.h"
#include "input/text_limit.h"

namespace {

// One labelled line, cut at 255 characters, with its line end, in one write.
void writeLine(ReportStream& stream, std::string_view label, std::string_view value) {
    std::string line(label);
    line += value;
    // Cut before the line end is added, so a line that is too long still ends in CR LF.
    if (line.size() > maxTextLength) line.resize(maxTextLength);
    line += reportLineEnd;
    stream.write(line);
}

// The label, then each checked name with its gap, then the line end: the gaps stay at the
// end of the line too, as readers of these reports expect.
template <std::size_t N, std::size_t M>
void writeList(ReportStream& stream, std::string_view label, const std::array<bool, M>& checked,
               const std::array<std::string_view, N>& names, std::string_view gap) {
    static_assert(M == N + 1, "the flags count from 1");
    stream.write(label);
    for (std::size_t i = 1; i <= N; ++i) {
        if (!checked[i]) continue;
        std::string entry(names[i - 1]);
        entry += gap;
        stream.write(entry);
    }
    stream.write(reportLineEnd);
}

}  // namespace

void FdReportStream::write(std::string_view bytes) {
    while (error_ == 0 && !bytes.empty()) {
        const ssize_t written = writeCall_(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            // An interrupted call took nothing, so the same bytes go out again. A failure that
            // left errno at 0 is kept as EIO, because 0 in error_ would keep the loop running.
            if (errno != EINTR) error_ = errno != 0 ? errno : EIO;
            continue;
        }
        if (written == 0) {
            error_ = EIO;
            continue;
        }
        // After a short write the rest follows: with 10 of 30 bytes taken, the next pass sends 20.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void LocaleReportStream::write(std::string_view bytes) {
    next_.write(localeTextOfCodePage(bytes, encoding_));
}

std::string ratingBar(int n) {
    // Comes before the casts, where a negative count would become a huge size. For n = 3 the bar
    // is [***-------] (3 of 10).
    n = std::clamp(n, 0, 10);
    std::string bar = "[";
    bar.append(static_cast<std::size_t>(n), '*');
    bar.append(static_cast<std::size_t>(10 - n), '-');
    bar += "] (" + std::to_string(n) + " of 10)";
    return bar;
}

void writeReport(const ReviewRun& run, ReportStream& stream) {
    const ReviewRecord& r = run.record;
    writeLine(stream, headingLine, "");
    writeLine(stream, completedByLabel, r.handle);
    writeLine(stream, dateLabel, r.date);
    writeLine(stream, titleLabel, r.title);
    writeLine(stream, descriptionLabel, r.description);
    writeLine(stream, disksLabel, std::to_string(r.numberOfDisks));
    writeLine(stream, programTypeLabel, r.programType);
    writeLine(stream, statusLabel, run.statusText);
    if (r.passed) {
        writeLine(stream, ratingLabel, ratingBar(r.rating));
    } else {
        writeLine(stream, reasonLabel, r.reason);
    }
    writeList(stream, systemsLabel, r.systems, systemNames, systemGap);
    writeList(stream, hardwareLabel, r.hardware, hardwareNames, hardwareGap);
    writeLine(stream, commentsLabel, "");
    for (int i = 1; i <= commentLineCount; ++i) {
        const std::string line = r.commentLine(i);
        if (!line.empty()) writeLine(stream, commentIndent, line);
    }
}
