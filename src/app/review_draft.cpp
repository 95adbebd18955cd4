/*
 * Turns the review form's state into the labelled lines of a draft, and reads a draft or a
 * finished report back into that state. Writing is one pass in draftText. Reading goes from
 * readWholeFile to parseReview, which splits the bytes into lines, converts UTF-8 to code page 437
 * and hands one Reader to the heading, top, choice and comment readers in that order. The Reader
 * holds the position and puts the first fault into the caller's error, so a reader that returns
 * false has already left its reason there.
 */
#include "app/review_draft.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/choice_tables.h"
#include "app/report_layout.h"
#include "app/review_report.h"
#include "app/safe_file.h"
#include "util/strings.h"

namespace {

// ---- writing

void addLine(std::string& text, std::string_view label, std::string_view value) {
    text += label;
    text += value;
    text += reportLineEnd;
}

// checked is counted from 1 and names from 0, so checked[3] belongs to names[2] and checked[0] is
// not looked at. M must therefore be at least N + 1. The gap also follows the last name; readList
// skips such trailing spaces.
template <std::size_t N, std::size_t M>
std::string listValue(const std::array<bool, M>& checked,
                      const std::array<std::string_view, N>& names, std::string_view gap) {
    std::string value;
    for (std::size_t i = 1; i <= N; ++i) {
        if (!checked[i]) continue;
        value += names[i - 1];
        value += gap;
    }
    return value;
}

// A rating the report could print shows as its bar; any other text as typed.
std::string ratingValue(const std::string& text) {
    const int32_t n = strToInt(text);
    // The text must survive the trip through a number unchanged: "7" becomes its bar, while "07"
    // or "12" stays as typed, so reading the draft back gives the field the same text.
    if (n >= 0 && n <= 10 && text == intToStr(n)) return ratingBar(n);
    return text;
}

// ---- reading

// One line of the file and what is wrong with it, found before the line is looked at: its
// end, or in a UTF-8 file a character the PC character set lacks.
struct FileLine {
    // Without its line end, and after splitLines in code page 437 with one byte per character, so
    // lengths and columns can be counted in bytes.
    std::string text;
    std::string fault;  // empty: it ends in CR LF and every character has its byte
};

// What an editor working in UTF-8 puts in front of a file it saves.
constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

// A UTF-8 line in the PC character set; the first character it lacks is the line's fault.
void intoCodePage(FileLine& line) {
    CodePageText converted = codePageOfUtf8(line.text);
    line.text = std::move(converted.text);
    // A fault in the line's end, found earlier, is kept. Of several lacking characters the first
    // is named, such as U+20AC for a euro sign.
    if (line.fault.empty() && !converted.lacking.empty()) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(converted.lacking[0]));
        line.fault = std::string("the character ") + code +
                     " is not in the PC character set (code page 437)";
    }
}

// A faulty line is stored with its fault instead of being refused here, so the Reader meets faults
// in file order and a bad line end further down does not hide an earlier wrong label. Bytes that
// end in CR LF yield no extra empty line, because the loop ends once nothing is left.
std::vector<FileLine> splitLines(std::string_view bytes, bool utf8) {
    std::vector<FileLine> lines;
    while (!bytes.empty()) {
        FileLine line;
        const std::size_t lf = bytes.find('\n');
        const std::size_t cr = bytes.find('\r');
        // A failed search gives npos, the largest value, so a CR with no LF after it also passes
        // cr < lf. For "ab\r\n" cr is 2 and lf is 3, and this branch is skipped; for "a\rb\r\n" cr
        // is 1 and lf is 4, and the text is cut to "a".
        if (cr != std::string_view::npos && cr < lf && cr + 1 != lf) {
            line.text = std::string(bytes.substr(0, cr));
            line.fault = "a CR inside the line (every line ends in CR LF)";
        } else if (lf == std::string_view::npos) {
            line.text = std::string(bytes);
            line.fault = "the last line has no line end (every line ends in CR LF)";
        } else if (lf == 0 || bytes[lf - 1] != '\r') {
            // lf == 0 is tested first because lf - 1 would wrap around for a line that is a LF
            // alone.
            line.text = std::string(bytes.substr(0, lf));
            line.fault = "the line ends in LF alone (every line ends in CR LF)";
        } else {
            line.text = std::string(bytes.substr(0, lf - 1));
        }
        // Splitting before converting works because no byte of a multi-byte UTF-8 character equals
        // CR or LF.
        if (utf8) intoCodePage(line);
        lines.push_back(std::move(line));
        // The line just stored was the last one; lf + 1 would wrap to 0, remove nothing and repeat
        // it without end.
        if (lf == std::string_view::npos) break;
        bytes.remove_prefix(lf + 1);
    }
    return lines;
}

