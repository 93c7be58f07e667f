/*
 * Reserves new scratch folders, files and names on disk, and creates folders. Temporary paths pair
 * a base folder with "Temp-" and a new UUID, and are not created here. firstFree finds a free file
 * or folder name by trying to create each candidate exclusively through the callback it is given.
 * makeWorkFolders creates a scratch folder, then a first-free folder named after the output file
 * inside it.
 */
#include "pdf/QVPDFPathUtilities.h"

#include "platform/Files.h"
#include "platform/Resources.h"
#include "platform/Uuid.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <unistd.h>
#include <functional>

namespace {

// The numbered candidates stop here; a folder holding that many copies of one
// name is not worth searching further.
constexpr long kLastCandidate = 99999999;

// Tries `path`, then the base plus separator and a counter from 2, with the extension added back.
// For example, "out.pdf" with "-" gives "out.pdf", then "out-2.pdf", then "out-3.pdf". An empty
// path gives none.
std::optional<std::string> firstFree(const std::string& path, const std::string& separator,
                                     const std::function<bool(const std::string&)>& create) {
    if (path.empty())
        return std::nullopt;
    if (create(path))
        return path;
    // A failed create on a path that does not exist is a failure other than a name clash, so
    // searching further is pointless.
    if (!platform::pathExists(path))
        return std::nullopt; // not taken, yet it cannot be created: the folder is unusable
    auto [base, extension] = platform::splitExtension(path);
    for (long counter = 2; counter <= kLastCandidate; ++counter) {
        std::string candidate = base + separator + std::to_string(counter);
        if (!extension.empty())
            candidate += "." + extension;
        if (create(candidate))
            return candidate;
        // The same test for each numbered candidate: stop when it could neither be created nor
        // already exists.
        if (!platform::pathExists(candidate))
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::string QVPDFPathUtilities::tempFolder() {
    return platform::scratchFolder() + "/Temp-" + platform::newUUIDString();
}

// Differs from tempFolder only in its base: the system's temporary folder.
std::string QVPDFPathUtilities::tempFolder0() {
    return platform::systemTempFolder() + "/Temp-" + platform::newUUIDString();
}

std::string QVPDFPathUtilities::tempFile() {
    return platform::scratchFolder() + "/Temp-" + platform::newUUIDString() + ".png";
}

std::optional<std::string> QVPDFPathUtilities::getNewPathby(const std::string& path,
                                                            const std::string& separator) {
    return firstFree(path, separator, platform::createFileExclusively);
}

std::optional<std::string> QVPDFPathUtilities::getNewFolderPathby(const std::string& path,
                                                                  const std::string& separator) {
    return firstFree(path, separator, platform::createFolderExclusively);
}

// A file or other non-folder already at the path gives false instead of creating anything.
bool QVPDFPathUtilities::createFolderIfNeed(const std::string& path) {
    if (platform::isDirectory(path))
        return true;
    if (platform::pathExists(path))
        return false;
    return platform::createDirectories(path);
}

bool QVPDFPathUtilities::isDirectoryAtPath(const std::string& path) {
    return platform::isDirectory(path);
}

std::optional<std::string>
QVPDFPathUtilities::PathInLibBundleForResource(const std::string& relative) {
    return platform::resourcePath("QVPDFParser", relative);
}

QVPDFPathUtilities::WorkFolders QVPDFPathUtilities::makeWorkFolders(const std::string& fileName) {
    WorkFolders folders;
    folders.scratch = tempFolder();
    // Made here, inside the process's own scratch folder, never one found there.
    if (!platform::createFolderExclusively(folders.scratch))
        throw std::runtime_error("Could not create the work folder " + folders.scratch + ": " +
                                 std::strerror(errno));
    // The default separator is empty, so "report" is followed by "report2".
    auto work = getNewFolderPathby(folders.scratch + "/" + fileName);
    if (!work) {
        // Saves errno before rmdir, which may overwrite it, so the error names the original cause.
        const int cause = errno;
        ::rmdir(folders.scratch.c_str());
        throw std::runtime_error("Could not create a work folder in " + folders.scratch + ": " +
                                 std::strerror(cause));
    }
    folders.work = *work;
    return folders;
}
