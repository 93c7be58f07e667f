/*
 * Drives one document's presentation package. The constructor makes scratch and work folders named
 * after the output file, plus a deflated part store inside the work folder. begainWritePage and
 * endWritePage then open and complete one QVPPTXPage at a time, and collectImageWithPath registers
 * each source image once as a numbered media entry and gives the current page a relationship id
 * for it. A slide counts only once endWritePage completes it, and only media shown by a completed
 * slide are marked used. packetPPTXFile zips the package and clears the work folder.
 */
#include "pptx/QVPPTXWriter.h"

#include "pdf/QVPDFPathUtilities.h"
#include "pdf/QVPDFUtilities.h"
#include "platform/Files.h"
#include "platform/NumberFormat.h"
#include "pptx/QVPPTXPage.h"
#include "writer/QVDeflatedPartStore.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <unistd.h>

namespace {
// The cast to unsigned char keeps std::tolower defined for bytes above 127, so "PNG" and "Jpg"
// compare as "png" and "jpg".
std::string lowercase(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

QVPPTXWriter::QVPPTXWriter(const std::string& path, uint64_t numOfPages)
    : savedFilePath_(path), totalPPTXPages_(numOfPages) {
    std::string name = platform::lastPathComponent(path);
    // An output path with no last component still gets a name for the work folders.
    if (name.empty())
        name = "Presentation.pptx";
    auto folders = QVPDFPathUtilities::makeWorkFolders(name);
    scratchFolder_ = std::move(folders.scratch);
    savedWorkFolder_ = std::move(folders.work);
    imageFolder_ = scratchFolder_ + "/images";
    parts_ = std::make_unique<QVDeflatedPartStore>(
        platform::appendPathComponent(savedWorkFolder_, ".parts.deflated"));
}

// The page goes before the part store it writes into, and the store goes before its spill file's
// folder is removed.
QVPPTXWriter::~QVPPTXWriter() {
    currentPage_.reset();
    parts_.reset();
    removeWorkFolder();
}

void QVPPTXWriter::removeWorkFolder() {
    if (!savedWorkFolder_.empty())
        platform::removeAll(savedWorkFolder_);
    if (!imageFolder_.empty())
        platform::removeAll(imageFolder_);
    // The per-document scratch folder held only these two.
    if (!scratchFolder_.empty())
        ::rmdir(scratchFolder_.c_str());
    // Cleared so that the destructor, after a successful packetPPTXFile, removes nothing again;
    // rmdir only takes the scratch folder while it is empty.
    savedWorkFolder_.clear();
    imageFolder_.clear();
}

// Keeps only the first reason, so the message names the step that failed first.
bool QVPPTXWriter::fail(const std::string& reason) {
    if (failureReason_.empty())
        failureReason_ = reason;
    return false;
}

void QVPPTXWriter::begainWriteDocument() {
    media_.clear();
    mediaBySource_.clear();
    currentSlideMedia_.clear();
    currentPage_.reset();
    currentPageIndex_ = 0;
    completedSlides_ = 0;
}

void QVPPTXWriter::begainWritePage(platform::Size pageSize) {
    // Only the first page sets the size, since the clamp keeps both sides in [72, 4032] and so
    // never 0 again. A non-finite side becomes 72 and a 5000-point side becomes 4032.
    if (slideSize_.width == 0 && slideSize_.height == 0) {
        auto side = [](double v) {
            return std::isfinite(v) ? std::clamp(v, kMinSlideSide, kMaxSlideSide) : kMinSlideSide;
        };
        slideSize_ = {side(pageSize.width), side(pageSize.height)};
    }
    currentPage_.reset();
    currentSlideMedia_.clear();
    // A slide that never completed gives its number to the next one.
    currentPageIndex_ = completedSlides_ + 1;
    // With two slides completed and the third failed in endWritePage, this page is numbered 3
    // again.
    currentPage_ = std::make_unique<QVPPTXPage>(currentPageIndex_, *parts_);
    currentPage_->begainWritePage(currentPageIndex_);
}

void QVPPTXWriter::endWritePage() {
    if (!currentPage_)
        return;
    // Moved out first, so when endWritePage raises there is no current page, completedSlides_
    // stays as it was and the slide's media stay unused.
    std::unique_ptr<QVPPTXPage> page = std::move(currentPage_);
    page->endWritePage(currentPageIndex_);
    ++completedSlides_;
    for (size_t index : currentSlideMedia_)
        media_[index].used = true;
    currentSlideMedia_.clear();
}

std::optional<std::string> QVPPTXWriter::collectImageWithPath(const std::string& path) {
    if (!currentPage_ || path.empty())
        return std::nullopt;
    // One media entry per source path, so a second slide showing the same file reuses its index
    // and name.
    auto known = mediaBySource_.find(path);
    size_t index = known == mediaBySource_.end() ? media_.size() : known->second;
    if (known == mediaBySource_.end()) {
        Media m;
        m.sourcePath = path;
        std::string extension = lowercase(platform::splitExtension(path).second);
        // jpg becomes jpeg so the media name's extension matches a Default content type of the
        // package.
        if (extension == "jpg")
            extension = "jpeg";
        if (extension == "png" || extension == "jpeg") {
            m.filePath = path;
        } else {
            // Only PNG and JPEG are pictures every presentation reader shows.
            auto image = QVPDFUtilities::cgImageWithContentsOfFile(path);
            // When reading or conversion fails nothing is registered, so a later call for the same
            // path tries again.
            if (!image || !platform::createDirectories(imageFolder_))
                return std::nullopt;
            const std::string png =
                QVPDFPathUtilities::getNewPathby(imageFolder_ + "/converted.png").value_or("");
            if (png.empty() ||
                !QVPDF_WriteImageToURL(&*image, png, platform::ImageFileType::PNG, {72, 72}, 1.0f))
                return std::nullopt;
            m.filePath = png;
            extension = "png";
        }
        // Numbered by registration, not by use: the first entry is image1 even if only a failed
        // slide showed it.
        m.mediaName = "image" + platform::formatInteger(static_cast<long long>(media_.size() + 1)) +
                      "." + extension;
        media_.push_back(std::move(m));
        index = media_.size() - 1;
        mediaBySource_.emplace(path, index);
    }
    if (std::find(currentSlideMedia_.begin(), currentSlideMedia_.end(), index) ==
        currentSlideMedia_.end())
        currentSlideMedia_.push_back(index);
    const std::string& name = media_[index].mediaName;
    // One relationship per media name on a slide, so repeated draws of a picture share an id.
    if (auto id = currentPage_->findExistRelsWithImagePath(name))
        return id;
    return currentPage_->addNewRelsWithImagePath(name);
}

bool QVPPTXWriter::packetPPTXFile() {
    // A recorded failure stops packaging at once.
    if (!failureReason_.empty())
        return false;
    if (savedWorkFolder_.empty())
        return fail("The presentation has no work folder");
    // An unfinished page is dropped and never counted.
    currentPage_.reset();
    if (!zipPackage())
        return false;
    // Only on success; after a failure the destructor removes the folders.
    removeWorkFolder();
    return true;
}
