// The encodings the program meets outside its own code page 437: the locale's (in which the
// shell hands over the command line, the file system takes names and a terminal shows text)
// and UTF-8 (what a terminal types, what an editor saves, what an archive names its entries
// in). One decoder of UTF-8 serves them all, so every reader agrees on what is well formed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The encodings the program can translate; any other locale is taken as plain ASCII.
enum class LocaleEncoding { ascii, latin1, utf8 };

// The encoding a locale's codeset name stands for. The C libraries spell the names
// differently ("UTF-8", "utf8", "ISO-8859-1", "ISO8859-1", "iso88591"): compared without
// case, "-" and "_". Null or unknown: ascii.
LocaleEncoding encodingOfCodeset(const char* codeset);

// The encoding of the LC_CTYPE locale in force (the program sets it from the environment at
// start-up; this only reads it).
LocaleEncoding currentLocaleEncoding();

// One UTF-8 character at the start of some bytes, strictly formed: no overlong form, no
// surrogate, nothing beyond U+10FFFF.
struct Utf8Character {
    enum class Status {
        character,  // `codePoint`, `length` bytes long
        truncated,  // the bytes so far begin a character but end too soon (`length`: all of them)
        malformed,  // the first `length` bytes begin no character (a stray byte, or a lead
                    // and the continuations before the first byte that cannot follow)
    };
    Status status = Status::malformed;
    char32_t codePoint = 0;
    std::size_t length = 1;
};
// bytes must not be empty.
Utf8Character decodeUtf8(std::string_view bytes);

// Whether the whole of text is UTF-8 (ASCII alone is).
bool isUtf8(std::string_view text);

// The byte code page 437 uses for a character it has no form for, where one must be put.
constexpr char noCodePageForm = '_';

// UTF-8 text in code page 437, one byte per character. A character the code page lacks
// becomes noCodePageForm and is listed in `lacking`, in order; a byte that is no UTF-8
// becomes noCodePageForm too and clears `wellFormed`.
struct CodePageText {
    std::string text;
    std::vector<char32_t> lacking;
    bool wellFormed = true;
};
CodePageText codePageOfUtf8(std::string_view text);

// A text of the locale (a command-line argument) in code page 437, one byte per character.
// A character with no code page form, and a byte that is no character of the encoding,
// becomes "_", so the text keeps one position per character and shows that something
// stood there.
std::string codePageOfLocaleText(std::string_view text, LocaleEncoding encoding);

// The way back: code page 437 in the locale's encoding. ASCII stays as it is; a character
// the encoding cannot spell becomes "_".
std::string localeTextOfCodePage(std::string_view text, LocaleEncoding encoding);
