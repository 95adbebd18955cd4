#include "app/review_draft_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <vector>

#include "app/report_output.h"
#include "fields/memo_field.h"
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

}  // namespace

void fillInReopened(ReviewForm& form, const LoadedReview& loaded) {
    ReviewFormState state = loaded.draft;
    if (!loaded.isDraft) {
        // The report's lines, without the empty ones after them: those are the room there
        // is for the breaks.
        std::vector<std::string> lines(state.comments.begin(), state.comments.end());
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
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

void removeFinishedDraft(const std::string& draftPath, const std::string& reportPath) {
    struct stat draft {};
    struct stat report {};
    if (::stat(draftPath.c_str(), &draft) != 0) return;
    if (::stat(reportPath.c_str(), &report) == 0 && draft.st_dev == report.st_dev &&
        draft.st_ino == report.st_ino) {
        return;
    }
    ::unlink(draftPath.c_str());
}
