// Marked content: the sequences BMC/BDC ... EMC are followed so that a span
// with /ActualText gives the text a reader copies in place of its glyphs'
// (a flag drawn as two private-use glyphs, a soft hyphen drawn as a blank).
#include "pdf/content/QVPDFConentParserOperators.h"
#include "pdf/content/QVPDFOptionalContent.h"
#include "pdf/content/QVPDFTextCharacters.h"
#include "pdf/font/QVPDFSimple8BitFont.h"

#include <algorithm>

using platform::PdfObject;
using platform::PdfScanner;
using O = QVPDFConentParser::Operators;

namespace {

// Whether text shows nothing: blanks and zero-width signs.
bool isInvisible(const std::u16string& text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) {
        return QVPDF_IsWhitespaceCharacter(c) || (c >= 0x200B && c <= 0x200F) || c == 0x2060 ||
               c == 0xFEFF;
    });
}

// The text a span reads as: its /ActualText, blanks as spaces as shown
// glyphs that decode to them are. A soft hyphen that the span draws as a
// visible hyphen reads as the hyphen, as such a glyph of a font does.
std::u16string readableActualText(std::u16string text) {
    QVPDF_MakeReadable(text);
    for (char16_t& c : text)
        if (QVPDF_IsWhitespaceCharacter(c))
            c = u' ';
    if (text == u"\u00AD")
        return u"-";
    return text;
}

// Reports `text` in a copy of `state` pushed for the report.
void reportIn(QVPDFConentParser& p, std::unique_ptr<QVPDFRenderState> state,
              const std::u16string& text, platform::Size advance) {
    const PushedRenderingState pushed(*p.renderingStateStack(), std::move(state));
    O::reportText(p, p.delegate(), text, advance);
}

} // namespace

void O::BMC(PdfScanner&, void* info) {
    QVPDFConentParser& p = parser(info);
    settleHeldString(p);
    if (p.page_)
        p.page_->markedContent.push_back(false);
}

void O::BDC(PdfScanner& s, void* info) {
    QVPDFConentParser& p = parser(info);
    settleHeldString(p);
    if (!p.page_)
        return;
    PageContext& page = *p.page_;
    // The properties: a dictionary, or the name of one in /Properties.
    PdfObject operand;
    std::optional<PdfObject> properties;
    std::string tag;
    if (s.popObject(operand)) {
        if (operand.isDictionary())
            properties = operand;
        else if (auto name = operand.name(); name && p.resources_)
            if (auto list = p.resources_->getDictionary("Properties"))
                properties = list->getDictionary(*name);
        (void)s.popName(tag);
    }
    // A span on a layer that is off hides all it holds, nested spans too.
    if (tag == "OC" && properties && !page.hidden() && !page.shown(*properties))
        page.hiddenBelow = page.markedContent.size();
    // Spans inside a span with /ActualText are part of its glyphs.
    std::optional<std::string> actual;
    if (properties && !page.actualText)
        actual = properties->getString("ActualText");
    if (actual) {
        // Built as a value: clang does not take a nested struct with member
        // initialisers for default-constructible inside its enclosing class.
        PageContext::ActualTextSpan span;
        span.text = QVPDF_DecodeTextString(*actual);
        page.actualText = std::move(span);
    }
    page.markedContent.push_back(actual.has_value());
}

void O::EMC(PdfScanner&, void* info) {
    QVPDFConentParser& p = parser(info);
    settleHeldString(p);
    if (p.page_ && p.page_->markedContent.size() > p.markedFloor_)
        closeMarkedContent(p, p.page_->markedContent.size() - 1);
}

void O::closeMarkedContent(QVPDFConentParser& p, size_t depth) {
    if (!p.page_)
        return;
    PageContext& page = *p.page_;
    bool spanEnds = false;
    while (page.markedContent.size() > depth) {
        spanEnds = spanEnds || page.markedContent.back();
        page.markedContent.pop_back();
    }
    if (page.hiddenBelow && page.markedContent.size() <= *page.hiddenBelow)
        page.hiddenBelow.reset();
    if (!spanEnds || !page.actualText)
        return;
    PageContext::ActualTextSpan span = std::move(*page.actualText);
    page.actualText.reset();
    if (!span.first || !p.delegate_)
        return;
    // A soft hyphen drawn as a blank: inside a word ("hypokali" "émie") the
    // word reads whole, elsewhere the blank stays; the next text tells.
    if (span.blankGlyphs && !span.blankPieces.empty() && !span.text.empty() &&
        std::all_of(span.text.begin(), span.text.end(), [](char16_t c) { return c == 0xAD; })) {
        page.softHyphen = std::move(span);
        return;
    }
    // Blank glyphs whose /ActualText shows something stay blanks, reported
    // as they were shown: what the page shows there is a gap. InDesign puts
    // a bullet's text on the blank after the bullet it draws (a reader would
    // read the bullet twice), and its discretionary hyphens on blanks that
    // overlap the words around them.
    if (span.blankGlyphs && !isInvisible(span.text)) {
        for (auto& piece : span.blankPieces)
            reportIn(p, std::move(piece.state), piece.text, piece.advance);
        return;
    }
    // A span that shows no glyph (the alternative text of a figure), or
    // whose text is empty (glyphs drawn twice, the copy marked as no text),
    // reports nothing.
    const std::u16string text = readableActualText(std::move(span.text));
    if (text.empty())
        return;
    // The text stands at the span's first glyph, moved back to the leftmost
    // one, and spreads over the glyphs' extent.
    span.first->translateTextPosition({span.minX, 0});
    reportIn(p, std::move(span.first), text, {span.maxX - span.minX, 0});
}

