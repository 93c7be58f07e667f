/*
 * Builds, edits and writes text runs for the spreadsheet output. The edits (`appendText`,
 * `insertMarks`, `appendRun`, `keepText`) keep `text_` and `pieceStarts_`, the offsets where
 * joined pieces begin, in step with each other. `writeXMLWith` writes one `<r>` element with its
 * run properties. A per-thread ring of eight recently written `rPr` markups, keyed by writer id,
 * nesting level, size, colour, font, bold and italic, lets later runs with equal properties copy
 * that markup instead of rebuilding it. Plain ASCII text with a cached record is assembled into
 * one string and written in a single call.
 */
#include "excel/analysis/QVExcelRunText.h"

#include "excel/QVExcelManager.h"
#include "excel/QVExcelUtilities.h"
#include "excel/workbook/QVExcelStyleFont.h"
#include "pdf/QVPDFTextMarks.h"
#include "writer/QVHexColor.h"
#include "writer/XMLFileWriter.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// Run properties written lately: a column of strings in one font repeats
// them item after item, and an OCR layer's words alternate among a few sizes,
// so their markup is copied instead of built again.
struct RPrRecord {
    uint64_t writer = 0;
    int32_t level = -1;
    double size = 0;
    std::optional<uint32_t> color;
    std::string font;
    bool b = false, i = false;
    std::string markup;

    // At `atLevel`: the level of the run's element's children.
    bool matches(const XMLFileWriter& w, int32_t atLevel, double sz,
                 const std::optional<uint32_t>& rgb, const std::string& f, bool bold,
                 bool italic) const {
        return writer == w.id() && level == atLevel && size == sz && color == rgb && b == bold &&
               i == italic && font == f;
    }
};

struct RecentRPr {
    static constexpr size_t kRecords = 8;
    std::array<RPrRecord, kRecords> records;
    // Slots are replaced in turn: with eight records, the ninth distinct property set overwrites
    // the first one stored.
    size_t next = 0; // the record replaced next (the oldest)
};

// Each thread has its own ring, so writers on different threads never share or contend for
// records.
thread_local RecentRPr recentRPr;

// Text the writer puts out unchanged: printable ASCII with nothing to escape.
bool isPlainText(std::u16string_view s) {
    return std::all_of(s.begin(), s.end(), [](char16_t c) {
        // Each accepted unit becomes exactly one byte when narrowed in the fast path, so only
        // ASCII that needs no escaping passes; tabs and newlines are excluded too.
        return c >= 0x20 && c < 0x7F && c != u'&' && c != u'<' && c != u'>' && c != u'"';
    });
}

void appendLineStart(std::string& out, XMLFileWriter& writer, int32_t level) {
    out += writer.lineStart(level);
}

} // namespace

// Only draw index, geometry, text, piece starts and properties are carried over; width, cell
// indices and line baseline stay as a new run has them.
std::shared_ptr<QVExcelRunText> QVExcelRunText::copy() const {
    auto run = std::make_shared<QVExcelRunText>();
    run->setDrawIndex(drawIndex());
    run->setCtmInfo(ctmInfo());
    run->text_ = text_;
    run->pieceStarts_ = pieceStarts_;
    run->rPr_ = rPr_;
    return run;
}

void QVExcelRunText::clear(const QVExcelRunTextProperty& rPr) {
    // Every member as a new run has it (rPr given), the text's storage kept.
    setCtmInfo({});
    setDrawIndex(0);
    text_.clear();
    pieceStarts_.clear();
    rPr_ = rPr;
    textWidth_ = 0;
    columnIndex_ = rowIndex_ = columnLength_ = rowLength_ = 0;
    heldJoinSpace_ = 0;
    glyphGap_.reset();
    scriptTail_.reset();
    // NaN means no line baseline has been set; `attachRaised` tests for it with `isnan`.
    lineBase_ = std::numeric_limits<double>::quiet_NaN();
    isHeldJoin_ = false;
}

double QVExcelRunText::emHeight() const {
    // Zero stands for "no size" when the height is non-finite or not positive, so callers test `>
    // 0`.
    const double em = ctmInfo().yBase - ctmInfo().yTop;
    return std::isfinite(em) && em > 0 ? em : 0;
}

