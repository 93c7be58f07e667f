/*
 * Writes the paragraph and span tags of the HTML body, and collects each distinct paragraph and
 * span style into a numbered table that is later written out as CSS rules "p.p<n>" and
 * "span.s<n>". One process-wide instance holds the tables, their key indexes, the open-tag flags
 * and the style last written; resetToDefault clears it all. Opening a paragraph first closes any
 * open span and paragraph. Opening a span reuses the open span when isCSSSpan accepts the next
 * style, changing only the <b>/<i> tags. Table positions are the class numbers, so an entry must
 * never move once registered.
 */
#include "flow/html/QVHTMLState.h"

#include "flow/QVFlowFileWriter.h"
#include "platform/NumberFormat.h"

#include <cmath>
#include <optional>

namespace {

void appendBytes(std::string& key, const void* p, size_t n) {
    key.append(static_cast<const char*>(p), n);
}

void appendFloat(std::string& key, float f) {
    // The test is true for -0 as well, and the assignment stores +0, so both zeros give the same
    // bytes and the same key.
    if (f == 0)
        f = 0; // -0 equals 0
    appendBytes(key, &f, sizeof f);
}

void appendColorAndFont(std::string& key, const QVHTML_CSS_Color& c, const QVHTML_CSS_Font& f) {
    // Each component goes in as its two raw bytes, a fixed width, so one field cannot shift into
    // the next.
    for (int16_t v : {c.red, c.green, c.blue, c.alpha})
        appendBytes(key, &v, sizeof v);
    appendFloat(key, f.fontSize);
    key += f.fontName;
    key += '\0'; // names never hold one: the two cannot run together
    key += f.generic;
}

/// The fields isCSSSpan compares, as one key; none when one is not a number.
std::optional<std::string> spanKey(const QVHTML_CSS_Span& s) {
    // With no key, the caller compares entries one by one with isEqualToEntry instead of using the
    // map.
    if (std::isnan(s.font.fontSize))
        return std::nullopt;
    std::string key;
    appendBytes(key, &s.textDecoration, sizeof s.textDecoration);
    appendColorAndFont(key, s.color, s.font);
    return key;
}

std::optional<std::string> paragraphKey(const QVHTML_CSS_Paragraph& p) {
    std::string key;
    // Six floats in a fixed order; if any of them is NaN, there is no key for the whole style.
    for (float v : {p.textIndent, p.margin.top, p.margin.right, p.margin.bottom, p.margin.left,
                    p.font.fontSize}) {
        if (std::isnan(v))
            return std::nullopt;
        appendFloat(key, v);
    }
    appendColorAndFont(key, p.color, p.font);
    // One flag byte at the very end, so styles that differ only in keeping spaces get different
    // keys.
    key += p.keepsSpaces ? '\1' : '\0';
    return key;
}

} // namespace

// A function-local static, so there is one instance, built on the first call.
QVHTMLState& QVHTMLState::sharedInstance() {
    static QVHTMLState state;
    return state;
}

// Both tables and their indexes are cleared together, because the indexes hold table positions.
// The open-tag flags are reset without writing any closing tags.
void QVHTMLState::resetToDefault() {
    _registeredCSSParagraph.clear();
    _registeredCSSSpan.clear();
    paragraphIndex_.clear();
    spanIndex_.clear();
    isParagraphWrited_ = false;
    isSpanWrited_ = false;
    cssParagraphUsed_ = {};
    cssSpanUsed_ = {};
}

// Returns the class number, or -1 for null. For example, the first style gets 0, a later style
// with the same key gets 0 again, and a new one gets 1.
int64_t QVHTMLState::_indexOfCSSParagraph(const QVHTMLCSSParagraph* style) {
    if (!style)
        return -1;
    const std::optional<std::string> key = paragraphKey(style->cssPProperty());
    // A style with no key is found only by this search. If it is not found, it is appended below
    // but never indexed.
    if (!key)
        for (size_t i = 0; i < _registeredCSSParagraph.size(); ++i)
            if (_registeredCSSParagraph[i].isEqualToEntry(style))
                return int64_t(i);
    if (key)
        if (auto it = paragraphIndex_.find(*key); it != paragraphIndex_.end())
            return it->second;
    // A copy is stored. Its position is both the returned index and the n in "p<n>".
    _registeredCSSParagraph.push_back(*style);
    const int64_t index = int64_t(_registeredCSSParagraph.size() - 1);
    if (key)
        paragraphIndex_.emplace(*key, index);
    return index;
}

