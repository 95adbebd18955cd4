/*
 * Runs Release against real archives written into a scratch folder and checks what it shows: the
 * listing, the volumes of a set, the FILE_ID.DIZ, the result of a test and the CRCs. A case writes
 * its files with writeArchive or writeFile, at times damages the bytes, constructs a Release on a
 * path and calls step() until it returns false, since results reach the object inside step(). The
 * later cases stop part way, with cancel(), stop() or the destructor, and check what is left
 * standing. Several of them count on the work taking longer than a step of 0 or 1 ms, so their
 * archives are made large on purpose.
 */
#include "release/release.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "release/archive_library.h"
#include "release/test_archives.h"
#include "util/dates.h"

namespace {

using namespace release_test;
using std::chrono::milliseconds;

constexpr time_t jan1st1990 = 631195200;  // noon UTC
// Noon UTC as well: 10027 days of 86400 seconds plus 43200. Half a day of room on either side
// keeps the date from tipping over when a format rounds its times.
constexpr time_t jun15th1997 = 866376000;

class ReleaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Days are local dates: pin the zone so that noon stays on its day.
        setenv("TZ", "UTC", 1);
        // setenv changes only the environment; tzset makes the C library take the zone from it
        // before dates are worked out.
        tzset();
    }

    // Runs all pending work to its end: the listing, a DIZ that is read separately, and a test if
    // one was asked for. The 20 ms limit one wait, not the whole, so a step() that never returned
    // false would hang here.
    static void finish(Release& release) {
        while (release.step(milliseconds(20))) {
        }
    }
    // Finishes the listing before asking for the test, so the entries and their sizes are already
    // there when it starts. Asking during the listing has a case of its own below.
    static void listAndTest(Release& release) {
        finish(release);
        release.startTest();
        finish(release);
    }
    // Copies the names out, because name() returns a view into the listing's own storage, which is
    // good only as long as the listing holds it.
    static std::vector<std::string> names(const Release& release) {
        std::vector<std::string> out;
        const ReleaseEntries& entries = release.entries();
        for (std::size_t i = 0; i < entries.count(); ++i) out.emplace_back(entries.name(i));
        return out;
    }
    // One text per volume in the set's order. A missing or unreadable volume keeps its place with
    // an empty text, so positions match volumes().
    static std::vector<std::string> testTexts(const Release& release) {
        std::vector<std::string> out;
        for (const ReleaseVolume& v : release.volumes()) out.push_back(v.testText);
        return out;
    }

    ScratchFolder dir;
};

TEST_F(ReleaseTest, ListsEveryFormatWithSizesDatesAndSummary) {
    // The folder record is there to be left out: three files must remain, of 3000 + 20000 + 9
    // bytes, README.TXT counting its CR and LF.
    const std::vector<TestFile> files = {
        {"GAME/", "", jan1st1990, true},
        {"GAME/GAME.EXE", noise(3000), jan1st1990},
        {"GAME/DATA.DAT", std::string(20000, 'd'), jun15th1997},
        {"README.TXT", "read me\r\n", jun15th1997},
    };
    struct Case {
        const char* name;
        Format format;
    };
    // A zip and a 7-Zip keep a directory of their entries, while a tar has just a header before
    // each file; all three must give the same listing.
    for (const Case& c : {Case{"GAME.ZIP", Format::zip}, Case{"GAME.7Z", Format::sevenZip},
                          Case{"GAME.TGZ", Format::tarGz}}) {
        SCOPED_TRACE(c.name);
        writeArchive(dir / c.name, c.format, files);
        Release release(dir / c.name);
        ASSERT_EQ(release.problem(), "");
        finish(release);
        ASSERT_TRUE(release.listed());
        // Folders are not listed; the order is the directory's.
        EXPECT_EQ(names(release),
                  (std::vector<std::string>{"GAME/GAME.EXE", "GAME/DATA.DAT", "README.TXT"}));
        const auto& e = release.entries();
        EXPECT_EQ(e[0].size, 3000);
        EXPECT_EQ(e[0].day, dateToJulian(1, 1, 1990));
        EXPECT_EQ(e[1].day, dateToJulian(6, 15, 1997));
        EXPECT_EQ(e[1].time, jun15th1997);
        const ReleaseSummary s = release.summary();
        EXPECT_EQ(s.files, 3);
        EXPECT_EQ(s.totalSize, 3000 + 20000 + 9);
        EXPECT_EQ(s.oldestDay, dateToJulian(1, 1, 1990));
        EXPECT_EQ(s.newestDay, dateToJulian(6, 15, 1997));
        ASSERT_EQ(release.volumes().size(), 1u);
        const ReleaseVolume& v = release.volumes()[0];
        EXPECT_EQ(v.name, c.name);
        EXPECT_EQ(v.files, 3);
        EXPECT_EQ(v.size, static_cast<int64_t>(std::filesystem::file_size(dir / c.name)));
        EXPECT_EQ(v.newestDay, dateToJulian(6, 15, 1997));
        EXPECT_EQ(v.error, "");
        EXPECT_EQ(release.volumesFound(), 1);
        EXPECT_FALSE(release.fileId().present());

        release.startTest();
        finish(release);
        EXPECT_TRUE(release.tested());
        EXPECT_EQ(testTexts(release), (std::vector<std::string>{"OK"}));
        // Nothing here is encrypted, so the test reads all that the listing counted, 23009 bytes,
        // and the bar's two ends both meet the summary.
        EXPECT_EQ(release.testProgress().bytesRead, s.totalSize);
        EXPECT_EQ(release.testProgress().bytesTotal, s.totalSize);
    }
}

