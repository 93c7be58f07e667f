/*
 * Builds and writes the paragraphs of the flowing-text outputs. A factory picks the family's
 * paragraph class. initWithRunArray fills in the runs and then derives indent, height and run
 * properties from them. BankParagraph makes empty fixed-height paragraphs that stand for vertical
 * space. Every run lookup counts only non-null text runs of the paragraph's own family. When
 * writing, right-to-left runs are put back into reading order before each run writes itself.
 */
#include "flow/QVFlowParagraph.h"

#include "docx/QVDocxUtilities.h"
#include "flow/QVFlowFileWriter.h"
#include "flow/QVFlowRunText.h"
#include "flow/html/QVHTMLParagraph.h"
#include "flow/rtf/QVRTFParagraph.h"
#include "flow/text/QVTextParagraph.h"
#include "platform/text/VisualLines.h"

#include <algorithm>
#include <cmath>

QVFlowParagraph::QVFlowParagraph(QVFlowFamily family)
    : family_(family), pProperty_(QVDocxUtilities::defaultPProperty()),
      rProperty_(QVDocxUtilities::defaultRProperty()),
      sectProperty_(QVDocxUtilities::defaultSectProperty()), textMargin_(sectProperty_.pgMar) {}

// Any family the switch does not return for, Text included, falls through to the plain-text
// paragraph.
std::unique_ptr<QVFlowParagraph> QVFlowParagraph::make(QVFlowFamily family) {
    switch (family) {
    case QVFlowFamily::HTML:
        return std::make_unique<QVHTMLParagraph>();
    case QVFlowFamily::RTF:
        return std::make_unique<QVRTFParagraph>();
    case QVFlowFamily::Text:
        break;
    }
    return std::make_unique<QVTextParagraph>();
}

std::unique_ptr<QVFlowParagraph> QVFlowParagraph::initWithRunArray(QVFlowFamily family,
                                                                   RunArray runs) {
    std::unique_ptr<QVFlowParagraph> p = make(family);
    p->runArray_ = std::move(runs);
    // Runs before resolving: resolveProperty reads the runs to set the indent, the height and the
    // run properties.
    p->resolveProperty();
    return p;
}

QVFlowParagraph::ParagraphArray QVFlowParagraph::BankParagraph(QVFlowFamily family, double space,
                                                               double spaceLine, double indLeft,
                                                               const QVDocx_RPr& rProperty,
                                                               const QVDocx_SectPr& sectProperty) {
    // The line pitch is at least the font size, so a gap is never cut into lines smaller than its
    // text.
    if (rProperty.sz > spaceLine)
        spaceLine = rProperty.sz;
    // n is floor(space / spaceLine), at least 1 and at most 5. A quotient that is not finite
    // (spaceLine 0) or too large for int32 leaves n at 1. Example: space 30, spaceLine 12, sz 10
    // gives 2.5, so n is 2; space 100, spaceLine 10 gives 10, capped to 5.
    const float quotient = float(space / spaceLine);
    int32_t n = 1;
    if (std::isfinite(quotient) && quotient < 2147483647.0f)
        n = std::max<int32_t>(1, int32_t(std::floor(quotient)));
    n = std::min<int32_t>(n, 5);
    QVDocx_PPr pPr;
    pPr.spacing.before = 0;
    pPr.spacing.after = 0;
    // Each of the n paragraphs gets an exact line of space / n, so together they fill the whole
    // gap: 30 over 2 gives 15 each.
    pPr.spacing.line = float(space / n);
    pPr.spacing.lineRule = "exact";
    pPr.ind.firstLine = 0;
    pPr.ind.left = float(indLeft);
    pPr.jc = "left";
    ParagraphArray out;
    for (int32_t k = 0; k < n; ++k) {
        std::unique_ptr<QVFlowParagraph> p = make(family);
        p->pProperty_ = pPr;
        p->rProperty_ = rProperty;
        p->sectProperty_ = sectProperty;
        out.push_back(std::move(p));
    }
    return out;
}

