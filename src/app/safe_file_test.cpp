#include "app/safe_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "app/test_support.h"

namespace {

using app_test::readFile;
using app_test::writeFile;
namespace fs = std::filesystem;

// Every name in the folder, so a leftover new file shows by name.
std::set<std::string> namesIn(const fs::path& folder) {
    // The set makes the comparison independent of the order in which the directory is read. The
    // iterator leaves out only the entries for the folder itself and its parent, so a temporary
    // file, whose name starts with a dot, is listed.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A folder for the target and one "elsewhere" for what links point to.
class FileReplacementTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path.empty());
        base = scratch.path;
        fs::create_directory(here());
        fs::create_directory(elsewhere());
    }

public:
    // Public because the functions in the table of cases reach the fixture through a reference to
    // this base class, which gives a test no access to protected members.
    fs::path here() const { return base / "here"; }
    fs::path elsewhere() const { return base / "elsewhere"; }
    std::string target() const { return (here() / "GAME.QC").string(); }

protected:
    app_test::ScratchFolder scratch{"qcreview-safe"};
    fs::path base;
};

// Three outcomes are told apart: a missing target, a file or a link ends as a regular file with
// the new contents, a directory is refused with EISDIR, and a fifo with EEXIST. In the refused
// cases the name is still listed afterwards, but as what it was before.
TEST_F(FileReplacementTest, WhatStandsAtTheTarget) {
    struct Case {
        const char* name;
        std::function<void(const FileReplacementTest&)> before;
        int error;
        std::set<std::string> namesAfter;  // in the target's folder
    };
    const Case cases[] = {
        {"nothing", [](const auto&) {}, 0, {"GAME.QC"}},
        {"an old report",
         [](const auto& t) { writeFile(t.target(), std::string(5000, 'x')); },
         0,
         {"GAME.QC"}},
        {"a link to a file elsewhere",
         [](const auto& t) {
             writeFile(t.elsewhere() / "victim", "precious");
             fs::create_symlink(t.elsewhere() / "victim", t.target());
         },
         0,
         {"GAME.QC"}},
        {"a dangling link",
         [](const auto& t) { fs::create_symlink(t.elsewhere() / "planted", t.target()); },
         0,
         {"GAME.QC"}},
        {"a directory",
         [](const auto& t) { fs::create_directory(t.target()); },
         EISDIR,
         {"GAME.QC"}},
        {"a fifo",
         [](const auto& t) { ASSERT_EQ(::mkfifo(t.target().c_str(), 0600), 0); },
         EEXIST,
         {"GAME.QC"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both folders are made anew, since the earlier case leaves its target and perhaps a
        // victim behind. Removing the tree deletes a link itself and does not follow it.
        fs::remove_all(here());
        fs::remove_all(elsewhere());
        fs::create_directory(here());
        fs::create_directory(elsewhere());
        c.before(*this);
        // symlink_status looks at the entry itself; following the link would report the type of
        // the victim instead.
        const fs::file_type typeBefore = fs::symlink_status(target()).type();

        EXPECT_EQ(replaceFile(target(), "new report\r\n"), c.error);

        EXPECT_EQ(namesIn(here()), c.namesAfter);
        if (c.error == 0) {
            EXPECT_EQ(fs::symlink_status(target()).type(), fs::file_type::regular);
            EXPECT_EQ(readFile(target()), "new report\r\n");
        } else {
            EXPECT_EQ(fs::symlink_status(target()).type(), typeBefore);
        }
        // Nothing written where a link pointed, and nothing made there.
        if (fs::exists(elsewhere() / "victim")) {
            EXPECT_EQ(readFile(elsewhere() / "victim"), "precious");
        }
        EXPECT_FALSE(fs::exists(elsewhere() / "planted"));
    }
}

TEST_F(FileReplacementTest, TheNewFileTakesTheUmask) {
    // The new file asks for 0666, and without the bits of 027 that leaves 0640. The umask belongs
    // to the whole process, so it is put back before an assertion can end the test.
    const mode_t previous = ::umask(027);
    EXPECT_EQ(replaceFile(target(), "x"), 0);
    ::umask(previous);
    struct stat status {};
    ASSERT_EQ(::stat(target().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

// Writes through the class and straight to its descriptor share one file position, so the pieces
// follow each other. An empty piece makes no system call and answers 0.
TEST_F(FileReplacementTest, WriteByWriteThenCommit) {
    writeFile(target(), "old");
    FileReplacement file(target());
    ASSERT_EQ(file.error(), 0);
    ASSERT_GE(file.fd(), 0);
    EXPECT_EQ(file.write("first "), 0);
    EXPECT_EQ(file.write(""), 0);
    EXPECT_EQ(::write(file.fd(), "second", 6), 6);
    // Until the commit the old report stands, the new one beside it.
    EXPECT_EQ(readFile(target()), "old");
    EXPECT_EQ(fs::path(file.temporaryPath()).parent_path(), here());
    EXPECT_EQ(readFile(file.temporaryPath()), "first second");
    EXPECT_EQ(file.commit(), 0);
    EXPECT_EQ(readFile(target()), "first second");
    EXPECT_EQ(namesIn(here()), std::set<std::string>{"GAME.QC"});
}

TEST_F(FileReplacementTest, LeftWithoutACommitNothingChanges) {
    writeFile(target(), "old");
    std::string temporary;
    {
        FileReplacement file(target());
        ASSERT_EQ(file.error(), 0);
        file.write("half a rep");
        // Copied, because the object and its path are gone when the name is looked for after the
        // block.
        temporary = file.temporaryPath();
        EXPECT_TRUE(fs::exists(temporary));
    }
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(readFile(target()), "old");

    FileReplacement abandoned(target());
    abandoned.write("half");
    abandoned.abandon();
    abandoned.abandon();
    // abandon() had no earlier error to keep, so it recorded ECANCELED; commit() answers that and
    // never gets to the rename.
    EXPECT_NE(abandoned.commit(), 0);
    EXPECT_EQ(readFile(target()), "old");
    EXPECT_EQ(namesIn(here()), std::set<std::string>{"GAME.QC"});
}

// A missing folder passes the check of the target, because lstat gives the same ENOENT as for a
// missing file; it is the creation of the new file that fails. Later calls repeat that first
// errno. A target ending in a slash is refused before the file system is asked.
TEST_F(FileReplacementTest, AFolderThatIsNotThereIsSaid) {
    FileReplacement file((here() / "missing" / "GAME.QC").string());
    EXPECT_EQ(file.error(), ENOENT);
    EXPECT_EQ(file.fd(), -1);
    EXPECT_EQ(file.write("x"), ENOENT);
    EXPECT_EQ(file.commit(), ENOENT);
    EXPECT_EQ(replaceFile(here().string() + "/", "x"), EISDIR);
    EXPECT_TRUE(fs::is_empty(here()));
}

// A file-size limit cuts the write short, then fails it with EFBIG (with SIGXFSZ left at
// its default the program would be killed instead). The limit is the process's own, so it
// is set in a child.
TEST_F(FileReplacementTest, AFileSizeLimitFailsTheWriteAndKeepsTheOldFile) {
    // Of the 1000 bytes the first write takes 100, and the loop's next one fails with EFBIG. The
    // child hands that errno back as its exit status; 255 means the limit could not be set.
    writeFile(target(), "the earlier review");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{100, 100};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(255);
        ::_exit(replaceFile(target(), std::string(1000, 'r')));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), EFBIG);
    EXPECT_EQ(readFile(target()), "the earlier review");
    EXPECT_EQ(namesIn(here()), std::set<std::string>{"GAME.QC"});
}

TEST_F(FileReplacementTest, AFailedWriteIsKeptUntilTheCommit) {
    writeFile(target(), "old");
    FileReplacement file(target());
    ASSERT_EQ(file.error(), 0);
    // The descriptor taken away under the writer: the next write fails.
    ::close(file.fd());
    EXPECT_EQ(file.write("x"), EBADF);
    // This write is not tried at all: the kept error is answered at once.
    EXPECT_EQ(file.write("y"), EBADF);
    EXPECT_EQ(file.error(), EBADF);
    // commit() closes the same descriptor number once more, so nothing may be opened between the
    // close above and this call, or that file would be closed instead.
    EXPECT_EQ(file.commit(), EBADF);
    EXPECT_EQ(readFile(target()), "old");
    EXPECT_EQ(namesIn(here()), std::set<std::string>{"GAME.QC"});
}

// Something takes the target's place while the new file is written: the rename fails, the
// newcomer stays, the new file goes.
TEST_F(FileReplacementTest, ARenameThatFailsIsSaidAsSuch) {
    FileReplacement file(target());
    ASSERT_EQ(file.error(), 0);
    EXPECT_EQ(file.write("complete"), 0);
    // Comes after the constructor has looked at the target, which was missing then, so only the
    // rename can find the directory.
    fs::create_directory(target());
    EXPECT_EQ(file.commit(), EISDIR);
    EXPECT_TRUE(file.renameFailed());
    EXPECT_TRUE(fs::is_directory(target()));
    EXPECT_EQ(namesIn(here()), std::set<std::string>{"GAME.QC"});

    // A failed write is no failed rename.
    FileReplacement other((here() / "OTHER.QC").string());
    ::close(other.fd());
    other.write("x");
    // With an error already kept, commit() skips the rename, so renameFailed() stays false and
    // tells the two kinds of failure apart.
    EXPECT_EQ(other.commit(), EBADF);
    EXPECT_FALSE(other.renameFailed());
}

// ---- the edges, with the file system's calls made to fail

// Puts the calls in for the test's scope, the system's own back afterwards.
class CallsInUse {
public:
    explicit CallsInUse(const FileSystemCalls& calls) : calls_(calls) {
        useFileSystemCalls(&calls_);
    }
    ~CallsInUse() { useFileSystemCalls(); }
    CallsInUse(const CallsInUse&) = delete;
    CallsInUse& operator=(const CallsInUse&) = delete;

private:
    FileSystemCalls calls_;
};

// Another process takes each name first: the file it made there stays as it was.
std::set<std::string> namesTakenFirst;
int openAfterAnotherTookTheName(const char* path, int flags, mode_t mode) {
    if (namesTakenFirst.size() < 3) {
        namesTakenFirst.insert(path);
        writeFile(path, "someone else's");
    }
    return ::open(path, flags, mode);
}

TEST_F(FileReplacementTest, AFileAlreadyAtTheNewFilesNameStaysUntouched) {
    FileSystemCalls calls = fileSystemCalls();
    calls.open = openAfterAnotherTookTheName;
    const CallsInUse inUse(calls);
    namesTakenFirst.clear();
    writeFile(target(), "old");
    EXPECT_EQ(replaceFile(target(), "new"), 0);
    EXPECT_EQ(readFile(target()), "new");
    ASSERT_EQ(namesTakenFirst.size(), 3u);
    for (const std::string& taken : namesTakenFirst) {
        EXPECT_EQ(readFile(taken), "someone else's") << taken;
    }
    EXPECT_EQ(namesIn(here()).size(), 4u);  // the target and the three others' files
}

TEST_F(FileReplacementTest, AFailedFsyncOrCloseIsSaidAndReplacesNothing) {
    struct Case {
        const char* name;
        FileSystemCalls calls;
        int error;
    };
    FileSystemCalls badFsync = fileSystemCalls();
    badFsync.fsync = app_test::badDiskFsync;
    FileSystemCalls badClose = fileSystemCalls();
    badClose.close = app_test::overQuotaClose;
    const Case cases[] = {{"fsync", badFsync, EIO}, {"close", badClose, EDQUOT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(target(), "old");
        const CallsInUse inUse(c.calls);
        FileReplacement file(target());
        ASSERT_EQ(file.error(), 0);
        EXPECT_EQ(file.write("complete"), 0);
        EXPECT_EQ(file.commit(), c.error);
        EXPECT_EQ(file.error(), c.error);
        EXPECT_FALSE(file.renameFailed());
        EXPECT_EQ(readFile(target()), "old");
        EXPECT_EQ(namesIn(here()), std::set<std::string>{"GAME.QC"});
    }
}

TEST_F(FileReplacementTest, AnAbandonedReplacementSaysCancelled) {
    writeFile(target(), "old");
    FileReplacement file(target());
    ASSERT_EQ(file.error(), 0);
    file.abandon();
    EXPECT_EQ(file.error(), ECANCELED);
    EXPECT_EQ(file.commit(), ECANCELED);
    EXPECT_EQ(readFile(target()), "old");
}

// A name that ends in "/" names a directory, whatever stands there: nothing is made.
TEST_F(FileReplacementTest, ATargetEndingInASlashIsADirectory) {
    EXPECT_EQ(replaceFile(target() + "/", "x"), EISDIR);  // nothing there
    writeFile(target(), "old");
    EXPECT_EQ(replaceFile(target() + "/", "x"), EISDIR);  // a file there
    EXPECT_EQ(readFile(target()), "old");
    EXPECT_EQ(namesIn(here()), std::set<std::string>{"GAME.QC"});
}

}  // namespace