bool QVExcelRunText::hasSizeOf(const QVExcelRunText& other) const {
    // Equal point sizes match at once; otherwise the em heights must differ by at most 5 % of the
    // larger. For example, 10 and 10.4 differ by 0.4 ≤ 0.52 and match, while 10 and 11 differ by 1
    // > 0.55 and do not.
    if (rPr_.sz() == other.rPr_.sz())
        return true;
    // Sizes a reader does not tell apart (poppler's words part at 5 % too).
    constexpr double kSameSizeShare = 0.05;
    const double a = emHeight(), b = other.emHeight();
    return a > 0 && b > 0 && std::fabs(a - b) <= kSameSizeShare * std::max(a, b);
}

void QVExcelRunText::appendText(std::u16string_view more) {
    // A start is recorded only between two non-empty texts, so offset 0 never appears; the bound
    // keeps the offset within `uint32_t`.
    if (!text_.empty() && !more.empty() && text_.size() < UINT32_MAX)
        pieceStarts_.push_back(static_cast<uint32_t>(text_.size()));
    text_ += more;
}

void QVExcelRunText::markLastCharacter(char16_t mark) {
    if (!text_.empty())
        qvpdf_marks::insertMarksAfterGlyph(text_, text_.size() - 1, std::u16string(1, mark));
}

void QVExcelRunText::insertMarks(size_t at, std::u16string_view marks, bool withNext) {
    at = std::min(at, text_.size());
    // An insertion that would push offsets past `uint32_t` is dropped and leaves the text
    // unchanged.
    if (text_.size() + marks.size() > UINT32_MAX)
        return;
    text_.insert(at, marks);
    // A start equal to `at` moves past the marks unless `withNext` is set. For text "ab|cd" with a
    // start at 2 and one mark inserted at 2, the start becomes 3 without `withNext` (the mark ends
    // "ab") and stays 2 with it (the mark begins "cd").
    for (uint32_t& start : pieceStarts_)
        if (start > at || (start == at && !withNext))
            start += static_cast<uint32_t>(marks.size());
}

void QVExcelRunText::appendRun(const QVExcelRunText& other) {
    const size_t at = text_.size();
    appendText(other.text_);
    // `appendText` already recorded the boundary at `at`; the other run's own starts are shifted
    // by `at`. For example, "ab" plus "cd" whose starts are {1} gives starts {2, 3}.
    if (at + other.text_.size() > UINT32_MAX)
        return;
    for (uint32_t start : other.pieceStarts_)
        pieceStarts_.push_back(static_cast<uint32_t>(at + start));
}

void QVExcelRunText::keepText(size_t from, size_t length) {
    from = std::min(from, text_.size());
    length = std::min(length, text_.size() - from);
    text_ = text_.substr(from, length);
    // Starts at the kept range's start or past its end would fall at 0 or at the end, so they are
    // removed; the rest shift down by `from`. For "abcdef" with starts {2, 4}, `keepText(1, 4)`
    // gives "bcde" with starts {1, 3}.
    std::erase_if(pieceStarts_, [&](uint32_t at) { return at <= from || at >= from + length; });
    for (uint32_t& at : pieceStarts_)
        at -= static_cast<uint32_t>(from);
}

platform::Rect QVExcelRunText::frame() const {
    const auto& info = ctmInfo();
    // The width is the measured `textWidth_`, not `xRight - xLeft`.
    return platform::Rect{{info.xLeft, info.yTop}, {textWidth_, info.yBottom - info.yTop}};
}

void QVExcelRunText::writeRPr(XMLFileWriter& writer, double size, const std::string& font) const {
    writer.writeStartElement("rPr");
    writer.writeStartElement("sz");
    writer.writeAttribute("val", QVExcelStyleFont::writtenSize(size));
    writer.writeEndElement();
    if (rPr_.rgbColor()) {
        writer.writeStartElement("color");
        writer.writeAttribute("rgb", QVHexColor::argbStringFromRGBValue(*rPr_.rgbColor()));
        writer.writeEndElement();
    }
    writer.writeStartElement("rFont");
    writer.writeAttribute("val", font);
    writer.writeEndElement();
    writer.writeStartElement("b");
    writer.writeAttribute("val", rPr_.b() ? "1" : "0");
    writer.writeEndElement();
    writer.writeStartElement("i");
    writer.writeAttribute("val", rPr_.i() ? "1" : "0");
    writer.writeEndElement();
    writer.writeEndElement("rPr");
}

