/*
 * Carries out the desk commands that need no screen: creating a desk, listing its reviews and
 * adding files to it. Listing and adding open the desk through one helper, which has already
 * printed the reason when it answers null. A listing is streamed: the desk calls back with a
 * review, the callback formats it as a line or a CSV record, and a buffered writer sends it to the
 * descriptor and can stop the query. Adding tries a path as a report and turns to reading it as an
 * archive when that fails. Failures go to standard error, results to the output.
 */
#include "app/desk_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/desk_use.h"
#include "app/locale_text.h"
#include "app/report_output.h"
#include "app/review_draft.h"
#include "app/review_report.h"
#include "release/release.h"
#include "util/file_names.h"
#include "util/strings.h"

namespace {

// Kept apart from 1, which listCommand answers for no rows and addToDeskCommand for a file that
// did not go in, so a script can tell them from a command that failed.
constexpr int errorStatus = 2;

void sayError(const std::string& line) { std::fprintf(stderr, "qcreview: %s\n", line.c_str()); }

std::string deskError(const std::string& location, const DeskResult& result) {
    return "desk " + deskShownName(location) + ": " + result.reason;
}

// The result has to fit 32 bytes with its closing null. The longest format used here, a full date
// with seconds, makes 19 characters. The time is shown in the zone of the machine running the
// command.
std::string localTime(int64_t seconds, const char* format) {
    const auto when = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// Fills up but does not cut: a text longer than its column stays whole and pushes the rest of its
// line to the right.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// The reason is added to a failure only, so a reason kept with a passed review does not show in
// the listing.
std::string statusOf(const DeskReview& review) {
    if (review.passed) return "PASS";
    return review.reason.empty() ? "FAIL" : "FAIL " + review.reason;
}

// A CSV field: quoted when it holds a comma, a quote or a line break, its quotes doubled.
std::string csvField(const std::string& text) {
    // A field without these characters goes out unchanged. One holding say "hi" comes out as "say
    // ""hi""".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// The desk's text is outside input: a control byte in it must not act on the terminal.
std::string shown(const std::string& text) { return withoutControlBytes(text); }

// The control bytes are dealt with first, on the code page text, and the result is then converted.
std::string utf8(const std::string& codePageText) {
    return localeTextOfCodePage(shown(codePageText), LocaleEncoding::utf8);
}

// Rows written as they come, through a buffer; the first failed write ends the listing.
class RowWriter {
public:
    explicit RowWriter(int fd) : fd_(fd) {}
    // Sends what is left when a caller returns early. A failure here can no longer be reported, so
    // listCommand flushes and looks at error() itself.
    ~RowWriter() { flush(); }
    void write(const std::string& text) {
        buffer_ += text;
        // The limit is 65536 bytes, tested after the text is added, so the buffer can pass it by
        // part of a row. A write failure shows up only at a flush, possibly many rows after the
        // output broke.
        if (buffer_.size() >= 1 << 16) flush();
    }
    bool flush() {
        FdReportStream stream(fd_);
        stream.write(buffer_);
        // Emptied even after a failure, so the same bytes are not sent twice. The first error is
        // kept, and from then on flush answers false.
        buffer_.clear();
        if (stream.error() != 0 && error_ == 0) error_ = stream.error();
        return error_ == 0;
    }
    int error() const { return error_; }

private:
    int fd_;
    std::string buffer_;
    int error_ = 0;
};

// Answers an empty string when the file cannot be opened; addOne gets here only after loadReview
// has read the same path.
std::string fileBytes(const std::string& path) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[8192];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
        std::fclose(file);
    }
    return bytes;
}

// Falls back to the present time when the file cannot be examined, so a review still gets a usable
// date.
int64_t modificationTime(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return static_cast<int64_t>(std::time(nullptr));
    return static_cast<int64_t>(status.st_mtime);
}

// Lists and tests the archive; answers its files, or the reason it could not.
bool readArchive(const std::string& path, std::vector<DeskFile>& files, std::string& problem) {
    const auto source = std::make_unique<Release>(path);
    problem = source->problem();
    if (!problem.empty()) return false;
    // Progress goes to standard error, so that is the stream tested; standard output may be a pipe
    // at the same time.
    const bool onTerminal = ::isatty(STDERR_FILENO) == 1;
    const auto start = std::chrono::steady_clock::now();
    bool progressShown = false;
    auto showProgress = [&](const std::string& line) {
        // Only once it has taken a while, and only where a line can be overwritten.
        if (!onTerminal || std::chrono::steady_clock::now() - start < std::chrono::seconds(1))
            return;
        // The return goes back to the start of the line and the escape sequence clears to its end,
        // so a shorter text leaves no tail of a longer one.
        std::fprintf(stderr, "\rqcreview: %s\x1b[K", line.c_str());
        progressShown = true;
    };
    // Works in slices of 100 ms so that progress can be shown between them. The listing has to run
    // to its end before startTest, as the second loop steps the test.
    while (source->step(std::chrono::milliseconds(100))) {
        showProgress(path + ": listing, " + std::to_string(source->listProgress().entries) +
                     " files");
    }
    source->startTest();
    while (source->step(std::chrono::milliseconds(100))) {
        const TestProgress p = source->testProgress();
        // Multiplied before dividing: 50 of 200 bytes gives 5000 / 200 = 25, where dividing first
        // would give 0. A total of zero shows as 0% instead of dividing by it.
        const int64_t percent = p.bytesTotal > 0 ? p.bytesRead * 100 / p.bytesTotal : 0;
        showProgress(path + ": testing, " + std::to_string(percent) + "%");
    }
    // Clears the line only if one was drawn, so a redirected standard error receives no escape
    // bytes.
    if (progressShown) std::fprintf(stderr, "\r\x1b[K");
    files = deskFilesOf(*source);
    return true;
}

// Adds one file; answers whether it went in (or was in already).
bool addOne(Desk& desk, const std::string& path, LocaleEncoding encoding) {
    LoadedReview loaded;
    std::string message;
    // When this fails the message is dropped, because an archive is expected to fail here; the
    // error printed further down gives the archive's own problem. A draft does load, and is turned
    // away without being tried as an archive.
    if (loadReview(path, loaded, message, encoding)) {
        if (loaded.isDraft) {
            sayError(path + ": a draft, not a finished review (finish it with qcreview --edit " +
                     path + ")");
            return false;
        }
        DeskReview review = deskReviewOf(loaded.draft, fileBytes(path));
        // The file's own time stands for the finishing time, so an old report added today is dated
        // by its file and not by today's command.
        review.finishedAt = modificationTime(path);
        // A report already in the desk is a success too: only the printed line differs, and the
        // exit status stays 0.
        DeskAdd outcome = DeskAdd::added;
        const DeskResult result = desk.addReview(review, {}, true, &outcome);
        if (!result) {
            sayError("desk " + desk.where() + ": " + result.reason);
            return false;
        }
        std::printf("%s: %s\n", path.c_str(),
                    outcome == DeskAdd::added ? "review added" : "review already in the desk");
        return true;
    }
    std::vector<DeskFile> files;
    std::string problem;
    if (!readArchive(path, files, problem)) {
        sayError(path + ": neither a report nor an archive to list (" + problem + ")");
        return false;
    }
    // The folder is dropped and the case levelled, so dl/game.zip and GAME.ZIP are recorded under
    // the same release.
    const std::string release = upperCase(nameOfPath(codePageOfLocaleText(path, encoding)));
    const DeskResult result = desk.addReleaseFiles(release, files);
    if (!result) {
        sayError("desk " + desk.where() + ": " + result.reason);
        return false;
    }
    std::printf("%s: %zu files of %s recorded\n", path.c_str(), files.size(), release.c_str());
    return true;
}

}  // namespace