TEST_F(ReleaseTest, TestFindsBadDataTruncationAndEncryption) {
    const std::vector<TestFile> files = {
        {"FIRST.TXT", "first"}, {"GAME.EXE", noise(100000)}, {"LAST.TXT", "last"}};
    writeArchive(dir / "GOOD.ZIP", Format::zip, files);
    const std::string good = readFile(dir / "GOOD.ZIP");
    std::string flipped = good;
    // One bit changes and no length, so the directory still lists all three files and the damage
    // shows only when the data is read.
    flipped[good.size() / 3] ^= 0x20;  // inside GAME.EXE's data
    writeFile(dir / "BAD.ZIP", flipped);
    // A zip's directory lies at its end, so this half has none. The archive must open all the
    // same, as problem() is expected to be empty below, and fail only in the test.
    writeFile(dir / "CUT.ZIP", good.substr(0, good.size() / 2));
    writeArchive(dir / "LOCKED.ZIP", Format::zip, files, "zip:encryption=zipcrypt", "secret");
    writeArchive(dir / "AES.ZIP", Format::zip, files, "zip:encryption=aes256", "secret");
    writeArchive(dir / "GOOD.TGZ", Format::tarGz, files);
    const std::string tgz = readFile(dir / "GOOD.TGZ");
    // The compressed stream stops in the middle, so the reader runs out of input before the tar's
    // end.
    writeFile(dir / "CUT.TGZ", tgz.substr(0, tgz.size() * 2 / 3));

    struct Case {
        const char* name;
        VolumeTest result;
        std::string text;  // empty: the library's own message, whatever it says
    };
    const Case cases[] = {
        {"GOOD.ZIP", VolumeTest::ok, "OK"},
        {"BAD.ZIP", VolumeTest::badCrc, "bad CRC: GAME.EXE"},
        {"CUT.ZIP", VolumeTest::failed, ""},
        {"LOCKED.ZIP", VolumeTest::encrypted, "encrypted: not tested"},
        {"AES.ZIP", VolumeTest::encrypted, "encrypted: not tested"},
        {"CUT.TGZ", VolumeTest::failed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Release release(dir / c.name);
        ASSERT_EQ(release.problem(), "");
        listAndTest(release);
        ASSERT_EQ(release.volumes().size(), 1u);
        const ReleaseVolume& v = release.volumes()[0];
        EXPECT_EQ(v.test, c.result);
        if (!c.text.empty()) {
            EXPECT_EQ(v.testText, c.text);
        } else {
            EXPECT_NE(v.testText, "");
            EXPECT_NE(v.testText, "OK");
            // The library words this message, so only its form is checked: some text, not OK, and
            // no line break, as it is shown as one line.
            EXPECT_EQ(v.testText.find('\n'), std::string::npos);
        }
        // However it ended, the bar is full.
        EXPECT_EQ(release.testProgress().bytesRead, release.testProgress().bytesTotal);
    }
    // Zip encryption covers the data and not the directory, so the names are still listed, each
    // marked as encrypted.
    Release locked(dir / "LOCKED.ZIP");
    finish(locked);
    ASSERT_EQ(locked.entries().count(), 3u);
    EXPECT_TRUE(locked.entries()[1].encrypted);

    // A set with an encrypted volume beside a plain one: the bar's total is what the test
    // reads, the summary still counts every file.
    writeArchive(dir / "MIXED1.ZIP", Format::zip, files);
    writeArchive(dir / "MIXED2.ZIP", Format::zip, {{"SECRET.DAT", noise(5000)}},
                 "zip:encryption=zipcrypt", "secret");
    Release mixed(dir / "MIXED1.ZIP");
    finish(mixed);
    ASSERT_EQ(mixed.entries().count(), 4u);
    EXPECT_TRUE(mixed.entries()[3].encrypted);
    // 5 + 100000 + 4 bytes in the plain volume, and 5000 in the encrypted one.
    EXPECT_EQ(mixed.summary().totalSize, 100009 + 5000);
    mixed.startTest();
    // Checked before any step: the total is set as soon as the test is asked for on a finished
    // listing, with the 5000 encrypted bytes already left out.
    EXPECT_EQ(mixed.testProgress().bytesTotal, 100009);
    finish(mixed);
    EXPECT_EQ(testTexts(mixed), (std::vector<std::string>{"OK", "encrypted: not tested"}));
    EXPECT_EQ(mixed.testProgress().bytesRead, 100009);
    EXPECT_EQ(mixed.testProgress().bytesTotal, 100009);
}

TEST_F(ReleaseTest, ACorruptDirectoryListsWhatCouldBeRead) {
    std::vector<TestFile> files;
    for (int i = 0; i < 5; ++i) files.push_back({numbered("FILE", i, ".TXT"), noise(500, i)});
    writeArchive(dir / "GAME.ZIP", Format::zip, files);
    std::string bytes = readFile(dir / "GAME.ZIP");
    // The last directory record's signature, just before the end record.
    const std::size_t last = bytes.rfind(std::string("PK\x01\x02", 4));
    ASSERT_NE(last, std::string::npos);
    bytes[last + 1] = 'X';
    writeFile(dir / "GAME.ZIP", bytes);

    Release release(dir / "GAME.ZIP");
    ASSERT_EQ(release.problem(), "");
    finish(release);
    const ReleaseVolume& v = release.volumes()[0];
    EXPECT_NE(v.error, "");
    // How many entries come through before the error is the library's affair; the rule is that the
    // broken one is not among them and that the volume's count agrees with the listing.
    EXPECT_LT(release.entries().count(), 5u);
    EXPECT_EQ(v.files, static_cast<int64_t>(release.entries().count()));
}

TEST_F(ReleaseTest, ASetWithAMissingVolume) {
    writeArchive(dir / "GAME1.ZIP", Format::zip, {{"SETUP.EXE", "setup", jan1st1990}});
    // Lower case on purpose: a volume belongs to the set whatever the case of its name, and is
    // shown as the disk spells it.
    writeArchive(dir / "game2.zip", Format::zip,
                 {{"DISK2.DAT", "two", jan1st1990}, {"MORE.DAT", "more", jun15th1997}});
    writeArchive(dir / "GAME4.ZIP", Format::zip, {{"DISK4.DAT", "four"}});
    // Has the set's name and a higher number but another extension; it must not stretch the set to
    // six volumes.
    writeFile(dir / "GAME6.TXT", "not of the set");

    Release release(dir / "GAME1.ZIP");
    ASSERT_EQ(release.problem(), "");
    finish(release);
    // A reference, not a copy, so that v[2].test further down shows the state after the test has
    // run.
    const auto& v = release.volumes();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].name, "GAME1.ZIP");
    EXPECT_EQ(v[1].name, "game2.zip");
    // No file gives this name, so it is made up for the gap, in the upper case of GAME1.ZIP rather
    // than that of game2.zip.
    EXPECT_EQ(v[2].name, "GAME3.ZIP");
    EXPECT_TRUE(v[2].missing);
    EXPECT_EQ(v[2].files, 0);
    EXPECT_EQ(v[3].name, "GAME4.ZIP");
    EXPECT_EQ(release.volumesFound(), 3);
    EXPECT_EQ(v[1].files, 2);
    EXPECT_EQ(v[1].newestDay, dateToJulian(6, 15, 1997));
    EXPECT_EQ(names(release),
              (std::vector<std::string>{"SETUP.EXE", "DISK2.DAT", "MORE.DAT", "DISK4.DAT"}));
    EXPECT_EQ(release.entries()[1].volume, 1);
    // The index counts the gap too: GAME4.ZIP is the third volume found but stands at index 3.
    EXPECT_EQ(release.entries()[3].volume, 3);

    release.startTest();
    finish(release);
    EXPECT_EQ(testTexts(release), (std::vector<std::string>{"OK", "OK", "", "OK"}));
    EXPECT_EQ(v[2].test, VolumeTest::notTested);

    // A pipe by a volume's name is never opened (it would block the reading for good).
    ASSERT_EQ(mkfifo((dir / "GAME3.ZIP").c_str(), 0600), 0);
    Release piped(dir / "GAME1.ZIP");
    listAndTest(piped);
    ASSERT_EQ(piped.volumes().size(), 4u);
    // Something by that name exists, so the volume is not missing; it carries an error instead
    // and, like a gap, is neither listed nor tested.
    EXPECT_FALSE(piped.volumes()[2].missing);
    EXPECT_EQ(piped.volumes()[2].error, "not a file");
    EXPECT_EQ(testTexts(piped), (std::vector<std::string>{"OK", "OK", "", "OK"}));
}

