/*
 * Moves answers between a review form and its files on disk: it fills the form from a reopened
 * file, saves its state as a draft, keeps a draft prepared for a crash, and deletes a draft once
 * its report exists. Both saving paths derive the file name from the Zip Name in the same way, so
 * a hang-up and a crash write to the same place. Deletion relies on the device and inode recorded
 * when the file was read.
 */
#include "app/review_draft_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/report_output.h"
#include "fields/memo_field.h"
#include "platform/draft_on_crash.h"
#include "platform/platform.h"

namespace {

// Whether the memo's own re-wrap would change two neighbouring lines of one paragraph.
bool memoWouldJoin(const std::string& first, const std::string& second) {
    std::array<uint8_t, 2 * (commentLineWidth + 1)> lines{};
    MemoField memo(1, 1, commentLineWidth + 2, 4, "");
    memo.attach(lines.data(), 2, commentLineWidth);
    memo.setLine(1, first);
    memo.setLine(2, second);
    memo.reflow();
    return memo.getLine(1) != first || memo.getLine(2) != second;
}

// Whether the file's first line is still a draft's heading (after a UTF-8 byte-order mark
// an editor may have put in front).
bool startsAsDraft(const char* path) {
    // O_NOFOLLOW refuses a link put at the path since it was checked, and O_NONBLOCK keeps the
    // open from waiting if a FIFO is there instead.
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    // Room for the mark, the heading and the first character of the line end; without the mark,
    // three bytes of what follows come along.
    std::string start(byteOrderMark.size() + draftHeadingLine.size() + 1, '\0');
    std::size_t got = 0;
    while (got < start.size()) {
        const ssize_t n = ::read(fd, start.data() + got, start.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    std::string_view line(start.data(), got);
    if (line.substr(0, byteOrderMark.size()) == byteOrderMark) {
        line.remove_prefix(byteOrderMark.size());
    }
    // The line end must follow at once, so a longer line that merely begins with the heading does
    // not count. The size test guards the index.
    return line.size() > draftHeadingLine.size() &&
           line.substr(0, draftHeadingLine.size()) == draftHeadingLine &&
           (line[draftHeadingLine.size()] == '\r' || line[draftHeadingLine.size()] == '\n');
}

}  // namespace

void fillInReopened(ReviewForm& form, const LoadedReview& loaded) {
    ReviewFormState state = loaded.draft;
    if (!loaded.isDraft) {
        // The report's lines, without the empty ones after them: those are the room there
        // is for the breaks.
        std::vector<std::string> lines(state.comments.begin(), state.comments.end());
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        // Two report lines of five leave three free for breaks; a draft skips this, as it stores
        // its empty lines itself.
        const std::vector<std::string> apart =
            keepParagraphsApart(lines, commentLineCount, memoWouldJoin);
        for (std::size_t i = 0; i < state.comments.size(); ++i)
            state.comments[i] = i < apart.size() ? apart[i] : std::string();
    }
    form.fillIn(state);
}

void saveDraftOfForm(const ReviewForm& form, LocaleEncoding encoding) {
    const ReviewFormState state = form.state();
    const std::string path = fileSystemName(draftFileName(reportFileName(state.zipName)), encoding);
    platform().consoleWrite(saveDraft(state, path));
}

void keepDraftReady(const ReviewForm& form, LocaleEncoding encoding) {
    const ReviewFormState state = form.state();
    // The name and its two messages change only with the Zip Name.
    struct Named {
        std::string zipName;
        LocaleEncoding encoding{};
        std::string path, saved, notSaved;
    };
    static Named named;
    // An empty path marks the first call, when nothing has been worked out yet.
    if (named.path.empty() || named.zipName != state.zipName || named.encoding != encoding) {
        named.zipName = state.zipName;
        named.encoding = encoding;
        named.path = fileSystemName(draftFileName(reportFileName(state.zipName)), encoding);
        named.saved = draftSavedMessage(named.path);
        named.notSaved = draftNotSavedMessage(named.path, "");
    }
    draft_on_crash::keepReady(named.path, draftText(state), named.saved, named.notSaved);
}

void removeFinishedDraft(const ReopenedReview& reopened) {
    const ReadFile& read = reopened.loaded.file;
    if (!reopened.loaded.isDraft || !read.regular) return;
    const char* path = reopened.path.c_str();
    struct stat now {};
    // lstat looks at a link itself, and an inode number identifies a file only together with its
    // device.
    if (::lstat(path, &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != read.device ||
        now.st_ino != read.inode) {
        return;
    }
    if (!startsAsDraft(path)) return;
    ::unlink(path);
}