// These 15 names have to stay in the order of the fields in csvRecord; nothing checks one against
// the other.
const char* const csvHeader =
    "finished,name,title,reviewer,date,status,reason,rating,disks,systems,hardware,type,"
    "description,os_user,host\r\n";

// Texts are cleaned before they are padded, so the widths count what is really shown. While every
// text fits its column, the description starts after 69 characters: 14 of date and time, columns
// of 8, 16, 15, 2 and 2, and six gaps of two.
std::string listLine(const DeskReview& review) {
    return localTime(review.finishedAt, "%m/%d/%y %H:%M") + "  " + padded(shown(review.name), 8) +
           "  " + padded(shown(review.reviewer), 16) + "  " + padded(shown(statusOf(review)), 15) +
           "  " + padded(std::to_string(review.rating), 2) + "  " +
           padded(std::to_string(review.disks), 2) + "  " + shown(review.description);
}

// Unlike the listing, status and reason are separate columns and nothing is padded. The user and
// host are passed on as they are, without the code page conversion.
std::string csvRecord(const DeskReview& review) {
    const std::string fields[] = {localTime(review.finishedAt, "%Y-%m-%d %H:%M:%S"),
                                  utf8(review.name),
                                  utf8(review.title),
                                  utf8(review.reviewer),
                                  utf8(review.date),
                                  review.passed ? "PASS" : "FAIL",
                                  utf8(review.reason),
                                  std::to_string(review.rating),
                                  std::to_string(review.disks),
                                  utf8(review.systems),
                                  utf8(review.hardware),
                                  utf8(review.programType),
                                  utf8(review.description),
                                  review.osUser,
                                  review.host};
    std::string record;
    for (const std::string& field : fields) {
        // The comma depends on the record not being empty, which works because the first field is
        // a time and has text. An empty first field would lose its comma and shift the columns.
        if (!record.empty()) record += ',';
        record += csvField(field);
    }
    return record + "\r\n";
}

