#pragma once
// Questions the application asks a PDF before it lists or converts it: is it
// a PDF, does it need a password to open, does it forbid printing, does a
// password lift that. Each opens the file, asks, and closes it again.

#include <memory>
#include <optional>
#include <string>

namespace platform {
class PdfDocument;
struct PdfOpenFailure;
} // namespace platform

class QVCPDFUtilities {
public:
    QVCPDFUtilities() = delete;

    /// Something that is not a folder is there and opens as a PDF.
    static bool isPDFDocumentValidAtPath(const std::string& path);
    /// It cannot be opened, or it needs a password to open.
    static bool isPDFDocumentLockedAtPath(const std::string& path);
    /// Locked as above, or printing is not allowed without a password.
    static bool isPDFDocumentLockPritingAtPath(const std::string& path);
    /// Opens; with a non-empty password, unlocks with it; then whether
    /// printing is allowed (an owner password lifts the restriction).
    static bool isAllowPrintingPDFDcoumentAtPath(const std::string& path,
                                                 const std::optional<std::string>& password);
    /// The document, unlocked with a non-empty password; still locked when
    /// none was given; none when it cannot be opened or the password fails.
    /// The file is read once: with a password, it is opened with it.
    /// `failure` (when given) says why a file opened without a password
    /// did not open.
    static std::unique_ptr<platform::PdfDocument>
    initPDFDocumentAtPath(const std::string& path, const std::optional<std::string>& password,
                          platform::PdfOpenFailure* failure = nullptr);
    /// Why a file that did not open cannot be converted, when more is known
    /// than that it is no readable PDF, worded to follow the file's name:
    /// "it is encrypted for certificates (Adobe.PubSec), which is not supported".
    static std::optional<std::string> unsupportedReason(const platform::PdfOpenFailure& failure);
    /// Why the file at `path` cannot be read as a PDF, named from the
    /// system's answer and worded to follow the file's name: "cannot be
    /// read (too many levels of symbolic links)", "... (no such file)" (a
    /// link to nothing), "... (permission denied)", "... (not a regular
    /// file)" (a device, a pipe); none when it can be read, and for a folder,
    /// which its callers tell of themselves.
    static std::optional<std::string> unreadableReason(const std::string& path);
    /// What the window tells of a file that is not listed because it does
    /// not open: the reason when one is known, then what the user can do.
    static std::string unsupportedFileMessageAtPath(const std::string& path);
    /// Encrypted at all (even with an empty user password); false when it cannot be opened.
    static bool PDFDocumentHasPassword(const std::string& path);
};
