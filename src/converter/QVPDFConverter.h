#pragma once
// Converts one PDF into one output file on a serial worker queue of its own,
// reporting every step to its delegate on the main queue. One request at a
// time: a request made while converting is refused.

#include "converter/QVPDFConverterDelegate.h"
#include "converter/QVPDFExporter.h"
#include "converter/QVPDFOptions.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class PdfDocument;
class SerialQueue;
} // namespace platform

class QVPDFConverter {
public:
    /// Makes the exporter for a format key (none for a key it does not serve).
    using ExporterFactory = std::function<std::unique_ptr<QVPDFExporter>(
        const std::string& destDocType, const QVPDFOptions& options)>;

    QVPDFConverter();
    /// Cancels a running conversion and waits for its worker to stop; reports
    /// still queued for this converter are dropped.
    virtual ~QVPDFConverter();
    QVPDFConverter(const QVPDFConverter&) = delete;
    QVPDFConverter& operator=(const QVPDFConverter&) = delete;

    // The two operations a batch runner calls are virtual so a scripted
    // converter can stand in for this one in tests of the runner.

    /// Starts a conversion and returns at once (true), or refuses it (false)
    /// while another one runs. The outcome arrives through the reports.
    virtual bool convertPDFAtPath(const std::string& pdfPath,
                                  const std::optional<std::string>& pdfPassword,
                                  const std::vector<int64_t>& pdfPageIndexs,
                                  const std::string& destDocType, const std::string& destDocPath,
                                  const QVPDFOptions& moreOptions);
    /// Sets the cancel flag: the page being converted stops at its next
    /// operator (an exporter may also stop in its own work on the page), no
    /// further page starts, and the run ends as cancelled. Once the output is
    /// being saved it has no effect: the save completes and the run ends as
    /// it did.
    virtual void stopConvertsionIfNeed();
    bool isConverting() const { return isConverting_.load(); }

    QVPDFConverterDelegate* delegate() const { return delegate_; }
    void setDelegate(QVPDFConverterDelegate* d) { delegate_ = d; }

    /// Whether the document's memory goes back to the system when a
    /// conversion ends (the default); the command line turns it off for its
    /// last document, after which the process ends. Read when a conversion starts.
    void setReturnsMemoryAfterConversion(bool returns) { returnsMemory_ = returns; }

    /// A document the caller already opened from `path` and unlocked with
    /// `password` (none or empty: opened without one), for the next
    /// conversion of that path to use instead of opening the file again:
    /// opening a large file twice costs more than converting a few of its
    /// pages, and an AES-256 password's check is slow by design. The next
    /// conversion request takes it or, for another path or password, lets
    /// it go.
    void handOverDocument(const std::string& path, const std::optional<std::string>& password,
                          std::shared_ptr<platform::PdfDocument> document) {
        handedPath_ = path;
        handedPassword_ = password.value_or("");
        handedDocument_ = std::move(document);
    }

    const std::string& pdfPath() const { return pdfPath_; }
    const std::optional<std::string>& pdfPassword() const { return pdfPassword_; }
    const std::vector<int64_t>& pdfPageIndexs() const { return pdfPageIndexs_; }
    const std::string& destDocType() const { return destDocType_; }
    const std::string& destDocPath() const { return destDocPath_; }
    const QVPDFOptions& moreOptions() const { return moreOptions_; }

    /// Opens and, with a non-empty password, unlocks a document; none when it
    /// cannot be opened, the password does not unlock it, or it is locked and
    /// no password was given.
    static std::unique_ptr<platform::PdfDocument>
    initPDFDocumentAtPath(const std::string& path, const std::optional<std::string>& password);

    /// Format key -> display name.
    static std::map<std::string, std::string> supportDocTypes();
    /// The keys in the table's order.
    static std::vector<std::string> supportDocTypeKeys();
    static std::optional<std::string> supportDocTypeNameForKey(const std::string& key);
    /// The exporter the format table makes for a key; none until the format exists.
    /// Whether this build writes the format (the table lists every format the
    /// product knows; the command refuses the others before any work).
    static bool hasExporterForDocType(const std::string& key);
    static std::unique_ptr<QVPDFExporter> exporterForDocType(const std::string& key,
                                                             const QVPDFOptions& options);

    /// Replaces the format table's factory for this converter (tests, tools).
    void setExporterFactory(ExporterFactory f) { exporterFactory_ = std::move(f); }

    static QVError makeError(const std::string& domain, long code, const std::string& reason);

    /// The page warning for a font's glyphs that have no Unicode mapping
    /// ("page 2: 900 glyphs in font Cambria have no Unicode mapping; their
    /// text is left out"), and the number of glyphs such a warning tells
    /// (none for any other warning), for those who count them.
    static std::string glyphsWithoutUnicodeWarning(int64_t page, const std::string& font,
                                                   size_t count);
    static std::optional<size_t> glyphsWithoutUnicodeIn(const std::string& warning);

private:
    struct Request {
        std::string pdfPath;
        std::optional<std::string> pdfPassword;
        std::vector<int64_t> pages;
        std::string destDocType;
        std::string destDocPath;
        QVPDFOptions options;
        std::string domain;
        bool returnsMemory = true;
        /// The document handed over for this request, already open.
        std::shared_ptr<platform::PdfDocument> document;
    };

    void worker(Request& request);
    /// Runs the pages of an opened document; returns the run's error, if any.
    /// `saveBegun` is set once the output is being saved: from then on a
    /// cancel no longer decides the run's outcome.
    std::optional<QVError> startConvertQueue(platform::PdfDocument& document,
                                             const Request& request, bool& saveBegun);
    /// Posts `fn` to the main queue; it is dropped if this converter is gone.
    void post(std::function<void(QVPDFConverter&)> fn);

    QVPDFConverterDelegate* delegate_ = nullptr;
    std::string pdfPath_;
    std::optional<std::string> pdfPassword_;
    std::vector<int64_t> pdfPageIndexs_;
    std::string destDocType_;
    std::string destDocPath_;
    QVPDFOptions moreOptions_;
    std::atomic<bool> isConverting_{false};
    std::atomic<bool> isShouldCancel_{false};
    bool returnsMemory_ = true;
    ExporterFactory exporterFactory_;
    std::shared_ptr<QVPDFConverter*> alive_;
    std::unique_ptr<platform::SerialQueue> queue_;
    std::string handedPath_;
    std::string handedPassword_;
    std::shared_ptr<platform::PdfDocument> handedDocument_;
};