namespace {

// The desk a command works on, or null once the reason is said; `location` is where it is.
std::unique_ptr<Desk> openCommandDesk(std::string& location) {
    const std::optional<std::string> found = deskLocation();
    if (!found) {
        sayError(std::string("no desk: set QCREVIEW_DESK or run where ") + defaultDeskFileName +
                 " is (qcreview --init-desk creates one)");
        return nullptr;
    }
    // Set before the desk is opened, so the caller can name the desk in later errors as well.
    location = *found;
    DeskResult opened;
    std::unique_ptr<Desk> desk = openDesk(location, opened);
    if (!desk) sayError(deskError(location, opened));
    return desk;
}

}  // namespace

int initDeskCommand() {
    const std::string location = newDeskLocation();
    if (const DeskResult result = initDesk(location); !result) {
        sayError(deskError(location, result));
        return errorStatus;
    }
    std::string where = deskShownName(location);
    if (!isServerDesk(location)) {
        // Runs after initDesk because realpath needs the file to exist. If it fails, the shorter
        // name is printed. The result is allocated by realpath and has to be released with free.
        if (char* full = ::realpath(location.c_str(), nullptr)) {
            where = full;
            std::free(full);
        }
    }
    std::printf("qcreview: desk created: %s\n", where.c_str());
    // Output is buffered, so a full disk or a closed output may show only at this flush.
    return std::fflush(stdout) == 0 ? 0 : errorStatus;
}

int listCommand(const std::optional<std::string>& pattern, bool all, bool csv, int outputFd) {
    std::string location;
    const std::unique_ptr<Desk> desk = openCommandDesk(location);
    if (!desk) return errorStatus;
    const LocaleEncoding encoding = currentLocaleEncoding();
    // Affects plain lines only; CSV records are UTF-8 wherever they go.
    const bool terminal = reportShowsOnTerminal(outputFd);
    RowWriter writer(outputFd);
    // Written before the query, so an empty result still has its header, though the status is then
    // 1.
    if (csv) writer.write(csvHeader);
    long rows = 0;
    DeskListQuery query;
    query.pattern = pattern;
    query.all = all;
    const DeskResult listed = desk->listReviews(query, [&](const DeskReview& review) {
        ++rows;
        if (csv) {
            writer.write(csvRecord(review));
        } else {
            const std::string line = listLine(review);
            writer.write((terminal ? localeTextOfCodePage(line, encoding) : line) + "\n");
        }
        // Answering false asks the desk to end the listing, since further rows could not be
        // written.
        return writer.error() == 0;
    });
    // Has to come before the error is looked at: a short listing may still be entirely in the
    // buffer.
    writer.flush();
    // Looked at before the desk's result, so a listing cut short by a failed write is reported as
    // an output error.
    if (writer.error() != 0) {
        sayError(std::string("standard output: ") + std::strerror(writer.error()));
        return errorStatus;
    }
    if (!listed) {
        sayError(deskError(location, listed));
        return errorStatus;
    }
    return rows > 0 ? 0 : 1;
}

int addToDeskCommand(const std::vector<std::string>& files, LocaleEncoding encoding) {
    std::string location;
    const std::unique_ptr<Desk> desk = openCommandDesk(location);
    if (!desk) return errorStatus;
    bool all = true;
    // The call stands left of && so that it runs for every file. With the operands swapped, the
    // first failure would skip the files after it.
    for (const std::string& file : files) all = addOne(*desk, file, encoding) && all;
    std::fflush(stdout);
    return all ? 0 : 1;
}
