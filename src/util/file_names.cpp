#include "util/file_names.h"

#include <algorithm>

namespace {

constexpr std::size_t maxNameLength = 8;

}  // namespace

// On this platform "/" ends a directory too, so 'downloads/game.zip' names GAME; the DOS
// separators "\" and ":" still count for paths typed the old way.
std::string nameOfPath(std::string path) {
    const std::size_t lastSeparator = path.find_last_of("\\:/");
    const std::size_t restStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
    const std::string rest = path.substr(restStart);
    return rest.substr(0, std::min(rest.find('.'), maxNameLength));
}
