/*
 * Turns one listed source item into the words and icon name the window shows: page count and size,
 * an icon, a status line and a failure sentence. The status is the item's option text with its
 * last word swapped wherever the recorded error disagrees with it, so canceled runs read Canceled
 * and refused ones read Failed!. isFailed and isSuccess test that adjusted status, and failure
 * builds on isFailed, so all of them follow the same rewrite.
 */
#include "QVSourceItemText.h"

#include "app/QVCPDFUtilities.h"
#include "app/QVSourceFileItem.h"
#include "platform/Files.h"
#include "platform/pdf/PdfDocument.h"

namespace QVSourceItemText {

QString pagesText(int64_t pages) {
    return pages == 1 ? QStringLiteral("1 Page") : QStringLiteral("%1 Pages").arg(pages);
}

bool opens(const QVSourceFileItem& item) {
    // The path check runs first, so a file that is gone is answered without trying to open it.
    return platform::pathExists(item.sourcePath()) &&
           QVCPDFUtilities::initPDFDocumentAtPath(item.sourcePath(), std::nullopt) != nullptr;
}

QString info(QVSourceFileItem& item) {
    if (!platform::pathExists(item.sourcePath()))
        return QStringLiteral("The file cannot be opened: it is no longer there");
    const int64_t pages = item.sourcePages();
    // Only a zero count pays for an open; a file that does open with zero pages falls through and
    // reads "0 Pages, <size>".
    if (pages == 0 && !opens(item))
        return QStringLiteral("The file cannot be opened, %1").arg(QString::fromStdString(item.fileSizeString()));
    return pagesText(pages) + QStringLiteral(", ") + QString::fromStdString(item.fileSizeString());
}

QString icon(const QVSourceFileItem& item) {
    if (!opens(item))
        return QStringLiteral("icon_unknown");
    return QString::fromStdString(item.sourceFileIcon());
}

bool isCanceled(const QVSourceFileItem& item) {
    const auto& e = item.conversionError();
    // Canceled needs the cancel code and a non-empty output path; the cancel code with no output
    // path counts as neither canceled nor refused.
    return e && e->code == kCanceledCode && item.outputPath() && !item.outputPath()->empty();
}

bool isFailed(const QVSourceFileItem& item) { return status(item).endsWith(QLatin1String("Failed!")); }

bool isSuccess(const QVSourceFileItem& item) {
    return status(item).endsWith(QLatin1String("Success!"));
}

namespace {
// A file refused before its conversion began (no readable page) has an
// error but no output path: it failed too, not Ready.
bool refused(const QVSourceFileItem& item) {
    return item.conversionError() && item.conversionError()->code != kCanceledCode &&
           (!item.outputPath() || item.outputPath()->empty());
}
} // namespace

QString status(const QVSourceFileItem& item) {
    QString text = QString::fromStdString(item.conversionOptions());
    // Only the trailing word is swapped: "X Failed!" drops its last 7 characters to read "X
    // Canceled", and "X Ready!" drops its last 6 to read "X Failed!".
    if (isCanceled(item) && text.endsWith(QLatin1String("Failed!")))
        text = text.left(text.size() - 7) + QStringLiteral("Canceled");
    else if (refused(item) && text.endsWith(QLatin1String("Ready!")))
        text = text.left(text.size() - 6) + QStringLiteral("Failed!");
    return text;
}

QString failure(const QVSourceFileItem& item, const std::string& lastError) {
    if (!isFailed(item))
        return {};
    const auto& e = item.conversionError();
    // No error recorded: the output never came (a reserved name left empty).
    QString text = QStringLiteral("Failed: %1")
                       .arg(e ? QString::fromStdString(e->failureReason)
                              : QStringLiteral("the output file was not written."));
    // The caught error is added in parentheses, in the same words the command line prints when a
    // file fails.
    if (!lastError.empty())
        text += QStringLiteral(" (last error: %1)").arg(QString::fromStdString(lastError));
    return text;
}

} // namespace QVSourceItemText
