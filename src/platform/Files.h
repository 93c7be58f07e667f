#pragma once
// File-system services: home and scratch folders, existence tests, folder
// creation, exclusive creation of a new file, and atomic replacement.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// $HOME, else the password database's home folder, else "/tmp".
std::string homeFolder();
/// The system's temporary folder: $TMPDIR when it names a folder that takes
/// new entries, else "/tmp".
std::string systemTempFolder();
/// Why $TMPDIR is passed over (it is set but names no folder, or one that
/// takes no new entries); none when it is used or unset.
std::optional<std::string> temporaryFolderProblem();
/// This process's scratch folder for work folders and extracted images:
/// "corvala-<pid>-XXXXXX" in the system's temporary folder, made on first use
/// by mkdtemp (mode 0700, a name nobody could take before), so nothing
/// another user made there is ever used. A new one is made when the last one
/// is gone or TMPDIR names another folder. The process id in the name lets
/// a later run sweep the folders of processes that died without cleaning up.
/// When none can be made: a path that does not exist (its creation is never
/// tried again under it), so whatever is made inside fails.
std::string scratchFolder();
/// A folder `prefix` + six random characters made in `parent` by mkdtemp
/// (mode 0700); none (errno set) when it cannot be made.
std::optional<std::string> makePrivateFolder(const std::string& parent, const std::string& prefix);
/// True when `path` itself (not through a link) is a folder of this user
/// that nobody else can enter.
bool isPrivateFolder(const std::string& path);

bool pathExists(const std::string& path);
/// Why nothing can be found at `path`, in words: "does not exist" when the
/// name is missing, the permission when a folder on its path cannot be
/// searched, else the system's words; none when something is there.
std::optional<std::string> unreachablePathReason(const std::string& path);
bool isDirectory(const std::string& path);
/// Creates the folder and its missing parents; true when a folder is there afterwards.
bool createDirectories(const std::string& path);
/// Removes a file or a folder tree; true when nothing is left at the path.
bool removeAll(const std::string& path);

/// Creates an empty file at `path` only if nothing exists there (O_EXCL,
/// never through a link); true when this call created it.
bool createFileExclusively(const std::string& path);
/// Creates a file at `path` holding `bytes`, only if nothing exists there
/// (O_EXCL); false when the name is taken (errno EEXIST) or writing failed,
/// in which case nothing is left at the path.
bool writeNewFile(const std::string& path, std::string_view bytes);
/// Writes `bytes` into the file at `path`, created or emptied first (never
/// through a link), not through a temporary name: for a scratch file its maker has reserved (by
/// createFileExclusively) and nobody reads while it is written. False when
/// writing failed, in which case nothing is left at the path.
bool writeFileInPlace(const std::string& path, std::string_view bytes);
/// Creates a folder at `path` only if nothing exists there; true when this call created it.
bool createFolderExclusively(const std::string& path);

/// Renames `from` to `to`, replacing a file at `to`; true on success.
bool renamePath(const std::string& from, const std::string& to);

/// Path without its extension, and the extension without the dot (empty when
/// the last component has none). "/w/a.b.c" -> ("/w/a.b", "c").
std::pair<std::string, std::string> splitExtension(const std::string& path);
std::string lastPathComponent(const std::string& path);
std::string deletingLastPathComponent(const std::string& path);
std::string appendPathComponent(const std::string& folder, const std::string& name);

/// The start of every hidden name an output at `target` is built under
/// beside it: ".corvala-" and 16 hexadecimal digits of a hash of the
/// target's name. Its length does not grow with the name's; the same name
/// gives the same start in every process, so what a run that died left can
/// be found.
std::string temporaryNameStem(const std::string& target);
/// The most bytes a name in `folder` may have (NAME_MAX where the file
/// system does not say).
size_t maxFileNameBytes(const std::string& folder);
/// The most bytes a whole path may have (PATH_MAX less its terminating zero).
size_t maxPathBytes();
/// Candidate `n` (1, 2, ...) of the hidden names an output at `target` is
/// built under beside it: temporaryNameStem, then ".part" or "<n>.part".
/// Where that would make the path too long (a folder path near the limit)
/// it is "." + as many of the stem's hex digits as fit + "~<n>", so any
/// output whose own path fits can still be built beside it. None when even
/// that does not fit (errno ENAMETOOLONG).
std::optional<std::string> hiddenSiblingPath(const std::string& target, unsigned n);
/// Whether `name`, in the folder of `target`, is one of its hidden names
/// (those of hiddenSiblingPath, and ".partial-..." ones of older runs).
bool isHiddenSiblingName(const std::string& name, const std::string& target);
/// The cause of a failed creation in words: strerror's, or, for a name too
/// long, that the folder's path leaves no room for the hidden name.
std::string creationFailure(int error);
/// A free hidden name beside `target` (the first of hiddenSiblingPath's
/// candidates nothing holds) to build a file or folder under before it moves
/// into place: the same folder, so the final rename never crosses file
/// systems. None (errno set) when no name fits.
std::optional<std::string> siblingTemporaryPath(const std::string& target);
/// The first of hiddenSiblingPath's candidates this call could create as an
/// empty file exclusively (a name someone else holds, a link among them, is
/// passed over): the file an output is written to before it moves into
/// place. None (errno set) when none could be.
std::optional<std::string> reserveSiblingTemporaryFile(const std::string& target);
/// Moves a file or folder to `to` with rename(2) semantics (a file replaces a
/// file, a folder only an empty folder); across file systems the tree is
/// copied beside `to`, renamed into place and the source removed. False with
/// the reason in `why` when it failed; nothing is left half-moved at `to`.
bool moveIntoPlace(const std::string& from, const std::string& to, std::string& why);

/// Removes a path (file or folder tree) when the scope ends, unless released.
class RemoveOnExit {
public:
    explicit RemoveOnExit(std::string path) : path_(std::move(path)) {}
    ~RemoveOnExit() {
        if (!path_.empty())
            removeAll(path_);
    }
    RemoveOnExit(const RemoveOnExit&) = delete;
    RemoveOnExit& operator=(const RemoveOnExit&) = delete;
    void release() { path_.clear(); }

private:
    std::string path_;
};

/// Whole file as bytes; none when it cannot be read.
std::optional<std::string> readFile(const std::string& path);
/// Writes bytes to a hidden name next to `path`, created exclusively (never
/// through a link), and moves it into place.
bool writeFileAtomically(const std::string& path, const std::string& bytes);
/// Writes all `size` bytes to the open file `fd`: at byte `at` when given
/// (the file offset stays), else at the file offset. Interrupted and short
/// writes go on; false on any other failure, errno telling why.
bool writeAll(int fd, const char* data, size_t size, std::optional<int64_t> at = std::nullopt);

} // namespace platform
