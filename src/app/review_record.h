// The answers of one review, as the review form fills them in and the report prints them,
// and the two texts the run keeps beside them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr int commentLineCount = 5;
inline constexpr int commentLineWidth = 50;
// The memo edits the comments in place: commentLineCount records of a length byte followed
// by up to commentLineWidth characters.
inline constexpr std::size_t commentBytes = commentLineCount * (commentLineWidth + 1);

inline constexpr int systemCount = 6;
inline constexpr int hardwareCount = 10;
inline constexpr std::size_t maxDescriptionLength = 40;

struct ReviewRecord {
    std::string handle;
    std::string date;
    std::string title;
    int16_t numberOfDisks = 0;
    std::string description;
    int16_t rating = 0;
    bool passed = false;
    std::string reason;
    // Indexed 1 .. systemCount and 1 .. hardwareCount like the form's entries; [0] unused.
    std::array<bool, systemCount + 1> systems{};
    std::array<bool, hardwareCount + 1> hardware{};
    std::string programType;
    std::array<uint8_t, commentBytes> comments{};

    // Comment line i (1 .. commentLineCount); the empty text for any other index.
    std::string commentLine(int i) const;
    void setCommentLine(int i, const std::string& text);  // cut to the line width

    bool operator==(const ReviewRecord&) const = default;
};

// "PASSED" or "FAILED".
std::string statusText(bool passed);
// The zip name with ".QC". A "/" typed in the name becomes "_", so the report always lands
// in the current directory.
std::string reportFileName(const std::string& zipName);

// One run: the record and the two texts made from it when the review finishes.
struct ReviewRun {
    ReviewRecord record;
    std::string statusText;
    std::string reportFileName;
};
