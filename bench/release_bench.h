// The release rows: the release layer's listing and test beside bsdtar and unzip on the
// same archives, made afresh in a scratch folder. The layer is measured through
// qc_release_driver (the layer alone, in the window's 50 ms steps), not through the form.
#pragma once

#include <string>
#include <vector>

namespace bench {

//   qc_bench release --driver PATH [--runs N] [--bsdtar PATH] [--unzip PATH]
int releaseTable(const std::vector<std::string>& args);

}  // namespace bench
