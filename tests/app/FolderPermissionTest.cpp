// A folder on a path that its user may not search: the path is told as not
// reachable for want of permission, never as missing.
#include "app/QVSandBoxUtilities.h"
#include "platform/Files.h"

#include "fixtures/PdfBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

/// What `ask` answers when run as the user "nobody" (root's override of
/// permissions gone); none where this process cannot become that user.
template <typename Ask> std::optional<std::string> asNobody(Ask ask) {
    const passwd* nobody = ::getpwnam("nobody");
    // Only root (effective uid 0) can switch to another user; without root or a "nobody" account
    // the result is none, which the test turns into a skip.
    if (::geteuid() != 0 || !nobody)
        return std::nullopt;
    // The child's answer comes back through this pipe, because after fork the child's memory is
    // its own.
    int ends[2];
    if (::pipe(ends) != 0)
        return std::nullopt;
    // Privileges are dropped in a forked child, since setuid away from root cannot be undone and
    // the test process must stay root.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        // The answer stays this marker when setgid or setuid fails, so a failed switch fails the
        // expectation instead of asking as root.
        std::string answer = "(could not become nobody)";
        // setgid comes before setuid: once root is given up, the group could no longer be changed.
        if (::setgid(nobody->pw_gid) == 0 && ::setuid(nobody->pw_uid) == 0)
            answer = ask();
        // _exit right after closes the write end, which ends the parent's read loop, and skips the
        // exit handlers the child inherited.
        [[maybe_unused]] ssize_t n = ::write(ends[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string answer;
    char buffer[512];
    // Reads until end of file (0) or an error (negative), so an answer longer than the buffer
    // arrives whole.
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<size_t>(n));
    ::close(ends[0]);
    // waitpid reaps the child; its status is not examined.
    int status = 0;
    ::waitpid(child, &status, 0);
    return answer;
}

TEST(FolderPermission, AFolderThatCannotBeSearchedIsNamedNotCalledMissing) {
    const std::string dir = fixtures::makeTestFolder("no-search");
    ::chmod(dir.c_str(), 0755);
    ::chmod(platform::deletingLastPathComponent(dir).c_str(), 0755);
    // "closed" becomes root's with mode 0700, so nobody cannot search it; "open" and its "out" are
    // 0777.
    const std::string closed = dir + "/closed", open = dir + "/open";
    fs::create_directories(closed + "/out");
    fs::create_directories(open + "/out");
    ASSERT_TRUE(platform::writeNewFile(closed + "/in.pdf", "%PDF-1.4"));
    ::chmod(closed.c_str(), 0700); // root's: nobody may not search it
    ::chmod(open.c_str(), 0777);
    ::chmod((open + "/out").c_str(), 0777);

    const std::string denied =
        "cannot be reached (permission denied: a folder on its path cannot be searched)";
    // "-" stands for no problem, through value_or, as in the usable output folder's case.
    const struct {
        const char* what;
        std::function<std::string()> ask;
        std::string expected;
    } cases[] = {
        {"input below the closed folder",
         [&] { return platform::unreachablePathReason(closed + "/in.pdf").value_or("-"); }, denied},
        {"output folder below it",
         [&] { return QVSandBoxUtilities::problemWithFolder(closed + "/out").value_or("-"); },
         denied},
        {"missing input",
         [&] { return platform::unreachablePathReason(open + "/in.pdf").value_or("-"); },
         "does not exist"},
        {"missing output folder",
         [&] { return QVSandBoxUtilities::problemWithFolder(open + "/gone").value_or("-"); },
         "does not exist"},
        {"usable output folder",
         [&] { return QVSandBoxUtilities::problemWithFolder(open + "/out").value_or("-"); }, "-"},
    };
    for (const auto& c : cases) {
        auto answer = asNobody(c.ask);
        // asNobody answers none for every case alike, so the first none skips the whole test.
        if (!answer)
            GTEST_SKIP() << "needs root, to run as the user nobody";
        EXPECT_EQ(*answer, c.expected) << c.what;
    }
}

} // namespace