std::string trimmedLabel(std::string_view label) {
    while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
    return std::string(label);
}

// Walks the lines of one file, stopping at the first fault.
class Reader {
public:
    // error is held by reference and must outlive the Reader. The bytes are copied into lines_ and
    // need not.
    Reader(std::string_view bytes, bool utf8, ReviewFileError& error, LocaleEncoding encoding)
        : lines_(splitLines(bytes, utf8)), error_(error), encoding_(encoding) {}

    bool atEnd() const { return next_ >= lines_.size(); }
    // next_ counts from 0 and already points past the taken line, so its value is that line's
    // number counted from 1.
    int lineNumber() const { return static_cast<int>(next_); }  // of the line taken last

    // The next line, checked for its end and for control characters.
    std::optional<std::string> take(std::string_view expected) {
        if (atEnd()) {
            fail(static_cast<int>(lines_.size()) + 1,
                 "the file ends where the " + std::string(expected) + " line should be");
            return std::nullopt;
        }
        // Advanced before the checks, so that a fail without a line number names this line.
        const FileLine& line = lines_[next_++];
        if (!line.fault.empty()) return fail(line.fault);
        for (const char c : line.text) {
            // Where char is signed, code page bytes from 80h up are negative and would pass for
            // control characters without this cast.
            const auto byte = static_cast<uint8_t>(c);
            if (byte < 0x20) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%02X", byte);
                return fail(std::string("a control character (") + hex + "h) in the line");
            }
        }
        return line.text;
    }

    // The value after the label on the next line.
    std::optional<std::string> value(std::string_view label) {
        // Appended, not "\"" + a temporary: GCC 12 at -O2 warns (-Wrestrict) on that form.
        std::string name(1, '"');
        name += trimmedLabel(label);
        name += '"';
        std::optional<std::string> line = take(name);
        if (!line) return std::nullopt;
        // A line shorter than the label compares as different and goes on to the check for trimmed
        // spaces. There "Date:" with fewer than its 19 spaces counts as an empty value, while
        // "Dat" does not.
        if (line->compare(0, label.size(), label) != 0) {
            // An editor that trims trailing spaces leaves an empty value's label short.
            if (label.starts_with(*line) && line->size() >= trimmedLabel(label).size()) {
                return std::string();
            }
            return fail("expected the " + name + " line, its label and spaces up to column " +
                        std::to_string(label.size() + 1));
        }
        return line->substr(label.size());
    }

    // The same, with at most maxLength characters.
    std::optional<std::string> value(std::string_view label, std::size_t maxLength,
                                     std::string_view field) {
        std::optional<std::string> v = value(label);
        if (v && v->size() > maxLength) {
            return fail(std::string(field) + " is longer than its field (" +
                        std::to_string(v->size()) + " characters, at most " +
                        std::to_string(maxLength) + ")");
        }
        return v;
    }

    // The next line's label, without taking the line; empty at the end.
    bool nextStartsWith(std::string_view label) const {
        // Looks at the text alone; the line's fault and control characters are left to the take
        // that follows.
        return !atEnd() && lines_[next_].text.compare(0, label.size(), label) == 0;
    }

    // Answers nullopt so that a method returning an optional can report and leave in one
    // statement.
    std::nullopt_t fail(const std::string& what) { return fail(lineNumber(), what); }
    // The same for a caller that answers whether it went on.
    bool refuse(const std::string& what) {
        fail(what);
        return false;
    }
    std::nullopt_t fail(int line, const std::string& what) {
        // The first fault stays, so a further message from a caller cannot hide the cause.
        if (error_.what.empty()) {
            error_.line = line;
            error_.what = what;
        }
        return std::nullopt;
    }

    // A value quoted in a message: cut short, in the locale's encoding.
    std::string quoted(const std::string& text) const {
        constexpr std::size_t shown = 30;
        // Cut before the conversion, while a character is one byte, so no UTF-8 character is
        // split. A text of 31 characters shows 30 and the dots.
        std::string cut = text.substr(0, shown);
        std::string q(1, '"');
        q += localeTextOfCodePage(cut, encoding_);
        q += '"';
        if (text.size() > shown) q += "...";
        return q;
    }

