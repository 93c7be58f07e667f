/*
 * Implements `corvala trace`. It opens an unlocked PDF, chooses pages from an optional range, and
 * runs a QVPDFPageExporter subclass over each page. The subclass prints every text run, painted
 * path and image the interpreter reports as one JSON object per line. Helpers round numbers to
 * thousandths and escape UTF-16 text or raw bytes into JSON strings. TraceExporter copies each
 * image file once into a private folder chosen on the first image; keepsImages must be set before
 * then, because it decides that folder's location and whether the destructor deletes it. The
 * stream-taking corvalaTrace returns 0, 1 or 2, and the other overload wraps it in a scratch area.
 */
#include "cli/TraceCommand.h"

#include "app/QVPageRange.h"
#include "app/ScratchArea.h"
#include "cli/ConvertArguments.h"
#include "converter/QVPDFImageCapture.h"
#include "converter/QVPDFPageExporter.h"
#include "pdf/QVPDFPathUtilities.h"
#include "pdf/xobject/QVPDFImageXObject.h"
#include "pdf/QVPDFPageGeometry.h"
#include "pdf/content/QVPDFConentParser.h"
#include "pdf/font/QVPDFFont.h"
#include "platform/Files.h"
#include "platform/NumberFormat.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/text/Utf.h"

#include <cmath>
#include <iostream>
#include <map>

namespace {

// JSON has no NaN or infinity, so those become null. Rounding keeps three decimals: 12.34567 gives
// 12.346. A tiny negative such as -0.0004 rounds to -0, which is written as 0 so the output never
// reads "-0".
std::string number(double v) {
    if (!std::isfinite(v))
        return "null";
    double r = std::round(v * 1000) / 1000;
    return platform::formatShortest(r == 0 ? 0.0 : r);
}

void appendCodePoint(std::string& out, uint32_t cp) {
    if (cp < 0x20) {
        static const char* kHex = "0123456789abcdef";
        out += "\\u00";
        out += kHex[cp >> 4];
        out += kHex[cp & 15];
    } else if (cp == '"' || cp == '\\') {
        out += '\\';
        out += static_cast<char>(cp);
    } else {
        platform::appendUTF8(out, cp);
    }
}

std::string jsonString(const std::u16string& s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size(); ++i) {
        // A high surrogate followed by a low one is joined into a single code point. For example,
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its
        // partner becomes U+FFFD.
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00u);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        appendCodePoint(out, cp);
    }
    return out + "\"";
}

// Bytes taken as UTF-8 where they are, each other byte as U+FFFD.
std::string jsonString(const std::string& bytes) {
    std::string out = "\"";
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size(), i = 0;
    while (i < n) {
        unsigned char c = p[i];
        // The lead byte sets the sequence length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx
        // gives 3 and 11110xxx gives 4. A continuation byte or 0xF8 and above gives 0, which is
        // invalid.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        bool ok = len > 0 && i + static_cast<size_t>(len) <= n;
        for (int k = 1; ok && k < len; ++k) {
            ok = (p[i + static_cast<size_t>(k)] >> 6) == 2;
            cp = (cp << 6) | (p[i + static_cast<size_t>(k)] & 0x3F);
        }
        // Surrogates, values above 0x10FFFF and overlong forms are rejected. For example, C0 80
        // decodes to 0 with length 2, which is overlong, so it becomes U+FFFD.
        ok = ok && !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF && !(len == 2 && cp < 0x80) &&
             !(len == 3 && cp < 0x800) && !(len == 4 && cp < 0x10000);
        appendCodePoint(out, ok ? cp : 0xFFFD);
        // On failure only one byte is consumed, so the following byte is examined again. In the C0
        // 80 case, the 0x80 then fails as a lead byte and gives a second U+FFFD.
        i += ok ? static_cast<size_t>(len) : 1;
    }
    return out + "\"";
}

// Only the low eight bits of each channel are written, as two lowercase hex digits. For example,
// 255, 128, 0 gives "ff8000".
std::string hexColor(const QVPDFRGB& c) {
    static const char* kHex = "0123456789abcdef";
    std::string out = "\"";
    for (int32_t v : {c.r, c.g, c.b}) {
        out += kHex[(v >> 4) & 15];
        out += kHex[v & 15];
    }
    return out + "\"";
}

