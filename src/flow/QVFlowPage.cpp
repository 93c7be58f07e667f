/*
 * Gives each page its section properties and its family's page and run objects, and keeps the
 * page's main-text and text-box paragraph lists. begainWritePage empties the paragraph list. The
 * exporter then fills allRunTextArray. endWritePage groups those runs into divs, builds paragraphs
 * from them and writes the paragraphs only when the page has a writer.
 */
#include "flow/QVFlowPage.h"

#include "docx/QVDocxUtilities.h"
#include "flow/html/QVHTMLPage.h"
#include "flow/html/QVHTMLRunText.h"
#include "flow/rtf/QVRTFPage.h"
#include "flow/rtf/QVRTFRunText.h"
#include "flow/text/QVTextPage.h"
#include "flow/text/QVTextRunText.h"

#include <algorithm>

// textMargin_ is declared before sectProperty_, so it can only copy the section's default margins
// in the body, once sectProperty_ exists.
QVFlowPage::QVFlowPage(QVFlowFamily family, QVFlowFileWriter* writer, platform::Size pageSize,
                       bool lastPage)
    : family_(family), documentWriter_(writer), isLastPage_(lastPage),
      sectProperty_(QVDocxUtilities::defaultSectProperty()) {
    sectProperty_.write = 1;
    sectProperty_.pgSz = {float(pageSize.width), float(pageSize.height)};
    sectProperty_.type = lastPage ? 0 : 1;
    sectProperty_.cols.num = 0;
    sectProperty_.cols.sep = 0;
    sectProperty_.cols.space = 36.0f;
    sectProperty_.cols.equalWidth = 0;
    sectProperty_.docGrid.type = "linesAndChars";
    sectProperty_.docGrid.linePitch = 18.0f;
    textMargin_ = sectProperty_.pgMar;
}

// Each run lives in runMemory_, a monotonic buffer that releases nothing until the page is
// destroyed. QVFlowFamily::Text, and any value the switch does not name, falls through to a
// plain-text run.
QVFlowPage::RunPtr QVFlowPage::newRunText() {
    switch (family_) {
    case QVFlowFamily::HTML:
        return std::allocate_shared<QVHTMLRunText>(
            std::pmr::polymorphic_allocator<QVHTMLRunText>(&runMemory_));
    case QVFlowFamily::RTF:
        return std::allocate_shared<QVRTFRunText>(
            std::pmr::polymorphic_allocator<QVRTFRunText>(&runMemory_));
    case QVFlowFamily::Text:
        break;
    }
    return std::allocate_shared<QVTextRunText>(
        std::pmr::polymorphic_allocator<QVTextRunText>(&runMemory_));
}

// As in newRunText, any family other than HTML or RTF gets a plain-text page.
std::unique_ptr<QVFlowPage> QVFlowPage::initWithXMLWriter(QVFlowFamily family,
                                                          QVFlowFileWriter* writer,
                                                          platform::Size pageSize, bool lastPage) {
    switch (family) {
    case QVFlowFamily::HTML:
        return std::make_unique<QVHTMLPage>(writer, pageSize, lastPage);
    case QVFlowFamily::RTF:
        return std::make_unique<QVRTFPage>(writer, pageSize, lastPage);
    case QVFlowFamily::Text:
        break;
    }
    return std::make_unique<QVTextPage>(writer, pageSize, lastPage);
}

// newParagraph sets every line rule to exact, so the sum of the line spacings is the paragraphs'
// height: three lines of 12 give 36.
double QVFlowPage::paragraphsHeight() const {
    double sum = 0;
    for (const auto& p : paragraphArray_)
        sum += p->pProperty().spacing.line;
    return sum;
}

// For example, with 72 margins top and bottom on a 792 page, 600 of paragraphs plus a height of 48
// gives exactly 792, which already counts as full.
bool QVFlowPage::isFullParagraph(double height) const {
    return sectProperty_.pgMar.top + paragraphsHeight() + height + sectProperty_.pgMar.bottom >=
           sectProperty_.pgSz.h;
}

QVFlowParagraph* QVFlowPage::lastParagraph() const {
    return paragraphArray_.empty() ? nullptr : paragraphArray_.back().get();
}

// The previous paragraph is resolved before the new one is added, so a paragraph is final once
// another follows it.
void QVFlowPage::newParagraph(double lineHeight, double indLeft, const QVDocx_RPr& rProperty) {
    if (QVFlowParagraph* last = lastParagraph())
        last->resolveProperty();
    std::unique_ptr<QVFlowParagraph> p = QVFlowParagraph::make(family_);
    QVDocx_PPr pPr = p->pProperty();
    pPr.spacing.before = 0;
    pPr.spacing.after = 0;
    pPr.spacing.line = float(lineHeight);
    pPr.spacing.lineRule = "exact";
    pPr.ind.firstLine = 0;
    pPr.ind.left = float(indLeft);
    pPr.jc = "left";
    p->setPProperty(std::move(pPr));
    p->setRProperty(rProperty);
    paragraphArray_.push_back(std::move(p));
}

double QVFlowPage::totalTextBoxHeight() const {
    double sum = 0;
    for (const auto& p : cachedTextBoxParagraphs_)
        sum += p->pProperty().spacing.line;
    return sum;
}

// Measures the widest line as its indent plus its text width, in single precision. An empty text
// box gives 0.
double QVFlowPage::maxTextBoxWidth() const {
    float widest = 0;
    for (const auto& p : cachedTextBoxParagraphs_) {
        const float w = float(p->pProperty().ind.left + p->textWidth());
        widest = w > widest ? w : widest;
    }
    return widest;
}

// The first line of a text box keeps the paragraph's defaults. Each later line copies the resolved
// properties of the line before it.
void QVFlowPage::newTextBoxParagraph() {
    std::unique_ptr<QVFlowParagraph> p = QVFlowParagraph::make(family_);
    if (QVFlowParagraph* last = lastTextBoxParagraph()) {
        last->resolveProperty();
        p->setPProperty(last->pProperty());
        p->setRProperty(last->rProperty());
    }
    cachedTextBoxParagraphs_.push_back(std::move(p));
}

QVFlowParagraph* QVFlowPage::lastTextBoxParagraph() const {
    return cachedTextBoxParagraphs_.empty() ? nullptr : cachedTextBoxParagraphs_.back().get();
}

void QVFlowPage::_creatParagraphs() {
    _buildParagraphs(_groupDivs());
}

void QVFlowPage::begainWritePage(int64_t /*pageIndex*/) {
    paragraphArray_.clear();
}

// Layout happens here at page end, so it sees every run the page received.
void QVFlowPage::endWritePage(int64_t /*pageIndex*/) {
    _creatParagraphs();
    if (documentWriter_)
        _writeParagraphs(*documentWriter_);
}
