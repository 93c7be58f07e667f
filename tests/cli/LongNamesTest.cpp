// Output names near the file system's limit: every format builds its output
// under a hidden name of its own length beside it, so any output name that
// fits converts; one that cannot exist is refused before any page is
// converted, saying why; nothing is left behind either way.
#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using fixtures::shellQuote;

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";
const char* const kFormats[] = {"txt", "docx", "pptx", "xlsx", "csv", "html", "rtf"};

std::set<std::string> entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// A file name of exactly `bytes` bytes ending in ".pdf".
std::string asciiName(size_t bytes) {
    return std::string(bytes - 4, 'n') + ".pdf";
}

struct Conversion {
    fixtures::ProcessResult result;
    std::string output; // where the output was to go
};

Conversion convert(const std::string& folder, const std::string& scratch, const std::string& name,
                   const std::string& format) {
    const std::string stem = name.substr(0, name.size() - 4);
    return {fixtures::runCommand("cd " + shellQuote(folder) + " && TMPDIR=" + shellQuote(scratch) +
                                 " " + shellQuote(kCorvala) + " convert -f " + format + " " +
                                 shellQuote(name) + " </dev/null"),
            folder + "/" + stem + "." + format};
}

} // namespace

TEST(LongNames, EveryFormatWritesAnOutputWhoseNameFits) {
    const std::string folder = fixtures::makeTestFolder("cli-long-names");
    fixtures::PdfBuilder b;
    for (int i = 1; i <= 3; ++i)
        b.addTextPage({{72, 700, 12, "Page " + std::to_string(i)}});
    const std::string bytes = b.build();
    std::string japanese; // 70 characters, 210 bytes
    for (int i = 0; i < 10; ++i)
        japanese += "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE6\x9B\xB8"
                    "\xE5\x90\x8D"; // 日本語の文書名
    // Scratch on another file system, where there is one, makes packages
    // and the csv folder cross into the output folder under a hidden name.
    std::vector<std::string> scratches = {folder + "/scratch"};
    const std::string shmScratch = "/dev/shm/corvala-long-names-" + std::to_string(::getpid());
    platform::RemoveOnExit removeShm(shmScratch);
    struct stat here, shm;
    if (::stat(folder.c_str(), &here) == 0 && ::stat("/dev/shm", &shm) == 0 &&
        here.st_dev != shm.st_dev && ::access("/dev/shm", W_OK) == 0)
        scratches.push_back(shmScratch);
    for (const std::string& scratch : scratches)
        fs::create_directories(scratch);
    for (size_t s = 0; s < scratches.size(); ++s) {
        const std::string out = folder + "/out" + std::to_string(s);
        fs::create_directories(out);
        for (const std::string& name :
             {asciiName(200), asciiName(210), asciiName(245), asciiName(250), japanese + ".pdf"}) {
            std::ofstream(out + "/" + name, std::ios::binary) << bytes;
            for (const char* format : kFormats) {
                SCOPED_TRACE(std::to_string(name.size()) + " bytes, " + format + ", scratch " +
                             scratches[s]);
                Conversion r = convert(out, scratches[s], name, format);
                EXPECT_EQ(r.result.exitCode, 0) << r.result.output;
                EXPECT_NE(r.result.output.find("(3 of 3 pages)"), std::string::npos)
                    << r.result.output;
                EXPECT_TRUE(fs::exists(r.output));
                if (std::string(format) == "csv") {
                    EXPECT_EQ(entries(r.output),
                              (std::set<std::string>{"Table 1.csv", "Table 2.csv", "Table 3.csv"}));
                }
            }
        }
        // Only the sources and their outputs: no hidden name stays behind.
        for (const std::string& entry : entries(out))
            EXPECT_NE(entry[0], '.') << entry;
        EXPECT_EQ(entries(out).size(), 5u * (1 + std::size(kFormats)));
        EXPECT_TRUE(entries(scratches[s]).empty());
    }
}

TEST(LongNames, AnOutputNameThatCannotExistIsRefusedBeforeConverting) {
    const std::string folder = fixtures::makeTestFolder("cli-too-long-names");
    const std::string scratch = folder + "/scratch";
    fs::create_directories(scratch);
    fs::create_directories(folder + "/out");
    fixtures::PdfBuilder b;
    b.addTextPage({{72, 700, 12, "Page 1"}});
    // 255 bytes: "<stem>.txt", ".rtf" and the csv folder fit; the others
    // are a byte longer than a name may be.
    const std::string name = asciiName(255);
    b.writeTo(folder + "/out/" + name);
    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        const std::string ext = format;
        Conversion r = convert(folder + "/out", scratch, name, format);
        if (ext.size() == 3) {
            EXPECT_EQ(r.result.exitCode, 0) << r.result.output;
            continue;
        }
        EXPECT_EQ(r.result.exitCode, 1) << r.result.output;
        EXPECT_NE(r.result.output.find("failed: The output name " + name.substr(0, 251) + "." +
                                       ext +
                                       " is too long for the file system (256 bytes; at most "
                                       "255)."),
                  std::string::npos)
            << r.result.output;
        EXPECT_EQ(r.result.output.find("converted ("), std::string::npos) << r.result.output;
    }
    // A name that fits but is taken: the numbered one beside it does not.
    const std::string shorter = asciiName(254);
    b.writeTo(folder + "/out/" + shorter);
    ASSERT_EQ(convert(folder + "/out", scratch, shorter, "docx").result.exitCode, 0);
    Conversion again = convert(folder + "/out", scratch, shorter, "docx");
    EXPECT_EQ(again.result.exitCode, 1);
    EXPECT_NE(again.result.output.find("docx is taken, and a numbered name beside it would be too "
                                       "long for the file system (at most 255 bytes)."),
              std::string::npos)
        << again.result.output;
    EXPECT_EQ(entries(folder + "/out"),
              (std::set<std::string>{name, name.substr(0, 251) + ".txt",
                                     name.substr(0, 251) + ".csv", name.substr(0, 251) + ".rtf",
                                     shorter, shorter.substr(0, 250) + ".docx"}));
    EXPECT_TRUE(entries(scratch).empty());
}