// The caller sets pageNumber before each page, and every line the exporter prints carries it.
class TraceExporter : public QVPDFPageExporter {
public:
    explicit TraceExporter(std::ostream& out) : out_(out) {}
    int64_t pageNumber = 0;

    void didScanText(QVPDFConentParser& parser, const std::u16string& text,
                     platform::Size advance) override {
        const QVPDFRenderState& st = *parser.currentRenderingState();
        const QVPDFFont* font = st.font().get();
        // With no font in the state, fixed ascent and descent values stand in so the top and
        // bottom can still be derived.
        double ascent = font ? font->ascent() : 0.95, descent = font ? font->descent() : -0.35;
        // base maps user space to the shown page: the current CTM followed by the page transform.
        // Glyph space adds the glyph transform and the text matrix on top of it.
        platform::AffineTransform base = st.ctm().concat(currentPageTransform());
        platform::AffineTransform t = st.glyphTransform().concat(st.textMatrix()).concat(base);
        QVPDF_CTMInfo info = QVPDF_CTMInfoMake(st.fontSize(), ascent, descent, t);
        platform::Point start = t.apply({0, 0});
        // The end point moves the text matrix by the run's advance without the glyph transform.
        // The width is the straight distance from start to end, so it follows the baseline even
        // when the text is rotated.
        platform::Point end =
            st.textMatrix().translate(advance.width, advance.height).concat(base).apply({0, 0});
        std::string fontName = "null";
        if (font && font->fontName())
            fontName = jsonString(*font->fontName());
        out_ << "{\"page\":" << pageNumber << ",\"op\":\"text\",\"text\":" << jsonString(text)
             << ",\"x\":" << number(start.x) << ",\"y\":" << number(start.y)
             << ",\"width\":" << number(std::hypot(end.x - start.x, end.y - start.y))
             << ",\"rotation\":" << number(info.rotation)
             << ",\"mirrored\":" << (info.flip ? "true" : "false")
             << ",\"top\":" << number(info.yAscent)
             << ",\"bottom\":" << number(info.yDescent) << ",\"size\":" << number(st.fontSize())
             << ",\"em\":[" << number(info.fontSize.width) << "," << number(info.fontSize.height)
             << "],\"font\":" << fontName << ",\"fill\":" << hexColor(st.currentFillRGBColor())
             << ",\"alpha\":" << number(st.currentFillAlpha()) << "}\n";
    }

    void didScanPath(QVPDFConentParser& parser, const platform::Path& path, bool stroke,
                     bool fill) override {
        const QVPDFRenderState& st = *parser.currentRenderingState();
        platform::Rect box =
            path.transformed(st.ctm().concat(currentPageTransform())).boundingBox();
        std::string dash = "null";
        if (st.lineDashPattern()) {
            dash = "[";
            for (double d : *st.lineDashPattern())
                dash += (dash.size() > 1 ? "," : "") + number(d);
            dash += "]";
        }
        out_ << "{\"page\":" << pageNumber
             << ",\"op\":\"path\",\"stroke\":" << (stroke ? "true" : "false")
             << ",\"fill\":" << (fill ? "true" : "false") << ",\"bbox\":[" << number(box.minX())
             << "," << number(box.minY()) << "," << number(box.maxX()) << "," << number(box.maxY())
             << "],\"evenodd\":" << (st.usesEvenOddFillRule() ? "true" : "false")
             << ",\"lineWidth\":" << number(st.lineWidth())
             << ",\"strokeColor\":" << hexColor(st.currentStrokeRGBColor())
             << ",\"fillColor\":" << hexColor(st.currentFillRGBColor())
             << ",\"strokeAlpha\":" << number(st.currentStrokeAlpha())
             << ",\"fillAlpha\":" << number(st.currentFillAlpha()) << ",\"dash\":" << dash
             << ",\"clips\":" << st.clipBezierPaths().size() << "}\n";
    }

