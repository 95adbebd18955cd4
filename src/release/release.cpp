#include "release/release.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <iterator>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/thread_signals.h"
#include "release/archive_library.h"
#include "release/release_entries.h"
#include "release/release_text.h"
#include "release/volume_names.h"
#include "util/dates.h"

namespace {

// The one buffer a job streams every file's data through, and the library's read block.
constexpr std::size_t dataBufferSize = 64 * 1024;
constexpr std::size_t readBlockSize = 64 * 1024;
// A FILE_ID.DIZ of 10 lines of 45 characters is under 500 bytes; more than this is only
// looked at to know that it was cut.
constexpr std::size_t fileIdReadLimit = 8 * 1024;

const char* const notAnArchive = "not an archive the library reads";

// A volume handed to the library by the job itself, in small blocks, so that a cancelled
// job ends the library's call at its next block: a solid 7-Zip's data comes out of the
// library about 64 KB a call, some 2 ms of LZMA each, which the window's closing (and the
// program's end) would otherwise wait for.
struct VolumeInput {
    int fd = -1;
    int64_t size = 0;
    const std::atomic<bool>* cancelled = nullptr;
    std::array<char, 4 * 1024> block{};

    VolumeInput() = default;
    VolumeInput(const VolumeInput&) = delete;
    VolumeInput& operator=(const VolumeInput&) = delete;
    ~VolumeInput() { closeFile(); }
    void closeFile() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

la_ssize_t inputRead(archive*, void* data, const void** buffer) {
    VolumeInput& in = *static_cast<VolumeInput*>(data);
    if (in.cancelled->load()) return ARCHIVE_FATAL;
    ssize_t n = 0;
    do {
        n = ::read(in.fd, in.block.data(), in.block.size());
    } while (n < 0 && errno == EINTR);
    *buffer = in.block.data();
    return n < 0 ? ARCHIVE_FATAL : n;
}

la_int64_t inputSkip(archive*, void* data, la_int64_t request) {
    VolumeInput& in = *static_cast<VolumeInput*>(data);
    const off_t at = ::lseek(in.fd, 0, SEEK_CUR);
    if (at < 0 || request <= 0) return 0;
    // Never past the end: the library reads what a skip says it passed over as gone.
    const int64_t skip = std::min<int64_t>(request, std::max<int64_t>(in.size - at, 0));
    return ::lseek(in.fd, skip, SEEK_CUR) < 0 ? 0 : skip;
}

la_int64_t inputSeek(archive*, void* data, la_int64_t offset, int whence) {
    const off_t at = ::lseek(static_cast<VolumeInput*>(data)->fd, offset, whence);
    return at < 0 ? ARCHIVE_FATAL : at;
}

int inputClose(archive*, void* data) {
    static_cast<VolumeInput*>(data)->closeFile();
    return ARCHIVE_OK;
}

// The formats read, named one by one: not the "all" set, whose mtree reader opens the files
// an mtree text names; and only the filters the library does itself (no external
// decompressor is ever started for a file of the release).
struct Archive {
    archive* handle = nullptr;
    std::unique_ptr<VolumeInput> input;  // where the job hands the volume over itself
    Archive() = default;
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    ~Archive() { close(); }
    void close() {
        if (handle) archiveLibrary().read_free(handle);
        handle = nullptr;
        input.reset();
    }
    explicit operator bool() const { return handle != nullptr; }
};

using FilterSupport = decltype(ArchiveLibrary::read_support_filter_gzip) ArchiveLibrary::*;
constexpr FilterSupport filters[] = {
    &ArchiveLibrary::read_support_filter_gzip,     &ArchiveLibrary::read_support_filter_bzip2,
    &ArchiveLibrary::read_support_filter_compress, &ArchiveLibrary::read_support_filter_xz,
    &ArchiveLibrary::read_support_filter_lzma,     &ArchiveLibrary::read_support_filter_lzip,
    &ArchiveLibrary::read_support_filter_zstd,
};

// Which filters the library does itself: where it lacks the code it answers with a warning
// and would start an external program instead, on the release's bytes.
const std::array<bool, std::size(filters)>& builtInFilters() {
    static const std::array<bool, std::size(filters)> builtIn = [] {
        const ArchiveLibrary& lib = archiveLibrary();
        std::array<bool, std::size(filters)> ok{};
        for (std::size_t i = 0; i < ok.size(); ++i) {
            archive* probe = lib.read_new();
            ok[i] = probe && (lib.*filters[i])(probe) == ARCHIVE_OK;
            if (probe) lib.read_free(probe);
        }
        return ok;
    }();
    return builtIn;
}

archive* newReader() {
    const ArchiveLibrary& lib = archiveLibrary();
    archive* a = lib.read_new();
    if (!a) return nullptr;
    lib.read_support_format_7zip(a);
    lib.read_support_format_ar(a);
    lib.read_support_format_cab(a);
    lib.read_support_format_cpio(a);
    lib.read_support_format_iso9660(a);
    lib.read_support_format_lha(a);
    lib.read_support_format_rar(a);
    lib.read_support_format_rar5(a);
    lib.read_support_format_tar(a);
    lib.read_support_format_xar(a);
    lib.read_support_format_zip(a);
    for (std::size_t i = 0; i < std::size(filters); ++i)
        if (builtInFilters()[i]) (lib.*filters[i])(a);
    return a;
}

// The library's message as one line fit to show.
std::string errorLine(archive* a, const char* fallback = "unreadable") {
    const char* message = a ? archiveLibrary().error_string(a) : nullptr;
    std::string text = message && *message ? message : fallback;
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    std::string line = cleanEntryName(text);
    while (!line.empty() && (line.back() == ' ' || line.back() == '.')) line.pop_back();
    return line;
}

// The library read the file and knows no format in it (as against a format it knows, but
// damaged or cut short). The library gives EILSEQ for a format it does not know.
bool unknownFormat(archive* a) {
    const ArchiveLibrary& lib = archiveLibrary();
    return a && lib.format(a) == 0 && lib.error_number(a) == EILSEQ;
}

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

// The local days of the times seen, so that each distinct time is converted once: the files
// of a release mostly share a handful of times (DOS times have two-second steps).
class DayCache {
public:
    int32_t day(time_t seconds) {
        Slot& slot = slots_[static_cast<uint64_t>(seconds) % slots_.size()];
        if (!slot.used || slot.seconds != seconds) slot = {seconds, localDay(seconds), true};
        return slot.day;
    }

private:
    struct Slot {
        time_t seconds = 0;
        int32_t day = noDate;
        bool used = false;
    };
    std::array<Slot, 256> slots_{};
};

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// An entry's path as stored: UTF-8 where the archive says so or the locale can tell,
// otherwise its raw bytes (PKZIP's names are code page 437 bytes). A name that is plain
// ASCII as stored is the same in UTF-8; asking the library for its UTF-8 form costs a
// conversion through wide characters (and an iconv_open) for every entry, most of a
// listing's own time.
std::string_view entryPath(archive_entry* entry) {
    const ArchiveLibrary& lib = archiveLibrary();
    const char* stored = lib.entry_pathname(entry);
    if (stored && isAscii(stored)) return stored;
    const char* path = lib.entry_pathname_utf8(entry);
    if (!path) path = stored ? stored : lib.entry_pathname(entry);
    return path ? path : "";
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

// The archives read as one: a volume of its own, or the parts of a split archive in the
// order the library reads them.
struct ReadingUnit {
    std::vector<int> volumes;
    std::vector<int64_t> starts;  // each part's offset in the joined stream
    int64_t bytes = 0;            // the parts' size on disk
};

// The set as found, fixed from then on: a job's thread reads it without a lock.
struct SetLayout {
    std::vector<std::string> paths;  // per volume; empty when missing
    std::vector<std::string> names;  // per volume, cleaned
    std::vector<ReadingUnit> units;
    std::vector<int> unitOf;  // per volume; -1 when missing
};

// Opens the unit for reading; with `cancelled`, a volume of its own is handed over by the
// job (VolumeInput), so that the library's call ends at the next small block once it is set.
bool openUnit(const SetLayout& layout, std::size_t unit, Archive& reader,
              const std::atomic<bool>* cancelled = nullptr) {
    reader.close();
    reader.handle = newReader();
    if (!reader) return false;
    const ArchiveLibrary& lib = archiveLibrary();
    const ReadingUnit& u = layout.units[unit];
    if (u.volumes.size() == 1 && cancelled) {
        auto input = std::make_unique<VolumeInput>();
        input->fd = ::open(layout.paths[u.volumes[0]].c_str(), O_RDONLY | O_CLOEXEC);
        if (input->fd < 0) return false;
        input->size = u.bytes;
        input->cancelled = cancelled;
        reader.input = std::move(input);
        lib.read_set_seek_callback(reader.handle, inputSeek);
        return lib.read_open2(reader.handle, reader.input.get(), nullptr, inputRead, inputSkip,
                              inputClose) == ARCHIVE_OK;
    }
    if (u.volumes.size() == 1)
        return lib.read_open_filename(reader.handle, layout.paths[u.volumes[0]].c_str(),
                                      readBlockSize) == ARCHIVE_OK;
    std::vector<const char*> paths;
    for (int v : u.volumes) paths.push_back(layout.paths[v].c_str());
    paths.push_back(nullptr);
    return lib.read_open_filenames(reader.handle, paths.data(), readBlockSize) == ARCHIVE_OK;
}

// Where the FILE_ID.DIZ chosen so far is: read at once where the data follows the header
// (a zip, a tar), or found in the listing and read afterwards where it lies apart from the
// headers (a solid 7-Zip holds them all at its end, and the file's data behind the data of
// every file before it).
struct FileIdPlace {
    std::size_t unit = 0;
    int64_t header = 0;  // its header's place among the unit's headers, from 0
    int volume = -1;
    bool inRoot = false;
    bool encrypted = false;
    std::string entryName;
};

// Whether a DIZ found at `candidate` replaces the one chosen so far: the first volume that
// holds a readable one wins, and within it one in the root over one in a folder; an
// encrypted one only stands in while there is no other.
bool betterFileId(const std::optional<FileIdPlace>& chosen, const FileIdPlace& candidate) {
    if (!chosen) return true;
    if (chosen->encrypted != candidate.encrypted) return chosen->encrypted;
    return chosen->volume == candidate.volume && candidate.inRoot && !chosen->inRoot;
}

bool dataApartFromHeaders(archive* a) {
    return (archiveLibrary().format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_7ZIP;
}

// What a job has found so far: its thread writes it, step() takes it, both under the lock.
struct Findings {
    struct Volume {
        int64_t files = 0;
        int32_t newestDay = 0;
        std::string error;
        VolumeTest test = VolumeTest::notTested;
        std::string testText;
    };
    ReleaseEntries newEntries;
    int64_t entriesListed = 0;                              // by a listing, taken or not
    std::vector<std::pair<std::size_t, uint32_t>> newCrcs;  // entry index, its CRC-32
    std::vector<Volume> volumes;
    std::optional<FileIdPlace> fileIdPlace;  // the DIZ chosen, once the listing has ended
    std::optional<FileId> fileId;            // read
    std::size_t unit = 0;                    // the unit being read
    int64_t bytesRead = 0;                   // a listing: archive bytes; a test: data bytes
    bool listed = false;                     // a listing's entries are all there
    bool fileIdTried = false;                // the DIZ apart was read, or cannot be
    bool done = false;
};

// The entries of each unit in the listing: where they start and how many there are, so a
// test can put each file's CRC-32 on its entry.
struct UnitEntries {
    std::size_t first = 0;
    std::size_t count = 0;
};

// One piece of work on the set, on the worker thread, so that no single call into the
// library (reading a directory of 100 000 entries at once, say) holds the caller up: the
// listing, the reading of a DIZ it found apart from the headers, or a test. A cancelled job ends at
// its next entry or buffer.
class Job {
public:
    enum class Kind { list, fileId, test };

    Job(std::shared_ptr<const SetLayout> layout, Kind kind, std::function<void()> wake)
        : layout_(std::move(layout)), kind_(kind), wake_(std::move(wake)) {
        findings.volumes.resize(layout_->paths.size());
    }

    void run();
    Kind kind() const { return kind_; }

    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable finished;
    Findings findings;  // under `mutex`

    // Set before run(): for a test, the bytes each unit's files are listed with (a unit that
    // ends early counts whole) and where each unit's entries are; for the DIZ alone, where
    // it is.
    std::vector<int64_t> unitDeclared;
    std::vector<UnitEntries> unitEntries;
    std::optional<FileIdPlace> fileIdPlace;

private:
    void listUnit(std::size_t unit);
    void addEntry(archive* a, std::size_t unit, int64_t header, archive_entry* entry);
    void chooseFileId(archive* a, const FileIdPlace& place);
    void readFileId(archive* a, const FileIdPlace& place);
    void readFileIdApart(const FileIdPlace& place);
    bool readThrough(archive* a);
    void testUnit(std::size_t unit);
    // The data of one file, buffer by buffer: the last read's result (0 at its end, below
    // 0 on an error), the CRC-32 of what was read in `crc`.
    la_ssize_t testData(archive* a, uint32_t& crc);
    void endTestUnit(std::size_t unit, VolumeTest result, const std::string& text);
    void setUnitError(std::size_t unit, const std::string& message);
    void publishBytes();
    // Tells the caller there is something new: at once when `now`, else at most once a frame.
    void wake(bool now);

    std::shared_ptr<const SetLayout> layout_;
    Kind kind_;
    std::function<void()> wake_;
    std::chrono::steady_clock::time_point lastWake_{};
    std::optional<FileIdPlace> chosen_;  // a listing's DIZ so far
    bool readApart_ = false;             // the chosen one lies apart: read by a job after
    int64_t bytesRead_ = 0;
    int64_t unitStart_ = 0;  // a listing: the bytes of the units before this one
    Crc32Function crc32_ = loadCrc32();
    DayCache days_;
    std::array<char, dataBufferSize> buffer_{};
};

constexpr auto wakeInterval = std::chrono::milliseconds(25);

void Job::wake(bool now) {
    if (!wake_) return;
    const auto t = std::chrono::steady_clock::now();
    if (!now && t - lastWake_ < wakeInterval) return;
    lastWake_ = t;
    wake_();
}

void Job::run() {
    if (kind_ == Kind::fileId) {
        if (fileIdPlace) readFileIdApart(*fileIdPlace);
    } else {
        for (std::size_t unit = 0; unit < layout_->units.size() && !cancelled; ++unit) {
            {
                const std::lock_guard lock(mutex);
                findings.unit = unit;
            }
            if (kind_ == Kind::list) {
                listUnit(unit);
                unitStart_ += layout_->units[unit].bytes;
            } else {
                testUnit(unit);
            }
        }
    }
    if (kind_ == Kind::list) {
        {
            const std::lock_guard lock(mutex);
            findings.unit = layout_->units.size();
            findings.listed = true;
            if (chosen_ && (readApart_ || chosen_->encrypted)) findings.fileIdPlace = chosen_;
        }
        // A DIZ that lies apart is read by a job of its own, which step() starts once it has
        // taken the listing: this one ends here, so the caller is woken by a worker that
        // leaves the processor, not one busy unpacking beside it (the scheduler can keep the
        // woken caller waiting a millisecond or two behind a busy thread).
    }
    {
        const std::lock_guard lock(mutex);
        findings.unit = layout_->units.size();
        findings.done = true;
        finished.notify_all();
    }
    wake(true);
}

void Job::setUnitError(std::size_t unit, const std::string& message) {
    // A split archive's error is the set's: it shows on the part that was named.
    const std::vector<int>& volumes = layout_->units[unit].volumes;
    const int shown = *std::min_element(volumes.begin(), volumes.end());
    const std::lock_guard lock(mutex);
    std::string& error = findings.volumes[shown].error;
    if (error.empty()) error = message;
}

void Job::listUnit(std::size_t unit) {
    const ArchiveLibrary& lib = archiveLibrary();
    Archive reader;
    if (!openUnit(*layout_, unit, reader)) {
        setUnitError(unit, failureLine(reader.handle));
        return;
    }
    for (int64_t header = 0; !cancelled; ++header) {
        archive_entry* entry = nullptr;
        const int r = lib.read_next_header(reader.handle, &entry);
        if (r == ARCHIVE_EOF) return;
        if (r < ARCHIVE_WARN) {
            setUnitError(unit, failureLine(reader.handle));
            return;
        }
        addEntry(reader.handle, unit, header, entry);
    }
}

void Job::readFileId(archive* a, const FileIdPlace& place) {
    const ArchiveLibrary& lib = archiveLibrary();
    std::string bytes;
    bool more = false;
    while (!cancelled) {
        const la_ssize_t n = lib.read_data(a, buffer_.data(), buffer_.size());
        if (n <= 0) break;
        const std::size_t room = fileIdReadLimit - bytes.size();
        bytes.append(buffer_.data(), std::min(room, static_cast<std::size_t>(n)));
        if (static_cast<std::size_t>(n) > room) {
            more = true;
            break;
        }
    }
    if (cancelled) return;
    FileId parsed = parseFileId(bytes);
    parsed.cut = parsed.cut || (more && parsed.lines.size() >= fileIdMaxLines);
    parsed.entryName = place.entryName;
    parsed.volumeName = layout_->names[place.volume];
    const std::lock_guard lock(mutex);
    findings.fileId = std::move(parsed);
}

void Job::chooseFileId(archive* a, const FileIdPlace& place) {
    if (!betterFileId(chosen_, place)) return;
    chosen_ = place;
    readApart_ = dataApartFromHeaders(a);
    if (place.encrypted || readApart_) return;
    readFileId(a, place);
}

// Reads the data of every file before the DIZ buffer by buffer, so that the job can stop
// between two of them: skipped by the next header instead, a solid 7-Zip's data would all
// be unpacked in the one call that reads the DIZ.
void Job::readFileIdApart(const FileIdPlace& place) {
    const ArchiveLibrary& lib = archiveLibrary();
    Archive reader;
    if (openUnit(*layout_, place.unit, reader, &cancelled)) {
        for (int64_t header = 0; !cancelled; ++header) {
            archive_entry* entry = nullptr;
            if (lib.read_next_header(reader.handle, &entry) < ARCHIVE_WARN) break;
            if (header == place.header) {
                readFileId(reader.handle, place);
                break;
            }
            if (!lib.entry_is_encrypted(entry) && !readThrough(reader.handle)) break;
        }
    }
    // Read, or not to be had: either way it is not tried again.
    if (cancelled) return;
    const std::lock_guard lock(mutex);
    findings.fileIdTried = true;
}

bool Job::readThrough(archive* a) {
    const ArchiveLibrary& lib = archiveLibrary();
    la_ssize_t n = 0;
    while (!cancelled && (n = lib.read_data(a, buffer_.data(), buffer_.size())) > 0) {
    }
    return !cancelled && n == 0;
}

void Job::addEntry(archive* a, std::size_t unit, int64_t header, archive_entry* entry) {
    const ArchiveLibrary& lib = archiveLibrary();
    if (lib.entry_filetype(entry) == AE_IFDIR) return;
    const ReadingUnit& u = layout_->units[unit];
    int volume = u.volumes[0];
    if (u.volumes.size() > 1) {
        // A file of a split archive counts in the part its header is in.
        const int64_t position = lib.read_header_position(a);
        for (std::size_t part = 1; part < u.starts.size() && u.starts[part] <= position; ++part)
            volume = u.volumes[part];
    }
    // Valid until the next header is read; only looked at here.
    const std::string_view path = entryPath(entry);

    ReleaseEntry e;
    e.volume = volume;
    e.name = cleanEntryName(path);
    e.size = lib.entry_size_is_set(entry) ? lib.entry_size(entry) : 0;
    if (lib.entry_mtime_is_set(entry)) {
        e.time = lib.entry_mtime(entry);
        e.day = days_.day(static_cast<time_t>(e.time));
    }
    e.encrypted = lib.entry_is_encrypted(entry) != 0;

    bool inRoot = false;
    if (isFileIdName(path, inRoot))
        chooseFileId(a, {unit, header, volume, inRoot, e.encrypted, e.name});

    const int64_t position = unitStart_ + lib.filter_bytes(a, -1);
    {
        const std::lock_guard lock(mutex);
        Findings::Volume& v = findings.volumes[volume];
        ++v.files;
        v.newestDay = std::max(v.newestDay, e.day);
        findings.newEntries.add(e);
        ++findings.entriesListed;
        findings.bytesRead = std::max(findings.bytesRead, position);
    }
    wake(false);
}

void Job::endTestUnit(std::size_t unit, VolumeTest result, const std::string& text) {
    const std::lock_guard lock(mutex);
    for (int v : layout_->units[unit].volumes) {
        findings.volumes[v].test = result;
        findings.volumes[v].testText = text;
    }
}

void Job::publishBytes() {
    {
        const std::lock_guard lock(mutex);
        findings.bytesRead = bytesRead_;
    }
    wake(false);
}

la_ssize_t Job::testData(archive* a, uint32_t& crc) {
    const ArchiveLibrary& lib = archiveLibrary();
    unsigned long running = 0;
    la_ssize_t n = 0;
    while (!cancelled && (n = lib.read_data(a, buffer_.data(), buffer_.size())) > 0) {
        if (crc32_)
            running = crc32_(running, reinterpret_cast<const unsigned char*>(buffer_.data()),
                             static_cast<unsigned int>(n));
        bytesRead_ += n;
        publishBytes();
    }
    crc = static_cast<uint32_t>(running);
    return n;
}

void Job::testUnit(std::size_t unit) {
    const ArchiveLibrary& lib = archiveLibrary();
    // A unit that ends early still counts whole, so the bar reaches its end.
    const int64_t unitEnd = bytesRead_ + unitDeclared[unit];
    const auto countWhole = [&] {
        bytesRead_ = std::max(bytesRead_, unitEnd);
        publishBytes();
    };
    Archive reader;
    if (!openUnit(*layout_, unit, reader)) {
        endTestUnit(unit, VolumeTest::failed, failureLine(reader.handle));
        countWhole();
        return;
    }
    archive* a = reader.handle;
    const UnitEntries listed = unit < unitEntries.size() ? unitEntries[unit] : UnitEntries{};
    std::size_t file = 0;  // the unit's files read so far: the listing's order
    bool encryptedSeen = false;
    while (!cancelled) {
        archive_entry* entry = nullptr;
        const int r = lib.read_next_header(a, &entry);
        if (r == ARCHIVE_EOF) {
            if (encryptedSeen)
                endTestUnit(unit, VolumeTest::encrypted, "encrypted: not tested");
            else
                endTestUnit(unit, VolumeTest::ok, "OK");
            break;
        }
        if (r < ARCHIVE_WARN) {
            if (lib.read_has_encrypted_entries(a) > 0)
                endTestUnit(unit, VolumeTest::encrypted, "encrypted: not tested");
            else
                endTestUnit(unit, VolumeTest::failed, failureLine(a));
            break;
        }
        if (lib.entry_filetype(entry) == AE_IFDIR) continue;
        const std::size_t index = listed.first + file++;
        if (lib.entry_is_encrypted(entry)) {
            encryptedSeen = true;  // its data is skipped with the next header
            continue;
        }
        // The bar moves by what is read, and to the entry's listed size at its end: a sparse
        // entry's holes, say, are listed but not stored, and the library gives no bytes for
        // a hole at its end.
        const int64_t entryEnd =
            bytesRead_ + (lib.entry_size_is_set(entry) ? lib.entry_size(entry) : 0);
        uint32_t crc = 0;
        const la_ssize_t n = testData(a, crc);
        if (cancelled) return;
        if (n < 0) {
            const std::string message = errorLine(a);
            if (mentionsCrc(message))
                endTestUnit(unit, VolumeTest::badCrc,
                            "bad CRC: " + cleanEntryName(entryPath(entry)));
            else
                endTestUnit(unit, VolumeTest::failed, message);
            break;
        }
        if (bytesRead_ < entryEnd) {
            bytesRead_ = entryEnd;
            publishBytes();
        }
        if (crc32_ && file <= listed.count) {
            const std::lock_guard lock(mutex);
            findings.newCrcs.emplace_back(index, crc);
        }
    }
    if (!cancelled) countWhole();
}

}  // namespace

struct Release::State {
    std::string problem;
    std::shared_ptr<SetLayout> layout;
    std::vector<ReleaseVolume> volumes;
    ReleaseEntries entries;
    ReleaseSummary summary;
    // The bytes a test reads: the listed sizes of the files that are not encrypted (those
    // are skipped), each unit's and all of them.
    std::vector<int64_t> unitDeclared;
    std::vector<UnitEntries> unitEntries;
    int64_t testTotal = 0;
    int64_t listTotal = 0;  // the present volumes' bytes
    FileId fileId;
    std::optional<FileIdPlace> fileIdApart;  // found, and still to be read
    std::function<void()> wake;

    // The one worker, and the job it runs (or ran: it is joined before the next starts).
    std::thread worker;
    std::unique_ptr<Job> job;
    Job::Kind jobKind = Job::Kind::list;

    bool listed = false;
    bool listCancelled = false;
    std::size_t listUnit = 0;
    int64_t listBytes = 0;
    int64_t listEntries = 0;

    bool testing = false;
    bool tested = false;
    bool testCancelled = false;
    std::size_t testUnit = 0;
    int64_t bytesRead = 0;
    int64_t bytesTotal = 0;

    ~State() { stopWorker(); }

    void findVolumes(const std::string& firstPath);
    // The next piece of work, started on the worker; false when there is none.
    bool startNext();
    void start(std::unique_ptr<Job> next);
    void cancelJob();
    // Whether work is asked for beyond the job in hand: the listing, a test, a DIZ apart.
    bool workAsked() const { return !listed || testing || fileIdApart.has_value(); }
    void stopWorker();
    // Takes what the job found; whether it has ended.
    bool take(bool wait, std::chrono::steady_clock::time_point deadline);
    // Takes what the job found; a listing's entries in whole chunks unless `all` (the
    // listing has ended, or is cancelled).
    void takeFindings(Findings& found, bool all = false);
    void finishJob();
    void addToSummary(std::size_t index);
};

void Release::State::findVolumes(const std::string& firstPath) {
    const std::string folder = folderOf(firstPath);
    const std::string first = baseName(firstPath);
    const std::vector<VolumeName> names = volumeNames(first, regularFilesIn(folder));
    layout = std::make_shared<SetLayout>();
    for (std::size_t i = 0; i < names.size(); ++i) {
        ReleaseVolume v;
        v.name = cleanEntryName(names[i].name);
        v.missing = names[i].missing;
        if (!v.missing) {
            // The first archive is read by the path it was given (a symlink stays one).
            v.path = i == 0 ? firstPath : joinPath(folder, names[i].name);
            struct stat st {};
            if (stat(v.path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                v.size = st.st_size;
            } else {
                // A pipe or a device by a volume's name is not opened: it could block or
                // never end.
                v.error = "not a file";
                v.path.clear();
            }
        }
        layout->paths.push_back(v.path);
        layout->names.push_back(v.name);
        volumes.push_back(std::move(v));
    }
    layout->unitOf.assign(volumes.size(), -1);
    const auto addUnit = [&](ReadingUnit unit) {
        for (int v : unit.volumes) {
            layout->unitOf[v] = static_cast<int>(layout->units.size());
            unit.bytes += volumes[v].size;
        }
        listTotal += unit.bytes;
        layout->units.push_back(std::move(unit));
    };
    const std::vector<int> order = splitReadingOrder(first, names);
    const auto readable = [&](int i) { return !volumes[i].path.empty(); };
    if (order.empty()) {
        for (int i = 0; i < static_cast<int>(volumes.size()); ++i)
            if (readable(i)) addUnit({{i}, {0}});
    } else {
        ReadingUnit joined;
        int64_t offset = 0;
        for (int i : order) {
            if (!readable(i)) continue;
            joined.volumes.push_back(i);
            joined.starts.push_back(offset);
            offset += volumes[i].size;
        }
        addUnit(std::move(joined));
    }
    unitDeclared.assign(layout->units.size(), 0);
    unitEntries.assign(layout->units.size(), {});
}

void Release::State::addToSummary(std::size_t index) {
    const int64_t size = entries.size(index);
    const int32_t day = entries.day(index);
    ++summary.files;
    summary.totalSize += size;
    const auto unit = static_cast<std::size_t>(layout->unitOf[entries.volume(index)]);
    UnitEntries& u = unitEntries[unit];
    if (u.count == 0) u.first = index;
    ++u.count;
    if (!entries.encrypted(index)) {
        unitDeclared[unit] += size;
        testTotal += size;
    }
    if (day == noDate) return;
    summary.newestDay = std::max(summary.newestDay, day);
    summary.oldestDay = summary.oldestDay == noDate ? day : std::min(summary.oldestDay, day);
}

void Release::State::takeFindings(Findings& found, bool all) {
    const bool isTest = jobKind == Job::Kind::test;
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const Findings::Volume& f = found.volumes[i];
        ReleaseVolume& v = volumes[i];
        if (isTest) {
            v.test = f.test;
            v.testText = f.testText;
        } else if (jobKind == Job::Kind::list) {
            v.files = f.files;
            v.newestDay = f.newestDay;
            if (!f.error.empty()) v.error = f.error;
        }
    }
    if (isTest) {
        bytesRead = found.bytesRead;
        testUnit = found.unit;
        for (const auto& [index, crc] : found.newCrcs)
            if (index < entries.count()) entries.setCrc32(index, crc);
        found.newCrcs.clear();
        return;
    }
    if (jobKind == Job::Kind::list) {
        listUnit = found.unit;
        listBytes = found.bytesRead;
        listEntries = found.entriesListed;
        // In whole chunks while the listing goes on: moved, never held twice.
        const std::size_t base = entries.count();
        if (all || found.listed)
            entries.append(found.newEntries);
        else
            entries.appendFullChunks(found.newEntries);
        for (std::size_t i = base; i < entries.count(); ++i) addToSummary(i);
        if (found.listed) {
            listed = true;
            if (found.fileIdPlace) {
                if (found.fileIdPlace->encrypted) {
                    fileId = FileId{};
                    fileId.entryName = found.fileIdPlace->entryName;
                    fileId.volumeName = layout->names[found.fileIdPlace->volume];
                    fileId.encrypted = true;
                } else {
                    fileIdApart = found.fileIdPlace;
                }
                found.fileIdPlace.reset();
            }
        }
    }
    if (found.fileId) {
        fileId = std::move(*found.fileId);
        found.fileId.reset();
    }
    if (found.fileIdTried) fileIdApart.reset();
}

void Release::State::start(std::unique_ptr<Job> next) {
    // The one before has ended, or was cancelled and ends at its next entry or buffer.
    if (worker.joinable()) worker.join();
    job = std::move(next);
    jobKind = job->kind();
    Job* j = job.get();
    // The thread is born with the signals from outside blocked, so a hang-up, Ctrl-C or
    // resize is always taken by the thread that waits on the terminal and acts on it.
    sigset_t outside;
    sigset_t before;
    thread_signals::fillWorkerMask(outside);
    pthread_sigmask(SIG_SETMASK, &outside, &before);
    try {
        worker = std::thread([j] { j->run(); });
    } catch (const std::system_error&) {
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        j->run();  // no thread to be had: the work is done here, all at once
        return;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

bool Release::State::startNext() {
    if (!listed) {
        start(std::make_unique<Job>(layout, Job::Kind::list, wake));
    } else if (testing) {
        bytesTotal = testTotal;
        auto next = std::make_unique<Job>(layout, Job::Kind::test, wake);
        next->unitDeclared = unitDeclared;
        next->unitEntries = unitEntries;
        start(std::move(next));
    } else if (fileIdApart) {
        auto next = std::make_unique<Job>(layout, Job::Kind::fileId, wake);
        next->fileIdPlace = fileIdApart;
        start(std::move(next));
    } else {
        return false;
    }
    return true;
}

bool Release::State::take(bool wait, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(job->mutex);
    if (wait) job->finished.wait_until(lock, deadline, [&] { return job->findings.done; });
    // A cancelled job's findings were taken as it was cancelled: what it finds on its way to
    // its end is not shown (a listing ends with what had been read).
    if (!job->cancelled) takeFindings(job->findings);
    return job->findings.done;
}

void Release::State::finishJob() {
    if (worker.joinable()) worker.join();
    if (jobKind == Job::Kind::test && !job->cancelled) {
        testing = false;
        tested = true;
    }
    job.reset();
}

void Release::State::cancelJob() {
    if (!job) return;
    job->cancelled = true;
    const std::lock_guard lock(job->mutex);
    takeFindings(job->findings, true);
}

void Release::State::stopWorker() {
    if (job) job->cancelled = true;
    if (worker.joinable()) worker.join();
}

Release::Release(const std::string& firstPath) : state_(std::make_unique<State>()) {
    State& s = *state_;
    // Named as it was given, so that the reviewer sees which file was looked for.
    const std::string shown = cleanEntryName(firstPath);
    if (std::string why = fileProblem(firstPath); !why.empty()) {
        s.problem = shown + ": " + why;
        s.listed = true;
        return;
    }
    if (!loadArchiveLibrary()) {
        s.problem = shown + ": " + archiveLibraryProblem();
        s.listed = true;
        return;
    }
    s.findVolumes(firstPath);
    // Opening is cheap and is where the library tells whether it knows the format at all;
    // a known format that is damaged is still shown, with its error.
    Archive first;
    if (openUnit(*s.layout, 0, first) || !unknownFormat(first.handle)) return;
    s.problem = shown + ": " + notAnArchive;
    s.volumes.clear();
    s.layout.reset();
    s.listed = true;
}

Release::~Release() = default;

const std::string& Release::problem() const { return state_->problem; }
const std::vector<ReleaseVolume>& Release::volumes() const { return state_->volumes; }

int Release::volumesFound() const {
    return static_cast<int>(std::count_if(state_->volumes.begin(), state_->volumes.end(),
                                          [](const ReleaseVolume& v) { return !v.missing; }));
}

const ReleaseEntries& Release::entries() const { return state_->entries; }
ReleaseSummary Release::summary() const { return state_->summary; }
const FileId& Release::fileId() const { return state_->fileId; }
bool Release::fileIdKnown() const { return state_->listed && !state_->fileIdApart; }
std::string Release::description() const { return fileIdDescription(state_->fileId); }

void Release::setWake(std::function<void()> wake) { state_->wake = std::move(wake); }

bool Release::step(std::chrono::milliseconds budget) {
    State& s = *state_;
    if (!s.problem.empty()) return false;
    const auto deadline = std::chrono::steady_clock::now() + budget;
    // A job that ends starts the next at once, so a caller that only takes never finds
    // work asked for and none running.
    for (;;) {
        if (!s.job && !s.startNext()) return false;
        // A cancelled job still on its way to its end is no work of the caller's.
        if (!s.take(budget.count() > 0, deadline)) return !s.job->cancelled || s.workAsked();
        s.finishJob();
    }
}

bool Release::listed() const { return state_->listed; }

ListProgress Release::listProgress() const {
    const State& s = *state_;
    ListProgress p;
    p.entries = std::max(s.listEntries, static_cast<int64_t>(s.entries.count()));
    if (s.layout && s.listUnit < s.layout->units.size())
        p.volume = s.layout->units[s.listUnit].volumes.front();
    p.bytesTotal = s.listTotal;
    p.bytesRead = std::min(s.listBytes, s.listTotal);
    return p;
}

void Release::startTest() {
    State& s = *state_;
    if (!s.problem.empty()) return;
    // A test in hand starts afresh; a DIZ being read waits until the test is over.
    if (s.job && s.jobKind != Job::Kind::list) s.cancelJob();
    for (ReleaseVolume& v : s.volumes) {
        v.test = VolumeTest::notTested;
        v.testText.clear();
    }
    s.testUnit = 0;
    s.bytesRead = 0;
    s.bytesTotal = s.testTotal;
    s.testing = true;
    s.tested = false;
    s.testCancelled = false;
}

void Release::cancel() {
    State& s = *state_;
    if (s.job) {
        const Job::Kind kind = s.jobKind;
        s.cancelJob();
        // The listing keeps what was read.
        if (kind == Job::Kind::list && !s.listed) {
            s.listed = true;
            s.listCancelled = true;
        }
    }
    if (s.testing) {
        // The volumes already tested keep their results; the one in hand stays untested.
        s.testing = false;
        s.testCancelled = true;
    }
}

void Release::stop() {
    cancel();
    State& s = *state_;
    s.stopWorker();
    s.job.reset();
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
    if (s.layout && s.testUnit < s.layout->units.size())
        p.volumeName = s.volumes[s.layout->units[s.testUnit].volumes.front()].name;
    return p;
}