// Works like _indexOfCSSParagraph, for span styles and spanIndex_.
int64_t QVHTMLState::_indexOfCSSSpan(const QVHTMLCSSSpan* style) {
    if (!style)
        return -1;
    const std::optional<std::string> key = spanKey(style->cssSpanProperty());
    if (!key)
        for (size_t i = 0; i < _registeredCSSSpan.size(); ++i)
            if (_registeredCSSSpan[i].isEqualToEntry(style))
                return int64_t(i);
    if (key)
        if (auto it = spanIndex_.find(*key); it != spanIndex_.end())
            return it->second;
    _registeredCSSSpan.push_back(*style);
    const int64_t index = int64_t(_registeredCSSSpan.size() - 1);
    if (key)
        spanIndex_.emplace(*key, index);
    return index;
}

void QVHTMLState::_writeCSSSpanEnd(QVFlowFileWriter& writer) {
    if (!isSpanWrited_)
        return;
    // Tags close in the reverse of their opening order, <span><b><i>. The first test reads the
    // style of the span being closed.
    if (cssSpanUsed_.fontStyle != 0)
        writer.write("</i>");
    if (cssSpanUsed_.fontWeight != 0)
        writer.write("</b>");
    writer.write("</span>");
    isSpanWrited_ = false;
}

void QVHTMLState::endWriteSpanTagsIfNeed(QVFlowFileWriter& writer) {
    _writeCSSSpanEnd(writer);
}

void QVHTMLState::endWriteParagraphTagsIfNeed(QVFlowFileWriter& writer) {
    // The span closes first because it sits inside the paragraph.
    _writeCSSSpanEnd(writer);
    writeCSSParagraphEnd(writer);
}

void QVHTMLState::writeCSSParagraphBegain(const QVHTMLCSSParagraph& style,
                                          QVFlowFileWriter& writer) {
    endWriteParagraphTagsIfNeed(writer);
    const int64_t index = _indexOfCSSParagraph(&style);
    writer.write("\n<p class=\"p" + platform::formatInteger(index) + "\">");
    isParagraphWrited_ = true;
    cssParagraphUsed_ = style.cssPProperty();
}

void QVHTMLState::writeCSSParagraphEnd(QVFlowFileWriter& writer) {
    if (!isParagraphWrited_)
        return;
    writer.write("</p>");
    isParagraphWrited_ = false;
}

void QVHTMLState::writeCSSCSSSpanBegain(const QVHTMLCSSSpan& style, QVFlowFileWriter& writer) {
    const QVHTML_CSS_Span& next = style.cssSpanProperty();
    // Example: the open run is bold and not italic. If the next run is bold and italic, only "<i>"
    // is written. If the next run is italic and not bold, "</b><i>" is written.
    if (isSpanWrited_ && QVHTMLUtilities::isCSSSpan(cssSpanUsed_, next)) {
        if (cssSpanUsed_.fontWeight == next.fontWeight) {
            if (cssSpanUsed_.fontStyle != next.fontStyle) {
                if (cssSpanUsed_.fontStyle != 0)
                    writer.write("</i>");
                if (next.fontStyle != 0)
                    writer.write("<i>");
            }
        } else {
            // Bold stays outside italic: close both, reopen what the new run needs.
            if (cssSpanUsed_.fontStyle != 0)
                writer.write("</i>");
            if (cssSpanUsed_.fontWeight != 0)
                writer.write("</b>");
            if (next.fontWeight != 0)
                writer.write("<b>");
            if (next.fontStyle != 0)
                writer.write("<i>");
        }
        // The rest is equal already: copying its strings again would be waste.
        cssSpanUsed_.fontWeight = next.fontWeight;
        cssSpanUsed_.fontStyle = next.fontStyle;
        // No new span tag is written, so the two runs share one span element.
        return;
    }
    // Closes the open span, if there is one, before opening a span of the new class.
    _writeCSSSpanEnd(writer);
    const int64_t index = _indexOfCSSSpan(&style);
    writer.write("<span class=\"s" + platform::formatInteger(index) + "\">");
    if (next.fontWeight != 0)
        writer.write("<b>");
    if (next.fontStyle != 0)
        writer.write("<i>");
    isSpanWrited_ = true;
    // The whole style is kept, so the next isCSSSpan test compares against this run.
    cssSpanUsed_ = next;
}

void QVHTMLState::writeRegistedCSSParagraph(QVFlowFileWriter& writer) const {
    // The loop index is the class number that the begin methods wrote.
    for (size_t i = 0; i < _registeredCSSParagraph.size(); ++i)
        writer.write("    p.p" + platform::formatInteger(int64_t(i)) + " " +
                     _registeredCSSParagraph[i].cssStringFormat() + "\n");
}

void QVHTMLState::writeRegistedCSSSpan(QVFlowFileWriter& writer) const {
    for (size_t i = 0; i < _registeredCSSSpan.size(); ++i)
        writer.write("    span.s" + platform::formatInteger(int64_t(i)) + " " +
                     _registeredCSSSpan[i].cssStringFormat() + "\n");
}
