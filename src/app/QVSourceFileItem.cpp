/*
 * Builds source items from a file or from the files directly in a folder, and keeps each item's
 * settings, starting from values stored in user defaults. From those settings it derives the
 * format key, the output name, a reserved output path, the page list and the texts the list shows.
 * newOutputPath clears the last result, setConversionError later records the end report, and
 * conversionOptions reads both to show Ready, Success or Failed. The page count is cached only
 * once it is above 0.
 */
#include "app/QVSourceFileItem.h"

#include "app/QVCPDFUtilities.h"
#include "app/QVCUtilities.h"
#include "app/QVPageRange.h"
#include "app/QVSandBoxUtilities.h"
#include "app/QVUserDefaults.h"
#include "app/ScratchArea.h"
#include "converter/QVPDFConverter.h"
#include "pdf/QVPDFPathUtilities.h"
#include "platform/Files.h"
#include "platform/pdf/PdfDocument.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char* kOutputFormatKey = "settings_outputFormat";
constexpr const char* kFormatStyleKey = "settings_excel_formatStyle";
constexpr const char* kDefaultFormatTitle = "Microsoft Excel(.xlsx)";
} // namespace

std::shared_ptr<QVSourceFileItem> QVSourceFileItem::create(const std::string& path) {
    // An empty path is refused before any file check.
    if (path.empty() || !platform::pathExists(path))
        return nullptr;
    return std::make_shared<QVSourceFileItem>(path);
}

std::vector<std::shared_ptr<QVSourceFileItem>>
QVSourceFileItem::CreateSourceItemsOfFileOrDirectoryAtPath(const std::string& path) {
    std::vector<std::shared_ptr<QVSourceFileItem>> items;
    if (!platform::pathExists(path))
        return items;
    if (!platform::isDirectory(path)) {
        if (auto item = create(path))
            items.push_back(item);
        return items;
    }
    std::vector<std::string> entries;
    std::error_code ec;
    std::filesystem::directory_iterator it(path, ec), end;
    // A listing error ends the loop quietly, keeping the entries read so far; an error on opening
    // gives no items.
    for (; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().string();
        // Only direct entries that exist and are not folders; subfolders are not entered.
        if (platform::pathExists(entry) && !platform::isDirectory(entry))
            entries.push_back(entry);
    }
    // Name order, so a folder converts the same way on every machine.
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries)
        if (auto item = create(entry))
            items.push_back(item);
    return items;
}

std::map<std::string, std::string> QVSourceFileItem::docFormatTypeDictionary() {
    return {{"Microsoft Excel(.xlsx)", "xlsx"},
            {"Comma-Separated Values(.csv)", "csv"},
            {"UTF-8 Plain Text(.txt)", "txt"},
            {"Rich Text File(.rtf)", "rtf"},
            {"Web Source File(.html)", "html"}};
}

std::map<std::string, std::string> QVSourceFileItem::docFormatIconDictionary() {
    return {{"Microsoft Excel(.xlsx)", "icon_xlsx"},
            {"Comma-Separated Values(.csv)", "icon_csv"},
            {"UTF-8 Plain Text(.txt)", "icon_txt"},
            {"Rich Text File(.rtf)", "icon_rtf"},
            {"Web Source File(.html)", "icon_html"}};
}

std::string QVSourceFileItem::FileSizeAtPath(const std::string& path) {
    return QVCUtilities::StringFileSizeAtPath(path);
}

QVSourceFileItem::QVSourceFileItem(std::string path) : sourcePath_(std::move(path)) {
    setupDefaults();
}

void QVSourceFileItem::setupDefaults() {
    pageCount_ = 0;
    outputPath_.reset();
    conversionError_.reset();
    hasEndReport_ = false;
    // The title chosen last, as stored, else the spreadsheet title.
    settings_outputFormat_ = QVCUtilities::stringValueForKey(kOutputFormatKey, kDefaultFormatTitle);
    settings_pageRangeType_ = 0;
    settings_customPageRange_ = "All Pages";
    convertOpts_ = QVPDFOptions();
    const int64_t style = QVCUtilities::integerValueForKey(kFormatStyleKey, 0);
    // A negative stored style clamps to 0 before the unsigned cast, so -1 gives 0 instead of a
    // huge option value.
    convertOpts_.excelOptions()->setExcelFormatOption(
        static_cast<uint64_t>(std::max<int64_t>(style, 0)));
}

void QVSourceFileItem::setSettings_outputFormat(const std::string& title) {
    settings_outputFormat_ = title;
    QVUserDefaults& d = QVUserDefaults::standardUserDefaults();
    d.setObject(kOutputFormatKey, title);
    d.synchronize();
}

void QVSourceFileItem::setWithFileItem(const QVSourceFileItem& other) {
    // Goes through the setter, so applying to all also stores the format for new items; page
    // range, password and output folder stay the item's own.
    setSettings_outputFormat(other.settings_outputFormat());
    const QVExcelOptions& from = *other.convertOpts().excelOptions();
    QVExcelOptions& to = *convertOpts_.excelOptions();
    to.setExcelFormatOption(from.excelFormatOption());
    to.setThousandSepartor(from.thousandSepartor());
    to.setAiosAddToRow(from.aiosAddToRow());
    to.setAllInOneSheet(from.allInOneSheet());
}

