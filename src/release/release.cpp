#include "release/release.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>

#include "release/release_text.h"
#include "release/volume_names.h"
#include "util/dates.h"

namespace {

using Clock = std::chrono::steady_clock;

// The one buffer the test streams every file's data through, and the library's read block.
constexpr std::size_t dataBufferSize = 64 * 1024;
constexpr std::size_t readBlockSize = 64 * 1024;
// A FILE_ID.DIZ of 10 lines of 45 characters is under 500 bytes; more than this is only
// looked at to know that it was cut.
constexpr std::size_t fileIdReadLimit = 8 * 1024;

const char* const notAnArchive = "not an archive the library reads";

// The formats read, named one by one: not the "all" set, whose mtree reader opens the files
// an mtree text names. The filters are those Debian's library does itself (no external
// decompressor is started for a file of the release).
struct Archive {
    archive* handle = nullptr;
    Archive() = default;
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    ~Archive() { close(); }
    void close() {
        if (handle) archive_read_free(handle);
        handle = nullptr;
    }
    explicit operator bool() const { return handle != nullptr; }
};

archive* newReader() {
    archive* a = archive_read_new();
    if (!a) return nullptr;
    archive_read_support_format_7zip(a);
    archive_read_support_format_ar(a);
    archive_read_support_format_cab(a);
    archive_read_support_format_cpio(a);
    archive_read_support_format_iso9660(a);
    archive_read_support_format_lha(a);
    archive_read_support_format_rar(a);
    archive_read_support_format_rar5(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_xar(a);
    archive_read_support_format_zip(a);
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_compress(a);
    archive_read_support_filter_xz(a);
    archive_read_support_filter_lzma(a);
    archive_read_support_filter_lzip(a);
    archive_read_support_filter_zstd(a);
    return a;
}

// The library's message as one line fit to show.
std::string errorLine(archive* a, const char* fallback = "unreadable") {
    const char* message = a ? archive_error_string(a) : nullptr;
    std::string text = message && *message ? message : fallback;
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    std::string line = cleanEntryName(text);
    while (!line.empty() && (line.back() == ' ' || line.back() == '.')) line.pop_back();
    return line;
}

// The library read the file and knows no format in it (as against a format it knows, but
// damaged or cut short). The library gives EILSEQ for a format it does not know.
bool unknownFormat(archive* a) { return a && archive_format(a) == 0 && archive_errno(a) == EILSEQ; }

std::string failureLine(archive* a) { return unknownFormat(a) ? notAnArchive : errorLine(a); }

bool mentionsCrc(const std::string& message) {
    std::string up = message;
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return up.find("CRC") != std::string::npos || up.find("CHECKSUM") != std::string::npos;
}

int32_t localDay(time_t seconds) {
    std::tm parts{};
    if (!localtime_r(&seconds, &parts)) return noDate;
    return dateToJulian(parts.tm_mon + 1, parts.tm_mday, parts.tm_year + 1900);
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::vector<std::string> regularFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* d = readdir(dir)) {
        if (d->d_type == DT_DIR) continue;
        names.emplace_back(d->d_name);
    }
    closedir(dir);
    return names;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Why the first archive cannot even be opened as a file; empty when it can.
std::string fileProblem(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? "not found" : "not readable";
    if (S_ISDIR(st.st_mode)) return "a folder, not an archive";
    if (!S_ISREG(st.st_mode)) return notAnArchive;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "not readable";
    close(fd);
    return {};
}

}  // namespace

// The archives read as one: a volume of its own, or the parts of a split archive in the
// order the library reads them.
struct ReadingUnit {
    std::vector<int> volumes;
    std::vector<int64_t> starts;  // each part's offset in the joined stream
};

// One pass through a unit: its archive, and where the pass is.
struct Pass {
    std::size_t unit = 0;
    Archive reader;
    archive_entry* entry = nullptr;  // the entry whose data is being read (test)
    std::string entryName;
    bool heldHeader = false;  // the constructor read the first header already
    int heldResult = ARCHIVE_OK;
    bool encryptedSeen = false;
    int64_t unitStartBytes = 0;
};

struct Release::State {
    std::string problem;
    std::vector<ReleaseVolume> volumes;
    std::vector<ReadingUnit> units;
    std::vector<ReleaseEntry> entries;
    ReleaseSummary summary;
    FileId fileId;
    int fileIdVolume = -1;
    bool fileIdInRoot = false;

    Pass listPass;
    bool listed = false;
    bool listCancelled = false;

