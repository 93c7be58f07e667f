/*
 * POSIX file helpers: finding the home and temporary folders, one private scratch folder per
 * process, splitting and joining path strings, and writing or moving files without writing through
 * names others may have planted. New files are opened with O_EXCL and O_NOFOLLOW. Atomic writes
 * and cross-device moves go through hidden names beside the target, derived from the target's last
 * path component by temporaryNameStem and hiddenSiblingName, which isHiddenSiblingName recognises
 * again. scratchFolder keeps its state under a mutex. Failures return false or none and leave
 * errno as set by the call that failed.
 */
#include "platform/Files.h"
#include "platform/Uuid.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

std::string homeFolder() {
    // An empty HOME counts as unset. The password database comes next, then "/tmp".
    if (const char* h = std::getenv("HOME"); h && *h)
        return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

namespace {

/// Why the folder TMPDIR names cannot hold scratch folders; none when it can.
std::optional<std::string> unusableTemporaryFolder(const char* t) {
    // isDirectory uses stat, so a TMPDIR that is a link to a folder is accepted.
    if (!isDirectory(t))
        return std::string("is not a folder");
    // A folder that takes no new entries (a read-only file system, no write
    // permission) fails every work folder: it is passed over like a missing one.
    if (::access(t, W_OK | X_OK) != 0)
        return std::string(errno == EROFS ? "is on a read-only file system"
                                          : "is not writable (permission denied)");
    return std::nullopt;
}

} // namespace

std::string systemTempFolder() {
    // A TMPDIR that names no folder is not made: creating it would leave
    // folders behind that nothing removes.
    if (const char* t = std::getenv("TMPDIR"); t && *t && !unusableTemporaryFolder(t))
        return t;
    return "/tmp";
}

std::optional<std::string> temporaryFolderProblem() {
    const char* t = std::getenv("TMPDIR");
    if (!t || !*t)
        return std::nullopt;
    const auto problem = unusableTemporaryFolder(t);
    if (!problem)
        return std::nullopt;
    // Gives text only for a set, non-empty, unusable TMPDIR, for example "TMPDIR (/x) is not a
    // folder; using /tmp instead".
    return std::string("TMPDIR (") + t + ") " + *problem + "; using " + systemTempFolder() +
           " instead";
}

std::optional<std::string> makePrivateFolder(const std::string& parent, const std::string& prefix) {
    std::string pattern = appendPathComponent(parent, prefix + "XXXXXX");
    // mkdtemp fills in the six X characters in place and creates the folder with mode 0700, which
    // isPrivateFolder then accepts.
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    return pattern;
}

bool isPrivateFolder(const std::string& path) {
    struct stat st;
    // lstat means a symbolic link is never accepted, even one that points to a private folder. The
    // folder must be owned by the effective user and have no group or other permission bits.
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

std::string scratchFolder() {
    // The one name the process's pieces share; made once, then reused while
    // it stands as made.
    // Never destroyed: the last users run at the process's exit.
    struct Made {
        std::mutex mutex;
        std::string current;
    };
    static Made& made = *new Made;
    // The lock makes concurrent first calls agree on one folder instead of each creating its own.
    std::lock_guard<std::mutex> lock(made.mutex);
    std::string& current = made.current;
    const std::string parent = systemTempFolder();
    // For pid 4242 and parent /tmp the prefix is "corvala-4242-" and the folder is something like
    // /tmp/corvala-4242-aB3xYz. A forked child has another pid, so it does not reuse its parent's
    // folder.
    const std::string prefix = "corvala-" + std::to_string(static_cast<long>(::getpid())) + "-";
    // The remembered folder is reused only while it still sits under the current parent with this
    // process's prefix and still passes isPrivateFolder. A removed or re-permissioned folder makes
    // a new one.
    if (!current.empty() && current.rfind(appendPathComponent(parent, prefix), 0) == 0 &&
        isPrivateFolder(current))
        return current;
    if (auto folder = makePrivateFolder(parent, prefix)) {
        current = *folder;
        return current;
    }
    // A path below a file nobody can replace: whatever is made inside fails,
    // and nothing someone plants can stand in for it.
    return "/dev/null/" + prefix + "unmade";
}

bool pathExists(const std::string& path) {
    struct stat st;
    // lstat counts a dangling symbolic link as existing.
    return !path.empty() && lstat(path.c_str(), &st) == 0;
}

std::optional<std::string> unreachablePathReason(const std::string& path) {
    struct stat st;
    if (path.empty())
        return std::string("does not exist");
    if (::lstat(path.c_str(), &st) == 0)
        return std::nullopt;
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
        // ENOTDIR arises when a component of the path is a file rather than a folder.
        return std::string("does not exist");
    case EACCES:
        return std::string("cannot be reached (permission denied: a folder on its path cannot "
                           "be searched)");
    default: {
        std::string what = std::strerror(errno);
        // The first letter of the strerror text is lowered so it reads mid-sentence: "Input/output
        // error" becomes "input/output error".
        if (!what.empty() && what[0] >= 'A' && what[0] <= 'Z')
            what[0] = static_cast<char>(what[0] - 'A' + 'a');
        return "cannot be reached (" + what + ")";
    }
    }
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool createDirectories(const std::string& path) {
    if (path.empty())
        return false;
    std::error_code ec;
    // The error code does not decide the result; the check below does, so a folder that already
    // exists, or that another process just made, counts as success.
    fs::create_directories(path, ec);
    if (isDirectory(path))
        return true;
    // The cause is the creation's, not the check's after it.
    if (ec)
        errno = ec.value();
    return false;
}

bool removeAll(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    // remove_all's error is ignored; success means only that nothing remains at the path.
    return !pathExists(path);
}

bool createFileExclusively(const std::string& path) {
    // Fails when anything already has the name, a link included. The file is left empty.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool writeNewFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    if (::close(fd) != 0)
        ok = false;
    // A failed write removes the partial file, and errno is restored after unlink.
    if (!ok) {
        const int saved = errno;
        ::unlink(path.c_str());
        errno = saved;
    }
    return ok;
}

bool writeFileInPlace(const std::string& path, std::string_view bytes) {
    // O_TRUNC empties an existing file first, so a failed write, which unlinks the path, loses the
    // old contents too.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        const int saved = errno;
        ::unlink(path.c_str());
        errno = saved;
    }
    return ok;
}

bool createFolderExclusively(const std::string& path) {
    // The mode 0755 is reduced by the umask. This fails when the name already exists.
    return ::mkdir(path.c_str(), 0755) == 0;
}

bool renamePath(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::pair<std::string, std::string> splitExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string::npos || dot <= nameStart)
        return {path, ""};
    return {path.substr(0, dot), path.substr(dot + 1)};
}