TEST_F(ReleaseTest, PartsOfASplitArchiveAreReadAsOne) {
    std::vector<TestFile> files;
    for (int i = 0; i < 6; ++i) files.push_back({numbered("PART", i, ".DAT"), noise(30000, i)});
    writeArchive(dir / "WHOLE.TGZ", Format::tarGz, files);
    // Uncompressed tar cut in three: each part starts inside some file's data.
    archive* a = archive_write_new();
    archive_write_set_format_pax_restricted(a);
    ASSERT_EQ(archive_write_open_filename(a, (dir / "WHOLE.TAR").c_str()), ARCHIVE_OK);
    for (const TestFile& f : files) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, f.name.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        // The tar header stores the size, so it has to be set before archive_write_header.
        archive_entry_set_size(e, static_cast<la_int64_t>(f.data.size()));
        archive_write_header(a, e);
        archive_write_data(a, f.data.data(), f.data.size());
        archive_entry_free(e);
    }
    // Closing writes the tar's end mark and what is still buffered, so it must come before the
    // file is read back.
    archive_write_close(a);
    archive_write_free(a);
    const std::string tar = readFile(dir / "WHOLE.TAR");
    // 30000 bytes are padded to 30208 and follow a 512-byte header, so a new header comes every
    // 30720 bytes. A third is over 61000 bytes, which puts at least one header into each part, as
    // the count below needs.
    const std::size_t third = tar.size() / 3;
    writeFile(dir / "GAME.001", tar.substr(0, third));
    writeFile(dir / "GAME.002", tar.substr(third, third));
    // Runs to the end, taking along the bytes left over by the division by three.
    writeFile(dir / "GAME.003", tar.substr(2 * third));

    Release release(dir / "GAME.001");
    ASSERT_EQ(release.problem(), "");
    listAndTest(release);
    ASSERT_EQ(release.volumes().size(), 3u);
    EXPECT_EQ(release.entries().count(), 6u);
    // Each file counts in the part its header is in.
    int64_t counted = 0;
    for (const ReleaseVolume& v : release.volumes()) {
        EXPECT_GT(v.files, 0) << v.name;
        counted += v.files;
    }
    // The sum is the number of files, so a file whose data crosses a cut is not counted in both
    // parts.
    EXPECT_EQ(counted, 6);
    EXPECT_EQ(testTexts(release), (std::vector<std::string>{"OK", "OK", "OK"}));

    // Without its middle part the set is cut: the error shows on the part named.
    std::filesystem::remove(dir / "GAME.002");
    Release cut(dir / "GAME.001");
    listAndTest(cut);
    // GAME.003 is still there, so the set keeps its length and the gap shows in the middle.
    ASSERT_EQ(cut.volumes().size(), 3u);
    EXPECT_TRUE(cut.volumes()[1].missing);
    EXPECT_NE(cut.volumes()[0].testText, "OK");
}

