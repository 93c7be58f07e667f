#pragma once
// A run of text: written as w:r with its full run properties and a w:t that
// keeps leading and trailing spaces.

#include "docx/QVDocxRun.h"

#include <cstddef>
#include <string>
#include <utility>

class QVDocxRunText : public QVDocxRun {
public:
    QVDocxRunText() = default;
    explicit QVDocxRunText(const QVDocx_RPr& rProperty) : QVDocxRun(rProperty) {}

    double spaceWidth() const { return spaceWidth_; }
    void setSpaceWidth(double v) { spaceWidth_ = v; }
    double textWidth() const { return textWidth_; }
    void setTextWidth(double v) { textWidth_ = v; }
    const std::u16string& runText() const { return runText_; }
    std::u16string& runText() { return runText_; }
    void setRunText(std::u16string v) { runText_ = std::move(v); }
    /// The draw index of the last piece merged into the run (its own when
    /// none was): a piece drawn right after it may continue its word.
    uint64_t lastDrawIndex() const { return hasLastDrawIndex_ ? lastDrawIndex_ : drawIndex(); }
    void setLastDrawIndex(uint64_t v) {
        lastDrawIndex_ = v;
        hasLastDrawIndex_ = true;
    }

    /// Where, across the page, the run draws an arrow or a rule of signs
    /// (its pieces merged with the words after or before it), over or under
    /// which a label may stand; {0, 0} when it draws none.
    std::pair<double, double> arrowSpan() const { return arrowSpan_; }
    void setArrowSpan(double left, double right) { arrowSpan_ = {left, right}; }

    /// Whether the run stands in a row stacked over or under a formula's
    /// main row (a fraction's numerator or denominator), read apart from it.
    bool stackedRow() const { return stackedRow_; }
    void setStackedRow(bool v) { stackedRow_ = v; }

    /// Whether the run is set right to left (Arabic, Hebrew text in reading
    /// order), written as w:rtl.
    bool rightToLeft() const { return rightToLeft_; }
    void setRightToLeft(bool v) { rightToLeft_ = v; }

    /// From the top-left corner of the first glyph: the text's width and the
    /// glyph's height.
    platform::Rect displayRect() const override;
    void writeWithXMLWriter(XMLFileWriter& writer) const override;
    QVDocxRunText* asRunText() override { return this; }

private:
    double spaceWidth_ = 0;
    double textWidth_ = 0;
    std::u16string runText_;
    uint64_t lastDrawIndex_ = 0;
    bool hasLastDrawIndex_ = false;
    std::pair<double, double> arrowSpan_{0.0, 0.0};
    bool stackedRow_ = false;
    bool rightToLeft_ = false;
};

/// How far a piece of font size `size` may start back over the glyphs
/// before it and continue their word (kerning, a bold overprint, TeX's
/// kerned "/" of "1/n"): 2 pt, or a fifth of the size where that is more (a
/// 28 pt title kerns "L’" 3.6 pt back).
double QVDocx_GlyphOverlap(double size);

/// A left edge in hundredths of a point, to tell pieces starting at one x:
/// the page's arithmetic leaves two pieces centred alike (a small fraction's
/// numerator and denominator) a rounding apart.
double QVDocx_EdgeKey(double x);

/// How far a piece may start back over the text before it and continue it:
/// QVDocx_GlyphOverlap, or up to 0.6 of the size where both are signs a
/// long arrow or a rule is built of, the piece's first after the text's last
/// (TeX sets a long "=====⇒" from "=" pieces each half an em over the one
/// before; apart, they printed "= = = = =⇒").
double QVDocx_PieceOverlap(double size, const std::u16string& before, const std::u16string& piece);

/// Whether a text, blanks aside, is only signs an arrow or a rule is drawn
/// with ("=====⇒", "−−→", "⟶").
bool QVDocx_IsArrowOrRule(const std::u16string& text);

/// A gap between parts of a line wider than this many spaces goes to a tab
/// stop at the part's place: as spaces, the parts after a wide gap drift
/// wherever a reader's space differs from the PDF's. A narrower gap stays a
/// space (a word placed on its own could print past the next word's stop).
constexpr double kQVDocxTabGapSpaces = 2.0;

/// Leader signs (".", "…", "·") that make a contents line's leader: the
/// page number after them goes to a tab stop at its place, where a space
/// set it wherever a reader's dots ended.
constexpr size_t kQVDocxLeastLeaders = 5;
bool QVDocx_IsLeader(char16_t c);
/// How many leader signs end `text`, single blanks between them allowed and
/// blanks after them aside; a text of leaders and blanks alone adds its
/// count to `before` (the leaders ending the text it continues).
size_t QVDocx_TrailingLeaders(const std::u16string& text, size_t before = 0);
