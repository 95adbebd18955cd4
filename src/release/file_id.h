// A release's FILE_ID.DIZ (or DESC.SDI): the few lines an upload processor read into the
// file list, fitted to the convention's 10 lines of 45 characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr int fileIdMaxLines = 10;
inline constexpr int fileIdMaxColumns = 45;

struct FileId {
    // The archive's entry it was read from (cleaned), and the volume's name; both empty
    // when the release has none.
    std::string entryName;
    std::string volumeName;
    // At most fileIdMaxLines lines of at most fileIdMaxColumns characters, cleaned.
    std::vector<std::string> lines;
    // True when the file had more lines or a longer line than that: the window marks it.
    bool cut = false;
    // The file is encrypted: it was not read, and has no lines.
    bool encrypted = false;
    // The first line with something on it, cleaned but whole (not cut to the columns): what
    // D makes the description of, so that blanks collapsed bring back words the cut lost.
    std::string firstText;

    bool present() const { return !entryName.empty(); }
};

// Whether an entry's path names a description file: FILE_ID.DIZ or DESC.SDI in any case;
// `inRoot` tells whether it is in the archive's root (those win over ones in folders).
bool isFileIdName(std::string_view entryPath, bool& inRoot);

// The lines of the file's bytes (CR LF, LF or CR ends a line; a Ctrl-Z ends the text, as
// DOS editors wrote it), cleaned and fitted. Trailing empty lines are dropped.
FileId parseFileId(std::string_view bytes);

// The line D offers for Description: the first line with something on it (firstText,
// whole), its blanks collapsed to one space and trimmed. The form cuts it to its field.
std::string fileIdDescription(const FileId& fileId);