private:
    std::vector<FileLine> lines_;
    std::size_t next_ = 0;
    ReviewFileError& error_;
    LocaleEncoding encoding_;
};

// Answers the position counted from 1, as the checked arrays and programType count, which leaves 0
// for an unknown name. The match is exact, case and spaces included.
template <std::size_t N>
int indexOfName(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name) return static_cast<int>(i) + 1;
    }
    return 0;
}

// Month/day/two-digit year, as the form stamps it.
bool isReviewDate(const std::string& text) {
    // The size test comes first because the indexes up to 7 rely on it. The day is not compared
    // with the month: "02/31/99" passes, "13/01/99" does not.
    if (text.size() != 8 || text[2] != '/' || text[5] != '/') return false;
    for (const std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    const int month = (text[0] - '0') * 10 + (text[1] - '0');
    const int day = (text[3] - '0') * 10 + (text[4] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// What a number field can hold: digits and signs, as many as its width.
bool isNumberText(const std::string& text) {
    // Judges characters, not value: an empty text passes, and so does a lone "-", since a draft
    // keeps a field as it was typed.
    return text.size() <= numberFieldWidth &&
           text.find_first_not_of("0123456789+-") == std::string::npos;
}

// Stores into text after both checks, so a refused value leaves the field as it was.
bool readNumberText(Reader& reader, std::string_view label, std::string_view field,
                    std::string& text) {
    std::optional<std::string> v = reader.value(label, numberFieldWidth, field);
    if (!v) return false;
    if (!isNumberText(*v)) {
        reader.fail(std::string(field) + " " + reader.quoted(*v) + " is not a number");
        return false;
    }
    text = *v;
    return true;
}

// Splits the value at runs of spaces, so the width of the gaps does not matter. Names in the table
// must hold no space, or they would be cut in two. A repeated name sets the same flag again. Flags
// are set but not cleared, so checked has to start out false.
template <std::size_t N, std::size_t M>
bool readList(Reader& reader, std::string_view label, const std::array<std::string_view, N>& names,
              std::array<bool, M>& checked, std::string_view kind) {
    std::optional<std::string> v = reader.value(label);
    if (!v) return false;
    std::size_t at = 0;
    while (at < v->size()) {
        if ((*v)[at] == ' ') {
            ++at;
            continue;
        }
        // find answers npos for a last name with no space after it; min turns that into the end of
        // the value.
        const std::size_t end = std::min(v->find(' ', at), v->size());
        const std::string name = v->substr(at, end - at);
        const int index = indexOfName(names, name);
        if (index == 0) {
            reader.fail("unknown " + std::string(kind) + " name " + reader.quoted(name));
            return false;
        }
        checked[static_cast<std::size_t>(index)] = true;
        at = end;
    }
    return true;
}

// Matches the whole value instead of splitting it as readList does, so a reason may be several
// words. The text is stored, not its index.
bool readReason(Reader& reader, std::string& reason) {
    std::optional<std::string> v = reader.value(reasonLabel);
    if (!v) return false;
    if (indexOfName(failureReasons, *v) == 0) {
        reader.fail("unknown reason for failure " + reader.quoted(*v));
        return false;
    }
    reason = *v;
    return true;
}

// Undoes ratingValue by comparing the value with the bars for 0 to 10, so the bar for 7 gives "7".
// A report has to match one of them; a draft may also hold plain text.
bool readRating(Reader& reader, bool isDraft, std::string& rating) {
    std::optional<std::string> v = reader.value(ratingLabel);
    if (!v) return false;
    for (int n = 0; n <= 10; ++n) {
        if (*v == ratingBar(n)) {
            rating = intToStr(n);
            return true;
        }
    }
    // In a draft, a value starting with '[' is reported as a wrong bar rather than a wrong number.
    // An empty draft value passes on and is stored as an empty rating.
    if (!isDraft || (!v->empty() && (*v)[0] == '[')) {
        reader.fail("the rating " + reader.quoted(*v) + " is not a bar from 0 to 10");
        return false;
    }
    if (!isNumberText(*v)) {
        reader.fail("the rating " + reader.quoted(*v) + " is not a number of up to " +
                    std::to_string(numberFieldWidth) + " characters");
        return false;
    }
    rating = *v;
    return true;
}

// The line must match exactly, trailing spaces included. isDraft has to be known before
// readChoices, which expects different lines for a draft and a report.
bool readHeading(Reader& reader, bool& isDraft) {
    std::optional<std::string> line = reader.take("heading");
    if (!line) return false;
    if (*line == headingLine || *line == draftHeadingLine) {
        isDraft = *line == draftHeadingLine;
        return true;
    }
    reader.fail("not a review report or draft of qcreview (its first line reads \"" +
                std::string(headingLine) + "\" or \"" + std::string(draftHeadingLine) + "\")");
    return false;
}

// Fields are stored as they pass, so a later fault leaves d half filled; parseReview then discards
// it.
bool readTop(Reader& reader, ReviewFormState& d) {
    std::optional<std::string> v;
    if (!(v = reader.value(completedByLabel, userNameLength, "the user name"))) return false;
    d.userName = *v;
    if (!(v = reader.value(dateLabel))) return false;
    if (!isReviewDate(*v))
        return reader.refuse("the date " + reader.quoted(*v) + " is not MM/DD/YY");
    d.date = *v;
    if (!(v = reader.value(titleLabel))) return false;
    // The size test keeps the subtraction from wrapping for a title shorter than the suffix. Case
    // counts: "GAME.zip" is refused.
    if (v->size() < titleSuffix.size() ||
        v->compare(v->size() - titleSuffix.size(), titleSuffix.size(), titleSuffix) != 0) {
        return reader.refuse("the title " + reader.quoted(*v) + " does not end in .ZIP");
    }
    // "GAME12.ZIP" has 10 characters, 4 of them the suffix, which leaves "GAME12"; ".ZIP" alone
    // gives an empty name.
    d.zipName = v->substr(0, v->size() - titleSuffix.size());
    if (d.zipName.size() > zipNameLength) {
        return reader.refuse("the zip name is longer than its field (" +
                             std::to_string(d.zipName.size()) + " characters, at most " +
                             std::to_string(zipNameLength) + ")");
    }
    // The zip field upper-cases whatever is typed into it.
    d.zipName = upperCase(d.zipName);
    if (!(v = reader.value(descriptionLabel, descriptionLength, "the description"))) return false;
    d.description = *v;
    return readNumberText(reader, disksLabel, "the number of disks", d.numberOfDisks);
}

// A line that does not belong is not skipped: a reason line in a passed report is met by the
// systems reader and refused for its label.
bool readChoices(Reader& reader, bool isDraft, ReviewFormState& d) {
    std::optional<std::string> v;
    if (!(v = reader.value(programTypeLabel))) return false;
    d.programType = indexOfName(programTypeNames, *v);
    if (d.programType == 0) return reader.refuse("unknown program type " + reader.quoted(*v));
    if (!(v = reader.value(statusLabel))) return false;
    // Checked against the table first, so that an unknown word is refused instead of counting as
    // failed.
    if (indexOfName(statusNames, *v) == 0)
        return reader.refuse("unknown status " + reader.quoted(*v));
    d.passed = *v == statusText(true);
    if (isDraft) {
        if (!readRating(reader, true, d.rating)) return false;
        // The reason line is optional in a draft, so it is peeked at; taking it blindly would use
        // up the systems line.
        if (reader.nextStartsWith(reasonLabel) && !readReason(reader, d.failureReason))
            return false;
    } else if (d.passed) {
        // A failed report has no rating line: the field starts empty, as on a fresh form.
        if (!readRating(reader, false, d.rating)) return false;
    } else if (!readReason(reader, d.failureReason)) {
        return false;
    }
    if (!readList(reader, systemsLabel, systemNames, d.systems, "system")) return false;
    return readList(reader, hardwareLabel, hardwareNames, d.hardware, "hardware");
}

// Takes whatever lines are left, so nothing else can follow the comments. Empty lines use up a
// memo line too, which keeps paragraphs in place.
bool readComments(Reader& reader, ReviewFormState& d) {
    std::optional<std::string> v = reader.value(commentsLabel);
    if (!v) return false;
    if (!v->empty())
        return reader.refuse("text after \"Comments:\" (comments go on the lines below)");
    std::size_t count = 0;
    while (!reader.atEnd()) {
        std::optional<std::string> line = reader.take("comment");
        if (!line) return false;
        // Tested after the take, so the message names the first line too many, and before the
        // empty-line case, so a surplus blank line is refused as well.
        if (count == d.comments.size()) {
            return reader.refuse("more comment lines than the memo holds (" +
                                 std::to_string(d.comments.size()) + ")");
        }
        // An empty memo line is its indent alone, or less where an editor trimmed it.
        if (commentIndent.starts_with(*line)) {
            d.comments[count++].clear();
            continue;
        }
        // Lines of up to 10 spaces were handled above; one of 11 gets here and gives a text of one
        // space.
        if (line->compare(0, commentIndent.size(), commentIndent) != 0) {
            return reader.refuse("the comment line does not start with " +
                                 std::to_string(commentIndent.size()) + " spaces");
        }
        std::string text = line->substr(commentIndent.size());
        if (text.size() > static_cast<std::size_t>(commentLineWidth)) {
            return reader.refuse("the comment line is longer than the memo's " +
                                 std::to_string(commentLineWidth) + " characters");
        }
        d.comments[count++] = std::move(text);
    }
    return true;
}

// A report is under 2 KB; anything far longer (or endless, as /dev/zero) is not one.
constexpr std::size_t longestFile = 64 * 1024;

// The result is whether fault is still empty, so the caller must pass fault and bytes in empty.
// After a failure bytes may hold part of the file.
bool readWholeFile(const std::string& path, std::string& bytes, std::string& fault,
                   ReadFile& file) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fault = std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    struct stat status {};
    // Asked of the open descriptor, not the path, so the identity belongs to the file being read
    // even if the name changes hands meanwhile. On failure regular stays false and reading goes
    // on.
    if (::fstat(fd, &status) == 0) {
        file = {S_ISREG(status.st_mode), status.st_dev, status.st_ino};
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before it delivered anything, so it is simply repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            fault = std::string("cannot be read: ") + std::strerror(errno);
            break;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        // Checked after each chunk, so an endless source stops after at most 65536 + 4096 bytes. A
        // file of exactly 65536 bytes is still taken.
        if (bytes.size() > longestFile) {
            fault = "too long for a review report or draft (more than " +
                    std::to_string(longestFile / 1024) + " KB)";
            break;
        }
    }
    ::close(fd);
    return fault.empty();
}

}  // namespace

// Plain ASCII answers false because its bytes read the same either way. The mark is dropped first,
// as its own bytes are beyond ASCII. "CAF\x90" answers false: 90h can continue a UTF-8 character
// but not start one.
bool readsAsUtf8(std::string_view bytes) {
    if (bytes.starts_with(utf8ByteOrderMark)) bytes.remove_prefix(utf8ByteOrderMark.size());
    const bool beyondAscii = std::any_of(bytes.begin(), bytes.end(),
                                         [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
    return beyondAscii && isUtf8(bytes);
}

// The lines stand in the order in which the readers ask for them, so a line added or moved here
// must change there too.
std::string draftText(const ReviewFormState& d) {
    std::string text;
    addLine(text, draftHeadingLine, "");
    addLine(text, completedByLabel, d.userName);
    addLine(text, dateLabel, d.date);
    addLine(text, titleLabel, d.zipName + std::string(titleSuffix));
    addLine(text, descriptionLabel, d.description);
    addLine(text, disksLabel, d.numberOfDisks);
    addLine(text, programTypeLabel, choiceName(programTypeNames, d.programType));
    addLine(text, statusLabel, statusText(d.passed));
    addLine(text, ratingLabel, ratingValue(d.rating));
    if (!d.failureReason.empty()) addLine(text, reasonLabel, d.failureReason);
    addLine(text, systemsLabel, listValue(d.systems, systemNames, systemGap));
    addLine(text, hardwareLabel, listValue(d.hardware, hardwareNames, hardwareGap));
    addLine(text, commentsLabel, "");
    // Trailing empty comments are dropped and inner ones kept: "a", "", "b", "", "" writes three
    // lines.
    std::size_t last = d.comments.size();
    while (last > 0 && d.comments[last - 1].empty()) --last;
    for (std::size_t i = 0; i < last; ++i) addLine(text, commentIndent, d.comments[i]);
    return text;
}

bool parseReview(std::string_view bytes, LoadedReview& loaded, ReviewFileError& error,
                 LocaleEncoding encoding) {
    // fail keeps a text that is already there, so one left from an earlier call would hide the new
    // fault.
    error = ReviewFileError{};
    if (bytes.starts_with(utf8ByteOrderMark)) bytes.remove_prefix(utf8ByteOrderMark.size());
    // Tested after the mark is dropped, so a file holding the mark alone counts as empty.
    if (bytes.empty()) {
        error = {1, "the file is empty, not a review report or draft of qcreview"};
        return false;
    }
    Reader reader(bytes, readsAsUtf8(bytes), error, encoding);
    // Filled apart from loaded, so a file refused halfway leaves the caller's review untouched.
    LoadedReview result;
    if (!readHeading(reader, result.isDraft) || !readTop(reader, result.draft) ||
        !readChoices(reader, result.isDraft, result.draft) || !readComments(reader, result.draft)) {
        return false;
    }
    loaded = std::move(result);
    return true;
}

bool loadReview(const std::string& path, LoadedReview& loaded, std::string& message,
                LocaleEncoding encoding) {
    std::string bytes;
    std::string fault;
    ReadFile file;
    if (!readWholeFile(path, bytes, fault, file)) {
        message = path + ": " + fault;
        return false;
    }
    ReviewFileError error;
    if (parseReview(bytes, loaded, error, encoding)) {
        // Set after parseReview, which on success replaces the whole of loaded, its file included.
        loaded.file = file;
        return true;
    }
    message = path + ":" + std::to_string(error.line) + ": " + error.what;
    return false;
}

// Spare lines are handed out from the top: with 3 lines and a lineCount of 4, the first pair that
// would join gets the one empty line and a later pair none. If the lines already fill or exceed
// lineCount, they come back unchanged.
std::vector<std::string> keepParagraphsApart(
    const std::vector<std::string>& lines, int lineCount,
    const std::function<bool(const std::string&, const std::string&)>& wouldJoin) {
    std::vector<std::string> result;
    int spare = lineCount - static_cast<int>(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // i > 0 guards lines[i - 1], and wouldJoin is asked just about two lines that both hold
        // text, while a spare line is left.
        if (i > 0 && spare > 0 && !lines[i - 1].empty() && !lines[i].empty() &&
            wouldJoin(lines[i - 1], lines[i])) {
            result.emplace_back();
            --spare;
        }
        result.push_back(lines[i]);
    }
    return result;
}

std::string draftFileName(const std::string& reportFileName) {
    return reportFileName + std::string(draftExtension);
}

// replaceFile answers 0 or an error number that strerror turns into the reason. The answer ends in
// a line end, unlike loadReview's message.
std::string saveDraft(const ReviewFormState& draft, const std::string& path) {
    if (const int error = replaceFile(path, draftText(draft)); error != 0) {
        return draftNotSavedMessage(path, std::strerror(error));
    }
    return draftSavedMessage(path);
}

std::string draftSavedMessage(const std::string& path) {
    return "qcreview: review saved in " + path + "; qcreview --edit " + path +
           " takes it up again.\n";
}

std::string draftNotSavedMessage(const std::string& path, const std::string& reason) {
    return "qcreview: review not saved: " + path + (reason.empty() ? "" : ": " + reason) + ".\n";
}
