/*
 * Reports a conversion run either as one JSON object per line on the output stream or as human
 * text. In text mode, results and the summary go to the output stream and problems to the error
 * stream; on a terminal, page events draw a progress bar that each message clears first and
 * redraws after. refused and skipped report files turned away before the run. didStartConversion
 * resets the per-file counters that the page callbacks advance and didEndConversion reports. The
 * converted, failed, skipped and canceled counts feed summary, and the scratch area is told which
 * output is reserved while a file converts.
 */
#include "cli/ConvertReporter.h"

#include "app/QVPageRange.h"
#include "app/QVSourceFileItem.h"
#include "app/ScratchArea.h"
#include "cli/ConvertArguments.h"
#include "cli/JsonText.h"
#include "converter/QVPDFConverter.h"
#include "platform/Files.h"

namespace {

std::string nameOf(const std::shared_ptr<QVSourceFileItem>& item) {
    return platform::lastPathComponent(item->sourcePath());
}

// A missing error is JSON null; otherwise it is an object with the numeric code and the quoted
// reason.
std::string jsonError(const std::optional<QVError>& error) {
    if (!error)
        return "null";
    return "{\"code\":" + std::to_string(error->code) +
           ",\"reason\":" + JsonText::quote(error->failureReason) + "}";
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string s;
    for (const std::string& p : parts)
        s += (s.empty() ? "" : separator) + p;
    return s;
}

} // namespace

ConvertReporter::ConvertReporter(std::ostream& out, std::ostream& err, bool terminal, bool json,
                                 ScratchArea* scratch)
    : out_(out), err_(err), terminal_(terminal && !json), json_(json), scratch_(scratch) {}

void ConvertReporter::refused(const std::string& file, const std::string& reason) {
    // A refused file counts as failed, not skipped, so it shows in the summary's failed count and
    // in the exit status.
    ++failed_;
    if (json_)
        out_ << "{\"event\":\"refused\",\"file\":" << JsonText::quote(file)
             << ",\"reason\":" << JsonText::quote(reason) << "}\n";
    else
        err_ << platform::lastPathComponent(file) << ": failed: " << reason << "\n";
}

void ConvertReporter::skipped(const std::string& file, const std::string& reason) {
    ++skipped_;
    if (json_)
        out_ << "{\"event\":\"skipped\",\"file\":" << JsonText::quote(file)
             << ",\"reason\":" << JsonText::quote(reason) << "}\n";
    else
        err_ << "skipping " << file << ": " << reason << "\n";
}

void ConvertReporter::summary(size_t notStarted) {
    if (json_) {
        out_ << "{\"event\":\"summary\",\"converted\":" << succeeded_ << ",\"failed\":" << failed_
             << ",\"skipped\":" << skipped_ << ",\"canceled\":" << canceled_
             << ",\"not_started\":" << notStarted
             << ",\"glyphs_without_unicode\":" << glyphsWithoutUnicode_ << "}\n";
        return;
    }
    // Failed is always printed, even as 0; the other counts appear only when non-zero. Example: 3
    // converted, 1 canceled, 2 not started prints "3 converted, 0 failed, 1 canceled, 2 not
    // started".
    out_ << succeeded_ << " converted, " << failed_ << " failed";
    if (skipped_)
        out_ << ", " << skipped_ << " skipped";
    if (canceled_)
        out_ << ", " << canceled_ << " canceled";
    if (notStarted)
        out_ << ", " << notStarted << " not started";
    if (glyphsWithoutUnicode_)
        out_ << "; " << glyphsWithoutUnicode_ << (glyphsWithoutUnicode_ == 1 ? " glyph" : " glyphs")
             << " without a Unicode mapping left out";
    out_ << "\n";
}

void ConvertReporter::didStartConversion(QVPDFConverterManager&,
                                         const std::shared_ptr<QVSourceFileItem>& item,
                                         const std::optional<QVError>& error) {
    name_ = nameOf(item);
    seen_ = done_ = failedPages_ = 0;
    lastException_.clear();
    total_ = error ? 0 : item->outputPDFPageIndexs().size();
    // The output is reserved only for a start without error, so the scratch area can clear it if
    // the process is cut short; didEndConversion forgets it again.
    if (scratch_ && !error && item->outputPath())
        scratch_->recordReservation(*item->outputPath());
    std::vector<std::string> outside;
    // Pages outside the document are looked for only in a custom range (type 1), against the page
    // count the item remembers.
    if (!error && item->settings_pageRangeType() == 1)
        outside = QVPageRange::pagesOutside(item->settings_customPageRange(), item->sourcePages());
    if (json_) {
        std::vector<std::string> quoted;
        for (const std::string& p : outside)
            quoted.push_back(JsonText::quote(p));
        out_ << "{\"event\":\"start\",\"file\":" << JsonText::quote(item->sourcePath())
             << ",\"output\":"
             << (item->outputPath() && !error ? JsonText::quote(*item->outputPath()) : "null")
             << ",\"pages\":" << total_ << ",\"outside\":[" << joined(quoted, ",") << "]}\n"
             << std::flush;
        return;
    }
    // Text mode prints the outside-pages notice on the error stream; it is empty when no page is
    // outside.
    err_ << ConvertArguments::pagesOutsideNotice(name_, outside, item->sourcePages());
}

void ConvertReporter::didConversionConvertPDFPageIndex(
    QVPDFConverterManager&, const std::shared_ptr<QVSourceFileItem>& item, int64_t page,
    size_t position, size_t done) {
    // done comes from the caller, while seen_ counts every page event here, failed ones included,
    // so the bar and the "(seen/total)" line advance on failures too.
    done_ = done;
    ++seen_;
    if (json_) {
        out_ << "{\"event\":\"page\",\"file\":" << JsonText::quote(item->sourcePath())
             << ",\"page\":" << page << ",\"position\":" << position << ",\"done\":" << done
             << "}\n"
             << std::flush;
    } else if (terminal_) {
        drawBar();
    } else {
        out_ << name_ << ": page " << page << " converted (" << seen_ << "/" << total_ << ")\n";
    }
}

