// Which files beside a release's first archive belong to it: the naming rules of disk sets,
// as pure functions of the first archive's name and the names in its folder, so that they
// can be tested as a table without a folder.
#pragma once

#include <string>
#include <vector>

// One volume of a set: the name as found in the folder (its own case), or, for a volume
// that is missing, the name it would have in the first archive's case.
struct VolumeName {
    std::string name;
    bool missing = false;
};

// The volumes of the set that `firstName` (a bare file name) starts, first archive first,
// from the names `folderNames` of the files in its folder (names compared without case):
// - the extension families .Z01, .R00, .A01 and .001 (the same stem, the extension's letter
//   and the following numbers: GAME.Z01, GAME.Z02 ...; for .001 the named file is the first);
// - when the stem ends in 1 or A: the same stem with the next numbers or letters
//   (GAME1.ZIP, GAME2.ZIP ...; GAMEA.ZIP, GAMEB.ZIP ...), the extension the same.
// A numbering ends at its last volume present: a volume missing before it shows as
// missing, and nothing after the last present one is looked for. The first archive is
// always in the result, even when it is not in `folderNames`.
std::vector<VolumeName> volumeNames(const std::string& firstName,
                                    const std::vector<std::string>& folderNames);

// The order in which the library reads a split archive's parts as one stream, as indexes
// into `volumeNames`' result: PKZIP's split sets (.Z01 ...) end with the .ZIP; every other
// family is read in its own order. Empty when the volumes are archives of their own
// (GAME1.ZIP, GAME2.ZIP ...) or there is just one.
std::vector<int> splitReadingOrder(const std::string& firstName,
                                   const std::vector<VolumeName>& volumes);
