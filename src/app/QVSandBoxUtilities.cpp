/*
 * Keeps the chosen output folder as a plain absolute path under a user-defaults key and checks
 * whether a folder can take new files. Saving normalises the path and writes the store to disk.
 * Every read goes through UserSelectedOutputURLBookmarkForKey, so a folder that no longer exists
 * reads as none in every check. The start and stop pair only checks access and does nothing,
 * respectively.
 */
#include "app/QVSandBoxUtilities.h"

#include "app/QVUserDefaults.h"
#include "platform/Files.h"

#include <filesystem>
#include <system_error>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <unistd.h>

const char* const QVSandBoxUtilities::kDefaultKey = "QVDefaulExportDirectory_SandBox";

std::optional<std::string>
QVSandBoxUtilities::UserSelectedOutputURLBookmarkForKey(const std::string& key) {
    auto stored = QVUserDefaults::standardUserDefaults().stringForKey(key);
    if (!stored || stored->empty() || !platform::isDirectory(*stored))
        return std::nullopt;
    return stored;
}

std::optional<std::string> QVSandBoxUtilities::UserSelectedOutputURLBookmark() {
    return UserSelectedOutputURLBookmarkForKey(kDefaultKey);
}

bool QVSandBoxUtilities::isReadAndWritableUserSelectedOutputURL(const std::string& folder) {
    // access checks the real user and group ids; an empty path is refused before the call is made.
    return !folder.empty() && ::access(folder.c_str(), R_OK | W_OK) == 0;
}

bool QVSandBoxUtilities::isReadAndWritableUserSelectedOutputURLBookmarkForKey(
    const std::string& key) {
    auto folder = UserSelectedOutputURLBookmarkForKey(key);
    return folder && isReadAndWritableUserSelectedOutputURL(*folder);
}

bool QVSandBoxUtilities::isReadAndWritableUserSelectedOutputURLBookmark() {
    return isReadAndWritableUserSelectedOutputURLBookmarkForKey(kDefaultKey);
}

bool QVSandBoxUtilities::startAccessingUserSelectedOutputURLBookmark() {
    return isReadAndWritableUserSelectedOutputURLBookmark();
}

void QVSandBoxUtilities::stopAccessingUserSelectedOutputURLBookmark() {}

bool QVSandBoxUtilities::SaveUserSelectedOutputURLBookmarkForKey(const std::string& folder,
                                                                 const std::string& key) {
    if (folder.empty() || !platform::isDirectory(folder))
        return false;
    std::error_code ec;
    // Relative paths resolve against the current directory; lexically_normal drops "." and ".."
    // segments but can keep a trailing separator, removed next except for the root "/".
    std::string absolute = std::filesystem::absolute(folder, ec).lexically_normal().string();
    if (ec)
        return false;
    if (absolute.size() > 1 && absolute.back() == '/')
        absolute.pop_back();
    QVUserDefaults& d = QVUserDefaults::standardUserDefaults();
    d.setObject(key, absolute);
    // The result tells whether the store could be written, not only whether the value was set.
    return d.synchronize();
}

bool QVSandBoxUtilities::SaveUserSelectedOutputURLBookmark(const std::string& folder) {
    return SaveUserSelectedOutputURLBookmarkForKey(folder, kDefaultKey);
}

bool QVSandBoxUtilities::RemoveUserSelectedOutputURLBookmarkForKey(const std::string& key) {
    QVUserDefaults& d = QVUserDefaults::standardUserDefaults();
    d.removeObjectForKey(key);
    return d.synchronize();
}

std::optional<std::string> QVSandBoxUtilities::problemWithFolder(const std::string& folder) {
    // Checks run from the most basic: unreachable, not a folder, no write or search right, then an
    // actual file creation.
    if (auto unreachable = platform::unreachablePathReason(folder))
        return unreachable;
    if (!platform::isDirectory(folder))
        return std::string("is a file, not a folder");
    // W_OK together with X_OK: adding an entry to a folder needs both rights on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return std::string(errno == EROFS ? "is not writable (read-only file system)"
                                          : "is not writable (permission denied)");
    // The rights alone do not tell (/proc, a read-only mount, root's rights):
    // a new file is tried and removed at once. Its name is cut to what the
    // path limit leaves after a long folder path (a name already there tells
    // as much).
    const size_t used = platform::appendPathComponent(folder, "").size();
    // room is what the limit leaves for a file name; if used is 4090 of a 4096-byte limit, room is
    // 6 and the probe name is cut to 6 bytes.
    const size_t room = used < platform::maxPathBytes() ? platform::maxPathBytes() - used : 0;
    if (room < 2)
        return "has a path too long for any file in it (" +
               std::to_string(platform::maxPathBytes()) + " bytes at most in all)";
    const std::string probe = platform::appendPathComponent(
        folder, std::string(".corvala-probe-" + std::to_string(static_cast<long>(::getpid())))
                    .substr(0, room));
    // O_EXCL never opens a file that already exists, so nothing of the folder's own is overwritten
    // or unlinked.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
        return std::nullopt;
    }
    switch (errno) {
    // Something already holds the name, which counts as proof that the folder takes entries.
    case EEXIST:
        return std::nullopt;
    case EACCES:
    case EPERM:
        return std::string("is not writable (permission denied)");
    case EROFS:
        return std::string("is not writable (read-only file system)");
    default:
        return std::string("is not writable (it takes no new files)");
    }
}
