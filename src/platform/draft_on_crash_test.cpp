// The draft a crash writes, called here as the fatal-signal handler calls it.
#include "platform/draft_on_crash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class DraftOnCrashTest : public testing::Test {
protected:
    void SetUp() override {
        char folderTemplate[] = "/tmp/qc-draft-XXXXXX";
        ASSERT_NE(::mkdtemp(folderTemplate), nullptr);
        folder = folderTemplate;
        draft = (folder / "GAME.QC.save").string();
    }
    void TearDown() override {
        draft_on_crash::drop();
        fs::remove_all(folder);
    }

    // writeNow then tellNow, as the handler calls them; answers what tellNow said.
    std::string crash(bool& wrote) {
        const int saved = ::dup(STDERR_FILENO);
        const fs::path said = folder / "said";
        const int to = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(to, STDERR_FILENO);
        ::close(to);
        wrote = draft_on_crash::writeNow();
        draft_on_crash::tellNow();
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        const std::string text = contents(said);
        fs::remove(said);
        return text;
    }
    // The names in the folder besides the draft.
    std::string others() {
        std::string names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path() != draft) names += entry.path().filename().string() + " ";
        }
        return names;
    }

    fs::path folder;
    std::string draft;
};

TEST_F(DraftOnCrashTest, TheLastCopyKeptIsWrittenAndSaysSo) {
    bool wrote = true;
    EXPECT_EQ(crash(wrote), "");
    EXPECT_FALSE(wrote) << "nothing kept yet";
    EXPECT_FALSE(fs::exists(draft));

    // Round after round, as the program keeps copies and a handler takes them: each time
    // the newest whole copy, never a mix, and nothing left beside it.
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        for (int batch = 1; batch <= round; ++batch) {
            draft_on_crash::keepReady(
                draft, "round " + std::to_string(round) + " batch " + std::to_string(batch),
                "saved\n", "not saved\n");
        }
        EXPECT_EQ(crash(wrote), "saved\n");
        EXPECT_TRUE(wrote);
        EXPECT_EQ(contents(draft),
                  "round " + std::to_string(round) + " batch " + std::to_string(round));
        EXPECT_EQ(others(), "");
        EXPECT_FALSE(draft_on_crash::writeNow()) << "taken once";
    }
}

TEST_F(DraftOnCrashTest, ADroppedDraftIsNotWritten) {
    draft_on_crash::keepReady(draft, "Zed", "saved\n", "not saved\n");
    draft_on_crash::drop();
    bool wrote = true;
    EXPECT_EQ(crash(wrote), "");
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(fs::exists(draft));
}

TEST_F(DraftOnCrashTest, ALinkInTheDraftsPlaceIsReplacedNotFollowed) {
    const fs::path elsewhere = folder / "elsewhere";
    std::ofstream(elsewhere) << "not ours";
    fs::create_symlink(elsewhere, draft);
    draft_on_crash::keepReady(draft, "Zed", "saved\n", "not saved\n");
    bool wrote = false;
    EXPECT_EQ(crash(wrote), "saved\n");
    EXPECT_FALSE(fs::is_symlink(draft));
    EXPECT_EQ(contents(draft), "Zed");
    EXPECT_EQ(contents(elsewhere), "not ours");
}

TEST_F(DraftOnCrashTest, ADraftThatCannotBeWrittenSaysSoAndLeavesNothing) {
    const std::string nowhere = (folder / "gone" / "GAME.QC.save").string();
    draft_on_crash::keepReady(nowhere, "Zed", "saved\n", "not saved\n");
    bool wrote = false;
    EXPECT_EQ(crash(wrote), "not saved\n");
    EXPECT_TRUE(wrote) << "there was a draft to write";
    EXPECT_EQ(others(), "");
    // A folder at the draft's name: the rename fails, the new file goes again.
    fs::create_directory(draft);
    draft_on_crash::keepReady(draft, "Zed", "saved\n", "not saved\n");
    EXPECT_EQ(crash(wrote), "not saved\n");
    EXPECT_TRUE(fs::is_directory(draft));
    EXPECT_EQ(others(), "");
}

}  // namespace
