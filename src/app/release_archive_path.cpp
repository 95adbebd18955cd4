// The archive F3 shows, worked out in every run as the form opens: apart from the RELEASE
// window's code, which only F3 runs (the program's link keeps that apart: cold_text.ld).
#include <dirent.h>

#include <algorithm>
#include <cctype>

#include "app/release_window.h"
#include "app/report_output.h"
#include "util/strings.h"

namespace {

bool sameNameAnyCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::optional<std::string> releaseArchivePath(const std::optional<std::string>& argument,
                                              const std::optional<std::string>& reopenedZipName,
                                              LocaleEncoding encoding) {
    if (argument) return argument;
    if (!reopenedZipName) return std::nullopt;
    std::string name = stripChar('R', ' ', *reopenedZipName);
    if (name.empty()) return std::nullopt;
    std::replace(name.begin(), name.end(), '/', '_');
    const std::string wanted = fileSystemName(name + ".ZIP", encoding);
    // As the volumes are found: the file of that name in any case, here. (Read with
    // readdir: std::filesystem would bring the C++ runtime's locale machinery into the
    // program.)
    DIR* here = ::opendir(".");
    if (here == nullptr) return wanted;
    std::optional<std::string> found;
    while (const dirent* file = ::readdir(here)) {
        if (sameNameAnyCase(file->d_name, wanted)) {
            found = file->d_name;
            break;
        }
    }
    ::closedir(here);
    return found ? *found : wanted;
}
