/*
 * Recognises a release's description file by its path and turns its bytes into a few cleaned
 * lines. parseFileId splits and cleans the text, copies the first line with text into firstText,
 * and only then cuts to the line and column limits. fileIdDescription works from that uncut copy.
 */
#include "release/file_id.h"

#include <algorithm>
#include <cctype>

#include "release/release_text.h"

namespace {

constexpr char endOfText = 0x1A;  // DOS editors ended a text file with Ctrl-Z

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // toupper is undefined for negative values, which a plain char above 0x7F can be.
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

bool isFileIdName(std::string_view entryPath, bool& inRoot) {
    // "./FILE_ID.DIZ" and "/FILE_ID.DIZ" are still in the root.
    while (!entryPath.empty() && (isSeparator(entryPath.front()) || entryPath.starts_with("./")))
        entryPath.remove_prefix(entryPath.front() == '.' ? 2 : 1);
    const auto slash = std::find_if(entryPath.rbegin(), entryPath.rend(), isSeparator);
    // The distance is the index just past the last separator: 2 for "a/FILE_ID.DIZ", 0 without
    // one, which keeps the whole path.
    const std::string_view base = entryPath.substr(entryPath.rend() - slash);
    inRoot = slash == entryPath.rend();
    return equalsNoCase(base, "FILE_ID.DIZ") || equalsNoCase(base, "DESC.SDI");
}

FileId parseFileId(std::string_view bytes) {
    if (const auto end = bytes.find(endOfText); end != std::string_view::npos)
        bytes = bytes.substr(0, end);
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find_first_of("\r\n");
        lines.push_back(cleanDizLine(bytes.substr(0, end)));
        if (end == std::string_view::npos) break;
        // CR LF is one ending: "a\r\nb" gives two lines, with no empty one between.
        const bool crlf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        bytes.remove_prefix(end + (crlf ? 2 : 1));
    }
    // For an all-blank line npos + 1 wraps to 0, so everything is erased.
    for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();

    FileId fileId;
    const auto withText = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find_first_not_of(' ') != std::string::npos;
    });
    if (withText != lines.end()) fileId.firstText = *withText;
    // Trailing empty lines are already gone, so ten lines followed by blank ones do not count as
    // cut.
    if (lines.size() > static_cast<std::size_t>(fileIdMaxLines)) {
        lines.resize(fileIdMaxLines);
        fileId.cut = true;
    }
    for (std::string& line : lines) {
        if (line.size() > static_cast<std::size_t>(fileIdMaxColumns)) {
            line.resize(fileIdMaxColumns);
            fileId.cut = true;
        }
    }
    fileId.lines = std::move(lines);
    return fileId;
}

std::string fileIdDescription(const FileId& fileId) {
    std::string collapsed;
    for (char c : fileId.firstText) {
        if (c == ' ') {
            // Leading blanks are skipped and a run adds one space, so at most one is left to drop
            // at the end.
            if (!collapsed.empty() && collapsed.back() != ' ') collapsed += ' ';
        } else {
            collapsed += c;
        }
    }
    if (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
    return collapsed;
}