TEST_F(ReleaseTest, HostileNamesAreOnlyShown) {
    const std::vector<TestFile> files = {
        {"../ESCAPED.TXT", "x"},
        {"/tmp/ABSOLUTE.TXT", "x"},
        {"BELL\x07\x1b[2J.TXT", "x"},
        {"Caf\xc3\xa9.txt", "x"},
    };
    // The archives lie one folder down so that "../ESCAPED.TXT", if it were ever written, would
    // land in the scratch folder, where the check below looks for it.
    const std::filesystem::path inner = dir.path() / "inner";
    std::filesystem::create_directory(inner);
    writeArchive((inner / "EVIL.ZIP").string(), Format::zip, files);
    writeArchive((inner / "EVIL.TGZ").string(), Format::tarGz, files);
    for (const char* name : {"EVIL.ZIP", "EVIL.TGZ"}) {
        SCOPED_TRACE(name);
        Release release((inner / name).string());
        listAndTest(release);
        // Each control byte turns into one underscore: BEL and ESC give two, and the "[2J" after
        // them stays as plain text. The UTF-8 bytes C3 A9 become 82, the é of code page 437. The
        // path parts are shown unchanged.
        EXPECT_EQ(names(release), (std::vector<std::string>{"../ESCAPED.TXT", "/tmp/ABSOLUTE.TXT",
                                                            "BELL__[2J.TXT", "Caf\x82.txt"}));
        EXPECT_EQ(testTexts(release), (std::vector<std::string>{"OK"}));
    }
    // Nothing was written anywhere.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "ESCAPED.TXT"));
    // Counts what lies beside the archives: the two just written and nothing more.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(inner),
                            std::filesystem::directory_iterator()),
              2);
}

