// libarchive, loaded when the release is first looked at (F3), not when the program starts:
// linked directly, it brings its own libraries (ICU, libxml2, the compressors ...) into
// every run, with their start-up cost and resident memory, though most runs never open an
// archive. <archive.h> and <archive_entry.h> still declare what is called, so each pointer
// has the type of the function it stands for.
//
//   if (!loadArchiveLibrary()) { show archiveLibraryProblem(); return; }
//   const ArchiveLibrary& lib = archiveLibrary();
//   archive* a = lib.read_new();
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <string>

// The functions the release layer calls, each named as the library names it without its
// "archive_" prefix.
struct ArchiveLibrary {
    decltype(&::archive_read_new) read_new;
    decltype(&::archive_read_free) read_free;
    decltype(&::archive_read_support_format_7zip) read_support_format_7zip;
    decltype(&::archive_read_support_format_ar) read_support_format_ar;
    decltype(&::archive_read_support_format_cab) read_support_format_cab;
    decltype(&::archive_read_support_format_cpio) read_support_format_cpio;
    decltype(&::archive_read_support_format_iso9660) read_support_format_iso9660;
    decltype(&::archive_read_support_format_lha) read_support_format_lha;
    decltype(&::archive_read_support_format_rar) read_support_format_rar;
    decltype(&::archive_read_support_format_rar5) read_support_format_rar5;
    decltype(&::archive_read_support_format_tar) read_support_format_tar;
    decltype(&::archive_read_support_format_xar) read_support_format_xar;
    decltype(&::archive_read_support_format_zip) read_support_format_zip;
    decltype(&::archive_read_support_filter_gzip) read_support_filter_gzip;
    decltype(&::archive_read_support_filter_bzip2) read_support_filter_bzip2;
    decltype(&::archive_read_support_filter_compress) read_support_filter_compress;
    decltype(&::archive_read_support_filter_xz) read_support_filter_xz;
    decltype(&::archive_read_support_filter_lzma) read_support_filter_lzma;
    decltype(&::archive_read_support_filter_lzip) read_support_filter_lzip;
    decltype(&::archive_read_support_filter_zstd) read_support_filter_zstd;
    decltype(&::archive_read_open_filename) read_open_filename;
    decltype(&::archive_read_open_filenames) read_open_filenames;
    decltype(&::archive_read_next_header) read_next_header;
    decltype(&::archive_read_data) read_data;
    decltype(&::archive_read_header_position) read_header_position;
    decltype(&::archive_read_has_encrypted_entries) read_has_encrypted_entries;
    decltype(&::archive_error_string) error_string;
    decltype(&::archive_errno) error_number;  // archive_errno: `errno` is a macro
    decltype(&::archive_format) format;
    decltype(&::archive_entry_pathname) entry_pathname;
    decltype(&::archive_entry_pathname_utf8) entry_pathname_utf8;
    decltype(&::archive_entry_filetype) entry_filetype;
    decltype(&::archive_entry_size) entry_size;
    decltype(&::archive_entry_size_is_set) entry_size_is_set;
    decltype(&::archive_entry_mtime) entry_mtime;
    decltype(&::archive_entry_mtime_is_set) entry_mtime_is_set;
    decltype(&::archive_entry_is_encrypted) entry_is_encrypted;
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

// For tests: the next load is tried afresh by `name` (nullptr: the SONAME again). A table
// already handed out stays valid.
void setArchiveLibraryNameForTesting(const char* name);
