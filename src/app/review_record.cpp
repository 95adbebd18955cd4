/*
 * Keeps the review's comment lines as fixed-size records in one byte array, with reading and
 * writing sharing one offset calculation, and derives the status text and report name.
 */
#include "app/review_record.h"

#include <algorithm>
#include <cstring>

#include "app/choice_tables.h"

namespace {

std::size_t recordStart(int i) { return static_cast<std::size_t>(i - 1) * (commentLineWidth + 1); }

}  // namespace

std::string ReviewRecord::commentLine(int i) const {
    if (i < 1 || i > commentLineCount) return std::string();
    const std::size_t start = recordStart(i);
    const std::size_t length = std::min<std::size_t>(comments[start], commentLineWidth);
    return std::string(reinterpret_cast<const char*>(&comments[start + 1]), length);
}

void ReviewRecord::setCommentLine(int i, const std::string& text) {
    if (i < 1 || i > commentLineCount) return;
    const std::size_t start = recordStart(i);
    const std::size_t length = std::min<std::size_t>(text.size(), commentLineWidth);
    // Clears what a longer earlier text would leave behind a shorter one.
    std::memset(&comments[start], 0, commentLineWidth + 1);
    comments[start] = static_cast<uint8_t>(length);
    std::memcpy(&comments[start + 1], text.data(), length);
}

std::string statusText(bool passed) { return std::string(statusNames[passed ? 1 : 0]); }

std::string reportFileName(const std::string& zipName) {
    std::string name = zipName;
    std::replace(name.begin(), name.end(), '/', '_');
    return name + ".QC";
}
