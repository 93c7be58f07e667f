#include "app/ScratchArea.h"

#include "platform/Files.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kReservationFile = "reserved-output";
constexpr const char* kPrefix = "corvala-";

// Releases what the process whose folder this is had reserved, then removes
// the folder.
void clearFolder(const std::string& folder) {
    if (auto reserved = platform::readFile(folder + "/" + kReservationFile))
        ScratchArea::releaseReservation(*reserved);
    platform::removeAll(folder);
}

} // namespace

ScratchArea::ScratchArea() : folder_(platform::scratchFolder()) {}

ScratchArea::~ScratchArea() {
    cleanUp();
}

void ScratchArea::removeParts(const std::string& path) {
    namespace fs = std::filesystem;
    const std::string folder = platform::deletingLastPathComponent(path);
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? "." : folder, ec), end;
    std::vector<std::string> parts;
    for (; !ec && it != end; it.increment(ec))
        if (platform::isHiddenSiblingName(it->path().filename().string(), path))
            parts.push_back(it->path().string());
    for (const std::string& part : parts)
        platform::removeAll(part);
}

bool ScratchArea::keepFinishedOutput(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    if (S_ISREG(st.st_mode) && st.st_size == 0)
        return ::unlink(path.c_str()) != 0;
    if (S_ISDIR(st.st_mode))
        return ::rmdir(path.c_str()) != 0; // fails, keeping the folder, unless it is empty
    return true;
}

void ScratchArea::releaseReservation(const std::string& path) {
    if (path.empty())
        return;
    // The hidden names first: once they are gone nothing moves to the name.
    removeParts(path);
    keepFinishedOutput(path);
}

ScratchArea::InProgress ScratchArea::abandonUnsaved() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The work folders (where packages are made) and the hidden names beside
    // the output go first: from then on no output can move into place, and
    // the name shows for good whether one had.
    platform::removeAll(folder_);
    if (reserved_.empty())
        return InProgress::None;
    removeParts(reserved_);
    if (keepFinishedOutput(reserved_))
        return InProgress::Saved;
    reserved_.clear();
    return InProgress::Unsaved;
}

bool ScratchArea::watchFromOutside() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    const std::string folder = folder_;
    const pid_t watcher = ::fork();
    if (watcher < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return false;
    }
    if (watcher > 0) {
        // The write end stays open, unseen, for as long as this process lives.
        ::close(ends[0]);
        return true;
    }
    // The watcher. A terminal's Ctrl-C reaches the whole process group; it
    // must outlive the signals that end the worker.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU})
        std::signal(sig, SIG_IGN);
    ::close(ends[1]);
    if (ends[0] != 3) {
        ::dup2(ends[0], 3);
        ::close(ends[0]);
    }
    // Standard error stays open until the folder is gone, so a reader of it
    // sees its end only when nothing is left; nothing else is held.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
    }
    ::close_range(4, ~0U, 0);
    // End of file: the worker has ended, every one of its threads with it.
    char byte;
    while (::read(3, &byte, 1) < 0 && errno == EINTR) {
    }
    clearFolder(folder);
    _exit(0);
}

void ScratchArea::recordReservation(const std::string& outputPath) {
    std::lock_guard<std::mutex> lock(mutex_);
    reserved_ = outputPath;
    // Only into the folder as this process made it: one that is gone is not
    // made again under its known name, where someone else may stand by now.
    if (!platform::isPrivateFolder(folder_))
        return;
    platform::writeFileAtomically(folder_ + "/" + kReservationFile, outputPath);
}

void ScratchArea::forgetReservation() {
    std::lock_guard<std::mutex> lock(mutex_);
    reserved_.clear();
    ::unlink((folder_ + "/" + kReservationFile).c_str());
}

void ScratchArea::cleanUp() {
    std::lock_guard<std::mutex> lock(mutex_);
    releaseReservation(reserved_);
    reserved_.clear();
    platform::removeAll(folder_);
}

void ScratchArea::sweepStaleFolders() {
    // Read with readdir: the entries are only named until one has the
    // prefix, and a temporary folder can hold many.
    const std::string parent = platform::systemTempFolder();
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(parent.c_str()), ::closedir);
    if (!dir)
        return;
    const size_t prefixLength = std::char_traits<char>::length(kPrefix);
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        if (name.compare(0, prefixLength, kPrefix) != 0)
            continue;
        // "corvala-<pid>-XXXXXX", or "corvala-<pid>" as older runs named it.
        std::string_view digits = name.substr(prefixLength);
        if (const size_t dash = digits.find('-'); dash != std::string_view::npos) {
            if (digits.size() - dash != 7)
                continue;
            digits = digits.substr(0, dash);
        }
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        const long pid = std::stol(std::string(digits));
        struct stat st;
        const std::string folder = parent + "/" + std::string(name);
        // Only this user's folders, and only of processes that are gone.
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        stale.push_back(folder);
    }
    // Removed after the listing: a folder's entries change while it is read.
    for (const std::string& folder : stale)
        clearFolder(folder);
}