std::string lastPathComponent(const std::string& path) {
    std::string p = path;
    // Trailing slashes are trimmed but a lone "/" is kept, so "/a/b/" gives "b".
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string deletingLastPathComponent(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    // "/a/b/" gives "/a", "/a" gives "/", and "b" gives "".
    size_t slash = p.find_last_of('/');
    if (slash == std::string::npos)
        return "";
    if (slash == 0)
        return "/";
    return p.substr(0, slash);
}

std::string appendPathComponent(const std::string& folder, const std::string& name) {
    // An empty name returns the folder with a trailing slash, which roomBeside uses to measure the
    // folder's share of a path.
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::optional<std::string> readFile(const std::string& path) {
    if (isDirectory(path))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    // Only bad() is an error, so an empty file yields an empty string.
    if (in.bad())
        return std::nullopt;
    return ss.str();
}

bool writeAll(int fd, const char* data, size_t size, std::optional<int64_t> at) {
    // This loops over short writes and EINTR. With `at`, pwrite is used and the local offset
    // advances by each write, leaving the file position unchanged.
    while (size > 0) {
        const ssize_t n =
            at ? ::pwrite(fd, data, size, static_cast<off_t>(*at)) : ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
        if (at)
            *at += n;
    }
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    // A hidden name of our own, created exclusively: a name or link someone
    // planted beside is passed over, never written through.
    std::string tmp;
    int fd = -1;
    // Up to 1000 hidden names are tried. EEXIST moves on to the next n, and any other error ends
    // the attempt.
    for (unsigned n = 1; fd < 0 && n <= 1000; ++n) {
        auto candidate = hiddenSiblingPath(path, n);
        if (!candidate)
            return false;
        tmp = *candidate;
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // errno stays the failing call's (a full disk), for the caller to name.
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    // The cause is saved before close and unlink, which can overwrite errno.
    int cause = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        cause = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        errno = cause;
        return false;
    }
    // The temporary is in the target's own folder, so rename replaces the target in one step and
    // readers see either the old bytes or the new.
    if (!renamePath(tmp, path)) {
        const int cause = errno;
        ::unlink(tmp.c_str());
        errno = cause;
        return false;
    }
    return true;
}

std::string temporaryNameStem(const std::string& target) {
    // FNV-1a: fixed by its definition, so every process agrees on it.
    uint64_t hash = 0xcbf29ce484222325ull;
    // Only the last path component is hashed, so targets with the same name in different folders
    // share a stem.
    for (unsigned char c : lastPathComponent(target)) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string stem = ".corvala-";
    // Sixteen hex digits, most significant first, make the stem 25 bytes long.
    for (int shift = 60; shift >= 0; shift -= 4)
        stem += kHex[(hash >> shift) & 0xf];
    return stem;
}

size_t maxFileNameBytes(const std::string& folder) {
    const long max = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    // NAME_MAX is used when pathconf fails or reports no limit.
    return max > 0 ? static_cast<size_t>(max) : static_cast<size_t>(NAME_MAX);
}

size_t maxPathBytes() {
    // One byte is kept for the terminating NUL.
    return static_cast<size_t>(PATH_MAX) - 1;
}

namespace {

std::string hiddenSiblingName(const std::string& target, unsigned n, size_t room) {
    const std::string stem = temporaryNameStem(target);
    // For n 1 the name is the stem plus ".part" (30 bytes); for n 3 it is the stem plus "3.part".
    std::string full = stem + (n == 1 ? std::string() : std::to_string(n)) + ".part";
    if (full.size() <= room)
        return full;
    // The short form: as many of the hash's digits as fit before "~<n>".
    const std::string tail = "~" + std::to_string(n);
    if (room < tail.size() + 2)
        return {};
    // With room 10 and n 2, the tail "~2" leaves min(16, 7) = 7 digits, giving "." + 7 hex digits
    // + "~2", exactly 10 bytes. A room below tail+2 returns an empty name.
    const size_t digits = std::min<size_t>(16, room - 1 - tail.size());
    return "." + stem.substr(stem.size() - 16, digits) + tail;
}

/// How many bytes a name beside `target` may have: what the file system
/// allows in its folder and what the path limit leaves after the folder.
size_t roomBeside(const std::string& target) {
    const std::string folder = deletingLastPathComponent(target);
    // For folder "/tmp", `used` is 5 ("/tmp/"), so with PATH_MAX 4096 the path leaves 4090 bytes,
    // which is then capped by the folder's name limit.
    const size_t used = appendPathComponent(folder, "").size();
    const size_t pathRoom = used < maxPathBytes() ? maxPathBytes() - used : 0;
    return std::min(pathRoom, maxFileNameBytes(folder.empty() ? "." : folder));
}

} // namespace

std::optional<std::string> hiddenSiblingPath(const std::string& target, unsigned n) {
    const std::string name = hiddenSiblingName(target, n, roomBeside(target));
    if (name.empty()) {
        // ENAMETOOLONG is what creationFailure turns into its path-length message.
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    return appendPathComponent(deletingLastPathComponent(target), name);
}

bool isHiddenSiblingName(const std::string& name, const std::string& target) {
    if (target.empty() || name.empty() || name[0] != '.')
        return false;
    const std::string head = temporaryNameStem(target);
    if (name.compare(0, head.size(), head) == 0) {
        const std::string rest = name.substr(head.size());
        // The full form is accepted with any run of digits, including none (n 1), before ".part",
        // and also with a ".partial-" suffix.
        if (rest.rfind(".partial-", 0) == 0)
            return true;
        const size_t digits = rest.find_first_not_of("0123456789");
        return digits != std::string::npos && rest.substr(digits) == ".part";
    }
    // The short form is only ever the one its folder's room gives.
    const size_t tilde = name.rfind('~');
    // At most six digits after the tilde, so stoul cannot overflow.
    if (tilde == std::string::npos || tilde + 1 == name.size() || name.size() - tilde > 7 ||
        name.find_first_not_of("0123456789", tilde + 1) != std::string::npos)
        return false;
    const unsigned long n = std::stoul(name.substr(tilde + 1));
    if (n == 0)
        return false;
    // The short form is accepted only when it equals the name this target's room would produce for
    // that n, so short names made for another target do not match.
    auto expected = hiddenSiblingPath(target, static_cast<unsigned>(n));
    return expected && lastPathComponent(*expected) == name;
}

std::string creationFailure(int error) {
    if (error == ENAMETOOLONG)
        return "the folder's path is too long to build it beside under a hidden name (" +
               std::to_string(maxPathBytes()) + " bytes at most in all)";
    return std::strerror(error);
}

std::optional<std::string> reserveSiblingTemporaryFile(const std::string& target) {
    // An empty file claims the name before the caller uses it. Only EEXIST moves on, and
    // exhausting all 100000 names sets EEXIST.
    for (unsigned n = 1; n <= 100000; ++n) {
        auto candidate = hiddenSiblingPath(target, n);
        if (!candidate)
            return std::nullopt;
        if (createFileExclusively(*candidate))
            return candidate;
        if (errno != EEXIST)
            return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

std::optional<std::string> siblingTemporaryPath(const std::string& target) {
    // The name is not created, so a later exclusive create can still find it taken. When no name
    // fits, none is returned with ENAMETOOLONG.
    for (unsigned n = 1; n <= 100000; ++n) {
        auto candidate = hiddenSiblingPath(target, n);
        if (!candidate || !pathExists(*candidate))
            return candidate;
    }
    errno = EEXIST;
    return std::nullopt;
}

namespace {

/// Copies a file's bytes into a new file; false with errno set by the call
/// that failed (a full disk's ENOSPC, not a later close's or a library's
/// general error).
bool copyFileContents(const std::string& from, const std::string& to, mode_t mode) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    // O_EXCL makes an existing `to` fail. Only the permission bits of `mode` are kept, and the
    // umask still applies.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (out < 0) {
        const int cause = errno;
        ::close(in);
        errno = cause;
        return false;
    }
    constexpr size_t kChunk = 256 * 1024;
    // The buffer is not zero-filled, because each read overwrites what is written.
    auto buffer = std::make_unique_for_overwrite<char[]>(kChunk);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer.get(), kChunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!writeAll(out, buffer.get(), static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    int cause = ok ? 0 : errno;
    // A file system may report a full disk only when the file is closed.
    if (::close(out) != 0 && ok) {
        ok = false;
        cause = errno;
    }
    ::close(in);
    // errno is set last, so the closes do not replace the saved cause.
    errno = cause;
    return ok;
}

/// Copies a file, a symbolic link (as a link) or a folder tree to `to`,
/// which must not exist; false with errno from the call that failed.
bool copyTree(const std::string& from, const std::string& to) {
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode)) {
        // A link's st_size is its target's length. When it is reported as 0, 256 bytes are
        // allowed, plus one spare, because readlink writes no terminating NUL.
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
        const ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
        if (n < 0)
            return false;
        target.resize(static_cast<size_t>(n));
        return ::symlink(target.c_str(), to.c_str()) == 0;
    }
    // Anything that is not a link or a folder is copied byte for byte with its permission bits.
    if (!S_ISDIR(st.st_mode))
        return copyFileContents(from, to, st.st_mode);
    // S_IRWXU is added so the new folder can be filled even when the source folder is read-only.
    if (::mkdir(to.c_str(), (st.st_mode & 07777) | S_IRWXU) != 0)
        return false;
    std::error_code ec;
    std::vector<std::string> names;
    // Names are collected before any copying, so a listing error stops the copy before anything is
    // recursed into.
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec) {
        errno = ec.value();
        return false;
    }
    for (const std::string& name : names)
        if (!copyTree(from + "/" + name, to + "/" + name))
            return false;
    return true;
}

} // namespace

bool moveIntoPlace(const std::string& from, const std::string& to, std::string& why) {
    // A plain rename is tried first. Only EXDEV, a move across file systems, falls through to
    // copying.
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno != EXDEV) {
        why = "Could not move " + from + " to " + to + ": " + std::strerror(errno);
        return false;
    }
    const auto free = siblingTemporaryPath(to);
    if (!free) {
        why = "Could not move " + from + " to " + to + ": " + creationFailure(errno);
        return false;
    }
    const std::string temp = *free;
    // The copy is made under a free hidden name beside `to`, so the final rename stays on one file
    // system. The guard removes a partial copy on every early return.
    RemoveOnExit guard(temp);
    if (!copyTree(from, temp)) {
        const int cause = errno;
        why = "Could not copy " + from + " to " + temp + ": " + std::strerror(cause);
        return false;
    }
    if (std::rename(temp.c_str(), to.c_str()) != 0) {
        why = "Could not move " + temp + " to " + to + ": " + std::strerror(errno);
        return false;
    }
    guard.release();
    // The source is removed only after `to` is in place, and its result is ignored: the move
    // already counts as done.
    removeAll(from);
    return true;
}

} // namespace platform
