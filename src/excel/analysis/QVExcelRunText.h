#pragma once
// One text run of a page: text shown with one set of properties, its glyph
// geometry in display space, and the grid position the table analysis gives
// it. Runs are shared between the page's run list and the string items.

#include "excel/analysis/QVExcelRun.h"
#include "excel/analysis/QVExcelRunTextProperty.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QVExcelRunText : public QVExcelRun {
public:
    QVExcelRunText() = default;

    /// The run as newly made with the properties `rPr`, its storage kept.
    void clear(const QVExcelRunTextProperty& rPr);
    /// A new run with the same draw index, geometry, text and properties;
    /// width, grid position and spans start at 0.
    std::shared_ptr<QVExcelRunText> copy() const;

    const std::u16string& text() const { return text_; }
    /// The text as one piece.
    void setText(std::u16string v) {
        text_ = std::move(v);
        pieceStarts_.clear();
    }
    /// Appends a piece: a further string, or the blank put between two.
    void appendText(std::u16string_view more);
    /// Appends the text of `other` as a piece, keeping the pieces it was joined from.
    void appendRun(const QVExcelRunText& other);
    /// Puts a combining mark on the last character: the one character the
    /// two make where Unicode has it ("e" and U+0302 make "ê"), else the
    /// mark after it, in the same piece.
    void markLastCharacter(char16_t mark);
    /// Inserts marks at `at`, into the piece of the glyph they go with: the
    /// one after them when `withNext`, else the one before.
    void insertMarks(size_t at, std::u16string_view marks, bool withNext);
    /// Keeps `length` units of the text from `from` on (blanks cut from the edges).
    void keepText(size_t from, size_t length);
    /// Where the pieces this run was joined from begin in its text, in
    /// ascending order (offsets above 0): the strings of the page and the
    /// blanks put between them. A blank beside such an offset was a gap
    /// between two pieces, not a character printed inside one string, so it
    /// may stand between two separate numbers ("200" "100").
    const std::vector<uint32_t>& pieceStarts() const { return pieceStarts_; }
    /// Set on a number drawn one word space (`heldJoinSpace`, display space)
    /// after the number drawn just before it on its line: the capture keeps
    /// the two apart and the table analysis decides whether they are one
    /// text ("200 100") or the cells of two tight columns.
    bool isHeldJoin() const { return isHeldJoin_; }
    double heldJoinSpace() const { return heldJoinSpace_; }
    void holdJoin(double space) {
        isHeldJoin_ = true;
        heldJoinSpace_ = space;
    }
    void clearHeldJoin() { isHeldJoin_ = false; }
    /// How far apart (display space) the last piece joined to the run was
    /// set from the glyphs before it, when it continued them directly; none
    /// after a word gap or a script, or before any piece joined.
    std::optional<double> glyphGap() const { return glyphGap_; }
    void setGlyphGap(std::optional<double> v) { glyphGap_ = v; }
    /// The baseline and em (display space) of the last piece joined to the
    /// run when it was a script of it (smaller: an index, a footnote marker,
    /// small capitals); none after a piece of the run's own look.
    struct ScriptTail {
        double yBase = 0;
        double em = 0;
    };
    std::optional<ScriptTail> scriptTail() const { return scriptTail_; }
    void setScriptTail(std::optional<ScriptTail> v) { scriptTail_ = v; }
    const QVExcelRunTextProperty& rPr() const { return rPr_; }
    QVExcelRunTextProperty& rPr() { return rPr_; }
    void setRPr(const QVExcelRunTextProperty& v) { rPr_ = v; }
    void setRPr(QVExcelRunTextProperty&& v) { rPr_ = std::move(v); }
    /// Width of the text in display space; the sum of the parts for a joined run.
    double textWidth() const { return textWidth_; }
    void setTextWidth(double v) { textWidth_ = v; }
    /// 1-based grid position; 0 until the table analysis sets it.
    uint64_t columnIndex() const { return columnIndex_; }
    void setColumnIndex(uint64_t v) { columnIndex_ = v; }
    uint64_t rowIndex() const { return rowIndex_; }
    void setRowIndex(uint64_t v) { rowIndex_ = v; }
    /// Number of further columns (rows) the run spans.
    uint64_t columnLength() const { return columnLength_; }
    void setColumnLength(uint64_t v) { columnLength_ = v; }
    uint64_t rowLength() const { return rowLength_; }
    void setRowLength(uint64_t v) { rowLength_ = v; }

    /// The height of the run's em, its font size as the page shows it; 0
    /// when the box gives none.
    double emHeight() const;
    /// Whether the two runs are of one size to a reader: equal sizes, or ems
    /// within 5 % of each other in height. The size a run records is its
    /// em's width, which a font stretched sideways (horizontal scaling, a
    /// glyph of an OCR layer fitted to the scan) changes and its height keeps.
    bool hasSizeOf(const QVExcelRunText& other) const;

    /// The baseline of the line a letter set lower or higher inside it
    /// belongs to (QVExcelLoweredLetters); NaN for any other run.
    double lineBase() const { return lineBase_; }
    void setLineBase(double v) { lineBase_ = v; }
    /// The baseline the row grouping reads: the line's for a lowered or
    /// raised letter, the run's own otherwise.
    double groupBase() const { return std::isnan(lineBase_) ? ctmInfo().yBase : lineBase_; }
    /// The top the row grouping reads: a raised letter's as if it stood on
    /// its line's baseline, the run's own otherwise.
    double groupTop() const {
        const double down = groupBase() - ctmInfo().yBase;
        return down > 0 ? ctmInfo().yTop + down : ctmInfo().yTop;
    }

    /// The run's box: origin (xLeft, yTop), width textWidth, height yBottom - yTop.
    platform::Rect frame() const;
    platform::Rect displayRect() const override { return frame(); }

    /// Writes the run as one rich-text run ("r") of a shared string; `leading`
    /// goes before its text (the space that keeps it apart from the run before).
    /// At most `maxLength` UTF-16 units of the two are written (a character
    /// outside the BMP is never cut in half).
    void writeXMLWith(XMLFileWriter& writer, std::u16string_view leading = {},
                      size_t maxLength = std::u16string::npos) const;
    void writeWithXMLWriter(XMLFileWriter& writer) const override { writeXMLWith(writer); }

private:
    /// The run's properties ("rPr") in the given size and font.
    void writeRPr(XMLFileWriter& writer, double size, const std::string& font) const;

    std::u16string text_;
    std::vector<uint32_t> pieceStarts_;
    QVExcelRunTextProperty rPr_;
    double textWidth_ = 0;
    uint64_t columnIndex_ = 0;
    uint64_t rowIndex_ = 0;
    uint64_t columnLength_ = 0;
    uint64_t rowLength_ = 0;
    double heldJoinSpace_ = 0;
    std::optional<double> glyphGap_;
    std::optional<ScriptTail> scriptTail_;
    double lineBase_ = std::numeric_limits<double>::quiet_NaN();
    bool isHeldJoin_ = false;
};