TEST_F(ReleaseTest, TheFileIdOfTheFirstVolumeThatHoldsOne) {
    std::string colourful = "\x1b[1;33mSUPER GAME\x1b[0m  v1.0  (c) 1997\r\n";
    for (int i = 2; i <= 14; ++i)
        colourful += numbered("\x1b[3", i % 8, "m") + numbered("line ", i, "\r\n");
    writeArchive(dir / "GAME1.ZIP", Format::zip, {{"SETUP.EXE", "setup"}});
    // Within one volume the DIZ in the root wins over one in a folder, even though the folder's
    // comes first in the archive.
    writeArchive(dir / "GAME2.ZIP", Format::zip,
                 {{"DOCS/FILE_ID.DIZ", "the one in a folder\r\n"}, {"file_id.diz", colourful}});
    // Must lose although it lies in the root: GAME2.ZIP comes earlier in the set and already has
    // one.
    writeArchive(dir / "GAME3.ZIP", Format::zip, {{"FILE_ID.DIZ", "third disk\r\n"}});

    Release release(dir / "GAME1.ZIP");
    finish(release);
    const FileId& fileId = release.fileId();
    ASSERT_TRUE(fileId.present());
    EXPECT_EQ(fileId.volumeName, "GAME2.ZIP");
    EXPECT_EQ(fileId.entryName, "file_id.diz");
    ASSERT_EQ(fileId.lines.size(), 10u);
    EXPECT_EQ(fileId.lines[0], "SUPER GAME  v1.0  (c) 1997");
    EXPECT_EQ(fileId.lines[9], "line 10");
    EXPECT_TRUE(fileId.cut);
    // The line itself keeps its double spaces; the description folds each run into one.
    EXPECT_EQ(release.description(), "SUPER GAME v1.0 (c) 1997");

    // DESC.SDI in a folder, when that is all there is.
    writeArchive(dir / "TOOL.ZIP", Format::zip, {{"TOOL/Desc.Sdi", "\r\n  A tool\x07 \r\n"}});
    Release tool(dir / "TOOL.ZIP");
    finish(tool);
    // The blank first line and the indent are kept, the trailing space goes, and BEL becomes an
    // underscore. The description below skips the blank line and the indent.
    EXPECT_EQ(tool.fileId().lines, (std::vector<std::string>{"", "  A tool_"}));
    EXPECT_FALSE(tool.fileId().cut);
    EXPECT_EQ(tool.description(), "A tool_");
}

TEST_F(ReleaseTest, NoArchiveToShowSaysWhyInOneLine) {
    writeFile(dir / "NOTES.ZIP", "just some text\n");
    writeFile(dir / "EMPTY.ZIP", "");
    std::filesystem::create_directory(dir.path() / "FOLDER.ZIP");
    struct Case {
        std::string path;
        std::string problem;
    };
    const Case cases[] = {
        {dir / "GAME12.ZIP", "GAME12.ZIP: not found"},
        {dir / "NOTES.ZIP", "NOTES.ZIP: not an archive the library reads"},
        {dir / "EMPTY.ZIP", "EMPTY.ZIP: not an archive the library reads"},
        {dir / "FOLDER.ZIP", "FOLDER.ZIP: a folder, not an archive"},
        {dir / "NO\x1b[2JPE.ZIP", "NO_[2JPE.ZIP: not found"},
    };
    // Each named as it was given, folder and all.
    const std::string folder = dir.path().string() + "/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Release release(c.path);
        EXPECT_EQ(release.problem(), folder + c.problem);
        EXPECT_TRUE(release.volumes().empty());
        EXPECT_FALSE(release.step(milliseconds(10)));
        // Asking for a test with no archive open has to do nothing: otherwise a caller's loop
        // would wait for a worker that has nothing to read.
        release.startTest();
        EXPECT_FALSE(release.testing());
    }

    writeArchive(dir / "LOCKED.ZIP", Format::zip, {{"A.TXT", "a"}});
    chmod((dir / "LOCKED.ZIP").c_str(), 0);
    // Mode 0 does not stop root, so the expected refusal would not come. The skip leaves the test
    // here, so the relative path below is not checked in that case either.
    if (access((dir / "LOCKED.ZIP").c_str(), R_OK) == 0) GTEST_SKIP() << "root reads every file";
    // The temporary Release lives until the whole comparison is done, so the reference that
    // problem() returns is still good.
    EXPECT_EQ(Release(dir / "LOCKED.ZIP").problem(), folder + "LOCKED.ZIP: not readable");
    // A relative path stays as it was typed.
    EXPECT_EQ(Release("dl/x/game12.zip").problem(), "dl/x/game12.zip: not found");
}

