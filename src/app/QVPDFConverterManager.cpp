/*
 * Runs a queue of source items through one QVPDFConverter, one item at a time, and passes the
 * converter's callbacks on to the manager's delegate with the current item attached.
 * startConversion snapshots the list; _continueConversion pops items until one is handed over; the
 * converter's didEndConversion calls _continueConversion again for the next. An item refused
 * before hand-over gets a start and an end callback carrying the same error, so the delegate sees
 * it begin and end like a converted one. The manager registers itself as the converter's delegate
 * when built and unregisters when destroyed.
 */
#include "app/QVPDFConverterManager.h"

#include "app/QVCPDFUtilities.h"
#include "app/QVPageRange.h"
#include "app/QVSandBoxUtilities.h"
#include "app/QVSourceFileItem.h"
#include "app/QVUserDefaults.h"
#include "converter/QVPDFConverter.h"
#include "platform/AppInfo.h"
#include "platform/Files.h"
#include "platform/pdf/PdfDocument.h"

#include <cerrno>

namespace {
// Codes of the driver's error table: 400 for the document, 401 for a page.
constexpr long kDocumentError = 400;
} // namespace

QVPDFConverterManager::QVPDFConverterManager()
    : QVPDFConverterManager(std::make_unique<QVPDFConverter>()) {}

QVPDFConverterManager::QVPDFConverterManager(std::unique_ptr<QVPDFConverter> converter)
    : pdfConverter_(std::move(converter)) {
    // Every converter callback arrives at this manager from here on.
    pdfConverter_->setDelegate(this);
}

QVPDFConverterManager::~QVPDFConverterManager() {
    // Cleared before the members go, so the converter, destroyed after this body, cannot call back
    // into a manager being torn down.
    pdfConverter_->setDelegate(nullptr);
}

void QVPDFConverterManager::startConversion() {
    // A second start during a run is ignored, and the snapshot is not retaken.
    if (isConverting_)
        return;
    // The snapshot is the run: items added to or removed from the list
    // afterwards do not change it.
    ma_readyToConvertItems_.assign(ma_sourceItems_.begin(), ma_sourceItems_.end());
    if (delegate_)
        delegate_->managerWillStartConversion(*this);
    // Set after managerWillStartConversion; the loop below runs only while it is true.
    isConverting_ = true;
    _continueConversion();
}

void QVPDFConverterManager::stopConversion() {
    // Emptying the queue first means that when the stopped converter reports its end,
    // _continueConversion finds nothing left and ends the run.
    ma_readyToConvertItems_.clear();
    pdfConverter_->stopConvertsionIfNeed();
}

void QVPDFConverterManager::_continueConversion() {
    // A loop, not a recursion: a long run of items that cannot be handed over
    // does not nest calls.
    while (isConverting_ && !ma_readyToConvertItems_.empty()) {
        // Copied out before pop_front, which destroys the front element.
        std::shared_ptr<QVSourceFileItem> item = ma_readyToConvertItems_.front();
        ma_readyToConvertItems_.pop_front();
        // True means the converter has the item; the loop resumes from didEndConversion when it is
        // done.
        if (_startConvertPDFItem(item))
            return;
    }
    // Reached only when the queue is empty, so managerDidEndConversion comes once at the end of
    // each run.
    isConverting_ = false;
    if (delegate_)
        delegate_->managerDidEndConversion(*this);
}

void QVPDFConverterManager::refuseItem(const std::shared_ptr<QVSourceFileItem>& item,
                                       const QVError& error) {
    // Stored on the item before the delegate hears of it, so the delegate can read it from the
    // item.
    item->setConversionError(error);
    if (delegate_) {
        delegate_->didStartConversion(*this, item, error);
        delegate_->didEndConversion(*this, item, error);
    }
}

