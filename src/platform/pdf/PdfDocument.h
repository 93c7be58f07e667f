#pragma once
// An open PDF document and its pages, over qpdf. Unlocking is modelled as
// re-opening the file with the password (qpdf takes it at open time).

#include "platform/Geometry.h"
#include "platform/pdf/PdfObject.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

struct PdfDocumentImpl;
class PdfPage;

/// What reading a page's content streams met besides their data.
struct PdfContentTrouble {
    /// Streams left out as damaged beyond doubt: their decode parameters
    /// declare rows longer than they can hold.
    size_t leftOut = 0;
    /// Streams whose data broke off at damage: what came before it is kept.
    size_t brokenOff = 0;
    /// A stream the file no longer holds: it was cut while being read.
    bool fileCut = false;
};

/// What is known of why a file did not open as a document.
struct PdfOpenFailure {
    /// The security handler that encrypted the file (its /Encrypt /Filter,
    /// without the slash: "Adobe.PubSec" for certificates) when it is not the
    /// standard password handler, the only one read; empty otherwise.
    std::string securityHandler;
};

class PdfDocument {
public:
    /// Opens the file; none when it is not a readable PDF or no regular file
    /// (a pipe, a device: never waited on), `failure`, when given, then
    /// saying what is known of why. A document encrypted with a
    /// non-empty user password opens locked (isUnlocked() false), unless its
    /// encryption leaves every string and stream in the clear (only its
    /// attachments are encrypted): that one opens unlocked, as nothing read
    /// from it needs the password.
    static std::unique_ptr<PdfDocument> open(const std::string& path,
                                             PdfOpenFailure* failure = nullptr);
    /// Opens the file with a non-empty password, as open() followed by
    /// unlockWithPassword() would, for one reading of the file: none when it
    /// is not a readable PDF or the password does not open it.
    static std::unique_ptr<PdfDocument> openWithPassword(const std::string& path,
                                                         const std::string& password);
    /// Opens from bytes in memory (fuzzing and tests); same rules as open().
    static std::unique_ptr<PdfDocument> openFromMemory(const std::string& bytes,
                                                       const std::string& description,
                                                       PdfOpenFailure* failure = nullptr);
    ~PdfDocument();

    bool isEncrypted() const;
    bool isUnlocked() const;
    /// True when the password opens the document (user or owner password);
    /// a failed attempt leaves the document as it was.
    bool unlockWithPassword(const std::string& password);
    /// Printing allowed: by the permissions, or because the owner password matched.
    bool allowsPrinting() const;
    /// 0 while locked.
    size_t pageCount() const;
    /// 1-based; none when out of range or locked.
    std::unique_ptr<PdfPage> page(size_t pageNumber) const;
    /// The trailer's /Info dictionary, or a null object.
    PdfObject infoDictionary() const;
    /// "1.7" and the like; empty while locked.
    std::string version() const;

    std::shared_ptr<PdfDocumentImpl> impl() const { return impl_; }

    /// Whether closing the document hands the memory its parse freed back
    /// to the system (the default). Not worth its cost when the process ends
    /// right after.
    void setReturnsMemoryOnClose(bool returns) { returnsMemoryOnClose_ = returns; }

private:
    explicit PdfDocument(std::shared_ptr<PdfDocumentImpl> impl);
    std::shared_ptr<PdfDocumentImpl> impl_;
    bool returnsMemoryOnClose_ = true;
};

/// Whether an annotation's appearance belongs on the printed page: it has an
/// /AP (or is a form field's widget, whose look a viewer makes from its
/// value), its /F has Print and not Hidden, and it is no Popup (a note's window,
/// which viewers open beside it) and no Link (its appearance only outlines a
/// clickable area; there is nothing to click in an output). A field's widget
/// without Print counts too (a push button's excepted) unless Hidden or
/// NoView: its value is the form's data, shown on screen.
bool isPrintedAnnotation(const PdfObject& annotation);

class PdfPage {
public:
    PdfPage(std::shared_ptr<PdfDocumentImpl> doc, PdfObject dictionary, size_t pageNumber);

    size_t pageNumber() const { return pageNumber_; }
    PdfObject dictionary() const { return dictionary_; }
    /// The media box (inherited when absent here), normalised to a positive
    /// size; none when missing, malformed or empty.
    std::optional<Rect> mediaBox() const;
    /// Whether the document's interactive form asks viewers to make its
    /// fields' appearances anew from their values (/NeedAppearances true):
    /// the appearances it stores may be stale or empty.
    bool formNeedsAppearances() const;
    /// An entry of the document's catalog (/AcroForm, /OCProperties); a null
    /// object when absent, unreadable or the document is locked.
    PdfObject catalogEntry(const std::string& key) const;
    /// /Rotate (inherited), as written in the file (not normalised).
    int rotation() const;
    /// The content streams' decoded bytes joined with line breaks; streams
    /// that cannot be decoded are left out. Raises PdfBudgetExceeded when
    /// they decode to more than `maxBytes` together. `damaged` (when given)
    /// counts the streams left out as damaged beyond doubt: their decode
    /// parameters declare rows longer than they can hold.
    std::string contentData(uint64_t maxBytes = PdfObject::kMaxDecodedStreamBytes,
                            size_t* damaged = nullptr) const;
    /// The same, telling in `trouble` what the streams met: a stream whose
    /// data broke off gives what came before the damage, and one whose
    /// object cannot be read for its /Length (a reference to the stream
    /// itself) is read up to its "endstream".
    std::string contentData(uint64_t maxBytes, PdfContentTrouble& trouble) const;
    std::shared_ptr<PdfDocumentImpl> documentImpl() const { return doc_; }

private:
    std::shared_ptr<PdfDocumentImpl> doc_;
    PdfObject dictionary_;
    size_t pageNumber_;
};

} // namespace platform
