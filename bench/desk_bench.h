// The desk rows: on a desk of 100 000 reviews and 1 000 000 files made afresh in a scratch
// folder, seen-before of a 10 000-file release, and the listing of the reviews beside the
// sqlite3 command running the same query. The layer is measured through qc_desk_driver.
#pragma once

#include <string>
#include <vector>

namespace bench {

//   qc_bench desk --driver PATH [--runs N] [--sqlite3 PATH]
int deskTable(const std::vector<std::string>& args);

// The form as it opens without a desk and with the one given (a file or a URI: a server's
// desk, made beforehand), and F10 -> exit with each; medians of N runs.
//   qc_bench desk-form --program PATH --desk DESK [--runs N]
int deskFormTable(const std::vector<std::string>& args);

}  // namespace bench
