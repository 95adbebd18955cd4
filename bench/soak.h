// The soak run: thousands of random keys, clicks and drags, with random resizes, into the
// real program in a pseudo-terminal; every run of the program must end with status 0, the
// terminal given back, and nothing from the sanitizers on standard error.
#pragma once

#include <string>

namespace bench {

struct SoakOptions {
    std::string program;
    long events = 20000;
    unsigned long seed = 1;
    long seconds = 600;  // stops early (with what it has done) after this long
};

// Prints what it did and answers the process status for the command: 0 when every run
// ended well.
int soak(const SoakOptions& options);

}  // namespace bench