bool O::settleSoftHyphen(QVPDFConentParser& p, const std::u16string* piece,
                         platform::Size advance) {
    if (!p.page_ || !p.page_->softHyphen)
        return false;
    PageContext::ActualTextSpan span = std::move(*p.page_->softHyphen);
    p.page_->softHyphen.reset();
    const QVPDFRenderState* st = p.currentRenderingState();
    if (piece && st && p.delegate_ && advance.width > 0) {
        // The piece continues the blank on its baseline, where it ends: it
        // is reported from where the blank starts, the gap taken into it.
        const platform::AffineTransform toUser = st->textMatrix().concat(st->ctm());
        const platform::Point start = span.toFirst.apply(toUser.apply({0, 0}));
        const double em = std::fabs(span.first->fontSize());
        if (std::fabs(start.y) <= 0.5 * em && std::fabs(start.x - span.maxX) <= 0.15 * em) {
            const platform::Point blankStart =
                toUser.invert().apply(span.toFirst.invert().apply(platform::Point{span.minX, 0}));
            if (std::isfinite(blankStart.x) && blankStart.x < 0) {
                auto moved = std::make_unique<QVPDFRenderState>(*st);
                moved->translateTextPosition({blankStart.x, 0});
                reportIn(p, std::move(moved), *piece,
                         {advance.width - blankStart.x, advance.height});
                return true;
            }
        }
    }
    if (p.delegate_)
        for (auto& blank : span.blankPieces)
            reportIn(p, std::move(blank.state), blank.text, blank.advance);
    return false;
}

void O::noteDrawnBlanks(QVPDFConentParser& p, const QVPDFFont& font, const std::string& bytes) {
    if (!p.page_ || !p.page_->actualText || p.page_->actualText->drawnBlank)
        return;
    // A simple font's encoding names each code's glyph; other fonts' codes
    // are judged by their text.
    const auto* simple = dynamic_cast<const QVPDFSimple8BitFont*>(&font);
    if (!simple)
        return;
    for (const char byte : bytes) {
        const auto code = static_cast<uint8_t>(byte);
        const std::u16string& text = simple->textForCode(code);
        if (!text.empty() && simple->namesDrawnGlyph(code) &&
            std::all_of(text.begin(), text.end(),
                        [](char16_t c) { return QVPDF_IsWhitespaceCharacter(c); })) {
            p.page_->actualText->drawnBlank = true;
            return;
        }
    }
}

bool O::takenByActualText(QVPDFConentParser& p, const std::u16string& piece,
                          platform::Size advance) {
    if (p.page_ && p.page_->softHyphen &&
        settleSoftHyphen(p, p.page_->actualText ? nullptr : &piece, advance))
        return true;
    if (!p.page_ || !p.page_->actualText)
        return false;
    PageContext::ActualTextSpan& span = *p.page_->actualText;
    const QVPDFRenderState* st = p.currentRenderingState();
    if (!st)
        return true;
    // A piece without text is glyphs that decode to nothing (a font without
    // Unicode for them): they are drawn, so the span's text stands for them
    // as for any glyph that reads; they are no blank.
    span.blankGlyphs = span.blankGlyphs && !span.drawnBlank && !piece.empty() &&
                       std::all_of(piece.begin(), piece.end(),
                                   [](char16_t c) { return QVPDF_IsWhitespaceCharacter(c); });
    if (!span.blankGlyphs)
        span.blankPieces.clear();
    else
        span.blankPieces.push_back({piece, advance, std::make_unique<QVPDFRenderState>(*st)});
    const platform::AffineTransform toUser = st->textMatrix().concat(st->ctm());
    if (!span.first) {
        span.first = std::make_unique<QVPDFRenderState>(*st);
        span.toFirst = toUser.invert();
        span.minX = std::min(0.0, advance.width);
        span.maxX = std::max(0.0, advance.width);
        return true;
    }
    // Glyphs on the first one's baseline widen the span; those on another
    // line (a word broken over two) leave it as it is.
    const double halfEm = 0.5 * std::fabs(span.first->fontSize());
    for (const platform::Point end : {platform::Point{0, 0}, platform::Point{advance.width, 0}}) {
        const platform::Point at = span.toFirst.apply(toUser.apply(end));
        if (std::isfinite(at.x) && std::fabs(at.y) <= halfEm) {
            span.minX = std::min(span.minX, at.x);
            span.maxX = std::max(span.maxX, at.x);
        }
    }
    return true;
}