    // The interpreter's image files go with the document, so each is copied
    // into a private folder of the trace's own: in the scratch folder, gone
    // with the trace, or, when the images are to be kept, in the temporary
    // folder, where it stays for a person to look at.
    void didScanXObjectImage(QVPDFConentParser& parser,
                             const std::shared_ptr<const QVPDFImageXObject>& image) override {
        const QVPDFRenderState& st = *parser.currentRenderingState();
        std::string file = "null";
        // "file" stays null when the image has no cached file or the copy failed.
        if (image && image->cachedImagePath())
            if (auto kept = keep(*image->cachedImagePath()))
                file = jsonString(*kept);
        // The placement comes from the CTM in page space and the current opacity. Its covered
        // rectangle, rotation and flip describe where the image lands.
        const auto placed = QVPDFImageCapture::placementWithTransform(
            st.ctm().concat(currentPageTransform()), static_cast<float>(st.currentOpacity()));
        const platform::Rect box = placed.coveredRect();
        out_ << "{\"page\":" << pageNumber << ",\"op\":\"image\",\"file\":" << file
             << ",\"bbox\":[" << number(box.minX()) << "," << number(box.minY()) << ","
             << number(box.maxX()) << "," << number(box.maxY())
             << "],\"rotation\":" << number(placed.rotation)
             << ",\"mirrored\":" << (placed.flipY ? "true" : "false")
             << ",\"alpha\":" << number(placed.opacity)
             << ",\"clips\":" << st.clipBezierPaths().size() << "}\n";
    }

    // Read when the first image creates the folder and again in the destructor.
    bool keepsImages = false;
    /// The folder the images went to; none when no image was reported.
    const std::optional<std::string>& imageFolder() const { return folder_; }

    ~TraceExporter() override {
        // Without -k the copied images are deleted together with their folder when the exporter
        // goes away. With -k the folder stays.
        if (folder_ && !keepsImages)
            platform::removeAll(*folder_);
    }

private:
    std::optional<std::string> keep(const std::string& source) {
        // Results are memoised per source path, failures included, so an image drawn many times is
        // copied once and a failed copy is not retried.
        if (auto known = kept_.find(source); known != kept_.end())
            return known->second;
        std::optional<std::string> copy;
        // The folder is made lazily on the first image. If making it fails, folder_ stays empty
        // and the next new source tries again.
        if (!folder_)
            folder_ =
                keepsImages
                    ? platform::makePrivateFolder(platform::systemTempFolder(), "corvala-trace-")
                    : platform::makePrivateFolder(platform::scratchFolder(), "trace-");
        if (folder_)
            if (auto bytes = platform::readFile(source)) {
                const std::string to =
                    platform::appendPathComponent(*folder_, platform::lastPathComponent(source));
                if (platform::writeNewFile(to, *bytes))
                    copy = to;
            }
        kept_[source] = copy;
        return copy;
    }

    std::ostream& out_;
    std::optional<std::string> folder_;
    std::map<std::string, std::optional<std::string>> kept_;
};

constexpr const char* kUsage = "usage: corvala trace FILE.pdf [-p PAGES] [-k]\n";
constexpr const char* kHelp =
    "usage: corvala trace FILE.pdf [-p PAGES] [-k]\n"
    "\n"
    "Runs the content interpreter over the pages (all, or the range -p names, as for\n"
    "convert) and prints every report as one JSON object per line: \"op\" is \"text\"\n"
    "(decoded text with its position, size, font and colour), \"path\" (painted\n"
    "paths with their box and colours), \"image\" (the extracted image file) or\n"
    "\"error\" (a page that failed). Coordinates are points from the page's top-left\n"
    "corner as shown, y down. The image files are removed when the trace ends,\n"
    "unless -k keeps them.\n"
    "\n"
    "  -p, --pages=RANGE  pages to trace, e.g. 1-3,5 or 7- (7 to the last page)\n"
    "  -k, --keep-images  keep the image files, in a new folder corvala-trace-XXXXXX\n"
    "                     in the temporary folder ($TMPDIR or /tmp), named at the end\n"
    "  -h, --help         this text\n"
    "\n"
    "exit status: 0 all pages traced, 1 a page failed or the file cannot be read,\n"
    "2 usage error (an empty or malformed -p range among them).\n";

} // namespace

