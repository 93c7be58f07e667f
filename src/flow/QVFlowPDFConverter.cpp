/*
 * Picks the format's converter for a family, holds the generator's name, version and company, and
 * drives pages. begainWritePage builds a fresh QVFlowPage on the subclass's pageWriter() and marks
 * it last once the index reaches the page count. Output goes to a temporary sibling file from
 * reserveTemporaryOutput, which commitOutput renames onto the saved path. The destructor drops the
 * page, then removes any temporary file still held and the scratch folder.
 */
#include "flow/QVFlowPDFConverter.h"

#include "docx/QVDocxDrawCounters.h"
#include "flow/QVFlowFileWriter.h"
#include "flow/html/QVHTMLPDFConverter.h"
#include "flow/rtf/QVRTFPDFConverter.h"
#include "flow/text/QVTextPDFConverter.h"
#include "pdf/QVPDFPathUtilities.h"
#include "platform/AppInfo.h"
#include "platform/Files.h"

#include <cerrno>
#include <cstring>

std::unique_ptr<QVFlowPDFConverter>
QVFlowPDFConverter::initWithPath(QVFlowFamily family, const std::string& path, int64_t numOfPages) {
    switch (family) {
    case QVFlowFamily::HTML:
        return std::make_unique<QVHTMLPDFConverter>(path, numOfPages);
    case QVFlowFamily::RTF:
        return std::make_unique<QVRTFPDFConverter>(path, numOfPages);
    // Text, and any value outside the listed cases, gets the plain-text converter.
    case QVFlowFamily::Text:
        break;
    }
    return std::make_unique<QVTextPDFConverter>(path, numOfPages);
}

QVFlowPDFConverter::QVFlowPDFConverter(QVFlowFamily family, const std::string& path,
                                       int64_t numOfPages, bool withWorkFolder)
    : displayName_(platform::applicationDisplayName()), version_(platform::applicationVersion()),
      company_("Corvala"), family_(family), savedFilePath_(path), docxNumOfPages_(numOfPages) {
    docxProperty_.view = "page";
    docxProperty_.zoom = 100.0f;
    // Without a work folder, scratchFolder_ stays empty and the destructor removes no folder.
    if (!withWorkFolder)
        return;
    // A scratch folder of our own holds the work folder, named after the
    // output file; the whole scratch folder goes when the writer does.
    scratchFolder_ = QVPDFPathUtilities::tempFolder();
    // When the scratch folder cannot be created, savedWorkFolder_ is not assigned here.
    if (platform::createFolderExclusively(scratchFolder_)) {
        const std::string candidate =
            platform::appendPathComponent(scratchFolder_, platform::lastPathComponent(path));
        // When getNewFolderPathby gives no path, the candidate is used as it is.
        savedWorkFolder_ = QVPDFPathUtilities::getNewFolderPathby(candidate).value_or(candidate);
    }
}

QVFlowPDFConverter::~QVFlowPDFConverter() {
    // The page refers to a file writer of the subclass, which is gone by now;
    // it writes nothing more.
    currentPage_.reset();
    if (temporaryOutput_)
        platform::removeAll(*temporaryOutput_);
    if (!scratchFolder_.empty())
        platform::removeAll(scratchFolder_);
}

void QVFlowPDFConverter::setGenerator(std::string displayName, std::string version,
                                      std::string company) {
    displayName_ = std::move(displayName);
    version_ = std::move(version);
    company_ = std::move(company);
}

void QVFlowPDFConverter::setBegainDocxOptions() {
    QVDocx_ResetCountersForDocument();
    currentDocxPageIndex_ = 0;
    // A page of an earlier document would write into a writer that is gone.
    currentPage_.reset();
}

void QVFlowPDFConverter::begainWritePage(platform::Size pageSize) {
    QVDocx_ResetCountersForPage();
    // The old page goes before the index moves, so it cannot write after the new page starts.
    currentPage_.reset();
    ++currentDocxPageIndex_;
    // With 3 pages, the third call makes the index 3, and 3 >= 3 marks it last; a page count of 0
    // or less marks every page last.
    const bool last = currentDocxPageIndex_ >= docxNumOfPages_;
    currentPage_ = QVFlowPage::initWithXMLWriter(family_, pageWriter(), pageSize, last);
    currentPage_->begainWritePage(currentDocxPageIndex_);
}

void QVFlowPDFConverter::endWritePage() {
    // Without a begun page this does nothing.
    if (currentPage_)
        currentPage_->endWritePage(currentDocxPageIndex_);
}

const std::string& QVFlowPDFConverter::reserveTemporaryOutput() {
    // Reserving again removes the earlier temporary file first, so at most one is held.
    if (temporaryOutput_) {
        platform::removeAll(*temporaryOutput_);
        temporaryOutput_.reset();
    }
    temporaryOutput_ = platform::reserveSiblingTemporaryFile(savedFilePath_);
    if (temporaryOutput_)
        return *temporaryOutput_;
    // errno is read straight after the failed reservation, before other calls can change it.
    throw QVFlowFileException("Can't create the file " + savedFilePath_ + ": " +
                              platform::creationFailure(errno));
}

void QVFlowPDFConverter::commitOutput() {
    if (!temporaryOutput_)
        throw QVFlowFileException("Can't write the file " + savedFilePath_);
    // On a failed rename the temporary path is kept, so the destructor still removes that file.
    if (!platform::renamePath(*temporaryOutput_, savedFilePath_))
        throw QVFlowFileException("Can't write the file " + savedFilePath_);
    // Forgetting the path after the rename stops the destructor from removing anything at it.
    temporaryOutput_.reset();
}