// A new paragraph of the same family with this one's properties, margin, resolved height, break
// column and run list.
std::unique_ptr<QVFlowParagraph> QVFlowParagraph::copyWithZone() const {
    std::unique_ptr<QVFlowParagraph> p = make(family_);
    p->pProperty_ = pProperty_;
    p->rProperty_ = rProperty_;
    p->sectProperty_ = sectProperty_;
    p->textMargin_ = textMargin_;
    p->resolvedHeight_ = resolvedHeight_;
    p->breakColumn_ = breakColumn_;
    p->runArray_ = runArray_;
    return p;
}

QVFlowRunText* QVFlowParagraph::runTextAt(const std::shared_ptr<QVFlowRun>& run) const {
    // Null runs and runs of another family give null, so firstRunText, lastRunText, haveText and
    // textWidth all skip them.
    if (!run || run->family() != family_)
        return nullptr;
    return run->asRunText();
}

QVFlowRun* QVFlowParagraph::lastRun() const {
    return runArray_.empty() ? nullptr : runArray_.back().get();
}

QVFlowRunText* QVFlowParagraph::firstRunText() const {
    for (const auto& run : runArray_)
        if (QVFlowRunText* t = runTextAt(run))
            return t;
    return nullptr;
}

QVFlowRunText* QVFlowParagraph::lastRunText() const {
    // Scans from the back, so the result is the last text run even when non-text runs follow it.
    for (auto it = runArray_.rbegin(); it != runArray_.rend(); ++it)
        if (QVFlowRunText* t = runTextAt(*it))
            return t;
    return nullptr;
}

// True only if some text run has non-empty text. A paragraph of empty or non-text runs counts as
// blank, which the page writer uses to cap runs of blank lines.
bool QVFlowParagraph::haveText() const {
    for (const auto& run : runArray_)
        if (const QVFlowRunText* t = runTextAt(run); t && !t->runText().empty())
            return true;
    return false;
}

double QVFlowParagraph::textWidth() const {
    double sum = 0;
    for (const auto& run : runArray_)
        if (const QVFlowRunText* t = runTextAt(run))
            sum += t->textWidth();
    return sum;
}

double QVFlowParagraph::resolveProperty() {
    const QVFlowRunText* first = firstRunText();
    if (first)
        pProperty_.ind.left = float(first->ctmInfo().bottomLeft.x);
    float largest = 0;
    for (const auto& run : runArray_)
        if (const QVFlowRunText* t = runTextAt(run); t && t->rProperty().sz > largest)
            largest = t->rProperty().sz;
    resolvedHeight_ = double(largest - pProperty_.spacing.line);
    if (const QVFlowRunText* last = lastRunText())
        rProperty_ = last->rProperty();
    return resolvedHeight_;
}

bool QVFlowParagraph::resolveColumnProperty() {
    const QVFlowRunText* first = firstRunText();
    if (!first)
        return false;
    // The indent is measured from the column's x rather than from the page's. With no text run,
    // false is returned and the indent is left as it was.
    pProperty_.ind.left = float(first->ctmInfo().bottomLeft.x - xColumnPosition_);
    return true;
}

void QVFlowParagraph::writeWithXMLWriter(QVFlowFileWriter& writer) const {
    // A paragraph with no runs still ends its line.
    if (runArray_.empty()) {
        writer.writeLinebreak();
        return;
    }
    // Right-to-left text is drawn in visual order; it is written in reading order.
    const std::optional<RunArray> reordered = platform::runsInReadingOrder(
        runArray_,
        [this](const std::shared_ptr<QVFlowRun>& run) -> const std::u16string* {
            const QVFlowRunText* t = runTextAt(run);
            return t ? &t->runText() : nullptr;
        },
        [](const std::shared_ptr<QVFlowRun>& run) {
            return run->asRunText()->ctmInfo().bottomLeft.x;
        },
        [](const std::shared_ptr<QVFlowRun>& run, std::u16string text, bool) {
            // Each reordered run is a fresh copy holding the new text, so the paragraph's own runs
            // keep their drawn text.
            std::shared_ptr<QVFlowRunText> copy = run->asRunText()->copyRunText();
            copy->setRunText(std::move(text));
            return std::shared_ptr<QVFlowRun>(std::move(copy));
        });
    // When no reordering is returned, the runs are written in stored order.
    const RunArray& runs = reordered ? *reordered : runArray_;
    for (const auto& run : runs)
        if (run && run->family() == family_)
            run->writeWithXMLWriter(writer);
}
