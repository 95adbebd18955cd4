// libarchive, loaded when the release is first looked at (F3), not when the program starts:
// linked directly, it brings its own libraries (ICU, libxml2, the compressors ...) into
// every run, with their start-up cost and resident memory, though most runs never open an
// archive. <archive.h> and <archive_entry.h> still declare what is called, so each pointer
// has the type of the function it stands for. zlib's crc32, for the checksum of each file
// the test reads, is loaded the same way (libarchive has loaded zlib already; linked, it
// would be one more library in every run's start-up).
//
//   if (!loadArchiveLibrary()) { show archiveLibraryProblem(); return; }
//   const ArchiveLibrary& lib = archiveLibrary();
//   archive* a = lib.read_new();
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The functions the release layer calls: X(member, symbol), the member named as the library
// names the function without its "archive_" prefix (archive_errno is error_number: `errno`
// is a macro). This one list makes the table's members, their binding and the symbols'
// names, so a function cannot be added without being bound.
#define QC_ARCHIVE_FUNCTIONS(X)                                           \
    X(read_new, archive_read_new)                                         \
    X(read_free, archive_read_free)                                       \
    X(read_support_format_7zip, archive_read_support_format_7zip)         \
    X(read_support_format_ar, archive_read_support_format_ar)             \
    X(read_support_format_cab, archive_read_support_format_cab)           \
    X(read_support_format_cpio, archive_read_support_format_cpio)         \
    X(read_support_format_iso9660, archive_read_support_format_iso9660)   \
    X(read_support_format_lha, archive_read_support_format_lha)           \
    X(read_support_format_rar, archive_read_support_format_rar)           \
    X(read_support_format_rar5, archive_read_support_format_rar5)         \
    X(read_support_format_tar, archive_read_support_format_tar)           \
    X(read_support_format_xar, archive_read_support_format_xar)           \
    X(read_support_format_zip, archive_read_support_format_zip)           \
    X(read_support_filter_gzip, archive_read_support_filter_gzip)         \
    X(read_support_filter_bzip2, archive_read_support_filter_bzip2)       \
    X(read_support_filter_compress, archive_read_support_filter_compress) \
    X(read_support_filter_xz, archive_read_support_filter_xz)             \
    X(read_support_filter_lzma, archive_read_support_filter_lzma)         \
    X(read_support_filter_lzip, archive_read_support_filter_lzip)         \
    X(read_support_filter_zstd, archive_read_support_filter_zstd)         \
    X(read_open_filename, archive_read_open_filename)                     \
    X(read_open_filenames, archive_read_open_filenames)                   \
    X(read_open2, archive_read_open2)                                     \
    X(read_set_seek_callback, archive_read_set_seek_callback)             \
    X(read_next_header, archive_read_next_header)                         \
    X(read_data, archive_read_data)                                       \
    X(read_header_position, archive_read_header_position)                 \
    X(read_has_encrypted_entries, archive_read_has_encrypted_entries)     \
    X(filter_bytes, archive_filter_bytes)                                 \
    X(error_string, archive_error_string)                                 \
    X(error_number, archive_errno)                                        \
    X(format, archive_format)                                             \
    X(entry_pathname, archive_entry_pathname)                             \
    X(entry_pathname_utf8, archive_entry_pathname_utf8)                   \
    X(entry_filetype, archive_entry_filetype)                             \
    X(entry_size, archive_entry_size)                                     \
    X(entry_size_is_set, archive_entry_size_is_set)                       \
    X(entry_mtime, archive_entry_mtime)                                   \
    X(entry_mtime_is_set, archive_entry_mtime_is_set)                     \
    X(entry_is_encrypted, archive_entry_is_encrypted)

struct ArchiveLibrary {
#define QC_ARCHIVE_MEMBER(member, symbol) decltype(&::symbol) member;
    QC_ARCHIVE_FUNCTIONS(QC_ARCHIVE_MEMBER)
#undef QC_ARCHIVE_MEMBER
};

// The library's SONAME: the ABI these declarations describe.
inline constexpr const char* archiveLibraryName = "libarchive.so.13";

// Loads the library on the first call (once; every later call gives the same answer) and
// returns its functions, or nullptr when it cannot be loaded. Thread-safe.
const ArchiveLibrary* loadArchiveLibrary();

// Why loadArchiveLibrary() gave nullptr, as words that follow a file's name ("the archive
// library (libarchive.so.13) is not installed"); empty when it loaded or was not tried.
std::string archiveLibraryProblem();

// The functions loaded; only after loadArchiveLibrary() has given them. They stay valid
// until the program ends (the library is never unloaded).
const ArchiveLibrary& archiveLibrary();

// zlib's crc32 (zlib.h's signature), loaded on the first call; nullptr when zlib cannot be
// loaded, and then no checksum is known. Thread-safe.
using Crc32Function = unsigned long (*)(unsigned long crc, const unsigned char* bytes,
                                        unsigned int length);
Crc32Function loadCrc32();
inline constexpr const char* zlibName = "libz.so.1";
