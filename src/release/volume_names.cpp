#include "release/volume_names.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

// Beyond these a set is not looked for: PKZIP and ARJ numbered 01-99, RAR 00-99, and the
// split tools 001-999; disk sets by the stem went up to a few dozen.
constexpr int maxTwoDigit = 99;
constexpr int maxThreeDigit = 999;
constexpr int maxStemNumber = 99;

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct SplitName {
    std::string stem;
    std::string extension;  // without its dot; empty when the name has none
    bool hasDot = false;
};

SplitName splitName(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {name, "", false};
    return {name.substr(0, dot), name.substr(dot + 1), true};
}

std::string joinName(const std::string& stem, const std::string& extension, bool hasDot) {
    return hasDot ? stem + "." + extension : stem;
}

std::string padded(int number, std::size_t width) {
    std::string digits = std::to_string(number);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

// Upper-case name -> the name as found; of names that differ only in case the first in
// sort order, so that the result does not depend on the folder's order.
using Folder = std::map<std::string, std::string>;

Folder folderOf(const std::vector<std::string>& names) {
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    Folder folder;
    for (const std::string& name : sorted) folder.emplace(upper(name), name);
    return folder;
}

// The names of a numbering after the first archive: candidate(i) for i = 0, 1, ... up to
// `count`. The set ends at the last candidate present; the ones before it that are absent
// are missing.
template <typename Candidate>
std::vector<VolumeName> numbering(const Folder& folder, int count, Candidate candidate) {
    std::vector<VolumeName> found;
    std::size_t last = 0;
    for (int i = 0; i < count; ++i) {
        const std::string name = candidate(i);
        const auto it = folder.find(upper(name));
        if (it != folder.end()) {
            found.push_back({it->second, false});
            last = found.size();
        } else {
            found.push_back({name, true});
        }
    }
    found.resize(last);
    return found;
}

// .Z01, .R00, .A01 after GAME.ZIP, GAME.RAR, GAME.ARJ (or any extension of those first
// letters), and .002 ... after GAME.001.
std::vector<VolumeName> extensionFamily(const SplitName& first, const Folder& folder) {
    if (!first.hasDot || first.extension.empty()) return {};
    const std::string& ext = first.extension;
    if (ext.size() == 3 && std::all_of(ext.begin(), ext.end(), isDigit)) {
        const int start = std::stoi(ext);
        return numbering(folder, maxThreeDigit - start, [&](int i) {
            return joinName(first.stem, padded(start + 1 + i, 3), true);
        });
    }
    const char letter = ext.front();
    const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (key != 'Z' && key != 'R' && key != 'A') return {};
    const int start = key == 'R' ? 0 : 1;
    return numbering(folder, maxTwoDigit + 1 - start, [&](int i) {
        return joinName(first.stem, letter + padded(start + i, 2), true);
    });
}

// GAME1 -> GAME2, GAME3 ...; GAME01 -> GAME02 ...; GAMEA -> GAMEB ... GAMEZ.
std::vector<VolumeName> stemFamily(const SplitName& first, const Folder& folder) {
    const std::string& stem = first.stem;
    if (stem.size() < 2) return {};
    const char last = stem.back();
    if (last == '1') {
        // A zero-padded one (GAME01) keeps its width; otherwise the 1 alone is the number.
        std::size_t digits = 1;
        while (digits < stem.size() && stem[stem.size() - digits - 1] == '0') ++digits;
        if (digits == stem.size()) return {};
        const std::string prefix = stem.substr(0, stem.size() - digits);
        return numbering(folder, maxStemNumber - 1, [&](int i) {
            return joinName(prefix + padded(2 + i, digits), first.extension, first.hasDot);
        });
    }
    if (last == 'A' || last == 'a') {
        const std::string prefix = stem.substr(0, stem.size() - 1);
        return numbering(folder, 25, [&](int i) {
            return joinName(prefix + static_cast<char>(last + 1 + i), first.extension,
                            first.hasDot);
        });
    }
    return {};
}

bool isZipSplit(const std::string& firstName) {
    const SplitName first = splitName(firstName);
    return first.hasDot && !first.extension.empty() &&
           (first.extension.front() == 'Z' || first.extension.front() == 'z') &&
           !isDigit(first.extension.back());
}

bool isExtensionFamily(const std::string& firstName, const std::string& volumeName) {
    const SplitName a = splitName(firstName);
    const SplitName b = splitName(volumeName);
    return a.hasDot && b.hasDot && upper(a.stem) == upper(b.stem) && !b.extension.empty() &&
           isDigit(b.extension.back());
}

}  // namespace

std::vector<VolumeName> volumeNames(const std::string& firstName,
                                    const std::vector<std::string>& folderNames) {
    const Folder folder = folderOf(folderNames);
    const SplitName first = splitName(firstName);
    std::vector<VolumeName> volumes{{firstName, false}};
    if (const auto it = folder.find(upper(firstName)); it != folder.end())
        volumes.front().name = it->second;
    // A split archive's parts come first: GAME1.ZIP with GAME1.Z01 beside it is one
    // archive in parts, not disk 1 of a set.
    std::vector<VolumeName> rest = extensionFamily(first, folder);
    if (rest.empty()) rest = stemFamily(first, folder);
    volumes.insert(volumes.end(), rest.begin(), rest.end());
    return volumes;
}

std::vector<int> splitReadingOrder(const std::string& firstName,
                                   const std::vector<VolumeName>& volumes) {
    if (volumes.size() < 2 || !isExtensionFamily(firstName, volumes[1].name)) return {};
    std::vector<int> order;
    for (int i = 1; i < static_cast<int>(volumes.size()); ++i) order.push_back(i);
    // PKZIP wrote GAME.Z01, GAME.Z02 ... and the last part, with the directory, as GAME.ZIP.
    if (isZipSplit(firstName))
        order.push_back(0);
    else
        order.insert(order.begin(), 0);
    return order;
}
