// The desk rows: on a desk of 100 000 reviews and 1 000 000 files made afresh in a scratch
// folder, seen-before of a 10 000-file release, and the listing of the reviews beside the
// sqlite3 command running the same query. The layer is measured through qc_desk_driver.
#pragma once

#include <string>
#include <vector>

namespace bench {

//   qc_bench desk --driver PATH [--runs N] [--sqlite3 PATH]
int deskTable(const std::vector<std::string>& args);

}  // namespace bench
