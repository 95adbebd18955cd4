// Test support of the desk layer (its qc_desk_testing library; the program does not carry
// it).
#pragma once

// The next load of the store's library is tried afresh by `name` (nullptr: the SONAME
// again). A table already handed out stays valid.
void setSqliteLibraryNameForTesting(const char* name);
void setPqLibraryNameForTesting(const char* name);

// Called by a store at named points inside a change's transaction ("review", "file"); null:
// none. See deskStep in stores.h.
void setDeskStepHookForTesting(void (*hook)(const char* step));
