#include "app/ScratchArea.h"

#include "fixtures/PdfBuilder.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::set<std::string> entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// A second signal drops what is unsaved before it looks at the output's
// name, and what it reports is what the disk holds: a finished output is
// kept and told as saved; a placeholder, the hidden names it was being
// written under and the work folders go, and it is told as unsaved.
TEST(ScratchArea, AbandoningTellsWhatTheOutputFolderHolds) {
    struct Case {
        const char* name;
        bool reserve;
        std::string atName; // bytes at the reserved name; "-" for nothing, "/" for a folder
        ScratchArea::InProgress expected;
        std::set<std::string> left;
    };
    const Case cases[] = {
        {"nothing in progress", false, "-", ScratchArea::InProgress::None, {}},
        {"placeholder, package half-written beside it", true, "",
         ScratchArea::InProgress::Unsaved, {}},
        {"finished before the signal", true, "PK finished", ScratchArea::InProgress::Saved,
         {"report.docx"}},
        {"empty csv folder reserved", true, "/", ScratchArea::InProgress::Unsaved, {}},
        {"placeholder already gone", true, "-", ScratchArea::InProgress::Unsaved, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = fixtures::makeTestFolder("scratch-abandon-case");
        fs::remove_all(folder + "/out");
        fs::remove_all(folder + "/tmp");
        fs::create_directories(folder + "/out");
        fs::create_directories(folder + "/tmp");
        fixtures::TmpdirAt tmp(folder + "/tmp");
        ScratchArea scratch;
        const std::string output = folder + "/out/report.docx";
        if (c.atName == "/") {
            fs::create_directory(output);
        } else if (c.atName != "-") {
            ASSERT_TRUE(platform::writeFileInPlace(output, c.atName));
        }
        const std::string half = platform::temporaryNameStem(output) + ".partial-1";
        ASSERT_TRUE(platform::writeFileInPlace(folder + "/out/" + half, "PK half"));
        if (c.reserve)
            scratch.recordReservation(output);
        fs::create_directories(scratch.folder() + "/Temp-1/report.docx");
        ASSERT_TRUE(platform::writeFileInPlace(scratch.folder() + "/Temp-1/report.docx/.package",
                                               "PK work"));

        EXPECT_EQ(scratch.abandonUnsaved(), c.expected);
        EXPECT_FALSE(platform::pathExists(scratch.folder()));
        std::set<std::string> left = entries(folder + "/out");
        if (!c.reserve)
            left.erase(half); // no reservation names it
        EXPECT_EQ(left, c.left);
        if (c.expected == ScratchArea::InProgress::Saved) {
            EXPECT_EQ(platform::readFile(output).value_or(""), c.atName);
        }
        // The way out after it keeps a saved output too.
        scratch.cleanUp();
        EXPECT_EQ(platform::pathExists(output), c.expected == ScratchArea::InProgress::Saved);
    }
}

} // namespace

// The sweep at start removes the scratch folders of this user's processes
// that have ended, and releases what they had reserved; every other entry
// of the temporary folder stays, whatever its name resembles.
TEST(ScratchArea, SweepRemovesOnlyTheFoldersOfEndedProcesses) {
    const std::string folder = fixtures::makeTestFolder("scratch-sweep");
    fs::remove_all(folder + "/tmp");
    fs::remove_all(folder + "/out");
    fs::create_directories(folder + "/tmp");
    fs::create_directories(folder + "/out");
    // A process that has ended and been reaped: its id names no process.
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        _exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(ended, &status, 0), ended);
    const std::string gone = std::to_string(ended);
    const std::string self = std::to_string(::getpid());
    const std::string alive = std::to_string(::getppid());
    struct Case {
        std::string name;
        bool folder; // else a file
        bool removed;
    };
    const std::vector<Case> cases = {
        {"corvala-" + gone + "-a1B2c3", true, true},
        {"corvala-" + gone, true, true}, // the older runs' name
        {"corvala-" + self + "-a1B2c3", true, false},
        {"corvala-" + alive + "-a1B2c3", true, false},
        {"corvala-" + gone + "-a1B2", true, false},    // not six letters after the dash
        {"corvala-" + gone + "x-a1B2c3", true, false}, // not all digits
        {"corvala--a1B2c3", true, false},
        {"corvala-1234567890-a1B2c3", true, false}, // longer than any process id
        {"corvala-" + gone + "-d4E5f6", false, false},
        {"korvala-" + gone + "-a1B2c3", true, false},
        {"Corvala-" + gone + "-a1B2c3", true, false},
    };
    for (const Case& c : cases) {
        const std::string path = folder + "/tmp/" + c.name;
        if (c.folder) {
            fs::create_directory(path);
            ASSERT_TRUE(platform::writeFileInPlace(path + "/work", "PK"));
        } else {
            ASSERT_TRUE(platform::writeFileInPlace(path, "not a folder"));
        }
    }
    // The ended process had reserved an output it never wrote: the empty
    // placeholder goes with its folder.
    const std::string placeholder = folder + "/out/report.xlsx";
    ASSERT_TRUE(platform::writeFileInPlace(placeholder, ""));
    ASSERT_TRUE(platform::writeFileInPlace(folder + "/tmp/corvala-" + gone + "-a1B2c3/reserved-output",
                                           placeholder));
    {
        fixtures::TmpdirAt tmp(folder + "/tmp");
        ScratchArea::sweepStaleFolders();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::pathExists(folder + "/tmp/" + c.name), !c.removed);
    }
    EXPECT_FALSE(platform::pathExists(placeholder));
}
