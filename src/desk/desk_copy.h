// Moving a desk: everything one desk keeps, copied into another (an SQLite desk that outgrew
// its machine into PostgreSQL, and back).
#pragma once

#include <cstdint>

#include "desk/desk.h"

struct DeskCopied {
    int64_t reviews = 0;
    int64_t files = 0;
};

// Copies into `to` every review and release file of `from` that `to` lacks, in one
// transaction on `to` (all of it kept or none), and counts what it copied. A review is
// already there when one of the same name with the same report bytes is (as adding a report
// twice adds it once); a release's files are copied when `to` has none recorded of that
// release, so nothing `to` recorded is replaced. Leases are not copied: they belong to the
// runs on `from`. Run again, it copies nothing.
DeskResult copyDesk(Desk& from, Desk& to, DeskCopied& copied);