bool QVPDFConverterManager::_startConvertPDFItem(const std::shared_ptr<QVSourceFileItem>& item) {
    currentConvertItem_ = item;
    const std::string domain = platform::bundleIdentifier();
    std::vector<int64_t> pages = item->outputPDFPageIndexs();
    const int64_t pageCount = item->sourcePages();
    // A document that does not open has no pages; the converter says why.
    // One that opens without a readable page, or whose range selects none of
    // its pages, is refused before any output is made.
    if (pageCount == 0) {
        // Opened again with the item's password: if it opens unlocked, it simply has no pages; if
        // not, it goes on to the converter, which reports the reason.
        auto doc =
            QVCPDFUtilities::initPDFDocumentAtPath(item->sourcePath(), item->sourcePassword());
        if (doc && doc->isUnlocked()) {
            refuseItem(item, QVError{domain, kDocumentError, "The document has no readable page."});
            return false;
        }
    }
    if (pages.empty() && pageCount > 0) {
        // Range type 1 shows the custom range as typed; any other type is worded as "All Pages".
        const std::string range =
            item->settings_pageRangeType() == 1 ? item->settings_customPageRange() : "All Pages";
        refuseItem(item,
                   QVError{domain, kDocumentError, QVPageRange::noPageSelected(range, pageCount)});
        return false;
    }
    std::optional<std::string> output = item->newOutputPath();
    if (!output || output->empty()) {
        // Read at once, before the calls below can change errno.
        const int cause = errno;
        // The stored path as written, so a folder that went away is named.
        std::optional<std::string> folder =
            item->outputFolder() ? item->outputFolder()
                                 : QVUserDefaults::standardUserDefaults().stringForKey(
                                       QVSandBoxUtilities::kDefaultKey);
        std::string reason;
        // The checks run from the most basic to the most specific and the first match gives the
        // reason, e.g. a 300-byte name where the folder's file system allows 255 is reported
        // before path length is looked at.
        if (!folder || folder->empty()) {
            reason = "No output folder has been chosen.";
        } else if (auto problem = QVSandBoxUtilities::problemWithFolder(*folder)) {
            reason = "The output folder " + *folder + " " + *problem + ".";
        } else if (const std::string name = item->outputFileName();
                   name.size() > platform::maxFileNameBytes(*folder)) {
            reason = "The output name " + name + " is too long for the file system (" +
                     std::to_string(name.size()) + " bytes; at most " +
                     std::to_string(platform::maxFileNameBytes(*folder)) + ").";
        } else if (const std::string whole = platform::appendPathComponent(*folder, name);
                   whole.size() > platform::maxPathBytes()) {
            reason = "The output path " + whole + " is too long (" + std::to_string(whole.size()) +
                     " bytes; at most " + std::to_string(platform::maxPathBytes()) + ").";
        } else if (cause == ENAMETOOLONG) {
            // The name is taken and the numbered one after it does not fit.
            reason = "The output name " + name +
                     " is taken, and a numbered name beside it would be too long for the file "
                     "system (at most " +
                     std::to_string(platform::maxFileNameBytes(*folder)) + " bytes).";
        } else {
            // None of the known causes matched.
            reason = "Can't create the output file in " + *folder + ".";
        }
        refuseItem(item, QVError{domain, kDocumentError, reason});
        return false;
    }
    // Memory is kept after the conversion only when endsWithProcess_ is set and no item is left
    // after this one.
    pdfConverter_->setReturnsMemoryAfterConversion(!endsWithProcess_ ||
                                                   !ma_readyToConvertItems_.empty());
    // Handed over with the path and password it was opened from, before the conversion call that
    // names the same path.
    if (std::shared_ptr<platform::PdfDocument> opened = item->takeOpenedDocument())
        pdfConverter_->handOverDocument(item->sourcePath(), item->sourcePassword(),
                                        std::move(opened));
    // The converter gets the options as they are now, by value: a settings
    // change during the run cannot reach the worker.
    if (!pdfConverter_->convertPDFAtPath(item->sourcePath(), item->sourcePassword(), pages,
                                         item->outputFileFormat(), *output,
                                         item->convertOpts().copy())) {
        // Nothing will be written, so the reserved output name is released before the item is
        // refused.
        item->releaseOutputReservation();
        refuseItem(item, QVError{domain, kDocumentError, "Another conversion is still running."});
        return false;
    }
    return true;
}

void QVPDFConverterManager::didStartConversion(QVPDFConverter&,
                                               const std::optional<QVError>& error) {
    if (delegate_ && currentConvertItem_)
        delegate_->didStartConversion(*this, currentConvertItem_, error);
}

void QVPDFConverterManager::didEndConversion(QVPDFConverter&, const std::optional<QVError>& error) {
    if (currentConvertItem_) {
        // The item keeps the result, including no error on success.
        currentConvertItem_->setConversionError(error);
        // A failed or cancelled run leaves nothing under the reserved name.
        if (error)
            currentConvertItem_->releaseOutputReservation();
        if (delegate_)
            delegate_->didEndConversion(*this, currentConvertItem_, error);
    }
    // The next item starts whether or not there was a current item.
    _continueConversion();
}

void QVPDFConverterManager::convertPDFPageIndex(QVPDFConverter&, int64_t pageNumber,
                                                size_t writeWordPageIndex,
                                                size_t finshedWordPageCount) {
    // Each forwarded callback is dropped when there is no delegate or no current item.
    if (delegate_ && currentConvertItem_)
        delegate_->didConversionConvertPDFPageIndex(*this, currentConvertItem_, pageNumber,
                                                    writeWordPageIndex, finshedWordPageCount);
}

void QVPDFConverterManager::convertPDFPageIndexFaildWithError(QVPDFConverter&, int64_t pageNumber,
                                                              const QVError& error) {
    if (delegate_ && currentConvertItem_)
        delegate_->didConversionConvertPDFPageIndexFaildWithError(*this, currentConvertItem_,
                                                                  pageNumber, error);
}

void QVPDFConverterManager::convertPDFPageIndexWarning(QVPDFConverter&, int64_t pageNumber,
                                                       const std::string& message) {
    if (delegate_ && currentConvertItem_)
        delegate_->didConversionConvertPDFPageIndexWarning(*this, currentConvertItem_, pageNumber,
                                                           message);
}

void QVPDFConverterManager::willSaveDoc(QVPDFConverter&) {
    if (delegate_ && currentConvertItem_)
        delegate_->didConversionWillSaveDoc(*this, currentConvertItem_);
}

void QVPDFConverterManager::catchException(QVPDFConverter&, const QVException& exception) {
    if (delegate_ && currentConvertItem_)
        delegate_->didConversionCatchException(*this, currentConvertItem_, exception);
}
