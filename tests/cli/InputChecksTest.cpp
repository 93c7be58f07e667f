// Inputs that cannot be read are told by the system's reason, by convert
// and by info; a pipe or a device is refused at once, never waited on.
#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

using fixtures::shellQuote;

namespace {
// The command is run through a shell from the test folder, so it is named by its full path in the
// build tree.
const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";
} // namespace

TEST(InputChecks, AnInputThatCannotBeReadIsToldByItsCause) {
    const std::string folder = fixtures::makeTestFolder("cli-input-checks");
    fixtures::PdfBuilder b;
    b.addTextPage({{72, 700, 12, "Page 1"}});
    b.writeTo(folder + "/a.pdf");
    // Each link names the other, so resolving loop1 never ends and the system reports too many
    // levels of symbolic links.
    std::filesystem::create_symlink("loop2", folder + "/loop1");
    std::filesystem::create_symlink("loop1", folder + "/loop2");
    // The target is never created, so following the link finds no file even though the link itself
    // exists.
    std::filesystem::create_symlink("nowhere.pdf", folder + "/dangling.pdf");
    // Opening a FIFO for reading blocks until a writer appears; an exit of 1 rather than timeout's
    // own status shows the command refused it without opening.
    ASSERT_EQ(::mkfifo((folder + "/pipe.pdf").c_str(), 0600), 0);
    const struct {
        std::string file, says;
    } cases[] = {
        {"loop1", "cannot be read (too many levels of symbolic links)"},
        {"dangling.pdf", "cannot be read (no such file)"},
        {"pipe.pdf", "cannot be read (not a regular file)"},
        {"/dev/null", "cannot be read (not a regular file)"},
        {"missing.pdf", "no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // For "/dev/null" this gives "null": convert names an input by its last part, while info
        // uses the path as given.
        const std::string name = std::filesystem::path(c.file).filename().string();
        // Each bad input is followed by the readable a.pdf, so an exit status of 1 shows that one
        // bad input fails the run even when another input converts.
        for (const std::string command : {"convert", "info"}) {
            // A wait on the pipe would end here, in the timeout's status.
            auto r = fixtures::runCommand("cd " + shellQuote(folder) +
                                          " && TMPDIR=" + shellQuote(folder) + " timeout 20 " +
                                          shellQuote(kCorvala) + " " + command + " " +
                                          shellQuote(c.file) + " a.pdf </dev/null");
            EXPECT_EQ(r.exitCode, 1) << command << "\n" << r.output;
            const std::string told =
                (command == "convert" ? name + ": failed: " : c.file + ": ") + c.says +
                (c.file == "missing.pdf" && command == "convert" ? " or folder" : "") + "\n";
            EXPECT_NE(r.output.find(told), std::string::npos) << command << "\n" << r.output;
        }
    }
}
