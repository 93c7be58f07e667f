#include "converter/QVPDFConverter.h"

#include "pdf/cmap/QVPDFMapTool.h"

#include "platform/AppInfo.h"
#include "platform/Dispatch.h"
#include "platform/Files.h"
#include "platform/WriteFailure.h"
#include "platform/pdf/PdfBudgetExceeded.h"
#include "platform/pdf/PdfCancelled.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPageUnreadable.h"

#include <charconv>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <string_view>
#include <typeinfo>

namespace {

// Messages of the error table, as the user sees them.
constexpr const char* kUnknownError = "Unknow error while converting.";
constexpr const char* kOutOfRange = "Out of PDF Page Range(%zd)";
constexpr const char* kCantRead = "Can't read the PDF Page.(%zd)";
constexpr const char* kCantConvert = "Can't convert the PDF Page.(%zd)";
constexpr const char* kMissingSource = "Source File isn't exist.";
constexpr const char* kCantLoad = "Can't load the PDF Document.";
constexpr const char* kCancelled = "Conversion has been canceled.";
constexpr const char* kCantSave = "Can't save the document.";
constexpr const char* kNoPageConverted = "Can't save the document: no page could be converted.";
constexpr const char* kUnsupportedFormat = "Unsupported output format \"%@\".";
constexpr const char* kNoTextOnPage = "page %zd has no text; it may be a scanned image";
constexpr const char* kTextLeftOut = "page %zd: ";

std::string withPage(const char* format, int64_t page) {
    std::string s = format;
    size_t at = s.find("%zd");
    if (at != std::string::npos)
        s.replace(at, 3, std::to_string(page));
    return s;
}

constexpr const char* kNoUnicodeMapping = " no Unicode mapping; ";

QVException exceptionFrom(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        // The exception's own class name (XMLWriterException and the like).
        std::string name = typeid(ex).name();
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> demangled(
            abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), std::free);
        if (status == 0 && demangled)
            name = demangled.get();
        return {name, ex.what()};
    } catch (...) {
        return {"unknown", "an unknown exception"};
    }
}

} // namespace

QVPDFConverter::QVPDFConverter() : alive_(std::make_shared<QVPDFConverter*>(this)) {}

QVPDFConverter::~QVPDFConverter() {
    isShouldCancel_ = true;
    alive_.reset();
    queue_.reset(); // joins the worker
}

QVError QVPDFConverter::makeError(const std::string& domain, long code, const std::string& reason) {
    return QVError{domain, code, reason};
}

std::vector<std::string> QVPDFConverter::supportDocTypeKeys() {
    return {"docx", "pptx", "xlsx", "csv", "txt", "rtf", "html"};
}

std::map<std::string, std::string> QVPDFConverter::supportDocTypes() {
    return {{"docx", "Microsoft Word(.docx)"},  {"pptx", "Microsoft PowerPoint(.pptx)"},
            {"xlsx", "Microsoft Excel(.xlsx)"}, {"csv", "Comma-Separated Values(.csv)"},
            {"txt", "UTF-8 Plain Text(.txt)"},  {"rtf", "Rich Text File(.rtf)"},
            {"html", "Web Source File(.html)"}};
}

