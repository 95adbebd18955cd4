#include "util/file_names.h"

#include <algorithm>

namespace {

constexpr std::size_t maxDirectoryLength = 67;
constexpr std::size_t maxNameLength = 8;
constexpr std::size_t maxExtensionLength = 4;

struct PathParts {
    std::string directory;
    std::string name;
    std::string extension;
};

// On this platform "/" ends a directory too, so 'downloads/game.zip' names GAME; the DOS
// separators "\" and ":" still count for paths typed the old way.
PathParts splitPath(const std::string& path) {
    PathParts parts;
    const std::size_t lastSeparator = path.find_last_of("\\:/");
    const std::size_t restStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
    parts.directory = path.substr(0, std::min(restStart, maxDirectoryLength));
    const std::string rest = path.substr(restStart);
    const std::size_t dot = std::min(rest.find('.'), rest.size());
    parts.name = rest.substr(0, std::min(dot, maxNameLength));
    parts.extension = rest.substr(dot, maxExtensionLength);
    return parts;
}

}  // namespace

std::string nameOfPath(std::string path) { return splitPath(path).name; }
