// Test support of the release layer (its qc_release_testing library; the program does not
// carry it).
#pragma once

// The next load of the archive library is tried afresh by `name` (nullptr: the SONAME
// again). A table already handed out stays valid.
void setArchiveLibraryNameForTesting(const char* name);