std::optional<std::string> QVPDFConverter::supportDocTypeNameForKey(const std::string& key) {
    auto table = supportDocTypes();
    auto it = table.find(key);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

std::unique_ptr<platform::PdfDocument>
QVPDFConverter::initPDFDocumentAtPath(const std::string& path,
                                      const std::optional<std::string>& password) {
    if (path.empty())
        return nullptr;
    // With a password, the file is opened with it: opening, then unlocking,
    // would read it twice and check the empty password as well, and a
    // password's check is slow by design.
    auto doc = platform::PdfDocument::openWithPassword(path, password.value_or(""));
    if (!doc)
        return nullptr;
    // A document that is still locked cannot be read: it is not a success
    // with no pages.
    if (!doc->isUnlocked())
        return nullptr;
    return doc;
}

bool QVPDFConverter::convertPDFAtPath(const std::string& pdfPath,
                                      const std::optional<std::string>& pdfPassword,
                                      const std::vector<int64_t>& pdfPageIndexs,
                                      const std::string& destDocType,
                                      const std::string& destDocPath,
                                      const QVPDFOptions& moreOptions) {
    // A document handed over serves this request only, and only when it is
    // the file asked for, opened as this request would open it: with the
    // same password, or without one.
    std::shared_ptr<platform::PdfDocument> handed = std::move(handedDocument_);
    handedDocument_.reset();
    if (handedPath_ != pdfPath || handedPassword_ != pdfPassword.value_or("") ||
        (handed && !handed->isUnlocked()))
        handed.reset();
    if (isConverting_.load())
        return false;
    pdfPath_ = pdfPath;
    pdfPassword_ = pdfPassword;
    pdfPageIndexs_ = pdfPageIndexs;
    destDocType_ = destDocType;
    destDocPath_ = destDocPath;
    moreOptions_ = moreOptions;
    isShouldCancel_ = false;
    isConverting_ = true;
    QVPDFMapTool::reportMissingData();
    if (delegate_)
        delegate_->didStartConversion(*this, std::nullopt);

    // The worker gets its own copy of the request, so the fields may change
    // under it without harm.
    Request request{pdfPath,
                    pdfPassword,
                    pdfPageIndexs,
                    destDocType,
                    destDocPath,
                    moreOptions.copy(),
                    platform::bundleIdentifier(),
                    returnsMemory_,
                    std::move(handed)};
    queue_.reset(); // the previous run's worker has finished; join it
    queue_ = std::make_unique<platform::SerialQueue>("_startConvertQueue");
    queue_->async([this, request = std::move(request)]() mutable { worker(request); });
    return true;
}

void QVPDFConverter::stopConvertsionIfNeed() {
    isShouldCancel_ = true;
}

void QVPDFConverter::post(std::function<void(QVPDFConverter&)> fn) {
    std::weak_ptr<QVPDFConverter*> weak = alive_;
    platform::MainQueue::shared().async([weak, fn = std::move(fn)] {
        if (auto self = weak.lock())
            fn(**self);
    });
}

void QVPDFConverter::worker(Request& request) {
    std::optional<QVError> error;
    // Taken out of the request, so that it is released below, on the worker.
    std::shared_ptr<platform::PdfDocument> document = std::move(request.document);
    bool saveBegun = false;
    try {
        if (!platform::pathExists(request.pdfPath) || platform::isDirectory(request.pdfPath)) {
            error = makeError(request.domain, 404, kMissingSource);
            document.reset();
        } else {
            if (!document)
                document = initPDFDocumentAtPath(request.pdfPath, request.pdfPassword);
            if (!document)
                error = makeError(request.domain, 405, kCantLoad);
            else
                document->setReturnsMemoryOnClose(request.returnsMemory);
        }
        if (!error)
            error = startConvertQueue(*document, request, saveBegun);
    } catch (...) {
        QVException ex = exceptionFrom(std::current_exception());
        post([ex](QVPDFConverter& c) {
            if (c.delegate_)
                c.delegate_->catchException(c, ex);
        });
        error = makeError(request.domain, 400, kUnknownError);
    }
    // A cancel that comes once the save has begun finds the output written
    // (or failed): the run ends as the save did, so what the folder holds and
    // what is reported agree.
    if (isShouldCancel_.load() && !saveBegun)
        error = makeError(request.domain, 406, kCancelled);
    // The document is released on the worker, before the end report, so the
    // next request never shares it.
    document.reset();
    post([error](QVPDFConverter& c) {
        c.isConverting_ = false;
        if (c.delegate_)
            c.delegate_->didEndConversion(c, error);
    });
}

std::optional<QVError> QVPDFConverter::startConvertQueue(platform::PdfDocument& document,
                                                         const Request& request, bool& saveBegun) {
    const std::string& domain = request.domain;
    const int64_t pageCount = static_cast<int64_t>(document.pageCount());

    std::unique_ptr<QVPDFExporter> exporter =
        exporterFactory_ ? exporterFactory_(request.destDocType, request.options)
                         : exporterForDocType(request.destDocType, request.options);
    if (!exporter) {
        std::string message = kUnsupportedFormat;
        message.replace(message.find("%@"), 2, request.destDocType);
        return makeError(domain, 400, message);
    }

    auto reportException = [this](std::exception_ptr e) {
        QVException ex = exceptionFrom(e);
        post([ex](QVPDFConverter& c) {
            if (c.delegate_)
                c.delegate_->catchException(c, ex);
        });
    };
    auto reportFailure = [this](int64_t page, const QVError& err) {
        post([page, err](QVPDFConverter& c) {
            if (c.delegate_)
                c.delegate_->convertPDFPageIndexFaildWithError(c, page, err);
        });
    };

    exporter->setNumberOfPagesToConvert(static_cast<int64_t>(request.pages.size()));
    exporter->setCancelFlag(&isShouldCancel_);
    try {
        exporter->begainConvertPDF(request.destDocPath);
    } catch (...) {
        reportException(std::current_exception());
        exporter->cleanConvertPDF();
        return makeError(domain, 400, kCantSave);
    }

    const QVError defaultError = makeError(domain, 400, kUnknownError);
    size_t converted = 0;
    bool writeFailed = false;
    for (size_t i = 0; i < request.pages.size(); ++i) {
        if (isShouldCancel_.load())
            break;
        const int64_t p = request.pages[i];
        if (p <= 0 || p > pageCount) {
            reportFailure(p, makeError(domain, 401, withPage(kOutOfRange, p)));
            continue;
        }
        std::unique_ptr<platform::PdfPage> page = document.page(static_cast<size_t>(p));
        if (!page) {
            reportFailure(p, makeError(domain, 401, withPage(kCantRead, p)));
            continue;
        }
        bool ok = false;
        try {
            ok = exporter->convertPDFPage(page.get());
        } catch (const platform::PdfCancelled&) {
            break; // the page stopped where the cancel found it
        } catch (const platform::PdfPageUnreadable&) {
            // Its content is gone from the file (cut while it was read):
            // the page is one the document cannot give.
            reportFailure(p, makeError(domain, 401, withPage(kCantRead, p)));
            continue;
        } catch (const platform::PdfBudgetExceeded& e) {
            // A page beyond the limits of sound pages fails with the limit it
            // passed; it is no fault of the conversion.
            reportFailure(p, makeError(domain, 401, e.what()));
            continue;
        } catch (const platform::WriteFailure&) {
            // The output can take nothing more (a full disk): every later page
            // would fail the same way. Its cause is told once, and the run
            // ends unsaved.
            reportException(std::current_exception());
            writeFailed = true;
            break;
        } catch (...) {
            reportException(std::current_exception());
            reportFailure(p, defaultError);
            continue;
        }
        if (!ok) {
            reportFailure(p, makeError(domain, 401, withPage(kCantConvert, p)));
            continue;
        }
        // A page that reads converts, also when it comes out empty; the
        // user is told why it is empty.
        // Glyphs without Unicode are said font by font; a page whose text
        // they all were is no scanned image.
        std::vector<std::string> warnings;
        const std::map<std::string, size_t> missing = exporter->pageGlyphsWithoutUnicode();
        for (const auto& [font, count] : missing)
            warnings.push_back(glyphsWithoutUnicodeWarning(p, font, count));
        if (!exporter->pageShowedText()) {
            // A page whose content was damaged is told so (pageWarnings),
            // not as a scan.
            if (missing.empty() && !exporter->pageContentDamaged())
                warnings.push_back(withPage(kNoTextOnPage, p));
        } else if (auto reason = exporter->droppedPageTextReason()) {
            warnings.push_back(withPage(kTextLeftOut, p) + *reason);
        }
        for (const std::string& lost : exporter->pageWarnings())
            warnings.push_back(withPage(kTextLeftOut, p) + lost);
        for (std::string& warning : warnings)
            post([p, message = std::move(warning)](QVPDFConverter& c) {
                if (c.delegate_)
                    c.delegate_->convertPDFPageIndexWarning(c, p, message);
            });
        ++converted;
        const size_t position = i + 1, done = converted;
        post([p, position, done](QVPDFConverter& c) {
            if (c.delegate_)
                c.delegate_->convertPDFPageIndex(c, p, position, done);
        });
    }

    if (isShouldCancel_.load()) {
        exporter->cleanConvertPDF();
        return std::nullopt; // the worker turns a cancel into 406
    }
    if (writeFailed) {
        exporter->cleanConvertPDF();
        return makeError(domain, 400, kCantSave);
    }
    // Nothing to save: writing an empty document would pass a failure off as output.
    if (!request.pages.empty() && converted == 0) {
        exporter->cleanConvertPDF();
        return makeError(domain, 400, kNoPageConverted);
    }
    post([](QVPDFConverter& c) {
        if (c.delegate_)
            c.delegate_->willSaveDoc(c);
    });
    // The save runs to its end, cancel or not: a package stopped half-way is
    // no output, and one finished is reported as saved.
    saveBegun = true;
    exporter->setCancelFlag(nullptr);
    bool saved = false;
    try {
        saved = exporter->endConvertPDF(document);
    } catch (...) {
        reportException(std::current_exception());
    }
    if (!saved)
        return makeError(domain, 400, kCantSave);
    return std::nullopt;
}

std::string QVPDFConverter::glyphsWithoutUnicodeWarning(int64_t page, const std::string& font,
                                                        size_t count) {
    const bool one = count == 1;
    return withPage(kTextLeftOut, page) + std::to_string(count) + (one ? " glyph" : " glyphs") +
           " in font " + font + (one ? " has" : " have") + kNoUnicodeMapping +
           (one ? "its" : "their") + " text is left out";
}

std::optional<size_t> QVPDFConverter::glyphsWithoutUnicodeIn(const std::string& warning) {
    // "page P: N glyph(s) in font F ha(s|ve) no Unicode mapping; ..."
    const size_t colon = warning.find(": ");
    if (warning.rfind("page ", 0) != 0 || colon == std::string::npos ||
        warning.find(kNoUnicodeMapping) == std::string::npos)
        return std::nullopt;
    size_t count = 0;
    const char* first = warning.data() + colon + 2;
    const char* last = warning.data() + warning.size();
    const auto [end, ec] = std::from_chars(first, last, count);
    if (ec != std::errc() || end == first ||
        std::string_view(end, static_cast<size_t>(last - end)).rfind(" glyph", 0) != 0)
        return std::nullopt;
    return count;
}