void ConvertReporter::didConversionConvertPDFPageIndexFaildWithError(
    QVPDFConverterManager&, const std::shared_ptr<QVSourceFileItem>& item, int64_t page,
    const QVError& error) {
    ++seen_;
    ++failedPages_;
    if (json_) {
        out_ << "{\"event\":\"page-failed\",\"file\":" << JsonText::quote(item->sourcePath())
             << ",\"page\":" << page << ",\"error\":" << jsonError(error) << "}\n"
             << std::flush;
        return;
    }
    // The bar is cleared before the message so the message does not land after it on the same
    // line, then redrawn.
    clearBar();
    err_ << name_ << ": page " << page << " failed: " << error.failureReason << "\n";
    if (terminal_)
        drawBar();
}

void ConvertReporter::didConversionConvertPDFPageIndexWarning(
    QVPDFConverterManager&, const std::shared_ptr<QVSourceFileItem>& item, int64_t page,
    const std::string& message) {
    // Warnings that carry a glyph count add it to the run total; any other warning adds 0.
    glyphsWithoutUnicode_ += QVPDFConverter::glyphsWithoutUnicodeIn(message).value_or(0);
    if (json_) {
        out_ << "{\"event\":\"page-warning\",\"file\":" << JsonText::quote(item->sourcePath())
             << ",\"page\":" << page << ",\"warning\":" << JsonText::quote(message) << "}\n"
             << std::flush;
        return;
    }
    clearBar();
    err_ << name_ << ": " << message << "\n";
    if (terminal_)
        drawBar();
}

void ConvertReporter::didConversionWillSaveDoc(QVPDFConverterManager&,
                                               const std::shared_ptr<QVSourceFileItem>& item) {
    if (json_) {
        out_ << "{\"event\":\"will-save\",\"file\":" << JsonText::quote(item->sourcePath()) << "}\n"
             << std::flush;
    } else if (terminal_) {
        clearBar();
        out_ << name_ << ": saving..." << std::flush;
        // Marked as shown so that "saving...", written without a newline, is erased by the next
        // clearBar.
        barShown_ = true;
    }
}

void ConvertReporter::didConversionCatchException(QVPDFConverterManager&,
                                                  const std::shared_ptr<QVSourceFileItem>& item,
                                                  const QVException& e) {
    if (json_) {
        out_ << "{\"event\":\"exception\",\"file\":" << JsonText::quote(item->sourcePath())
             << ",\"name\":" << JsonText::quote(e.name)
             << ",\"reason\":" << JsonText::quote(e.reason) << "}\n"
             << std::flush;
        return;
    }
    clearBar();
    // Kept only in text mode, where didEndConversion adds it to the failure line.
    lastException_ = e.reason;
    err_ << name_ << ": error: " << e.reason << "\n";
}

void ConvertReporter::didEndConversion(QVPDFConverterManager&,
                                       const std::shared_ptr<QVSourceFileItem>& item,
                                       const std::optional<QVError>& error) {
    clearBar();
    if (scratch_)
        scratch_->forgetReservation();
    // A cancel is told apart from a failure by the error code alone; each end adds to exactly one
    // of the three counts.
    const bool canceled = error && error->code == kCanceledCode;
    canceled ? ++canceled_ : error ? ++failed_ : ++succeeded_;
    if (json_) {
        out_ << "{\"event\":\"end\",\"file\":" << JsonText::quote(item->sourcePath())
             << ",\"status\":\""
             << (canceled ? "canceled"
                 : error  ? "failed"
                          : "converted")
             << "\",\"output\":"
             << (item->outputPath() && !error ? JsonText::quote(*item->outputPath()) : "null")
             << ",\"error\":" << jsonError(error) << "}\n"
             << std::flush;
        return;
    }
    if (canceled) {
        err_ << name_ << ": canceled\n";
        return;
    }
    if (error) {
        // The driver's end texts are general; the last error says what
        // actually went wrong (a full disk, a folder that went away).
        err_ << name_ << ": failed: " << error->failureReason;
        if (!lastException_.empty())
            err_ << " (last error: " << lastException_ << ")";
        err_ << "\n";
        return;
    }
    // A success names its output and the page counts, e.g. "a.pdf -> a.xlsx (10 of 10 pages)",
    // adding ", N failed" when some pages failed.
    out_ << name_ << " -> " << item->outputPath().value_or("") << " (" << done_ << " of " << total_
         << " pages";
    if (failedPages_)
        out_ << ", " << failedPages_ << " failed";
    out_ << ")\n";
}

void ConvertReporter::drawBar() {
    const size_t width = 30;
    // The filled part is seen_ times 30 over total_, capped at 30: 5 of 20 pages gives 7 '#'. With
    // total_ 0 the bar is full, so there is no division by zero.
    const size_t filled = total_ ? std::min(width, seen_ * width / total_) : width;
    out_ << "\r" << name_ << " [" << std::string(filled, '#') << std::string(width - filled, ' ')
         << "] " << seen_ << "/" << total_ << std::flush;
    barShown_ = true;
}

void ConvertReporter::clearBar() {
    if (terminal_ && barShown_) {
        // "\r" returns to the start of the line and ESC [K erases to its end; this runs only on a
        // terminal while something is shown.
        out_ << "\r\033[K" << std::flush;
        barShown_ = false;
    }
}
