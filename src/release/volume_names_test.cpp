/*
 * Checks the naming rules of disk sets and the reading order of split archives on plain lists of
 * names, with no files on disk. The first test runs a table through volumeNames and compares each
 * result, flattened to one line by setLine, with the expected text. The second feeds volumeNames'
 * result into splitReadingOrder, as the indexes it returns only have meaning within that result.
 */
#include "release/volume_names.h"

#include <gtest/gtest.h>

namespace {

// The set as one line: names in order, a missing one as "NAME missing".
std::string setLine(const std::vector<VolumeName>& volumes) {
    std::string line;
    for (const VolumeName& v : volumes) {
        // The separator goes before every name but the first, so an empty set gives an empty line.
        if (!line.empty()) line += ", ";
        line += v.name + (v.missing ? " missing" : "");
    }
    return line;
}

TEST(VolumeNames, FollowTheDiskSetRules) {
    struct Case {
        const char* name;
        std::string first;
        // The first archive may be left out here: volumeNames puts it in front regardless.
        std::vector<std::string> folder;
        std::string expected;
    };
    // In the gap case the candidates run from GAME2.ZIP to GAME99.ZIP; GAME4.ZIP is the last one
    // found, so the list is cut to three entries after the first and GAME3.ZIP stays as missing.
    const Case cases[] = {
        {"alone", "GAME.ZIP", {"GAME.ZIP", "OTHER.ZIP"}, "GAME.ZIP"},
        {"the first is kept when it is not in the folder", "GAME.ZIP", {}, "GAME.ZIP"},
        {"stem ending in 1",
         "GAME1.ZIP",
         {"GAME1.ZIP", "GAME2.ZIP", "GAME3.ZIP"},
         "GAME1.ZIP, GAME2.ZIP, GAME3.ZIP"},
        {"a gap before a later volume is missing",
         "GAME1.ZIP",
         {"GAME1.ZIP", "GAME2.ZIP", "GAME4.ZIP"},
         "GAME1.ZIP, GAME2.ZIP, GAME3.ZIP missing, GAME4.ZIP"},
        {"nothing after the last one present is looked for",
         "GAME1.ZIP",
         {"GAME1.ZIP"},
         "GAME1.ZIP"},
        {"past nine",
         "GAME1.ZIP",
         {"GAME2.ZIP", "GAME3.ZIP", "GAME4.ZIP", "GAME5.ZIP", "GAME6.ZIP", "GAME7.ZIP", "GAME8.ZIP",
          "GAME9.ZIP", "GAME10.ZIP"},
         "GAME1.ZIP, GAME2.ZIP, GAME3.ZIP, GAME4.ZIP, GAME5.ZIP, GAME6.ZIP, GAME7.ZIP, "
         "GAME8.ZIP, GAME9.ZIP, GAME10.ZIP"},
        {"zero-padded numbers keep their width",
         "GAME01.ZIP",
         {"GAME02.ZIP", "GAME2.ZIP"},
         "GAME01.ZIP, GAME02.ZIP"},
        {"stem ending in A",
         "GAMEA.ZIP",
         {"GAMEB.ZIP", "GAMED.ZIP"},
         "GAMEA.ZIP, GAMEB.ZIP, GAMEC.ZIP missing, GAMED.ZIP"},
        {"names compared without case, found ones in their own case",
         "game1.zip",
         {"GAME2.ZIP", "Game4.Zip"},
         "game1.zip, GAME2.ZIP, game3.zip missing, Game4.Zip"},
        {"another extension is another release", "GAME1.ZIP", {"GAME2.ARJ"}, "GAME1.ZIP"},
        {"PKZIP split parts",
         "GAME.ZIP",
         {"GAME.ZIP", "GAME.Z01", "GAME.Z02"},
         "GAME.ZIP, GAME.Z01, GAME.Z02"},
        {"RAR parts start at 00",
         "GAME.RAR",
         {"GAME.R00", "GAME.R02"},
         "GAME.RAR, GAME.R00, GAME.R01 missing, GAME.R02"},
        {"ARJ parts", "GAME.ARJ", {"GAME.A01"}, "GAME.ARJ, GAME.A01"},
        {"numbered parts after .001",
         "GAME.001",
         {"GAME.002", "GAME.003"},
         "GAME.001, GAME.002, GAME.003"},
        {"the parts win over the stem's numbering",
         "GAME1.ZIP",
         {"GAME1.Z01", "GAME2.ZIP"},
         "GAME1.ZIP, GAME1.Z01"},
        {"a stem that is only a 1 has no set", "1.ZIP", {"2.ZIP"}, "1.ZIP"},
        {"stem ending in 1 without an extension", "DISK1", {"DISK2"}, "DISK1, DISK2"},
        {"a different stem is not the set", "GAME1.ZIP", {"GAMES2.ZIP", "XGAME2.ZIP"}, "GAME1.ZIP"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message; EXPECT_EQ lets the remaining rows run after one
        // fails.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(setLine(volumeNames(c.first, c.folder)), c.expected);
    }
}

TEST(VolumeNames, SplitArchivesAreReadInTheirFormatsOrder) {
    // Index 0 is the first archive even though these folders leave it out.
    const auto order = [](const std::string& first, const std::vector<std::string>& folder) {
        return splitReadingOrder(first, volumeNames(first, folder));
    };
    // PKZIP's last part, with the directory, is the .ZIP.
    EXPECT_EQ(order("GAME.ZIP", {"GAME.Z01", "GAME.Z02"}), (std::vector<int>{1, 2, 0}));
    // R00 and R01 are indexes 1 and 2; the extension does not start with Z, so 0 goes in front.
    EXPECT_EQ(order("GAME.RAR", {"GAME.R00", "GAME.R01"}), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(order("GAME.001", {"GAME.002"}), (std::vector<int>{0, 1}));
    // Disks that are archives of their own are each read alone.
    EXPECT_TRUE(order("GAME1.ZIP", {"GAME2.ZIP"}).empty());
    // A single volume returns before volumes[1] is looked at.
    EXPECT_TRUE(order("GAME.ZIP", {}).empty());
}

}  // namespace