    Pass testPass;
    bool testing = false;
    bool tested = false;
    bool testCancelled = false;
    int64_t bytesRead = 0;
    int64_t bytesTotal = 0;
    std::vector<int64_t> unitDeclared;  // each unit's listed bytes
    std::array<char, dataBufferSize> buffer{};

    void findVolumes(const std::string& firstPath);
    bool openUnit(Pass& pass, std::size_t unit);
    int volumeAt(const ReadingUnit& unit, int64_t position) const;
    void setUnitError(std::size_t unit, const std::string& message);
    bool listSome(Clock::time_point deadline);
    void addEntry(Pass& pass, archive_entry* entry);
    void readFileId(archive* a, const std::string& path, int volume, bool inRoot);
    void finishListing();
    bool testSome(Clock::time_point deadline);
    void endTestUnit(VolumeTest result, const std::string& text);
};

void Release::State::findVolumes(const std::string& firstPath) {
    const std::string folder = folderOf(firstPath);
    const std::string first = baseName(firstPath);
    const std::vector<VolumeName> names = volumeNames(first, regularFilesIn(folder));
    for (std::size_t i = 0; i < names.size(); ++i) {
        ReleaseVolume v;
        v.name = cleanEntryName(names[i].name);
        v.missing = names[i].missing;
        if (!v.missing) {
            // The first archive is read by the path it was given (a symlink stays one).
            v.path = i == 0 ? firstPath : joinPath(folder, names[i].name);
            struct stat st {};
            if (stat(v.path.c_str(), &st) == 0) v.size = st.st_size;
        }
        volumes.push_back(std::move(v));
    }
    const std::vector<int> order = splitReadingOrder(first, names);
    if (order.empty()) {
        for (int i = 0; i < static_cast<int>(volumes.size()); ++i)
            if (!volumes[i].missing) units.push_back({{i}, {0}});
    } else {
        ReadingUnit joined;
        int64_t offset = 0;
        for (int i : order) {
            if (volumes[i].missing) continue;
            joined.volumes.push_back(i);
            joined.starts.push_back(offset);
            offset += volumes[i].size;
        }
        units.push_back(std::move(joined));
    }
    unitDeclared.assign(units.size(), 0);
}

bool Release::State::openUnit(Pass& pass, std::size_t unit) {
    pass.unit = unit;
    pass.entry = nullptr;
    pass.heldHeader = false;
    pass.encryptedSeen = false;
    pass.reader.close();
    pass.reader.handle = newReader();
    if (!pass.reader) return false;
    const ReadingUnit& u = units[unit];
    int r;
    if (u.volumes.size() == 1) {
        r = archive_read_open_filename(pass.reader.handle, volumes[u.volumes[0]].path.c_str(),
                                       readBlockSize);
    } else {
        std::vector<const char*> paths;
        for (int v : u.volumes) paths.push_back(volumes[v].path.c_str());
        paths.push_back(nullptr);
        r = archive_read_open_filenames(pass.reader.handle, paths.data(), readBlockSize);
    }
    return r == ARCHIVE_OK;
}

int Release::State::volumeAt(const ReadingUnit& unit, int64_t position) const {
    std::size_t part = 0;
    while (part + 1 < unit.starts.size() && unit.starts[part + 1] <= position) ++part;
    return unit.volumes[part];
}

void Release::State::setUnitError(std::size_t unit, const std::string& message) {
    // A split archive's error is the set's: it shows on the part that was named.
    ReleaseVolume& v =
        volumes[*std::min_element(units[unit].volumes.begin(), units[unit].volumes.end())];
    if (v.error.empty()) v.error = message;
}

void Release::State::readFileId(archive* a, const std::string& path, int volume, bool inRoot) {
    std::string bytes;
    bool more = false;
    while (true) {
        const la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
        if (n <= 0) break;
        const std::size_t room = fileIdReadLimit - bytes.size();
        bytes.append(buffer.data(), std::min(room, static_cast<std::size_t>(n)));
        if (static_cast<std::size_t>(n) > room) {
            more = true;
            break;
        }
    }
    FileId parsed = parseFileId(bytes);
    parsed.cut = parsed.cut || (more && parsed.lines.size() >= fileIdMaxLines);
    parsed.entryName = cleanEntryName(path);
    parsed.volumeName = volumes[volume].name;
    fileId = std::move(parsed);
    fileIdVolume = volume;
    fileIdInRoot = inRoot;
}

void Release::State::addEntry(Pass& pass, archive_entry* entry) {
    if (archive_entry_filetype(entry) == AE_IFDIR) return;
    const ReadingUnit& unit = units[pass.unit];
    const int volume = unit.volumes.size() == 1
                           ? unit.volumes[0]
                           : volumeAt(unit, archive_read_header_position(pass.reader.handle));
    const char* path = archive_entry_pathname(entry);
    if (!path) path = archive_entry_pathname_utf8(entry);
    const std::string rawPath = path ? path : "";

    ReleaseEntry e;
    e.volume = volume;
    e.name = cleanEntryName(rawPath);
    e.size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    if (archive_entry_mtime_is_set(entry)) {
        e.time = archive_entry_mtime(entry);
        e.day = localDay(static_cast<time_t>(e.time));
    }
    e.encrypted = archive_entry_is_encrypted(entry) != 0;

    ReleaseVolume& v = volumes[volume];
    ++v.files;
    v.newestDay = std::max(v.newestDay, e.day);
    ++summary.files;
    summary.totalSize += e.size;
    unitDeclared[pass.unit] += e.size;
    if (e.day != noDate) {
        summary.newestDay = std::max(summary.newestDay, e.day);
        summary.oldestDay =
            summary.oldestDay == noDate ? e.day : std::min(summary.oldestDay, e.day);
    }

    bool inRoot = false;
    if (!e.encrypted && isFileIdName(rawPath, inRoot)) {
        const bool take = fileIdVolume == -1 || (fileIdVolume == volume && inRoot && !fileIdInRoot);
        if (take) readFileId(pass.reader.handle, rawPath, volume, inRoot);
    }
    entries.push_back(std::move(e));
}

void Release::State::finishListing() {
    listPass.reader.close();
    listed = true;
    if (testing) bytesTotal = summary.totalSize;
}

bool Release::State::listSome(Clock::time_point deadline) {
    while (listPass.unit < units.size()) {
        Pass& pass = listPass;
        if (!pass.reader) {
            if (!openUnit(pass, pass.unit)) {
                setUnitError(pass.unit, failureLine(pass.reader.handle));
                ++pass.unit;
                continue;
            }
        }
        archive_entry* entry = nullptr;
        int r;
        if (pass.heldHeader) {
            pass.heldHeader = false;
            r = pass.heldResult;
            entry = pass.entry;
        } else {
            r = archive_read_next_header(pass.reader.handle, &entry);
        }
        if (r == ARCHIVE_EOF || r < ARCHIVE_WARN) {
            if (r != ARCHIVE_EOF) setUnitError(pass.unit, failureLine(pass.reader.handle));
            pass.reader.close();
            ++pass.unit;
        } else {
            addEntry(pass, entry);
        }
        if (Clock::now() >= deadline) break;
    }
    if (listPass.unit >= units.size()) finishListing();
    return !listed;
}

void Release::State::endTestUnit(VolumeTest result, const std::string& text) {
    for (int v : units[testPass.unit].volumes) {
        volumes[v].test = result;
        volumes[v].testText = text;
    }
    // A unit that ended early still counts whole, so the bar reaches its end.
    bytesRead = std::max(bytesRead, testPass.unitStartBytes + unitDeclared[testPass.unit]);
    testPass.reader.close();
    testPass.entry = nullptr;
    ++testPass.unit;
    testPass.unitStartBytes = bytesRead;
}

bool Release::State::testSome(Clock::time_point deadline) {
    Pass& pass = testPass;
    while (pass.unit < units.size()) {
        if (!pass.reader) {
            const std::size_t unit = pass.unit;
            const int64_t start = pass.unitStartBytes;
            if (!openUnit(pass, unit)) {
                pass.unitStartBytes = start;
                endTestUnit(VolumeTest::failed, failureLine(pass.reader.handle));
                continue;
            }
            pass.unitStartBytes = start;
        }
        archive* a = pass.reader.handle;
        if (pass.entry) {
            const la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
            if (n > 0) {
                bytesRead += n;
            } else if (n == 0) {
                pass.entry = nullptr;
            } else {
                const std::string message = errorLine(a);
                if (mentionsCrc(message))
                    endTestUnit(VolumeTest::badCrc, "bad CRC: " + pass.entryName);
                else
                    endTestUnit(VolumeTest::failed, message);
            }
        } else {
            archive_entry* entry = nullptr;
            const int r = archive_read_next_header(a, &entry);
            if (r == ARCHIVE_EOF) {
                if (pass.encryptedSeen)
                    endTestUnit(VolumeTest::encrypted, "encrypted: not tested");
                else
                    endTestUnit(VolumeTest::ok, "OK");
            } else if (r < ARCHIVE_WARN) {
                if (archive_read_has_encrypted_entries(a) > 0)
                    endTestUnit(VolumeTest::encrypted, "encrypted: not tested");
                else
                    endTestUnit(VolumeTest::failed, failureLine(a));
            } else if (archive_entry_is_encrypted(entry)) {
                pass.encryptedSeen = true;  // its data is skipped with the next header
            } else if (archive_entry_filetype(entry) != AE_IFDIR) {
                const char* path = archive_entry_pathname(entry);
                if (!path) path = archive_entry_pathname_utf8(entry);
                pass.entry = entry;
                pass.entryName = cleanEntryName(path ? path : "");
            }
        }
        if (Clock::now() >= deadline) break;
    }
    if (pass.unit >= units.size()) {
        testing = false;
        tested = true;
    }
    return testing;
}

Release::Release(const std::string& firstPath) : state_(std::make_unique<State>()) {
    State& s = *state_;
    const std::string shown = cleanEntryName(baseName(firstPath));
    if (std::string why = fileProblem(firstPath); !why.empty()) {
        s.problem = shown + ": " + why;
        s.listed = true;
        return;
    }
    s.findVolumes(firstPath);
    // The first header tells whether the library knows the archive at all; it is kept
    // for the listing, which goes on from it. A known format that is damaged is still
    // shown, with its error.
    Pass& pass = s.listPass;
    if (s.openUnit(pass, 0)) {
        pass.heldResult = archive_read_next_header(pass.reader.handle, &pass.entry);
        pass.heldHeader = true;
    }
    if (!unknownFormat(pass.reader.handle)) {
        if (!pass.heldHeader) pass.reader.close();  // the listing opens it again for its error
        return;
    }
    s.problem = shown + ": " + notAnArchive;
    s.volumes.clear();
    s.units.clear();
    s.listPass.reader.close();
    s.listed = true;
}

Release::~Release() = default;

const std::string& Release::problem() const { return state_->problem; }
const std::vector<ReleaseVolume>& Release::volumes() const { return state_->volumes; }

int Release::volumesFound() const {
    return static_cast<int>(std::count_if(state_->volumes.begin(), state_->volumes.end(),
                                          [](const ReleaseVolume& v) { return !v.missing; }));
}

const std::vector<ReleaseEntry>& Release::entries() const { return state_->entries; }
ReleaseSummary Release::summary() const { return state_->summary; }
const FileId& Release::fileId() const { return state_->fileId; }
std::string Release::description() const { return fileIdDescription(state_->fileId); }

bool Release::step(std::chrono::milliseconds budget) {
    State& s = *state_;
    const Clock::time_point deadline = Clock::now() + budget;
    if (!s.listed && s.listSome(deadline)) return true;
    if (s.testing) {
        if (Clock::now() >= deadline) return true;
        return s.testSome(deadline);
    }
    return false;
}

bool Release::listed() const { return state_->listed; }

ListProgress Release::listProgress() const {
    const State& s = *state_;
    ListProgress p;
    p.entries = static_cast<int64_t>(s.entries.size());
    if (s.listPass.unit < s.units.size()) p.volume = s.units[s.listPass.unit].volumes.front();
    return p;
}

void Release::startTest() {
    State& s = *state_;
    if (!s.problem.empty()) return;
    for (ReleaseVolume& v : s.volumes) {
        v.test = VolumeTest::notTested;
        v.testText.clear();
    }
    s.testPass.reader.close();
    s.testPass.entry = nullptr;
    s.testPass.unit = 0;
    s.testPass.unitStartBytes = 0;
    s.bytesRead = 0;
    s.bytesTotal = s.summary.totalSize;
    s.testing = true;
    s.tested = false;
    s.testCancelled = false;
}

void Release::cancel() {
    State& s = *state_;
    if (!s.listed) {
        s.listCancelled = true;
        s.finishListing();
    }
    if (s.testing) {
        s.testing = false;
        s.testCancelled = true;
        s.testPass.reader.close();
        s.testPass.entry = nullptr;
    }
}

bool Release::listCancelled() const { return state_->listCancelled; }
bool Release::testing() const { return state_->testing; }
bool Release::tested() const { return state_->tested; }
bool Release::testCancelled() const { return state_->testCancelled; }

TestProgress Release::testProgress() const {
    const State& s = *state_;
    TestProgress p;
    p.bytesTotal = s.bytesTotal;
    p.bytesRead = std::min(s.bytesRead, s.bytesTotal);
    if (s.testPass.unit < s.units.size()) {
        const ReadingUnit& unit = s.units[s.testPass.unit];
        p.volumeName = s.volumes[unit.volumes.front()].name;
    }
    return p;
}
