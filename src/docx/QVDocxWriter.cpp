/*
 * Streams word/document.xml page by page and keeps the lists the package is later written from.
 * begainWriteDocument resets the counters and lists and opens the part with w:document and w:body.
 * Each page then goes through begainWritePage, perhaps restartWritePage, and endWritePage;
 * endWriteDocument closes the body. A page's markup is held in the XML writer and committed only
 * when its end succeeds, and shapeTypesCommitted_ follows those commits so that a discarded page
 * also takes back its VML shape-type count. Images and drawn pictures become media whose
 * relationship ids follow the five fixed relationships.
 */
#include "docx/QVDocxWriter.h"

#include "docx/QVDocxDrawCounters.h"
#include "docx/QVDocxPage.h"
#include "docx/QVDocxParagraph.h"
#include "docx/QVDocxUtilities.h"
#include "pdf/QVPDFPathUtilities.h"
#include "pdf/QVPDFUtilities.h"
#include "platform/Files.h"
#include "platform/NumberFormat.h"
#include "platform/image/PngCodec.h"
#include "writer/QVDeflatedPartStore.h"
#include "writer/QVOpenXMLNameSpace.h"
#include "writer/XMLFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <unistd.h>

namespace {

const char* const kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

/// The prefixes of document.xml, in the order they are declared on w:document.
const std::pair<const char*, const char*> kDocumentNamespaces[] = {
    {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {"v", "urn:schemas-microsoft-com:vml"},
    {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {"o", "urn:schemas-microsoft-com:office:office"},
    {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"w10", "urn:schemas-microsoft-com:office:word"},
    {"ve", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
    {"m", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"wne", "http://schemas.microsoft.com/office/word/2006/wordml"},
};

std::string decimal(long long v) {
    return platform::formatInteger(v);
}

} // namespace

// The work folders are named after the output path's last component, with "Document.docx" used
// when that component is empty.
QVDocxWriter::QVDocxWriter(const std::string& path, int64_t numOfPages)
    : savedFilePath_(path), docxNumOfPages_(numOfPages) {
    std::string name = platform::lastPathComponent(path);
    if (name.empty())
        name = "Document.docx";
    auto folders = QVPDFPathUtilities::makeWorkFolders(name);
    scratchFolder_ = std::move(folders.scratch);
    savedWorkFolder_ = std::move(folders.work);
}

// The page holds a raw pointer to the document writer, and the writer writes into parts_, so each
// is destroyed before what it uses; the work folder goes last.
QVDocxWriter::~QVDocxWriter() {
    currentPage_.reset();
    documentWriter_.reset();
    parts_.reset();
    removeWorkFolder();
}

// Clearing the path makes a second call do nothing, so both packetDocxFile and the destructor may
// call it.
void QVDocxWriter::removeWorkFolder() {
    if (savedWorkFolder_.empty())
        return;
    platform::removeAll(savedWorkFolder_);
    // The per-document scratch folder held only the work folder; rmdir
    // removes nothing that still has content.
    ::rmdir(scratchFolder_.c_str());
    savedWorkFolder_.clear();
}

// Only the first reason is kept, so a later failure cannot hide the cause; answering false lets
// callers write return fail(...).
bool QVDocxWriter::fail(const std::string& reason) {
    if (failureReason_.empty())
        failureReason_ = reason;
    return false;
}

std::optional<std::string> QVDocxWriter::pathForDocxTemplatesResources(const std::string& name) {
    return QVDocxUtilities::PathInLibBundleForResource("Docx XML Templates/" + name);
}

void QVDocxWriter::begainWriteDocument() {
    setBegainDocxOptions();
    setDefaultFontTable();
    setDefaultMediaCollection();
    setDefaultRelationships();
    setDefaultDocumentWriter();
}

void QVDocxWriter::setBegainDocxOptions() {
    QVDocx_ResetCountersForDocument();
    shapeTypesCommitted_ = 0;
    currentDocxPageIndex_ = 0;
    finalSectionWritten_ = false;
    lastWrittenSection_.reset();
}

void QVDocxWriter::setDefaultFontTable() {
    docxFontTable_ = {{"Times New Roman", "Times New Roman", "00", "roman", "variable"},
                      {"Arial", "Arial", "00", "swiss", "variable"}};
}

void QVDocxWriter::collectFont(const std::string& family, ReaderFontKind kind) {
    // The runs name their font as LocalFontName writes it.
    const std::string name = QVDocxUtilities::LocalFontName(family);
    // A linear search by the localized name, so "SimSun" and "宋体" land in one entry; the first
    // call decides that entry's other fields.
    for (const FontEntry& e : docxFontTable_)
        if (e.name == name)
            return;
    const ReaderFontTableEntry e = readerFontTableEntry(family, kind);
    docxFontTable_.push_back({name, e.altName, e.charset, e.family, e.pitch});
}

void QVDocxWriter::setDefaultMediaCollection() {
    docxMediaCollection_.clear();
    mediaTargets_.clear();
}

void QVDocxWriter::setDefaultRelationships() {
    const std::string t = kRelType;
    // These five take rId1 to rId5 by position, and media appended later get rId6 onward; since
    // ids are positions, nothing may be inserted before or removed from this list.
    docxRelationships_ = {{t + "styles", "styles.xml"},
                          {t + "fontTable", "fontTable.xml"},
                          {t + "theme", "theme/theme1.xml"},
                          {t + "settings", "settings.xml"},
                          {t + "webSettings", "webSettings.xml"}};
}

void QVDocxWriter::setDefaultDocumentWriter() {
    // Any page and any previous document writer are dropped first: the page points at the writer,
    // and the writer must close before parts_ is replaced below.
    currentPage_.reset();
    if (documentWriter_) {
        documentWriter_->closeFile();
        documentWriter_.reset();
    }
    const std::string part = "word/document.xml";
    parts_ = std::make_unique<QVDeflatedPartStore>(
        platform::appendPathComponent(savedWorkFolder_, ".parts.deflated"));
    auto output = parts_->output(part);
    if (!output)
        throw XMLWriterException("Could not start " + part + ": " + std::strerror(ENOMEM));
    documentWriter_ = XMLFileWriter::initWithOutput(part, std::move(output));
    documentWriter_->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    XMLFileWriter& w = *documentWriter_;
    // The prefixes are set before the first element so that they are declared on w:document.
    for (const auto& [prefix, uri] : kDocumentNamespaces)
        w.setPrefix(std::string(prefix), std::string(uri));
    const auto ns = QVOpenXMLNameSpace::nameSpace_w();
    w.writeStartElementWithNamespace(ns, "document");
    w.writeStartElementWithNamespace(ns, "body");
}

void QVDocxWriter::begainWritePage(platform::Size pageSize) {
    if (!documentWriter_)
        throw std::logic_error("The document has not begun");
    ++currentDocxPageIndex_;
    startPage(pageSize);
}

void QVDocxWriter::restartWritePage(platform::Size pageSize) {
    // Without a page in progress there is nothing to restart; the index is not advanced, so the
    // page keeps its number.
    if (!documentWriter_ || !currentPage_)
        return;
    startPage(pageSize);
}

void QVDocxWriter::startPage(platform::Size pageSize) {
    // A restart also comes through here, so the per-page counters, the old page and any output
    // held by a start that never ended are all dropped before the new page is made.
    QVDocx_ResetCountersForPage();
    currentPage_.reset();
    // A page that never ended (its end threw) leaves nothing behind, also
    // no shape type it defined.
    documentWriter_->discardHeldOutput();
    // The shape-type count goes back to what the committed pages defined, undoing a discarded
    // page's definitions.
    QVDocx_ShapeTypesWritten = shapeTypesCommitted_;
    // With docxNumOfPages_ 3, the third page (index 3) is the last one; with 0, every page counts
    // as last.
    const bool lastPage = currentDocxPageIndex_ >= docxNumOfPages_;
    currentPage_ = std::make_unique<QVDocxPage>(documentWriter_.get(), pageSize, lastPage);
    currentPage_->setDrawingPictureSink(
        [this](const std::string& key, const QVDocxPage::PictureDraw& draw) {
            return collectDrawingPicture(key, draw);
        });

    // Output is held from here on, so even the page's opening bookmark reaches the part only
    // through commitHeldOutput.
    documentWriter_->holdOutput();
    currentPage_->begainWritePage(currentDocxPageIndex_);
}

void QVDocxWriter::endWritePage() {
    if (!currentPage_ || !documentWriter_)
        return;
    try {
        currentPage_->endWritePage(currentDocxPageIndex_);
    } catch (...) {
        // On any exception the held markup and the shape-type count are rolled back and the page
        // is dropped, then the exception goes on to the caller.
        documentWriter_->discardHeldOutput();
        QVDocx_ShapeTypesWritten = shapeTypesCommitted_;
        currentPage_.reset();
        throw;
    }
    documentWriter_->commitHeldOutput();
    shapeTypesCommitted_ = QVDocx_ShapeTypesWritten;
    if (currentPage_->isLastPage())
        finalSectionWritten_ = true;
    if (!currentPage_->paragraphArray().empty())
        lastWrittenSection_ = currentPage_->paragraphArray().back()->sectProperty();
}

void QVDocxWriter::writeFinalSectionIfNeeded() {
    if (finalSectionWritten_)
        return;
    // The page that should have ended the body failed or was not converted.
    // A continuous section after the last page's own section adds no page.
    QVDocx_SectPr s = QVDocxUtilities::defaultSectProperty();
    // Either the last written section is copied with its type set to 1, or, when no page reached
    // the document, a blank paragraph comes first and the default section follows it.
    if (lastWrittenSection_) {
        s = *lastWrittenSection_;
        s.type = 1;
    } else {
        // No page reached the document: one blank paragraph keeps the body valid.
        QVDocxParagraph blank;
        blank.writeWithXMLWriter(*documentWriter_);
    }
    // Set explicitly because WriteSectProperty writes nothing for a record whose write is 0, which
    // includes the default section.
    s.write = 1;
    QVDocxUtilities::WriteSectProperty(s, *documentWriter_);
    finalSectionWritten_ = true;
}

void QVDocxWriter::endWriteDocument() {
    if (!documentWriter_)
        return;
    currentPage_.reset();
    // A page begun but never ended leaves nothing: its held output is discarded before the final
    // section is written.
    documentWriter_->discardHeldOutput();
    writeFinalSectionIfNeeded();
    // View and zoom live in settings.xml: w:docPr is no element of the body.
    documentWriter_->writeEndDocument();
    // Dropping the writer marks the document as ended, which packetDocxFile checks before zipping.
    documentWriter_.reset();
}

std::string QVDocxWriter::collectImageWithPath(const std::string& path) {
    // For a path seen before, the relationship is found by its target; the id is its position from
    // 1, so with the five fixed relationships the first medium is rId6.
    const auto known = std::find(docxMediaCollection_.begin(), docxMediaCollection_.end(), path);
    if (known != docxMediaCollection_.end()) {
        const std::string& target = mediaTargets_[known - docxMediaCollection_.begin()];
        for (size_t k = 0; k < docxRelationships_.size(); ++k)
            if (docxRelationships_[k].target == target)
                return "rId" + decimal(static_cast<long long>(k + 1));
    }
    // Two files of one name from different folders must not share an entry.
    const auto [stem, extension] = platform::splitExtension(platform::lastPathComponent(path));
    // The target starts as the file name; on a clash a number from 2 goes before the extension, so
    // a second "a.png" becomes "media/a-2.png" and a third "media/a-3.png".
    std::string target = "media/" + platform::lastPathComponent(path);
    for (long long n = 2;
         std::find(mediaTargets_.begin(), mediaTargets_.end(), target) != mediaTargets_.end(); ++n)
        target = "media/" + stem + "-" + decimal(n) + (extension.empty() ? "" : "." + extension);
    docxMediaCollection_.push_back(path);
    mediaTargets_.push_back(target);
    docxRelationships_.push_back({std::string(kRelType) + "image", target});
    return "rId" + decimal(static_cast<long long>(docxRelationships_.size()));
}

std::optional<QVDocxPage::StoredPicture>
QVDocxWriter::collectDrawingPicture(const std::string& key, const QVDocxPage::PictureDraw& draw) {
    if (savedWorkFolder_.empty())
        return std::nullopt;
    // A remembered key reuses its file, and collectImageWithPath finds that path and answers the
    // same id.
    if (const auto known = storedDrawings_.find(key); known != storedDrawings_.end())
        return QVDocxPage::StoredPicture{collectImageWithPath(known->second.path),
                                         known->second.box};
    platform::Rect box;
    const auto image = draw(box);
    if (!image)
        return std::nullopt;
    // Outside the folder word: the medium is moved into place when the
    // package is written, and nothing else of the work folder is zipped.
    const std::string folder = platform::appendPathComponent(savedWorkFolder_, "drawings");
    if (!platform::createDirectories(folder))
        return std::nullopt;
    // The count grows before anything is written, so a drawing that fails still uses up its
    // number.
    const std::string path = platform::appendPathComponent(
        folder, "drawing" + decimal(static_cast<long long>(++drawingPictureCount_)) + ".png");
    const auto png = platform::encodePngCompact(*image, 72, 72);
    if (!png || !platform::writeFileInPlace(path, *png)) {
        platform::removeAll(path);
        return std::nullopt;
    }
    // Keys are remembered only while their total stays within 64 MiB (67,108,864 bytes); past
    // that, the drawing is still stored, but a repeat of its key is drawn into a new file.
    if (storedDrawingKeyBytes_ + key.size() <= kMaxStoredDrawingKeyBytes) {
        storedDrawingKeyBytes_ += key.size();
        storedDrawings_.emplace(key, StoredDrawing{path, box});
    }
    return QVDocxPage::StoredPicture{collectImageWithPath(path), box};
}
