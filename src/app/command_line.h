// The two informational options; every other first argument is the archive path.
#pragma once

#include <optional>
#include <string>

// The text to print on standard output (status 0) when the first argument asks for help
// ("--help", "-h") or for the version ("--version"); nothing for any other argument.
std::optional<std::string> informationalText(int argc, const char* const* argv);

std::string usageText();
std::string versionText();
