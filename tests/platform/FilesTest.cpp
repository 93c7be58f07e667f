// The scratch folder and the hidden names outputs are built under: made by
// this process alone, never through what someone planted, and short enough
// for any folder whose output path fits.
#include "platform/Files.h"

#include "fixtures/PdfBuilder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

/// A folder of exactly `length` bytes below `base` (made, with its parents).
std::string folderOfLength(const std::string& base, size_t length) {
    std::string path = base;
    while (path.size() < length) {
        size_t rest = length - path.size() - 1;
        size_t part = std::min<size_t>(200, rest);
        if (rest > part && rest - part < 2)
            part -= 2; // the last component needs a byte after its slash
        path += "/" + std::string(part, 'd');
    }
    fs::create_directories(path);
    return path;
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The old scratch name (corvala-<pid>) planted open to all with a link in
// it: the scratch folder is a new one of mode 0700, and the planted one
// gets nothing. A folder that went away is made anew, not again by name.
TEST(ScratchFolder, IsMadeNewAndPrivateNeverOneFoundThere) {
    const std::string tmp = fixtures::makeTestFolder("scratch-private");
    const fixtures::TmpdirAt tmpdir(tmp);
    const std::string planted = tmp + "/corvala-" + std::to_string(::getpid());
    fs::create_directory(planted);
    ::chmod(planted.c_str(), 0777);
    fs::create_symlink(tmp + "/victim", planted + "/reserved-output");

    const std::string folder = platform::scratchFolder();
    EXPECT_TRUE(
        std::regex_match(platform::lastPathComponent(folder),
                         std::regex("corvala-" + std::to_string(::getpid()) + "-[A-Za-z0-9]{6}")))
        << folder;
    EXPECT_EQ(platform::deletingLastPathComponent(folder), tmp);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_TRUE(platform::isPrivateFolder(folder));
    EXPECT_FALSE(platform::isPrivateFolder(planted));
    EXPECT_EQ(platform::scratchFolder(), folder); // the same while it stands

    fs::remove_all(folder);
    const std::string again = platform::scratchFolder();
    EXPECT_TRUE(platform::isPrivateFolder(again)) << again;
    EXPECT_EQ(std::distance(fs::directory_iterator(planted), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(tmp + "/victim"));
    fs::remove_all(again);
}

// A link planted at the hidden name a file is written under first is passed
// over, not written through; the file still lands at its name.
TEST(ScratchFolder, AtomicWritesNeverGoThroughAPlantedLink) {
    const std::string dir = fixtures::makeTestFolder("atomic-link");
    const std::string victim = dir + "/victim", target = dir + "/record";
    ASSERT_TRUE(platform::writeNewFile(victim, "precious"));
    for (unsigned n = 1; n <= 2; ++n)
        fs::create_symlink(victim, *platform::hiddenSiblingPath(target, n));
    ASSERT_TRUE(platform::writeFileAtomically(target, "/out/report.docx"));
    EXPECT_EQ(platform::readFile(target).value_or(""), "/out/report.docx");
    EXPECT_EQ(platform::readFile(victim).value_or(""), "precious");
    EXPECT_TRUE(fs::is_symlink(*platform::hiddenSiblingPath(target, 1)));
    // An exclusive creation never takes a link for a free name either.
    EXPECT_FALSE(platform::createFileExclusively(*platform::hiddenSiblingPath(target, 1)));
    EXPECT_FALSE(platform::writeFileInPlace(*platform::hiddenSiblingPath(target, 2), "x"));
    EXPECT_EQ(platform::readFile(victim).value_or(""), "precious");
}

// Folder paths up to the longest whose output path still fits: the first
// two hidden names fit there, can be created, and are told as the output's
// (and another output's are not); with no room for any, none is given.
TEST(HiddenNames, FitEveryFolderWhoseOutputPathFits) {
    const std::string base = fixtures::makeTestFolder("hidden-names");
    const std::string name = "h.txt"; // a short output name: the least room
    const size_t longest = platform::maxPathBytes() - 1 - name.size();
    for (size_t length : {size_t(200), size_t(4000), size_t(4060), size_t(4066), size_t(4075),
                          size_t(4080), longest - 1, longest}) {
        SCOPED_TRACE(length);
        fs::remove_all(base + "/r");
        const std::string folder = folderOfLength(base + "/r", length);
        const std::string target = folder + "/" + name;
        ASSERT_LE(target.size(), platform::maxPathBytes());
        std::set<std::string> names;
        for (unsigned n = 1; n <= 2; ++n) {
            auto hidden = platform::hiddenSiblingPath(target, n);
            ASSERT_TRUE(hidden);
            EXPECT_LE(hidden->size(), platform::maxPathBytes());
            EXPECT_EQ(platform::deletingLastPathComponent(*hidden), folder);
            const std::string own = platform::lastPathComponent(*hidden);
            EXPECT_EQ(own[0], '.');
            EXPECT_TRUE(platform::createFileExclusively(*hidden)) << std::strerror(errno);
            EXPECT_TRUE(platform::isHiddenSiblingName(own, target)) << own;
            EXPECT_FALSE(platform::isHiddenSiblingName(own, folder + "/other.txt")) << own;
            names.insert(own);
        }
        EXPECT_EQ(names.size(), 2u);
        auto free = platform::siblingTemporaryPath(target);
        ASSERT_TRUE(free);
        EXPECT_FALSE(names.count(platform::lastPathComponent(*free)));
        // The whole write goes through them.
        EXPECT_TRUE(platform::writeFileAtomically(target, "text"));
        EXPECT_EQ(platform::readFile(target).value_or(""), "text");
    }
    EXPECT_FALSE(platform::isHiddenSiblingName("h.txt", base + "/h.txt"));
    EXPECT_FALSE(platform::isHiddenSiblingName(".profile", base + "/h.txt"));

    fs::remove_all(base + "/r");
    const std::string full = folderOfLength(base + "/r", platform::maxPathBytes() - 3);
    errno = 0;
    EXPECT_FALSE(platform::hiddenSiblingPath(full + "/h", 1));
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_NE(platform::creationFailure(ENAMETOOLONG).find("too long"), std::string::npos);
    EXPECT_FALSE(platform::writeFileAtomically(full + "/h", "x"));
}

} // namespace
