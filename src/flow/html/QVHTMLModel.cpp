// How the HTML family's paragraph and run write themselves.
#include "flow/QVFlowFileWriter.h"
#include "flow/html/QVHTMLParagraph.h"
#include "flow/html/QVHTMLRunText.h"
#include "flow/html/QVHTMLSpanMemo.h"
#include "flow/html/QVHTMLState.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace {

QVHTML_CSS_Color cssColor(const QVDocx_Color& c) {
    // The colour channels are copied into the CSS record's 16-bit fields.
    return {int16_t(c.red), int16_t(c.green), int16_t(c.blue), int16_t(c.alpha)};
}

float cssFontSize(float sz) {
    // The CSS font size is 1.2 times the run size, so sz 10 becomes 12.
    return float(double(sz) * 1.2);
}

} // namespace

void QVHTMLParagraph::writeNewLineWithXMLWriter(QVFlowFileWriter& writer) {
    // Resolves first, so the indent and run properties read below come from the paragraph's
    // current runs.
    resolveProperty();
    QVHTML_CSS_Paragraph record = QVHTMLUtilities::defaultCssParagraphProperty();
    float left = pProperty().ind.left - textMargin().left;
    // The distance from the page's text margin; never negative (nor -0 or broken).
    if (!(left > 0) || !std::isfinite(left))
        left = 0;
    record.margin = {0, 0, 0, left};
    record.textIndent = 0;
    record.font = {cssFontSize(rProperty().sz), rProperty().rFonts.ascii,
                   QVHTMLUtilities::cssGenericFamily(rProperty().fontKind)};
    record.color = cssColor(rProperty().color);
    // This flag is set beforehand by the page's space-run pass, which must run before lines are
    // opened.
    record.keepsSpaces = lineHoldsSpaceRun();
    QVHTMLCSSParagraph style;
    style.setCssPProperty(std::move(record));
    QVHTMLState::sharedInstance().writeCSSParagraphBegain(style, writer);
}

std::shared_ptr<QVFlowRunText> QVHTMLRunText::copyRunText() const {
    auto copy = std::make_shared<QVHTMLRunText>();
    copyTextInto(*copy);
    return copy;
}

namespace {

const QVHTMLCSSSpan& spanStyleOf(const std::shared_ptr<const QVDocx_RPr>& record,
                                 QVHTMLSpanMemo& memo) {
    const QVDocx_RPr& r = *record;
    // The same shared record as last time reuses the cached style without comparing any fields.
    if (memo.valid && memo.record == record)
        return memo.style;
    // A different record with equal fields reuses the style too, and the memo now points at the
    // new record.
    if (memo.matches(r)) {
        memo.record = record;
        return memo.style;
    }
    QVHTML_CSS_Span css = QVHTMLUtilities::defaultCssSpanProperty();
    css.font = {cssFontSize(r.sz), r.rFonts.ascii, QVHTMLUtilities::cssGenericFamily(r.fontKind)};
    css.fontWeight = r.b != 0 ? 1 : 0;
    css.fontStyle = r.i != 0 ? 1 : 0;
    css.textDecoration = r.u != 0 ? 1 : 0;
    css.color = cssColor(r.color);
    // The memo is marked invalid while its fields are refilled and valid again only once all of
    // them are stored.
    memo.valid = false;
    memo.style.setCssSpanProperty(std::move(css));
    // The size is kept as its bit pattern, so the comparison is exact, including for NaN.
    memo.szBits = std::bit_cast<uint32_t>(r.sz);
    memo.fontName = r.rFonts.ascii;
    memo.fontKind = r.fontKind;
    memo.b = r.b;
    memo.i = r.i;
    memo.u = r.u;
    memo.color = r.color;
    memo.record = record;
    memo.valid = true;
    return memo.style;
}

} // namespace

void QVHTMLRunText::writeWithXMLWriter(QVFlowFileWriter& writer) const {
    // Another writer (none in the outputs) keeps no memo: the style is made.
    std::optional<QVHTMLSpanMemo> alone;
    // A writer without a memo gets a fresh one for each call, so the style is built every time.
    QVHTMLSpanMemo* kept = writer.htmlSpanMemo();
    QVHTMLState::sharedInstance().writeCSSCSSSpanBegain(
        spanStyleOf(sharedRProperty(), kept ? *kept : alone.emplace()), writer);
    writer.writeContent(runText());
}
