#pragma once
// Internal to the platform layer: the qpdf handle inside a PdfObject and the
// document implementation. Never include this outside src/platform/.

#include "platform/pdf/PdfObject.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/Pipeline.hh>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

struct PdfObjectAccess {
    static QPDFObjectHandle& handle(PdfObject& o) {
        return *reinterpret_cast<QPDFObjectHandle*>(o.storage_);
    }
    // qpdf's accessors are not const even when they only read.
    static QPDFObjectHandle& handle(const PdfObject& o) {
        return *reinterpret_cast<QPDFObjectHandle*>(const_cast<unsigned char*>(o.storage_));
    }
    static PdfObject wrap(const QPDFObjectHandle& h) {
        PdfObject o;
        handle(o) = h;
        return o;
    }
};

/// Collects decoded stream bytes up to a limit, then refuses by throwing,
/// which makes qpdf abandon the stream; what arrived up to the limit is kept.
class LimitedSink : public Pipeline {
public:
    explicit LimitedSink(uint64_t limit) : Pipeline("stream data", nullptr), limit_(limit) {}
    void write(unsigned char const* data, size_t len) override {
        if (exceeded_)
            throw std::length_error("stream data limit");
        if (uint64_t(bytes_.size()) + len > limit_) {
            bytes_.append(reinterpret_cast<const char*>(data), size_t(limit_ - bytes_.size()));
            exceeded_ = true;
            throw std::length_error("stream data limit");
        }
        bytes_.append(reinterpret_cast<const char*>(data), len);
    }
    void finish() override {}
    /// Room for the bytes expected, within the limit (a stream's /Length can lie).
    void reserve(uint64_t expected) {
        constexpr uint64_t kMaxReserve = 64ull << 20;
        bytes_.reserve(size_t(std::min({expected, limit_, kMaxReserve})));
    }
    bool exceeded() const { return exceeded_; }
    std::string& bytes() { return bytes_; }

private:
    uint64_t limit_;
    bool exceeded_ = false;
    std::string bytes_;
};

class ImageFileCache;
class PdfFileSource;

/// A page tree whose nodes are read only on the way to a page asked for.
/// Each node read is checked: its kids' counts must add up to its /Count.
struct PageTreeIndex {
    /// How a node's pages fall among its kids.
    struct Node {
        /// /Count is the number of kids: each kid is taken for one page and
        /// not read until it is asked for (office exports list every page
        /// in one node).
        bool flat = false;
        /// Otherwise the pages under each kid (1 for a page).
        std::vector<size_t> counts;
    };
    QPDFObjectHandle root;
    size_t count = 0;
    /// The objects the file holds, taken from its cross-reference table when
    /// a node is first read.
    std::optional<std::vector<QPDFObjGen>> objects; ///< sorted
    /// Nodes already checked (indirect ones; a direct node is read anew).
    std::map<QPDFObjGen, Node> nodes;
};

struct PdfDocumentImpl {
    std::string path;
    std::string memory;      // bytes when opened from memory
    std::string description; // name used in qpdf's messages
    std::unique_ptr<QPDF> qpdf;
    /// The file qpdf reads (none for a document in memory).
    std::shared_ptr<PdfFileSource> file;
    /// qpdf's cross-reference table as first asked for (qpdf hands out only
    /// copies), to find streams it gives none for in the file by hand.
    std::shared_ptr<const std::map<QPDFObjGen, QPDFXRefEntry>> xref;
    bool encrypted = false;
    bool locked = false;
    bool ownerPasswordMatched = false;
    /// The document's extracted images (ImageFileCache::forDocument).
    std::shared_ptr<ImageFileCache> imageFileCache;
    /// The pages in page-tree order, walked whole (opening reads none: a
    /// page dictionary can be large) when the tree is found damaged, and
    /// again after an unlock.
    std::optional<std::vector<QPDFObjectHandle>> pages;
    /// Instead of `pages`, the tree read by its /Count entries, as far as the
    /// pages asked for lead; given up for `pages` at the first sign of damage.
    std::optional<PageTreeIndex> pageTree;
    bool pageTreeLooked = false;

    void forgetPages() {
        pages.reset();
        pageTree.reset();
        pageTreeLooked = false;
    }
};

/// A QPDF set up to stay quiet on stderr and to attempt recovery of damaged files.
std::unique_ptr<QPDF> makeQuietQPDF();

/// Whether the rows that the predictors of a stream's filters (/DecodeParms
/// /Predictor with /Columns, /Colors, /BitsPerComponent; inline images'
/// abbreviations too) declare can be data of the stream: no row longer than
/// `maxRowBytes`, than the `maxBytes` the caller takes, or than the stored
/// bytes can inflate to through the filters up to the predictor's. The
/// decoder sets up a row's room before it reads a byte, so a row of
/// gigabytes declared by a few bytes is refused here, as damage. The stored
/// bytes are read only for a stream with a predictor; `raw` (when given)
/// receives them then, for a caller that goes on to read them anyway.
bool predictorRowsFit(QPDFObjectHandle stream, uint64_t maxBytes,
                      uint64_t maxRowBytes = UINT64_MAX, std::shared_ptr<Buffer>* raw = nullptr);

} // namespace platform
