// The plain-text review report: 12 to 17 lines ending in CR LF, the same bytes on standard
// output and in the report file.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "app/locale_text.h"
#include "app/review_record.h"

// Where the report goes. Every write is checked on its own, so a full disk is never
// mistaken for a written report.
class ReportStream {
public:
    virtual ~ReportStream() = default;
    virtual void write(std::string_view bytes) = 0;
};

// An open file descriptor, written without any buffer in between. The first write that
// fails is kept as error() and nothing more is written: the run decides what follows
// (the report file is still written when only standard output failed). A write that
// takes no byte at all counts as EIO: trying again would spin for ever.
class FdReportStream : public ReportStream {
public:
    // The system's write; tests put in one that fails the way some devices may.
    using WriteCall = ssize_t (*)(int fd, const void* bytes, std::size_t count);
    explicit FdReportStream(int fd, WriteCall writeCall = ::write)
        : fd_(fd), writeCall_(writeCall) {}
    void write(std::string_view bytes) override;
    // 0 while every write went through, else the errno of the one that failed.
    int error() const { return error_; }

private:
    int fd_;
    WriteCall writeCall_;
    int error_ = 0;
};

// Passes every write on in the locale's encoding: the report as a terminal shows it, the
// code page's letters and line pictures as the terminal's own characters.
class LocaleReportStream : public ReportStream {
public:
    LocaleReportStream(ReportStream& next, LocaleEncoding encoding)
        : next_(next), encoding_(encoding) {}
    void write(std::string_view bytes) override;

private:
    ReportStream& next_;
    LocaleEncoding encoding_;
};

// In memory, for tests; `writes` counts the separate writes.
class StringReportStream : public ReportStream {
public:
    void write(std::string_view bytes) override {
        text += bytes;
        ++writes;
    }
    std::string text;
    int writes = 0;
};

inline constexpr std::string_view reportLineEnd = "\r\n";

// "[", n asterisks, 10 - n hyphens, "] (n of 10)"; n is taken into 0 .. 10.
std::string ratingBar(int n);
// Writes the whole report for the run's record and status text.
void writeReport(const ReviewRun& run, ReportStream& stream);
