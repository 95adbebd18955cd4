// Fuzz target: the texts of a hostile archive. Whatever the bytes of an entry name or a
// FILE_ID.DIZ, what comes out holds no control byte, the DIZ keeps to 10 lines of 45
// characters, and what D offers is no longer than the line it comes from, with single blanks
// between words.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "release/file_id.h"
#include "release/release_text.h"

namespace {

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "release text fuzz: %s\n", what);
    std::abort();
}

void checkShowable(const std::string& text, const char* what) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) fault(what);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string name = cleanEntryName(bytes);
    checkShowable(name, "control byte in an entry name");
    if (name.size() > bytes.size()) fault("an entry name grew");

    const FileId fileId = parseFileId(bytes);
    if (fileId.lines.size() > static_cast<std::size_t>(fileIdMaxLines)) fault("too many lines");
    for (const std::string& line : fileId.lines) {
        if (line.size() > static_cast<std::size_t>(fileIdMaxColumns)) fault("line too long");
        checkShowable(line, "control byte in a DIZ line");
    }
    checkShowable(fileId.firstText, "control byte in the DIZ's first line");
    // D's line comes whole from the first line with text (the form cuts it to its field).
    const std::string description = fileIdDescription(fileId);
    if (description.size() > fileId.firstText.size()) fault("description longer than its line");
    checkShowable(description, "control byte in the description");
    if (description.find("  ") != std::string::npos) fault("blanks not collapsed");
    if (!description.empty() && (description.front() == ' ' || description.back() == ' '))
        fault("description not trimmed");
    return 0;
}