void QVExcelRunText::writeXMLWith(XMLFileWriter& writer, std::u16string_view leading,
                                  size_t maxLength) const {
    auto manager = QVExcelManager::sharedInstance();
    // The manager's default size and name override the run's own; an empty font name also falls
    // back to the default.
    const double size =
        manager->isNeedDefaultFontSize() ? QVExcelUtilities::defaultFontSize() : rPr_.sz();
    const std::string& font = manager->isNeedDefaultFontName() || rPr_.rFont().empty()
                                  ? QVExcelUtilities::defaultFontName()
                                  : rPr_.rFont();

    // The text as written: the leading blank, cut to the room left (never
    // between the halves of a surrogate pair).
    std::u16string_view shown = text_;
    std::u16string joined;
    if (!leading.empty() || maxLength < text_.size()) {
        joined.assign(leading);
        joined += text_;
        if (joined.size() > maxLength) {
            size_t cut = maxLength;
            // A cut that would end on a high surrogate drops it too. With `maxLength` 3 and " a"
            // followed by an emoji (four units), `joined[2]` is high, so the cut becomes 2.
            if (cut > 0 && joined[cut - 1] >= 0xD800 && joined[cut - 1] <= 0xDBFF)
                --cut;
            joined.resize(cut);
        }
        shown = joined;
    }

    RecentRPr& recent = recentRPr;
    const int32_t level = writer.level();
    const auto found =
        std::find_if(recent.records.begin(), recent.records.end(), [&](const RPrRecord& record) {
            // `rPr` is a child of `<r>`, one level deeper than the writer's current level, and
            // records store that child level.
            return record.matches(writer, level + 1, size, rPr_.rgbColor(), font, rPr_.b(),
                                  rPr_.i());
        });
    // Both a cached record and plain text are required, because the text is narrowed to bytes
    // without escaping.
    if (found != recent.records.end() && isPlainText(shown)) {
        // Run after run of a shared strings part: the element is put
        // together here and written in one piece, the bytes the element
        // calls below write.
        thread_local std::string markup;
        markup.clear();
        appendLineStart(markup, writer, level);
        markup += "<r>";
        markup += found->markup;
        appendLineStart(markup, writer, level + 1);
        markup += "<t xml:space=\"preserve\">";
        const size_t at = markup.size();
        markup.resize(at + shown.size());
        std::transform(shown.begin(), shown.end(), markup.begin() + static_cast<std::ptrdiff_t>(at),
                       [](char16_t c) { return static_cast<char>(c); });
        markup += "</t>";
        appendLineStart(markup, writer, level);
        markup += "</r>";
        writer.writeMarkup(markup);
        return;
    }

    writer.writeStartElement("r");
    if (found != recent.records.end()) {
        writer.writeMarkup(found->markup);
    } else {
        // On a miss, the oldest slot is taken and the ring advances before anything is written.
        RPrRecord& record = recent.records[recent.next];
        recent.next = (recent.next + 1) % RecentRPr::kRecords;
        const XMLFileWriter::MarkupMark mark = writer.markMarkup();
        writeRPr(writer, size, font);
        if (const auto written = writer.markupSince(mark)) {
            record.writer = writer.id();
            record.level = mark.level;
            record.size = size;
            record.color = rPr_.rgbColor();
            record.font = font;
            record.b = rPr_.b();
            record.i = rPr_.i();
            record.markup.assign(*written);
        } else {
            // Without captured markup, the slot's old markup, built for other properties, must no
            // longer match this writer.
            record.writer = 0;
        }
    }
    writer.writeStartElement("t");
    writer.writeAttribute("xml:space", "preserve");
    writer.writeCharacters(shown);
    writer.writeEndElement("t");
    writer.writeEndElement("r");
}