int corvalaTrace(const std::vector<std::string>& args) {
    // The interpreter's images go to this process's scratch folder: it goes
    // at the end, and, however the process ends (its output pipe closed, a
    // signal), the watcher removes it afterwards, as for convert.
    ScratchArea scratch;
    scratch.watchFromOutside();
    ScratchArea::sweepStaleFolders();
    return corvalaTrace(args, std::cout, std::cerr);
}

// Parses the options, validates the page range with convert's rules, traces each selected page,
// and reports failures per page without stopping the loop.
int corvalaTrace(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string file, pages;
    bool hasPages = false, keepImages = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help") {
            out << kHelp;
            return 0;
        }
        // The page option in convert's forms: "-p R", "-pR", "--pages R", "--pages=R".
        std::optional<std::string> range;
        // -k takes no value, so it is handled before any page-range form is examined.
        if (a == "-k" || a == "--keep-images") {
            keepImages = true;
            continue;
        }
        if (a == "-p" || a == "--pages") {
            if (i + 1 >= args.size()) {
                err << "corvala: option " << a << " needs a value\n(see: corvala trace --help)\n";
                return 2;
            }
            // The next argument is consumed as the range even if it starts with '-'.
            range = args[++i];
        } else if (a.rfind("--pages=", 0) == 0) {
            range = a.substr(8);
        } else if (a.rfind("-p", 0) == 0 && a.size() > 2 && a[1] != '-') {
            // "-p1-3" yields the range "1-3".
            range = a.substr(2);
        }
        if (range) {
            // A malformed range is a usage error (2). A later -p replaces an earlier one.
            if (auto bad = ConvertArguments::pageRangeProblem(*range)) {
                err << "corvala: " << *bad << "\n(see: corvala trace --help)\n";
                return 2;
            }
            pages = *range;
            hasPages = true;
        } else if (file.empty() && !a.empty() && a[0] != '-') {
            file = a;
        } else {
            err << kUsage;
            return 2;
        }
    }
    if (file.empty()) {
        err << kUsage;
        return 2;
    }
    auto doc = platform::PdfDocument::open(file);
    // There is no password option here, so an encrypted file that does not open on its own cannot
    // be traced.
    if (!doc || !doc->isUnlocked()) {
        err << "corvala trace: cannot read " << file << "\n";
        return 1;
    }
    const auto count = static_cast<int64_t>(doc->pageCount());
    std::vector<int64_t> numbers = hasPages ? QVPageRange::pagesFromText(pages, count)
                                                : QVPageRange::allPages(count);
    // A range that names none of the pages fails as it does for convert,
    // instead of tracing nothing and calling that success.
    if (numbers.empty() && count > 0) {
        err << platform::lastPathComponent(file)
            << ": failed: " << QVPageRange::noPageSelected(pages, count) << "\n";
        return 1;
    }
    // Pages the document lacks are skipped, and said, as convert says them.
    if (hasPages)
        err << ConvertArguments::pagesOutsideNotice(platform::lastPathComponent(file),
                                                    QVPageRange::pagesOutside(pages, count), count);
    // The exporter lives until the function returns, so its destructor runs after the kept-folder
    // notice and removes the scratch copies only then.
    TraceExporter exporter(out);
    exporter.keepsImages = keepImages;
    int status = 0;
    for (int64_t n : numbers) {
        exporter.pageNumber = n;
        auto page = doc->page(static_cast<size_t>(n));
        std::string failure;
        try {
            // A missing page, a false result from the exporter or a thrown exception each become
            // one "error" line and status 1. The loop then moves on to the next page.
            if (!page || !exporter.convertPDFPage(page.get()))
                failure = "page cannot be read";
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (!failure.empty()) {
            out << "{\"page\":" << n << ",\"op\":\"error\",\"message\":" << jsonString(failure)
                << "}\n";
            status = 1;
        }
    }
    // Flushing pushes every trace line out before the final notice is written to err.
    out.flush();
    if (keepImages && exporter.imageFolder())
        err << "corvala trace: the images are kept in " << *exporter.imageFolder() << "\n";
    return status;
}
