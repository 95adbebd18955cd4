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

// The formats read, named one by one: not the "all" set, whose mtree reader opens the files
// an mtree text names; and only the filters the library does itself (no external
// decompressor is ever started for a file of the release).
struct Archive {
    archive* handle = nullptr;
    Archive() = default;
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    ~Archive() { close(); }
    void close() {
        if (handle) archiveLibrary().read_free(handle);
        handle = nullptr;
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
};

// The set as found, fixed from then on: a job's thread reads it without a lock.
struct SetLayout {
    std::vector<std::string> paths;  // per volume; empty when missing
    std::vector<std::string> names;  // per volume, cleaned
    std::vector<ReadingUnit> units;
    std::vector<int> unitOf;  // per volume; -1 when missing
};

bool openUnit(const SetLayout& layout, std::size_t unit, Archive& reader) {
    reader.close();
    reader.handle = newReader();
    if (!reader) return false;
    const ArchiveLibrary& lib = archiveLibrary();
    const ReadingUnit& u = layout.units[unit];
    if (u.volumes.size() == 1)
        return lib.read_open_filename(reader.handle, layout.paths[u.volumes[0]].c_str(),
                                      readBlockSize) == ARCHIVE_OK;
    std::vector<const char*> paths;
    for (int v : u.volumes) paths.push_back(layout.paths[v].c_str());
    paths.push_back(nullptr);
    return lib.read_open_filenames(reader.handle, paths.data(), readBlockSize) == ARCHIVE_OK;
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
    std::vector<ReleaseEntry> newEntries;
    std::vector<Volume> volumes;
    std::optional<FileId> fileId;
    std::size_t unit = 0;  // the unit being read
    int64_t bytesRead = 0;
    bool done = false;
};

// One listing or one test of the whole set, on a thread of its own, so that no single call
// into the library (reading a directory of 100 000 entries at once, say) holds the caller
// up. The Release and the thread share the job; a cancelled job is left to end at its next
// entry or buffer, and whichever lets go last frees it.
class Job {
public:
    enum class Kind { list, test };

    Job(std::shared_ptr<const SetLayout> layout, Kind kind, std::vector<int64_t> unitDeclared)
        : layout_(std::move(layout)), kind_(kind), unitDeclared_(std::move(unitDeclared)) {
        findings.volumes.resize(layout_->paths.size());
    }