TEST_F(ReleaseTest, WorkIsDoneInBoundedStepsAndCanBeCancelled) {
    // The library reads a zip's whole directory in one call; the steps do not wait for it.
    std::vector<TestFile> files;
    // 20001 records in all make the directory take far longer to read than the 1 ms step below,
    // which must come back with work still pending.
    for (int i = 0; i < 20000; ++i) files.push_back({numbered("F", i), "data"});
    files.push_back({"BIG.DAT", std::string(32 << 20, '\0')});  // deflates to almost nothing
    writeArchive(dir / "MANY.ZIP", Format::zip, files);

    Release release(dir / "MANY.ZIP");
    EXPECT_TRUE(release.step(milliseconds(1)));
    EXPECT_FALSE(release.listed());
    release.cancel();
    // A cancelled listing counts as finished: listed() is true with fewer entries than the archive
    // holds, and listCancelled() tells the two apart. No work is left, yet a test can still be
    // asked for.
    EXPECT_TRUE(release.listed());
    EXPECT_TRUE(release.listCancelled());
    EXPECT_LT(release.entries().count(), files.size());
    EXPECT_FALSE(release.step(milliseconds(10)));
    release.startTest();
    finish(release);
    EXPECT_TRUE(release.tested());

    // The test's progress grows buffer by buffer and stays within the total.
    Release tested(dir / "MANY.ZIP");
    finish(tested);
    ASSERT_EQ(tested.entries().count(), files.size());
    tested.startTest();
    int64_t last = 0;
    while (tested.step(milliseconds(1))) {
        const TestProgress p = tested.testProgress();
        EXPECT_GE(p.bytesRead, last);
        EXPECT_LE(p.bytesRead, p.bytesTotal);
        // The name is checked only while bytes are outstanding; at the full total there need be no
        // volume being read.
        if (p.bytesRead < p.bytesTotal) {
            EXPECT_EQ(p.volumeName, "MANY.ZIP");
        }
        last = p.bytesRead;
    }
    EXPECT_EQ(tested.testProgress().bytesRead, tested.summary().totalSize);
    EXPECT_EQ(testTexts(tested), (std::vector<std::string>{"OK"}));

    // Cancelled at once, the volume is left untested and nothing more comes of it.
    tested.startTest();
    // A zero budget does not wait, so the 32 MB file cannot be through yet and the test is still
    // running when it is cancelled.
    EXPECT_TRUE(tested.step(milliseconds(0)));
    tested.cancel();
    EXPECT_FALSE(tested.testing());
    EXPECT_TRUE(tested.testCancelled());
    // This object has completed a test before. The new one clears that, so neither tested() nor
    // the earlier "OK" of the volume may survive the cancel.
    EXPECT_FALSE(tested.tested());
    EXPECT_FALSE(tested.step(milliseconds(20)));
    EXPECT_EQ(tested.volumes()[0].test, VolumeTest::notTested);
    EXPECT_EQ(tested.volumes()[0].testText, "");
}

TEST_F(ReleaseTest, ATestAskedForDuringTheListingFollowsIt) {
    writeArchive(dir / "GAME.ZIP", Format::zip, {{"A.TXT", "a"}, {"B.TXT", "bb"}});
    Release release(dir / "GAME.ZIP");
    release.startTest();
    // A test that waits for the listing already counts as running, so a caller can show it at
    // once.
    EXPECT_TRUE(release.testing());
    finish(release);
    EXPECT_TRUE(release.listed());
    EXPECT_TRUE(release.tested());
    // 1 + 2 bytes. The sizes were unknown when the test was asked for, so the total has to be
    // worked out after the listing.
    EXPECT_EQ(release.testProgress().bytesTotal, 3);
    EXPECT_EQ(testTexts(release), (std::vector<std::string>{"OK"}));
}

TEST_F(ReleaseTest, ARootDizOfALaterVolumeDoesNotReplaceTheFirstVolumesInAFolder) {
    writeArchive(dir / "GAME1.ZIP", Format::zip,
                 {{"SETUP.EXE", "setup"}, {"DOCS/FILE_ID.DIZ", "first disk, in a folder\r\n"}});
    writeArchive(dir / "GAME2.ZIP", Format::zip, {{"FILE_ID.DIZ", "second disk, in the root\r\n"}});
    Release release(dir / "GAME1.ZIP");
    finish(release);
    // The volume's place in the set decides first, and root or folder only between entries of the
    // same volume.
    EXPECT_EQ(release.fileId().volumeName, "GAME1.ZIP");
    EXPECT_EQ(release.fileId().entryName, "DOCS/FILE_ID.DIZ");
    EXPECT_EQ(release.fileId().lines, (std::vector<std::string>{"first disk, in a folder"}));
}

