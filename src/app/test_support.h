// What the application's tests share: files read and written whole, a scratch folder of
// their own, and the whole program run on a scripted platform in such a folder.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "app/locale_text.h"
#include "app/review_record.h"
#include "app/review_run.h"
#include "platform/code_page.h"
#include "platform/platform.h"
#include "platform/scripted_platform.h"

// A record as a failed comparison shows it, every field named.
inline void PrintTo(const ReviewRecord& r, std::ostream* out) {
    const auto flags = [](const auto& array) {
        std::string set;
        for (std::size_t i = 1; i < array.size(); ++i) {
            if (array[i]) set += (set.empty() ? "" : ",") + std::to_string(i);
        }
        return "{" + set + "}";
    };
    *out << "{handle \"" << r.handle << "\", date \"" << r.date << "\", title \"" << r.title
         << "\", numberOfDisks " << r.numberOfDisks << ", description \"" << r.description
         << "\", rating " << r.rating << ", passed " << r.passed << ", reason \"" << r.reason
         << "\", systems " << flags(r.systems) << ", hardware " << flags(r.hardware)
         << ", programType \"" << r.programType << "\", comments";
    for (std::size_t i = 0; i < r.comments.size(); i += commentLineWidth + 1) {
        *out << " \"" << r.commentLine(static_cast<int>(i / (commentLineWidth + 1)) + 1) << "\"";
    }
    *out << "}";
}

namespace app_test {

namespace fs = std::filesystem;

// A picture of the screen, a row a string.
using Rows = std::vector<std::string>;

// Code page 437 text in UTF-8, so that the expected pictures read as the reviewer sees them.
inline std::string utf8(const std::string& cp437) {
    std::string out;
    for (char c : cp437) out += utf8Of(static_cast<uint8_t>(c));
    return out;
}

// The file's bytes; nothing when it cannot be read.
inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A new folder under the temporary directory, removed with all in it when this goes. path
// stays empty when no folder could be made.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix) {
        std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    fs::path path;
};

// File system calls that fail as a full disk, a bad disk, a quota or another user's file in
// a sticky directory make them, for the FileSystemCalls of a test.
inline ssize_t fullDiskWrite(int, const void*, std::size_t) {
    errno = ENOSPC;
    return -1;
}
inline int badDiskFsync(int) {
    errno = EIO;
    return -1;
}
inline int overQuotaClose(int fd) {
    ::close(fd);
    errno = EDQUOT;
    return -1;
}
inline int refusedRename(const char*, const char*) {
    errno = EPERM;
    return -1;
}

// The whole program on a scripted platform of type P, in a folder of its own (the report
// and a draft land there) made the current one; standard output goes to a file beside it.
template <typename P>
class ProgramRunTest : public testing::Test {
protected:
    explicit ProgramRunTest(const char* folderPrefix) : folderPrefix_(folderPrefix) {}

    void SetUp() override {
        installPlatform(&platform);
        folder_.emplace(folderPrefix_);
        ASSERT_FALSE(folder_->path.empty());
        base = folder_->path;
        fs::create_directory(work());
        previous_ = fs::current_path();
        fs::current_path(work());
    }
    void TearDown() override {
        if (!previous_.empty()) fs::current_path(previous_);
        folder_.reset();
    }

    // A fresh platform for one more run in the same test.
    void restart() {
        platform = P{};
        installPlatform(&platform);
    }
    // Runs the review to its end and answers the exit status.
    int runProgram(std::optional<std::string> argument = std::nullopt,
                   LocaleEncoding encoding = LocaleEncoding::utf8,
                   const ReopenedReview* reopened = nullptr) {
        const int fd = ::open((base / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        int status = -1;
        try {
            status = runReview(argument, fd, encoding, reopened);
        } catch (const ProgramEnded& ended) {
            status = ended.status;
        }
        ::close(fd);
        return status;
    }
    std::string standardOutput() { return readFile(base / "stdout"); }
    fs::path work() { return base / "work"; }

    P platform;
    fs::path base;

private:
    const char* folderPrefix_;
    std::optional<ScratchFolder> folder_;
    fs::path previous_;
};

// How RandomAnswers::text() draws its text: one time in `shapes` empty, one time full, else
// of any length between; one character in `spaceOneIn` a space.
struct TextOdds {
    int shapes = 6;
    int spaceOneIn = 4;
    bool upperCaseOnly = false;
};

// Random answers for the form, from a fixed seed so a failure repeats.
class RandomAnswers {
public:
    explicit RandomAnswers(unsigned seed) : random_(seed) {}

    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    bool coin() { return between(0, 1) == 1; }

    // Code page 437 text of printable characters (20h to FFh), spaces at either end
    // included.
    std::string text(std::size_t maxLength, TextOdds odds = {}) {
        const int shape = between(0, odds.shapes - 1);
        const std::size_t length =
            shape == 0   ? 0
            : shape == 1 ? maxLength
                         : static_cast<std::size_t>(between(1, static_cast<int>(maxLength)));
        std::string t;
        while (t.size() < length) {
            auto c =
                static_cast<char>(between(0, odds.spaceOneIn - 1) == 0 ? ' ' : between(0x20, 0xFF));
            if (odds.upperCaseOnly && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            t += c;
        }
        return t;
    }

    // What a number field can hold: up to two digits and signs, also empty or out of range.
    std::string numberText() {
        static const std::string alphabet = "0123456789+-";
        std::string t;
        const int length = between(0, 2);
        for (int i = 0; i < length; ++i) t += alphabet[static_cast<std::size_t>(between(0, 11))];
        return t;
    }

private:
    std::mt19937 random_;
};

}  // namespace app_test
