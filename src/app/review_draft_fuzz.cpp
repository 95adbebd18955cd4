// Fuzz target: the reader of reports and drafts. Any bytes are either refused with a line
// number inside the file and a reason, or read into a state that the field limits hold and
// that a draft of it gives back exactly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "app/choice_tables.h"
#include "app/report_layout.h"
#include "app/review_draft.h"

namespace {

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "review draft fuzz: %s\n", what.c_str());
    std::abort();
}

void checkLimits(const ReviewFormState& s) {
    if (s.userName.size() > userNameLength) fault("user name too long");
    if (s.zipName.size() > zipNameLength) fault("zip name too long");
    if (s.description.size() > descriptionLength) fault("description too long");
    if (s.numberOfDisks.size() > numberFieldWidth) fault("number of disks too long");
    if (s.rating.size() > numberFieldWidth) fault("rating too long");
    if (s.programType < 1 || s.programType > static_cast<int>(programTypeNames.size())) {
        fault("program type out of the table");
    }
    for (const std::string& line : s.comments) {
        if (line.size() > static_cast<std::size_t>(commentLineWidth)) fault("comment too long");
    }
}

// Random bytes seldom get past the first line. An input whose first byte is odd is taken as
// values instead, one a line: the labels of a draft or a report go in front of them, so the
// checks of every line's value are reached.
std::string labelled(std::string_view values) {
    static constexpr std::string_view labels[] = {completedByLabel, dateLabel,     titleLabel,
                                                  descriptionLabel, disksLabel,    programTypeLabel,
                                                  statusLabel,      ratingLabel,   reasonLabel,
                                                  systemsLabel,     hardwareLabel, commentsLabel};
    const bool draft = !values.empty() && (values[0] & 1) != 0;
    if (!values.empty()) values.remove_prefix(1);
    std::string text(draft ? draftHeadingLine : headingLine);
    text += "\r\n";
    std::size_t i = 0;
    while (!values.empty()) {
        const std::size_t end = std::min(values.find('\n'), values.size());
        if (i < std::size(labels)) {
            text += labels[i];
        } else {
            text += commentIndent;
        }
        text += values.substr(0, end);
        text += "\r\n";
        values.remove_prefix(std::min(end + 1, values.size()));
        ++i;
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const bool asValues = size > 0 && (data[0] & 1) != 0;
    const std::string input =
        asValues ? labelled(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1))
                 : std::string(reinterpret_cast<const char*>(data), size);
    const std::string_view bytes(input);
    LoadedReview loaded;
    ReviewFileError error;
    if (!parseReview(bytes, loaded, error)) {
        std::size_t lines = 1;
        for (const char c : bytes) lines += c == '\n';
        if (error.line < 1 || static_cast<std::size_t>(error.line) > lines + 1) {
            fault("the fault's line " + std::to_string(error.line) + " is not in the file");
        }
        if (error.what.empty()) fault("a refusal without a reason");
        return 0;
    }
    checkLimits(loaded.draft);
    // A draft that happens to be well-formed UTF-8 is read as UTF-8, another state.
    if (readsAsUtf8(draftText(loaded.draft))) return 0;
    LoadedReview again;
    if (!parseReview(draftText(loaded.draft), again, error)) {
        fault("the draft of a state read does not read back: " + error.what);
    }
    if (!(again.draft == loaded.draft) || !again.isDraft) fault("the draft's state differs");
    return 0;
}