TEST_F(ReleaseTest, AnEncryptedDizIsNamedAndAReadableOneWinsOverIt) {
    writeArchive(dir / "LOCKED.ZIP", Format::zip,
                 {{"FILE_ID.DIZ", "secret\r\n"}, {"GAME.EXE", "MZ"}}, "zip:encryption=zipcrypt",
                 "secret");
    Release locked(dir / "LOCKED.ZIP");
    finish(locked);
    EXPECT_TRUE(locked.fileIdKnown());
    EXPECT_TRUE(locked.fileId().present());
    // Present but unreadable: the entry is named and flagged, while its lines and the description
    // stay empty.
    EXPECT_TRUE(locked.fileId().encrypted);
    EXPECT_EQ(locked.fileId().entryName, "FILE_ID.DIZ");
    EXPECT_TRUE(locked.fileId().lines.empty());
    EXPECT_EQ(locked.description(), "");

    writeArchive(dir / "SET1.ZIP", Format::zip, {{"FILE_ID.DIZ", "secret\r\n"}},
                 "zip:encryption=zipcrypt", "secret");
    writeArchive(dir / "SET2.ZIP", Format::zip, {{"FILE_ID.DIZ", "plain\r\n"}});
    Release set(dir / "SET1.ZIP");
    finish(set);
    // The encrypted one is a last resort: SET2.ZIP comes later in the set, but its DIZ can be
    // read.
    EXPECT_FALSE(set.fileId().encrypted);
    EXPECT_EQ(set.fileId().volumeName, "SET2.ZIP");
    EXPECT_EQ(set.fileId().lines, (std::vector<std::string>{"plain"}));
}

TEST_F(ReleaseTest, TheTestGivesEachFileItsCrc32) {
    writeArchive(dir / "GAME.ZIP", Format::zip,
                 {{"CHECK.TXT", "123456789"},
                  {"EMPTY.TXT", ""},
                  {"DIR/", "", jan1st1990, true},
                  {"BIG.DAT", noise(200000)}});
    writeArchive(dir / "GAME.TGZ", Format::tarGz, {{"CHECK.TXT", "123456789"}});
    for (const char* name : {"GAME.ZIP", "GAME.TGZ"}) {
        SCOPED_TRACE(name);
        Release release(dir / name);
        finish(release);
        // Not known before a test has read the data.
        EXPECT_EQ(release.entries().crc32(0), std::nullopt);
        release.startTest();
        finish(release);
        // The check value of CRC-32 over "123456789".
        EXPECT_EQ(release.entries().crc32(0), 0xCBF43926u);
        EXPECT_EQ(release.entries()[0].crc32, 0xCBF43926u);
    }
    Release zip(dir / "GAME.ZIP");
    listAndTest(zip);
    ASSERT_EQ(zip.entries().count(), 3u);
    // The CRC-32 of no bytes is 0. That is a known value and must not be confused with an unknown
    // CRC, which is nullopt.
    EXPECT_EQ(zip.entries().crc32(1), 0u);  // no data at all
    EXPECT_NE(zip.entries().crc32(2), std::nullopt);

    // An encrypted file's data is not read: its CRC stays unknown.
    writeArchive(dir / "LOCKED.ZIP", Format::zip, {{"CHECK.TXT", "123456789"}},
                 "zip:encryption=zipcrypt", "secret");
    Release locked(dir / "LOCKED.ZIP");
    listAndTest(locked);
    EXPECT_EQ(locked.entries().crc32(0), std::nullopt);
}

TEST_F(ReleaseTest, TheListingsProgressIsTheArchivesBytesRead) {
    std::vector<TestFile> files;
    for (int i = 0; i < 40; ++i) files.push_back({numbered("PART", i, ".DAT"), noise(20000, i)});
    writeArchive(dir / "GAME.TGZ", Format::tarGz, files);
    writeArchive(dir / "GAME1.ZIP", Format::zip, {{"A.TXT", noise(3000)}});
    writeArchive(dir / "GAME2.ZIP", Format::zip, {{"B.TXT", noise(5000)}});
    for (const char* name : {"GAME.TGZ", "GAME1.ZIP"}) {
        SCOPED_TRACE(name);
        Release release(dir / name);
        int64_t total = 0;
        // The sizes of the archive files themselves, known before the first step. The listing's
        // progress is measured in these, whereas a test counts unpacked bytes. For GAME1.ZIP the
        // total spans both volumes.
        for (const ReleaseVolume& v : release.volumes()) total += v.size;
        int64_t last = 0;
        while (release.step(milliseconds(1))) {
            const ListProgress p = release.listProgress();
            EXPECT_EQ(p.bytesTotal, total);
            EXPECT_GE(p.bytesRead, last);
            EXPECT_LE(p.bytesRead, p.bytesTotal);
            last = p.bytesRead;
        }
        // A volume's reader reads it to its end, however far the last header is.
        EXPECT_GT(release.listProgress().bytesRead, 0);
        EXPECT_LE(release.listProgress().bytesRead, total);
    }
}

