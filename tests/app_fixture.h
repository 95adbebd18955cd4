// What the tests of the whole qcreview program share: a fresh working folder for each
// test (where the report file lands), and the session running the program in it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harness/pty_session.h"

namespace fs = std::filesystem;

using harness::readFile;

// The bottom line of the form once it is drawn.
constexpr char formReady[] = "Press Tab to change Fields";

// The help lines of the form's first items, as the bottom line shows them.
constexpr char handleHelp[] = "- ENTER YOUR VOXA USER HANDLE";
constexpr char zipHelp[] = "- ENTER NAME OF FIRST ZIP FILE";
constexpr char descriptionHelp[] = "- ENTER A BRIEF DESCRIPTION OF FILE";
constexpr char disksHelp[] = "- ENTER THE TOTAL NUMBER OF FILES";

// Today as the form and the report show it: month/day/two-digit year.
inline std::string todayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year % 100);
    return text;
}

// Zed's passed review of GAME12 as the report has it: three disks, a game rated 8, for DOS
// and ANY, needing SB and CDROM; the date, the description and the comment lines (each
// ending in CR LF) as given.
inline std::string zedsPassedReport(const std::string& date, const std::string& description,
                                    const std::string& commentLines) {
    return "-----Quorvandel Quality Control Review form-----\r\n"
           "Review Completed by:    Zed\r\n"
           "Date:                   " +
           date +
           "\r\n"
           "Title:                  GAME12.ZIP\r\n"
           "Description:            " +
           description +
           "\r\n"
           "Number of Disks:        3\r\n"
           "Type of Program:        GAME\r\n"
           "Status:                 PASSED\r\n"
           "Rating:                 [********--] (8 of 10)\r\n"
           "Operating Systems:      DOS  ANY  \r\n"
           "Hardware Requirements:  SB   CDROM   \r\n"
           "Comments:            \r\n" +
           commentLines;
}

class AppTest : public testing::Test {
protected:
    void SetUp() override {
        folder.emplace("qcreview-app");
        ASSERT_FALSE(folder->path.empty());
        directory = folder->path;
    }
    void TearDown() override {
        session.reset();  // the program ends before its folder goes
        folder.reset();
    }

    // Starts qcreview and waits for the form, the cursor in User Name.
    void start(std::vector<std::string> arguments = {}) {
        session = std::make_unique<harness::PtySession>(options(std::move(arguments)));
        ASSERT_TRUE(session->waitForText("Press Tab to change Fields. F10 to finish"))
            << session->screenText();
        ASSERT_TRUE(session->waitForTextAt(8, 25, handleHelp)) << session->screenText();
    }
    // Starts qcreview on game.zip as start() does and waits until it has gone quiet, so that
    // what a test sends next finds the form waiting for it.
    void startOnGame() {
        start({"game.zip"});
        ASSERT_TRUE(session->waitForQuiet());
    }
    // Sends the key and waits until the help line of the item it leads to shows.
    void toItem(const std::string& keyName, const std::string& help) {
        session->key(keyName);
        ASSERT_TRUE(session->waitForTextAt(8, 25, help)) << session->screenText();
    }

    // The report's line for a field, as the report file holds it (code page 437).
    std::string reportLine(const std::string& label) {
        const std::string report = readFile(directory / "GAME.QC");
        const auto at = report.find(label);
        if (at == std::string::npos) return "(no " + label + " line in:\n" + report + ")";
        return report.substr(at, report.find("\r\n", at) - at);
    }

    // Starts the program and finishes the review at once with F10, nothing typed; answers
    // the exit status.
    int finishedRun(const harness::SessionOptions& o) {
        session = std::make_unique<harness::PtySession>(o);
        EXPECT_TRUE(session->waitForText(formReady)) << session->screenText();
        session->key("F10");
        return session->waitForExit();
    }

    // qcreview with these arguments, in the test's folder.
    harness::SessionOptions options(std::vector<std::string> arguments = {}) {
        harness::SessionOptions o;
        o.program = QCREVIEW_PATH;
        o.arguments = std::move(arguments);
        o.workingDirectory = directory.string();
        return o;
    }

    // The options with tests/harness/file_shim.cpp preloaded into the program, set up as
    // its settings say (a slow fsync, a full disk).
    static harness::SessionOptions withFileShim(
        harness::SessionOptions o,
        const std::vector<std::pair<std::string, std::string>>& settings) {
        o.environment.emplace_back("LD_PRELOAD", QC_FILE_SHIM_PATH);
        // A sanitized build wants its runtime first; the shim only wraps two calls.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string asanOptions = asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "";
        o.environment.emplace_back("ASAN_OPTIONS", asanOptions + "verify_asan_link_order=0");
        for (const auto& setting : settings) o.environment.push_back(setting);
        return o;
    }

    std::optional<harness::TemporaryFolder> folder;
    fs::path directory;
    std::unique_ptr<harness::PtySession> session;
};
