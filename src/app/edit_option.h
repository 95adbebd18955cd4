// "qcreview --edit FILE": a finished report or a draft taken up again.
#pragma once

#include <string>

enum class EditRequest {
    none,     // the first argument is not --edit
    edit,     // exactly "--edit FILE"
    refused,  // "--edit" without FILE or with more after it: the usage text, status 2
};

// What the command line asks for; file is set for `edit`, reason for `refused` (one line
// for standard error before the usage text, no line end). The word after --edit is the file
// whatever it looks like, so a file named "--help" can be reopened too.
EditRequest editRequest(int argc, const char* const* argv, std::string& file, std::string& reason);