    static void start(const std::shared_ptr<Job>& job) {
        // The thread is born with the signals from outside blocked, so a hang-up, Ctrl-C or
        // resize is always taken by the thread that waits on the terminal and acts on it.
        sigset_t all;
        sigset_t before;
        thread_signals::fillWorkerMask(all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        try {
            std::thread([job] { job->run(); }).detach();
        } catch (const std::system_error&) {
            pthread_sigmask(SIG_SETMASK, &before, nullptr);
            job->run();  // no thread to be had: the work is done here, all at once
            return;
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }

    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable finished;
    Findings findings;  // under `mutex`

private:
    void run();
    void listUnit(std::size_t unit);
    void addEntry(archive* a, std::size_t unit, archive_entry* entry);
    void readFileId(archive* a, const std::string& entryName, int volume, bool inRoot);
    void testUnit(std::size_t unit);
    void endTestUnit(std::size_t unit, VolumeTest result, const std::string& text);
    void setUnitError(std::size_t unit, const std::string& message);

    std::shared_ptr<const SetLayout> layout_;
    Kind kind_;
    std::vector<int64_t> unitDeclared_;
    int fileIdVolume_ = -1;
    bool fileIdInRoot_ = false;
    int64_t bytesRead_ = 0;
    DayCache days_;
    std::array<char, dataBufferSize> buffer_{};
};

void Job::run() {
    for (std::size_t unit = 0; unit < layout_->units.size() && !cancelled; ++unit) {
        {
            const std::lock_guard lock(mutex);
            findings.unit = unit;
        }
        if (kind_ == Kind::list)
            listUnit(unit);
        else
            testUnit(unit);
    }
    const std::lock_guard lock(mutex);
    findings.unit = layout_->units.size();
    findings.done = true;
    finished.notify_all();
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
    while (!cancelled) {
        archive_entry* entry = nullptr;
        const int r = lib.read_next_header(reader.handle, &entry);
        if (r == ARCHIVE_EOF) return;
        if (r < ARCHIVE_WARN) {
            setUnitError(unit, failureLine(reader.handle));
            return;
        }
        addEntry(reader.handle, unit, entry);
    }
}

void Job::readFileId(archive* a, const std::string& entryName, int volume, bool inRoot) {
    const ArchiveLibrary& lib = archiveLibrary();
    std::string bytes;
    bool more = false;
    while (true) {
        const la_ssize_t n = lib.read_data(a, buffer_.data(), buffer_.size());
        if (n <= 0) break;
        const std::size_t room = fileIdReadLimit - bytes.size();
        bytes.append(buffer_.data(), std::min(room, static_cast<std::size_t>(n)));
        if (static_cast<std::size_t>(n) > room) {
            more = true;
            break;
        }
    }
    FileId parsed = parseFileId(bytes);
    parsed.cut = parsed.cut || (more && parsed.lines.size() >= fileIdMaxLines);
    parsed.entryName = entryName;
    parsed.volumeName = layout_->names[volume];
    fileIdVolume_ = volume;
    fileIdInRoot_ = inRoot;
    const std::lock_guard lock(mutex);
    findings.fileId = std::move(parsed);
}

void Job::addEntry(archive* a, std::size_t unit, archive_entry* entry) {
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
    if (!e.encrypted && isFileIdName(path, inRoot) &&
        (fileIdVolume_ == -1 || (fileIdVolume_ == volume && inRoot && !fileIdInRoot_)))
        readFileId(a, e.name, volume, inRoot);

    const std::lock_guard lock(mutex);
    Findings::Volume& v = findings.volumes[volume];
    ++v.files;
    v.newestDay = std::max(v.newestDay, e.day);
    findings.newEntries.push_back(std::move(e));
}

void Job::endTestUnit(std::size_t unit, VolumeTest result, const std::string& text) {
    const std::lock_guard lock(mutex);
    for (int v : layout_->units[unit].volumes) {
        findings.volumes[v].test = result;
        findings.volumes[v].testText = text;
    }
}

void Job::testUnit(std::size_t unit) {
    const ArchiveLibrary& lib = archiveLibrary();
    // A unit that ends early still counts whole, so the bar reaches its end.
    const int64_t unitEnd = bytesRead_ + unitDeclared_[unit];
    const auto countWhole = [&] {
        bytesRead_ = std::max(bytesRead_, unitEnd);
        const std::lock_guard lock(mutex);
        findings.bytesRead = bytesRead_;
    };
    Archive reader;
    if (!openUnit(*layout_, unit, reader)) {
        endTestUnit(unit, VolumeTest::failed, failureLine(reader.handle));
        countWhole();
        return;
    }
    archive* a = reader.handle;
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
        if (lib.entry_is_encrypted(entry)) {
            encryptedSeen = true;  // its data is skipped with the next header
            continue;
        }
        if (lib.entry_filetype(entry) == AE_IFDIR) continue;
        // The bar moves by what is read, and to the entry's listed size at its end: a sparse
        // entry's holes, say, are listed but not stored, and the library gives no bytes for
        // a hole at its end.
        const int64_t entryEnd =
            bytesRead_ + (lib.entry_size_is_set(entry) ? lib.entry_size(entry) : 0);
        la_ssize_t n = 0;
        while (!cancelled && (n = lib.read_data(a, buffer_.data(), buffer_.size())) > 0) {
            bytesRead_ += n;
            const std::lock_guard lock(mutex);
            findings.bytesRead = bytesRead_;
        }
        if (cancelled) return;
        if (n == 0 && bytesRead_ < entryEnd) {
            bytesRead_ = entryEnd;
            const std::lock_guard lock(mutex);
            findings.bytesRead = bytesRead_;
        }
        if (n < 0) {
            const std::string message = errorLine(a);
            if (mentionsCrc(message))
                endTestUnit(unit, VolumeTest::badCrc,
                            "bad CRC: " + cleanEntryName(entryPath(entry)));
            else
                endTestUnit(unit, VolumeTest::failed, message);
            break;
        }
    }
    if (!cancelled) countWhole();
}

}  // namespace

struct Release::State {
    std::string problem;
    std::shared_ptr<SetLayout> layout;
    std::vector<ReleaseVolume> volumes;
    std::vector<ReleaseEntry> entries;
    ReleaseSummary summary;
    // The bytes a test reads: the listed sizes of the files that are not encrypted (those
    // are skipped), each unit's and all of them.
    std::vector<int64_t> unitDeclared;
    int64_t testTotal = 0;
    FileId fileId;

    std::shared_ptr<Job> listJob;
    bool listed = false;
    bool listCancelled = false;
    std::size_t listUnit = 0;

    std::shared_ptr<Job> testJob;
    bool testing = false;
    bool tested = false;
    bool testCancelled = false;
    std::size_t testUnit = 0;
    int64_t bytesRead = 0;
    int64_t bytesTotal = 0;

    ~State() {
        if (listJob) listJob->cancelled = true;
        if (testJob) testJob->cancelled = true;
    }

