// The report's fixed texts: its heading, the labels that bring every value to column 25,
// and the gaps of the two list lines. A draft reuses them, so a person reads both alike.
#pragma once

#include <string_view>

inline constexpr std::string_view headingLine = "-----Quorvandel Quality Control Review form-----";
inline constexpr std::string_view completedByLabel = "Review Completed by:    ";
inline constexpr std::string_view dateLabel = "Date:                   ";
inline constexpr std::string_view titleLabel = "Title:                  ";
inline constexpr std::string_view descriptionLabel = "Description:            ";
inline constexpr std::string_view disksLabel = "Number of Disks:        ";
inline constexpr std::string_view programTypeLabel = "Type of Program:        ";
inline constexpr std::string_view statusLabel = "Status:                 ";
inline constexpr std::string_view ratingLabel = "Rating:                 ";
inline constexpr std::string_view reasonLabel = "Reason for Failure:     ";
inline constexpr std::string_view systemsLabel = "Operating Systems:      ";
inline constexpr std::string_view hardwareLabel = "Hardware Requirements:  ";
// Shorter than the others: its value starts on the lines below.
inline constexpr std::string_view commentsLabel = "Comments:            ";
inline constexpr std::string_view commentIndent = "          ";
inline constexpr std::string_view systemGap = "  ";
inline constexpr std::string_view hardwareGap = "   ";
inline constexpr std::string_view titleSuffix = ".ZIP";
