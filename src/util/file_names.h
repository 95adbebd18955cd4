// The parts of a file path the review program needs: the archive's name for the zip field.
#pragma once

#include <string>

// The name part of a path: no directory (which ends at the last "/", "\" or ":"), no
// extension (which starts at the first "." of the rest), at most 8 characters.
std::string nameOfPath(std::string path);