    void findVolumes(const std::string& firstPath);
    // Waits until the deadline or the job's end, then takes what it found; whether it ended.
    bool advance(Job& job, std::chrono::steady_clock::time_point deadline, bool isTest);
    void take(Findings& found, bool isTest);
    void addToSummary(const ReleaseEntry& e);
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
        for (int v : unit.volumes) layout->unitOf[v] = static_cast<int>(layout->units.size());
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
}

void Release::State::addToSummary(const ReleaseEntry& e) {
    ++summary.files;
    summary.totalSize += e.size;
    if (!e.encrypted) {
        unitDeclared[layout->unitOf[e.volume]] += e.size;
        testTotal += e.size;
    }
    if (e.day == noDate) return;
    summary.newestDay = std::max(summary.newestDay, e.day);
    summary.oldestDay = summary.oldestDay == noDate ? e.day : std::min(summary.oldestDay, e.day);
}

void Release::State::take(Findings& found, bool isTest) {
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const Findings::Volume& f = found.volumes[i];
        ReleaseVolume& v = volumes[i];
        if (isTest) {
            v.test = f.test;
            v.testText = f.testText;
        } else {
            v.files = f.files;
            v.newestDay = f.newestDay;
            if (!f.error.empty()) v.error = f.error;
        }
    }
    if (isTest) {
        bytesRead = found.bytesRead;
        testUnit = found.unit;
        return;
    }
    listUnit = found.unit;
    for (const ReleaseEntry& e : found.newEntries) addToSummary(e);
    if (entries.empty()) {
        entries.swap(found.newEntries);
    } else {
        entries.insert(entries.end(), std::make_move_iterator(found.newEntries.begin()),
                       std::make_move_iterator(found.newEntries.end()));
        found.newEntries.clear();
    }
    if (found.fileId) {
        fileId = std::move(*found.fileId);
        found.fileId.reset();
    }
}

bool Release::State::advance(Job& job, std::chrono::steady_clock::time_point deadline,
                             bool isTest) {
    std::unique_lock lock(job.mutex);
    job.finished.wait_until(lock, deadline, [&] { return job.findings.done; });
    take(job.findings, isTest);
    return job.findings.done;
}

Release::Release(const std::string& firstPath) : state_(std::make_unique<State>()) {
    State& s = *state_;
    const std::string shown = cleanEntryName(baseName(firstPath));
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

const std::vector<ReleaseEntry>& Release::entries() const { return state_->entries; }
ReleaseSummary Release::summary() const { return state_->summary; }
const FileId& Release::fileId() const { return state_->fileId; }
std::string Release::description() const { return fileIdDescription(state_->fileId); }

bool Release::step(std::chrono::milliseconds budget) {
    State& s = *state_;
    if (!s.problem.empty()) return false;
    const auto deadline = std::chrono::steady_clock::now() + budget;
    if (!s.listed) {
        if (!s.listJob) {
            s.listJob = std::make_shared<Job>(s.layout, Job::Kind::list, std::vector<int64_t>{});
            Job::start(s.listJob);
        }
        if (!s.advance(*s.listJob, deadline, false)) return true;
        s.listJob.reset();
        s.listed = true;
        // A test asked for meanwhile starts with the next step.
        return s.testing;
    }
    if (!s.testing) return false;
    if (!s.testJob) {
        s.bytesTotal = s.testTotal;
        s.testJob = std::make_shared<Job>(s.layout, Job::Kind::test, s.unitDeclared);
        Job::start(s.testJob);
    }
    if (!s.advance(*s.testJob, deadline, true)) return true;
    s.testJob.reset();
    s.testing = false;
    s.tested = true;
    return false;
}

bool Release::listed() const { return state_->listed; }

ListProgress Release::listProgress() const {
    const State& s = *state_;
    ListProgress p;
    p.entries = static_cast<int64_t>(s.entries.size());
    if (s.layout && s.listUnit < s.layout->units.size())
        p.volume = s.layout->units[s.listUnit].volumes.front();
    return p;
}

void Release::startTest() {
    State& s = *state_;
    if (!s.problem.empty()) return;
    if (s.testJob) s.testJob->cancelled = true;
    s.testJob.reset();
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
    if (!s.listed) {
        if (s.listJob) {
            s.listJob->cancelled = true;
            const std::lock_guard lock(s.listJob->mutex);
            s.take(s.listJob->findings, false);
        }
        s.listJob.reset();
        s.listed = true;
        s.listCancelled = true;
    }
    if (s.testing) {
        // The volumes already tested keep their results; the one in hand stays untested.
        if (s.testJob) s.testJob->cancelled = true;
        s.testJob.reset();
        s.testing = false;
        s.testCancelled = true;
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
    if (s.layout && s.testUnit < s.layout->units.size())
        p.volumeName = s.volumes[s.layout->units[s.testUnit].volumes.front()].name;
    return p;
}
