// F3 in the real qcreview: the RELEASE window over the form for a release of three
// volumes with a FILE_ID.DIZ (made with libarchive's writer), its test with the progress
// bar and the results, D and N going into the report, and the message when there is no
// archive to show.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "release/test_archives.h"

namespace {

using release_test::Format;
using release_test::noise;
using release_test::TestFile;
using release_test::writeArchive;

constexpr time_t march4th1997 = 857476800;  // noon UTC
constexpr time_t june15th1996 = 834840000;

// The CRC-32 of `count` zero bytes, by squaring the operator that one zero byte applies to
// the register (as zlib combines CRCs), so that gigabytes cost microseconds.
uint32_t crcOfZeros(uint64_t count) {
    using Matrix = std::array<uint32_t, 32>;
    auto times = [](const Matrix& m, uint32_t v) {
        uint32_t r = 0;
        for (int i = 0; v != 0; ++i, v >>= 1)
            if (v & 1) r ^= m[static_cast<std::size_t>(i)];
        return r;
    };
    auto square = [&](const Matrix& m) {
        Matrix r{};
        for (std::size_t i = 0; i < 32; ++i) r[i] = times(m, m[i]);
        return r;
    };
    // One zero bit: shift right, the polynomial in when the low bit falls out.
    Matrix op{};
    op[0] = 0xEDB88320u;
    for (std::size_t i = 1; i < 32; ++i) op[i] = uint32_t{1} << (i - 1);
    for (int i = 0; i < 3; ++i) op = square(op);  // one byte
    uint32_t crc = 0xFFFFFFFFu;
    for (; count != 0; count >>= 1, op = square(op))
        if (count & 1) crc = times(op, crc);
    return crc ^ 0xFFFFFFFFu;
}

// A zip of one file of 1 + 258 x `matches` zeros, its deflate stream made by hand (a zero,
// then copies of 258 bytes from one back, in fixed codes): a few megabytes on the disk,
// made at once, but its test reads every byte, long enough for the progress bar.
void writeZeros(const std::string& path, const char* name, uint32_t matches) {
    std::string data;
    uint64_t bits = 0;
    int count = 0;
    auto put = [&](uint32_t value, int length) {  // LSB first
        bits |= uint64_t{value} << count;
        count += length;
        while (count >= 8) {
            data += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    // Huffman codes go most significant bit first.
    auto code = [&](uint32_t value, int length) {
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) reversed |= ((value >> i) & 1) << (length - 1 - i);
        put(reversed, length);
    };
    put(1, 1);      // the last block
    put(1, 2);      // fixed codes
    code(0x30, 8);  // the literal 0
    for (uint32_t i = 0; i < matches; ++i) {
        code(0xC5, 8);  // length 258
        code(0, 5);     // distance 1
    }
    code(0, 7);  // end of block
    if (count > 0) put(0, 8 - count);

    const uint32_t size = 1 + 258 * matches;
    const uint32_t crc = crcOfZeros(size);
    const auto compressed = static_cast<uint32_t>(data.size());
    const uint16_t dosTime = 12 << 11;
    const uint16_t dosDate = ((1996 - 1980) << 9) | (6 << 5) | 15;
    std::string out;
    auto u16 = [&](uint16_t v) { out += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
    auto u32 = [&](uint32_t v) {
        u16(static_cast<uint16_t>(v & 0xFFFF));
        u16(static_cast<uint16_t>(v >> 16));
    };
    const auto nameLength = static_cast<uint16_t>(std::strlen(name));
    auto common = [&] {
        u16(20), u16(0), u16(8), u16(dosTime), u16(dosDate);
        u32(crc), u32(compressed), u32(size), u16(nameLength), u16(0);
    };
    u32(0x04034B50);
    common();
    out += name;
    out += data;
    const auto directory = static_cast<uint32_t>(out.size());
    u32(0x02014B50);
    u16(20);
    common();
    u16(0), u16(0), u16(0), u32(0), u32(0);
    out += name;
    const auto directorySize = static_cast<uint32_t>(out.size() - directory);
    u32(0x06054B50);
    u16(0), u16(0), u16(1), u16(1), u32(directorySize), u32(directory), u16(0);
    release_test::writeFile(path, out);
}

class AppReleaseTest : public AppTest {
protected:
    // GAME1.ZIP with the DIZ, GAME2.ZIP with one data byte flipped (a bad CRC), GAME3.ZIP
    // sound: three volumes side by side.
    void writeSet() {
        const std::string diz =
            "GAME v1.0  -  a   shoot-em-up with forty levels and more\r\n"
            "\x1b[1;33mcolours\x1b[0m removed\r\n"
            "[1/3]\r\n";
        writeArchive(path("GAME1.ZIP"), Format::zip,
                     {{"FILE_ID.DIZ", diz, march4th1997},
                      {"GAME.EXE", noise(40000), march4th1997},
                      {"README.TXT", "read me\r\n", june15th1996}});
        writeArchive(path("GOOD2.ZIP"), Format::zip,
                     {{"FIRST.TXT", "first", june15th1996},
                      {"GAME.EXE", noise(100000), june15th1996},
                      {"LAST.TXT", "last", june15th1996}});
        std::string bad = readFile(path("GOOD2.ZIP"));
        fs::remove(path("GOOD2.ZIP"));
        bad[bad.size() / 3] ^= 0x20;  // inside GAME.EXE's data
        release_test::writeFile(path("GAME2.ZIP"), bad);
        writeArchive(path("GAME3.ZIP"), Format::zip,
                     {{"MUSIC.MOD", noise(20000, 9), june15th1996}});
    }
    std::string path(const char* name) const { return (directory / name).string(); }
    // A volume's size on the disk as its row shows it, right-aligned in 12 columns: the
    // bytes a compressor makes are its own business.
    std::string sizeColumn(const char* name) const {
        const std::string plain = std::to_string(fs::file_size(directory / name));
        // Built left to right, since GCC 12 Release sees a false overlap in insert().
        std::string digits;
        for (std::size_t at = 0; at < plain.size(); ++at) {
            if (at > 0 && (plain.size() - at) % 3 == 0) digits += ',';
            digits += plain[at];
        }
        std::string column(12 - digits.size(), ' ');
        column += digits;
        return column;
    }
    // The row of a present volume in the window.
    std::string volumeRow(const char* name, const char* files, const char* newest,
                          const std::string& test = "") const {
        std::string row = name;
        row.resize(14, ' ');
        row += sizeColumn(name) + files + "  " + newest + "  " + test;
        row.resize(75, ' ');
        std::string framed = "│";
        framed += row;
        framed += " │  ";
        return framed;
    }

    void startWith(std::vector<std::string> arguments) {
        harness::SessionOptions o = options(std::move(arguments));
        // Dates are local: the archives' noon stays on its day.
        o.environment.push_back({"TZ", "UTC"});
        session = std::make_unique<harness::PtySession>(o);
        ASSERT_TRUE(session->waitForTextAt(8, 25, "- ENTER YOUR VOXA USER HANDLE"))
            << session->screenText();
    }
    std::vector<std::string> rows(int from, int to) {
        std::vector<std::string> out;
        for (int r = from; r <= to; ++r) out.push_back(session->rowText(r));
        return out;
    }
    // Opens the window and waits until it is drawn.
    void openWindow() {
        session->key("F3");
        ASSERT_TRUE(session->waitForText("Esc  close (F3 too)")) << session->screenText();
        ASSERT_TRUE(session->waitForQuiet());
    }
};

TEST_F(AppReleaseTest, F3ShowsTheReleaseAndEscOrF3LeaveTheFormAsItWas) {
    writeSet();
    startWith({"GAME1.ZIP"});
    session->keys("Zed");
    ASSERT_TRUE(session->waitForTextAt(24, 3, "Zed")) << session->screenText();
    ASSERT_TRUE(session->waitForQuiet());
    const std::string before = session->screenText();
    const int column = session->cursorColumn();

    openWindow();
    EXPECT_EQ(
        rows(1, 24),
        (std::vector<std::string>{
            "┌─[■]───────────────────────────── RELEASE ──────────────────────────────────┐  ",
            "│Volume                Size  Files  Newest      Test                         │  ",
            volumeRow("GAME1.ZIP", "      3", "03/04/1997"),
            volumeRow("GAME2.ZIP", "      3", "06/15/1996"),
            volumeRow("GAME3.ZIP", "      1", "06/15/1996"),
            "│File                                                       Size  Date       │  ",
            "│GAME1.ZIP                                                                  ↑│  ",
            "│  FILE_ID.DIZ                                                93  03/04/1997◘│  ",
            "│  GAME.EXE                                               40,000  03/04/1997░│  ",
            "│  README.TXT                                                  9  06/15/1996░│  ",
            "│GAME2.ZIP                                                                  ░│  ",
            "│  FIRST.TXT                                                   5  06/15/1996↓│  ",
            "│7 files  160,111 bytes  06/15/1996 to 03/04/1997                            │  ",
            "│GAME v1.0  -  a   shoot-em-up with forty leve  FILE_ID.DIZ                  │  ",
            "│colours removed                                in GAME1.ZIP                 │  ",
            "│[1/3]                                          cut to 10 lines of 45        │  ",
            "│                                                                            │  ",
            "│                                               T    test every volume       │  ",
            "│                                               D    DIZ line to Description │  ",
            "│                                               N    volumes to Num Disks    │  ",
            "│                                               Tab  volumes / files         │  ",
            "│                                               ^F5  move the window         │  ",
            "│                                               Esc  close (F3 too)          │  ",
            "└────────────────────────────────────────────────────────────────────────────┘  ",
        }));
    // The files scroll: the last page ends with GAME3.ZIP's file.
    session->key("End");
    ASSERT_TRUE(session->waitForTextAt(4, 12, "MUSIC.MOD")) << session->screenText();

    session->key("Esc");
    ASSERT_TRUE(session->waitForGone("RELEASE")) << session->screenText();
    ASSERT_TRUE(session->waitForQuiet());
    EXPECT_EQ(session->screenText(), before);
    EXPECT_EQ(session->cursorColumn(), column);

    openWindow();
    session->key("F3");
    ASSERT_TRUE(session->waitForGone("RELEASE")) << session->screenText();
    ASSERT_TRUE(session->waitForQuiet());
    EXPECT_EQ(session->screenText(), before);
    // The focus is where it was: typing goes on in User Name.
    session->keys("!");
    EXPECT_TRUE(session->waitForTextAt(24, 3, "Zed!")) << session->screenText();
}

TEST_F(AppReleaseTest, TheWheelScrollsTheFilesALineANotch) {
    writeSet();
    startWith({"GAME1.ZIP"});
    openWindow();
    const std::string volumes = session->rowText(3);
    session->write("\x1b[<65;20;9M");  // SGR, down, over the files
    ASSERT_TRUE(session->waitForTextAt(1, 7, "│  FILE_ID.DIZ")) << session->screenText();
    session->write(std::string("\x1b[M") + static_cast<char>(32 + 64) + static_cast<char>(32 + 20) +
                   static_cast<char>(32 + 9));  // the older form, up
    ASSERT_TRUE(session->waitForTextAt(1, 7, "│GAME1.ZIP ")) << session->screenText();
    // Over the volumes, which all show, and over the rest of the window: nothing moves.
    session->write("\x1b[<65;20;3M\x1b[<65;60;20M");
    ASSERT_TRUE(session->waitForQuiet());
    EXPECT_EQ(session->rowText(3), volumes);
    EXPECT_EQ(session->rowText(7, 1, 10), "│GAME1.ZIP");
    session->key("Esc");
    ASSERT_TRUE(session->waitForGone("RELEASE")) << session->screenText();
}

TEST_F(AppReleaseTest, TTestsEveryVolumeWithTheProgressBar) {
    writeSet();
    // GAME3.ZIP becomes a volume long to test.
    // About 1.5 GB.
    writeZeros(path("GAME3.ZIP"), "DATA.BIN", 6000000);
    startWith({"GAME1.ZIP"});
    openWindow();
    session->keys("t");
    // The caption names the volume being read; the bar fills and the bytes count up.
    ASSERT_TRUE(session->waitForText("│ GAME3.ZIP ")) << session->screenText();
    EXPECT_TRUE(session->waitUntil([&] {
        const std::string bar = session->rowText(13);
        const std::string detail = session->rowText(14);
        return bar.find("█") != std::string::npos && bar.find("%") != std::string::npos &&
               detail.find(" bytes   Esc cancels") != std::string::npos;
    })) << session->screenText();
    EXPECT_NE(session->screenText().find("─ Testing ─"), std::string::npos)
        << session->screenText();

    ASSERT_TRUE(session->waitForText("Test done", std::chrono::seconds(60)))
        << session->screenText();
    EXPECT_EQ(rows(3, 5), (std::vector<std::string>{
                              volumeRow("GAME1.ZIP", "      3", "03/04/1997", "OK"),
                              volumeRow("GAME2.ZIP", "      3", "06/15/1996", "bad CRC: GAME.EXE"),
                              volumeRow("GAME3.ZIP", "      1", "06/15/1996", "OK"),
                          }));
}

TEST_F(AppReleaseTest, TheTestKeepsTheTerminalUpAndEscCancelsIt) {
    writeSet();
    // About 4 GB: cancelled long before its end.
    writeZeros(path("GAME3.ZIP"), "DATA.BIN", 16000000);
    startWith({"GAME1.ZIP"});
    openWindow();
    session->keys("T");
    ASSERT_TRUE(session->waitForText("Esc cancels")) << session->screenText();
    // A larger terminal while the test runs: the picture is drawn again in its middle,
    // the bar still counting (10 columns and 2 rows in).
    session->resize(100, 29);
    EXPECT_TRUE(session->waitUntil([&] {
        return session->rowText(3).find("┌─[■]") == 10 &&
               session->rowText(14).find("│ GAME3.ZIP ") != std::string::npos &&
               session->rowText(16).find("Esc cancels") != std::string::npos;
    })) << session->screenText();
    session->key("Esc");
    ASSERT_TRUE(session->waitForText("Test cancelled")) << session->screenText();
    EXPECT_TRUE(session->waitForGone("Esc cancels")) << session->screenText();
    // The window stays; Esc now closes it.
    session->key("Esc");
    EXPECT_TRUE(session->waitForGone("RELEASE")) << session->screenText();
}

TEST_F(AppReleaseTest, DAndNGoIntoTheReport) {
    writeSet();
    startWith({"GAME1.ZIP"});
    session->keys("Zed");
    ASSERT_TRUE(session->waitForTextAt(24, 3, "Zed")) << session->screenText();
    openWindow();
    session->keys("d");
    ASSERT_TRUE(session->waitForText("Description taken")) << session->screenText();
    session->keys("n");
    ASSERT_TRUE(session->waitForText("Num Disks set to 3")) << session->screenText();
    session->key("Esc");
    ASSERT_TRUE(session->waitForGone("RELEASE")) << session->screenText();
    // Drawn in the form, the focus still in User Name.
    // The field shows the end of a value longer than itself, as for one reopened.
    EXPECT_TRUE(session->waitForTextAt(24, 5, "1.0 - a shoot-em-up with forty"))
        << session->screenText();
    EXPECT_TRUE(session->waitForTextAt(24, 6, "3")) << session->screenText();
    EXPECT_TRUE(session->waitForTextAt(8, 25, "- ENTER YOUR VOXA USER HANDLE"));
    session->key("F10");
    ASSERT_EQ(session->waitForExit(), 0) << session->screenText();
    const std::string report = session->standardOutput();
    EXPECT_NE(report.find("\r\nDescription:            GAME v1.0 - a shoot-em-up with forty\r\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("\r\nNumber of Disks:        3\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nReview Completed by:    Zed\r\n"), std::string::npos) << report;
}

TEST_F(AppReleaseTest, ASolid7ZipShowsItsFilesAtOnceAndItsDizOnceRead) {
    // The FILE_ID.DIZ last in the one solid block, behind 16 MB that take bzip2 about half a
    // second to unpack; the files are listed from the headers at the archive's end.
    std::vector<TestFile> files;
    for (int i = 0; i < 8; ++i) {
        files.push_back({release_test::numbered("PART", i, ".DAT"),
                         noise(2 << 20, static_cast<unsigned>(i) + 1), june15th1996});
    }
    files.push_back({"FILE_ID.DIZ", "SOLID GAME v2.0\r\n", march4th1997});
    writeArchive(path("GAME.7Z"), Format::sevenZip, files, "7zip:compression=bzip2");
    startWith({"GAME.7Z"});
    const std::string reading = "│reading FILE_ID.DIZ..." + std::string(11, ' ');

    // The listing shows while the DIZ is still being read.
    session->key("F3");
    ASSERT_TRUE(session->waitForText("reading FILE_ID.DIZ...")) << session->screenText();
    EXPECT_EQ(session->rowText(7, 1, 9), "│GAME.7Z ");
    EXPECT_EQ(session->rowText(8),
              "│  PART0.DAT" + std::string(43, ' ') + "2,097,152  06/15/1996◘│  ");
    EXPECT_EQ(session->rowText(13, 1, 52), "│9 files  16,777,233 bytes  06/15/1996 to 03/04/1997");
    EXPECT_EQ(session->rowText(14, 1, 34), reading);
    EXPECT_EQ(session->rowText(14, 48, 77), std::string(30, ' '));  // no DIZ named yet

    // Esc closes at once: the read stops with the window, and F3 again starts it afresh.
    session->key("Esc");
    ASSERT_TRUE(session->waitForGone("RELEASE")) << session->screenText();
    session->key("F3");
    ASSERT_TRUE(session->waitForText("Esc  close (F3 too)")) << session->screenText();
    EXPECT_EQ(session->rowText(14, 1, 34), reading);

    // Read, it fills its panel.
    ASSERT_TRUE(session->waitForText("SOLID GAME v2.0", std::chrono::seconds(60)))
        << session->screenText();
    EXPECT_EQ(session->rowText(14),
              "│SOLID GAME v2.0" + std::string(32, ' ') + "FILE_ID.DIZ                  │  ");
    EXPECT_EQ(session->rowText(15),
              "│" + std::string(47, ' ') + "in GAME.7Z                   │  ");

    // Kept for the run: the next F3 shows it in its first frame.
    session->key("Esc");
    ASSERT_TRUE(session->waitForGone("RELEASE")) << session->screenText();
    session->key("F3");
    ASSERT_TRUE(session->waitForText("Esc  close (F3 too)")) << session->screenText();
    EXPECT_EQ(session->rowText(14, 1, 16), "│SOLID GAME v2.0");
    EXPECT_EQ(session->screenText().find("reading"), std::string::npos) << session->screenText();
    session->keys("d");
    EXPECT_TRUE(session->waitForText("Description taken")) << session->screenText();
}

TEST_F(AppReleaseTest, F3WithNoArchiveSaysWhy) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* line;
    };
    const Case cases[] = {
        {"no argument", {}, " No archive was named on the command line "},
        {"not there", {"GAME12.ZIP"}, " GAME12.ZIP: not found "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(c.arguments);
        ASSERT_TRUE(session->waitForQuiet());
        const std::string before = session->screenText();
        session->key("F3");
        ASSERT_TRUE(session->waitForText(c.line)) << session->screenText();
        EXPECT_TRUE(session->waitForText("RELEASE")) << session->screenText();
        session->key("Enter");
        ASSERT_TRUE(session->waitForGone(c.line)) << session->screenText();
        ASSERT_TRUE(session->waitForQuiet());
        EXPECT_EQ(session->screenText(), before);
        session->key("Esc");
        EXPECT_EQ(session->waitForExit(), 0);
    }
}

}  // namespace
