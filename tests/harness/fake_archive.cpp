// A libarchive.so.13 that the crash tests put in the loader's way (its folder first in
// LD_LIBRARY_PATH), standing in for the real library on a hostile archive: every function
// the library's headers declare is here (the list is made from those headers), so the
// program loads it as it loads the real one; a reader can be made, set up and opened, and
// reading its first header faults, on whichever thread reads it.
#include <cstddef>

namespace {

// Room for what the caller takes as its reader; nobody looks inside.
alignas(std::max_align_t) unsigned char reader[256];

// A write through a pointer the compiler cannot see is null: a real SIGSEGV, not a trap
// (and not one the undefined behaviour sanitizer stops first).
__attribute__((no_sanitize("undefined"))) void fault() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

}  // namespace

extern "C" {

// The others answer 0: ARCHIVE_OK, no text, no entry, nothing read.
#define QC_FAKE_FUNCTION(name) \
    long name() { return 0; }
#include "fake_archive_functions.inc"
#undef QC_FAKE_FUNCTION

void* archive_read_new() { return reader; }

int archive_read_next_header(void*, void**) {
    fault();
    return -30;  // ARCHIVE_FATAL, never reached
}

int archive_read_next_header2(void*, void*) {
    fault();
    return -30;
}

}  // extern "C"