TEST_F(ReleaseTest, ASolid7ZipIsListedBeforeItsDizIsRead) {
    // The DIZ last in one solid block, behind megabytes of data: its listing is read from
    // the headers at once, the DIZ only by unpacking all that.
    std::vector<TestFile> files;
    // Four files of 2 MB each, so 8 MB must be unpacked before the DIZ is reached.
    for (int i = 0; i < 4; ++i) files.push_back({numbered("PART", i, ".DAT"), noise(2 << 20, i)});
    files.push_back({"FILE_ID.DIZ", "GAME v1.0 - solid\r\n"});
    archive* a = archive_write_new();
    archive_write_set_format_7zip(a);
    ASSERT_EQ(archive_write_set_options(a, "7zip:compression=deflate"), ARCHIVE_OK);
    ASSERT_EQ(archive_write_open_filename(a, (dir / "GAME.7Z").c_str()), ARCHIVE_OK);
    for (const TestFile& f : files) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, f.name.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_size(e, static_cast<la_int64_t>(f.data.size()));
        archive_write_header(a, e);
        archive_write_data(a, f.data.data(), f.data.size());
        archive_entry_free(e);
    }
    ASSERT_EQ(archive_write_close(a), ARCHIVE_OK);
    archive_write_free(a);

    Release release(dir / "GAME.7Z");
    // Stops the moment the listing is complete. finish() would go on and read the DIZ too, and the
    // state between the two could not be seen.
    while (!release.listed() && release.step(milliseconds(1))) {
    }
    ASSERT_TRUE(release.listed());
    EXPECT_EQ(release.entries().count(), 5u);
    EXPECT_FALSE(release.fileIdKnown());
    // Stopped (the window closed), it is read by the next steps (F3 again).
    release.stop();
    EXPECT_FALSE(release.fileIdKnown());
    finish(release);
    EXPECT_TRUE(release.fileIdKnown());
    EXPECT_EQ(release.fileId().lines, (std::vector<std::string>{"GAME v1.0 - solid"}));
    EXPECT_EQ(release.description(), "GAME v1.0 - solid");

    // A test asked for meanwhile goes first; the DIZ follows it.
    Release tested(dir / "GAME.7Z");
    while (!tested.listed() && tested.step(milliseconds(1))) {
    }
    // Asked for while the DIZ is still unread. finish() must then carry both to their end, so the
    // test may not make the DIZ be forgotten.
    tested.startTest();
    finish(tested);
    EXPECT_TRUE(tested.tested());
    EXPECT_EQ(testTexts(tested), (std::vector<std::string>{"OK"}));
    EXPECT_TRUE(tested.fileIdKnown());
    EXPECT_EQ(tested.fileId().lines, (std::vector<std::string>{"GAME v1.0 - solid"}));
}

TEST_F(ReleaseTest, TheWorkerWakesTheCallerAndEndsWithItsRelease) {
    std::vector<TestFile> files;
    for (int i = 0; i < 2000; ++i) files.push_back({numbered("F", i), noise(100, i)});
    writeArchive(dir / "MANY.ZIP", Format::zip, files);
    // Atomic because the wake is called on the worker's thread. It is declared outside the block
    // so that it outlives the Release, whose worker holds a reference to it.
    std::atomic<int> wakes{0};
    {
        Release release(dir / "MANY.ZIP");
        release.setWake([&wakes] { ++wakes; });
        finish(release);
        EXPECT_GE(wakes.load(), 1);  // at the end at least
        const int afterListing = wakes.load();
        // T, Esc, T: the second test starts once the first has stopped; both wake.
        release.startTest();
        EXPECT_TRUE(release.step(milliseconds(0)));
        release.cancel();
        // Asked for again right after the cancel, without a step between, when the first worker
        // may still be ending. The new test has to wait for that and then run in full.
        release.startTest();
        finish(release);
        EXPECT_TRUE(release.tested());
        EXPECT_GT(wakes.load(), afterListing);
        // A test left running when the release goes is stopped and waited for.
        release.startTest();
        // Gets the test going, so that the end of the block destroys a Release with work in
        // progress.
        EXPECT_TRUE(release.step(milliseconds(0)));
    }
    const int atEnd = wakes.load();
    // Gives a worker that had been left behind time to call the wake and so change the count taken
    // after the destructor.
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(wakes.load(), atEnd);  // nothing runs after the release is gone
}

}  // namespace
