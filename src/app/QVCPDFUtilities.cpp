/*
 * Answers questions about a PDF at a path by opening it through platform::PdfDocument, and words
 * the reasons a file cannot be listed or converted. initPDFDocumentAtPath is the one way in: each
 * yes/no check opens through it, reads a flag or two, and lets the document go when it returns.
 * unsupportedFileMessageAtPath tries three explanations in order: a failure to read the file at
 * all, then an unsupported security handler reported while opening, then a generic sentence.
 */
#include "app/QVCPDFUtilities.h"

#include "platform/Files.h"
#include "platform/pdf/PdfDocument.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// An absent password and an empty one are treated alike, so both take the plain open below.
bool nonEmpty(const std::optional<std::string>& password) {
    return password && !password->empty();
}
} // namespace

std::unique_ptr<platform::PdfDocument>
QVCPDFUtilities::initPDFDocumentAtPath(const std::string& path,
                                       const std::optional<std::string>& password,
                                       platform::PdfOpenFailure* failure) {
    // An empty path or a folder gives no document without reaching the PDF layer, and `failure` is
    // left as the caller made it.
    if (path.empty() || platform::isDirectory(path))
        return nullptr;
    // Opening, then unlocking, would read the file twice and check both
    // passwords: the empty one, then this one. A password's check is slow
    // by design (AES-256's takes thousands of rounds).
    if (nonEmpty(password))
        return platform::PdfDocument::openWithPassword(path, *password);
    // Only this path passes `failure` on; when a password is given, no reason for a failed open
    // comes back.
    return platform::PdfDocument::open(path, failure);
}

std::optional<std::string>
QVCPDFUtilities::unsupportedReason(const platform::PdfOpenFailure& failure) {
    const std::string& handler = failure.securityHandler;
    // No handler name means nothing more specific is known than that the file is no readable PDF,
    // so the caller falls back to its generic wording.
    if (handler.empty())
        return std::nullopt;
    // The public-key handler: the file opens with a certificate's private
    // key, not a password.
    if (handler == "Adobe.PubSec")
        return "it is encrypted for certificates (" + handler + "), which is not supported";
    return "it is encrypted by the " + handler + " security handler, which is not supported";
}

std::optional<std::string> QVCPDFUtilities::unreadableReason(const std::string& path) {
    // Maps an errno value to a phrase that follows "This file "; for an unlisted code, the system
    // message's first letter is lowered, e.g. "Input/output error" becomes "cannot be read
    // (input/output error)".
    auto because = [](int error) {
        switch (error) {
        case ELOOP:
            return std::string("cannot be read (too many levels of symbolic links)");
        case ENOENT:
        case ENOTDIR:
            return std::string("cannot be read (no such file)");
        case EACCES:
        case EPERM:
            return std::string("cannot be read (permission denied)");
        default: {
            std::string what = std::strerror(error);
            if (!what.empty())
                what[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(what[0])));
            return "cannot be read (" + what + ")";
        }
        }
    };
    struct stat st;
    // stat follows symbolic links, so a link to nothing fails with ENOENT ("no such file") and a
    // link cycle with ELOOP.
    if (::stat(path.c_str(), &st) != 0)
        return because(errno);
    // A folder is not reported here; its callers word that case themselves.
    if (S_ISDIR(st.st_mode))
        return std::nullopt;
    // A pipe or a device would be waited on, or read without end.
    if (!S_ISREG(st.st_mode))
        return std::string("cannot be read (not a regular file)");
    // The stat above succeeded, so a failure here is about read permission; errno is mapped the
    // same way.
    if (::access(path.c_str(), R_OK) != 0)
        return because(errno);
    return std::nullopt;
}

std::string QVCPDFUtilities::unsupportedFileMessageAtPath(const std::string& path) {
    constexpr const char* kWhatToDo = "You can open it in its own application, or leave it out.";
    if (std::optional<std::string> unreadable = unreadableReason(path))
        return "This file " + *unreadable + ". " + kWhatToDo;
    platform::PdfOpenFailure failure;
    // When the path is missing, no open is tried and `failure` keeps its empty handler, so the
    // generic sentence follows.
    const bool opens = platform::pathExists(path) &&
                       initPDFDocumentAtPath(path, std::nullopt, &failure) != nullptr;
    // A file that does open, locked or not, also ends at the generic sentence below.
    if (!opens) {
        if (std::optional<std::string> reason = unsupportedReason(failure))
            return "This PDF cannot be converted: " + *reason + ". " + kWhatToDo;
    }
    return std::string("This file is not a PDF document that can be converted. ") + kWhatToDo;
}

bool QVCPDFUtilities::isPDFDocumentValidAtPath(const std::string& path) {
    return platform::pathExists(path) && initPDFDocumentAtPath(path, std::nullopt) != nullptr;
}

bool QVCPDFUtilities::isPDFDocumentLockedAtPath(const std::string& path) {
    auto doc = initPDFDocumentAtPath(path, std::nullopt);
    // A file that cannot be opened counts as locked; one encrypted with an empty user password
    // opens unlocked and so does not.
    return !doc || (doc->isEncrypted() && !doc->isUnlocked());
}

bool QVCPDFUtilities::isPDFDocumentLockPritingAtPath(const std::string& path) {
    auto doc = initPDFDocumentAtPath(path, std::nullopt);
    // The null check comes first, so the document is only read when it opened.
    return !doc || (doc->isEncrypted() && !doc->isUnlocked()) || !doc->allowsPrinting();
}

bool QVCPDFUtilities::isAllowPrintingPDFDcoumentAtPath(const std::string& path,
                                                       const std::optional<std::string>& password) {
    auto doc = initPDFDocumentAtPath(path, password);
    // A wrong password gives no document, and no password leaves an encrypted one locked; both
    // answer false.
    if (!doc || !doc->isUnlocked())
        return false;
    return doc->allowsPrinting();
}

bool QVCPDFUtilities::PDFDocumentHasPassword(const std::string& path) {
    auto doc = initPDFDocumentAtPath(path, std::nullopt);
    // True even when an empty user password has unlocked it on open.
    return doc && doc->isEncrypted();
}
