#pragma once
// The contract every output format implements. The driver calls, in order:
// setNumberOfPagesToConvert, begainConvertPDF, convertPDFPage once per
// requested page, then endConvertPDF (normal end) or cleanConvertPDF (cancel).

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class PdfDocument;
class PdfPage;
} // namespace platform

class QVPDFExporter {
public:
    QVPDFExporter() = default;
    virtual ~QVPDFExporter() = default;
    QVPDFExporter(const QVPDFExporter&) = delete;
    QVPDFExporter& operator=(const QVPDFExporter&) = delete;

    /// A new plain base exporter, not a copy of the receiver.
    virtual std::unique_ptr<QVPDFExporter> copyWithZone() const;

    virtual void begainConvertPDF(const std::string& outputPath);
    /// True when the page was converted; the base answers false.
    virtual bool convertPDFPage(const platform::PdfPage* page);
    /// Finishes and writes the output; false when it could not be written.
    virtual bool endConvertPDF(platform::PdfDocument& document);
    virtual void cleanConvertPDF();
    /// After a page converted: why the page came out without the text it
    /// had, when the format left all of it out; none otherwise.
    virtual std::optional<std::string> droppedPageTextReason() const { return std::nullopt; }
    /// After a page converted: whether it showed any text at all (a scanned
    /// image shows none). The base answers true: it knows nothing of pages.
    virtual bool pageShowedText() const { return true; }
    /// After a page converted: what else of it the output left out, one
    /// sentence each ("a 20000 × 20000 image is left out: too large"), told
    /// to the user after "page N: ". The base answers none.
    virtual std::vector<std::string> pageWarnings() const { return {}; }
    /// After a page converted: whether some of its content was damaged and
    /// left out (pageWarnings says so): a page without text for that reason
    /// is no scanned image. The base answers false.
    virtual bool pageContentDamaged() const { return false; }
    /// After a page converted: the glyphs each font (by name) showed there
    /// that have no Unicode mapping anywhere, whose text is left out.
    virtual std::map<std::string, size_t> pageGlyphsWithoutUnicode() const { return {}; }

    int64_t numberOfPagesToConvert() const { return numberOfPagesToConvert_; }
    void setNumberOfPagesToConvert(int64_t n) { numberOfPagesToConvert_ = n; }

    /// The driver's cancel flag (not owned; it outlives the conversion). Once
    /// it is set, a page in progress stops by raising platform::PdfCancelled.
    void setCancelFlag(const std::atomic<bool>* flag) { cancelFlag_ = flag; }
    const std::atomic<bool>* cancelFlag() const { return cancelFlag_; }

private:
    int64_t numberOfPagesToConvert_ = 0;
    const std::atomic<bool>* cancelFlag_ = nullptr;
};
