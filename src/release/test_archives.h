// Archives for the release layer's tests, made with libarchive's writer in a scratch
// folder that is removed afterwards.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace release_test {

struct TestFile {
    std::string name;
    std::string data;
    time_t time = 946728000;  // 1 January 2000, noon UTC
    bool folder = false;
};

enum class Format { zip, sevenZip, tarGz };

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qc_release_XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// `options` go to archive_write_set_options ("zip:encryption=zipcrypt"), with `passphrase`.
inline void writeArchive(const std::string& path, Format format, const std::vector<TestFile>& files,
                         const char* options = nullptr, const char* passphrase = nullptr) {
    archive* a = archive_write_new();
    switch (format) {
        case Format::zip: archive_write_set_format_zip(a); break;
        case Format::sevenZip: archive_write_set_format_7zip(a); break;
        case Format::tarGz:
            archive_write_set_format_pax_restricted(a);
            archive_write_add_filter_gzip(a);
            break;
    }
    if (options) {
        ASSERT_EQ(archive_write_set_options(a, options), ARCHIVE_OK) << archive_error_string(a);
    }
    if (passphrase) {
        ASSERT_EQ(archive_write_set_passphrase(a, passphrase), ARCHIVE_OK);
    }
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK) << archive_error_string(a);
    for (const TestFile& f : files) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, f.name.c_str());
        archive_entry_set_filetype(e, f.folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(e, f.folder ? 0755 : 0644);
        archive_entry_set_size(e, f.folder ? 0 : static_cast<la_int64_t>(f.data.size()));
        archive_entry_set_mtime(e, f.time, 0);
        // A warning is the tar writer saying that a UTF-8 name went out as raw bytes
        // under the C locale: the bytes are what the tests want.
        ASSERT_GE(archive_write_header(a, e), ARCHIVE_WARN) << archive_error_string(a);
        if (!f.folder && !f.data.empty()) {
            ASSERT_EQ(archive_write_data(a, f.data.data(), f.data.size()),
                      static_cast<la_ssize_t>(f.data.size()));
        }
        archive_entry_free(e);
    }
    ASSERT_EQ(archive_write_close(a), ARCHIVE_OK) << archive_error_string(a);
    archive_write_free(a);
}

// "PREFIX<n>SUFFIX". (GCC 12 at -O3 warns falsely about "literal" + std::to_string(n).)
inline std::string numbered(const char* prefix, int n, const char* suffix = "") {
    std::string name = prefix;
    name.append(std::to_string(n)).append(suffix);
    return name;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Text that deflate cannot squeeze to nothing, so that a flipped byte lands in real data.
inline std::string noise(std::size_t size, unsigned seed = 1) {
    std::string text(size, ' ');
    for (char& c : text) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>('A' + (seed >> 16) % 26);
    }
    return text;
}

}  // namespace release_test