uint64_t QVSourceFileItem::fileSize() const {
    std::error_code ec;
    // A folder, a missing file or any error reads as size 0.
    if (!std::filesystem::is_regular_file(sourcePath_, ec))
        return 0;
    const auto size = std::filesystem::file_size(sourcePath_, ec);
    return ec ? 0 : size;
}

std::string QVSourceFileItem::fileSizeString() const {
    return QVCUtilities::sizeText(fileSize());
}

int64_t QVSourceFileItem::sourcePages() {
    // 0 is not cached, so a document that failed to open is tried again on each call.
    if (pageCount_ > 0)
        return pageCount_;
    if (auto doc = QVCPDFUtilities::initPDFDocumentAtPath(sourcePath_, sourcePassword_))
        pageCount_ = static_cast<int64_t>(doc->pageCount());
    return pageCount_;
}

std::string QVSourceFileItem::sourceFileIcon() const {
    return QVCPDFUtilities::isPDFDocumentLockedAtPath(sourcePath_) ? "icon_pdf_pw" : "icon_pdf";
}

std::string QVSourceFileItem::sourceInfo() {
    return std::to_string(sourcePages()) + " Pages, " + fileSizeString();
}

std::string QVSourceFileItem::conversionOptions() const {
    // Only range type 1 shows the custom text; type 0 and any other type show "All Pages".
    const std::string range =
        settings_pageRangeType_ == 1 ? settings_customPageRange_ : "All Pages";
    std::string format = outputFileFormat();
    for (char& c : format)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string status = "Ready!";
    // Without an output path the status stays "Ready!"; newOutputPath clears the path first, so
    // each new attempt starts from Ready.
    if (outputPath_ && !outputPath_->empty()) {
        // A name reserved for an output that never came, or an output left
        // by a failed run, is no success: the end report decides.
        const bool ok = hasEndReport_ && !conversionError_ && platform::pathExists(*outputPath_);
        status = ok ? "Success!" : "Failed!";
    }
    return range + ", " + format + ", " + status;
}

std::optional<std::string> QVSourceFileItem::outputFileIcon() const {
    auto icons = docFormatIconDictionary();
    auto it = icons.find(settings_outputFormat_);
    if (it == icons.end())
        return std::nullopt;
    return it->second;
}

bool QVSourceFileItem::outputFileIconEnable() const {
    return outputPath_ && !outputPath_->empty() && platform::pathExists(*outputPath_);
}

std::string QVSourceFileItem::outputFileFormat() const {
    auto types = docFormatTypeDictionary();
    // The five titles the panel offers are looked up first; the converter's table maps key to
    // title, so it is searched by title.
    if (auto it = types.find(settings_outputFormat_); it != types.end())
        return it->second;
    // The driver's table also names the formats the panel does not offer.
    for (const auto& [key, title] : QVPDFConverter::supportDocTypes())
        if (title == settings_outputFormat_)
            return key;
    return "xlsx";
}

std::string QVSourceFileItem::outputFileName() const {
    std::string stem = platform::splitExtension(platform::lastPathComponent(sourcePath_)).first;
    // E.g. "report.pdf" with the csv title gives "report.csv".
    if (stem.empty())
        stem = "Untitled";
    return stem + "." + outputFileFormat();
}

std::optional<std::string> QVSourceFileItem::newOutputPath() {
    // Clearing all three first keeps a new attempt from inheriting the last path, error or end
    // report.
    outputPath_.reset();
    conversionError_.reset();
    hasEndReport_ = false;
    const std::optional<std::string> folder =
        outputFolder_ ? outputFolder_ : QVSandBoxUtilities::UserSelectedOutputURLBookmark();
    if (!folder || folder->empty())
        return std::nullopt;
    const std::string format = outputFileFormat();
    const std::string wanted = platform::appendPathComponent(*folder, outputFileName());
    // csv reserves a folder, every other key a file; both helpers get " " for building the free
    // name.
    outputPath_ = format == "csv" ? QVPDFPathUtilities::getNewFolderPathby(wanted, " ")
                                  : QVPDFPathUtilities::getNewPathby(wanted, " ");
    return outputPath_;
}

void QVSourceFileItem::releaseOutputReservation() const {
    // releaseReservation removes the hidden sibling parts first, then the reserved name only when
    // it is an empty file or an empty folder.
    if (outputPath_ && !outputPath_->empty())
        ScratchArea::releaseReservation(*outputPath_);
}

std::vector<int64_t> QVSourceFileItem::outputPDFPageIndexs() {
    const int64_t n = sourcePages();
    // Type 0 is every page, type 1 the custom text read leniently, any other type no page;
    // sourcePages may open the document if no count is cached.
    if (settings_pageRangeType_ == 0)
        return QVPageRange::allPages(n);
    if (settings_pageRangeType_ == 1)
        return QVPageRange::pagesFromText(settings_customPageRange_, n);
    return {};
}
