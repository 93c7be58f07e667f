/*
 * Holds a converted page's settings and runs: the constructor sets the section's page size, text
 * runs come from the page's own monotonic memory, and the remaining methods measure the main text
 * and the open text box's paragraphs.
 */
#include "docx/QVDocxPage.h"

#include "docx/QVDocxParagraph.h"
#include "docx/QVDocxRunPict.h"
#include "docx/QVDocxRunText.h"
#include "docx/QVDocxUtilities.h"

#include <algorithm>
#include <cmath>

QVDocxPage::QVDocxPage(XMLFileWriter* writer, platform::Size pageSize, bool lastPage)
    : documentWriter_(writer), isLastPage_(lastPage),
      sectProperty_(QVDocxUtilities::defaultSectProperty()) {
    // The given page size overrides the default section's size, narrowed to float.
    sectProperty_.pgSz.w = static_cast<float>(pageSize.width);
    sectProperty_.pgSz.h = static_cast<float>(pageSize.height);
}

QVDocxPage::~QVDocxPage() = default;

QVDocxPage::RunPtr QVDocxPage::newRunText(const QVDocx_RPr& rProperty) {
    // Monotonic memory is released only with the page, so the space of runs freed earlier is not
    // reused.
    return std::allocate_shared<QVDocxRunText>(
        std::pmr::polymorphic_allocator<QVDocxRunText>(&runMemory_), rProperty);
}

void QVDocxPage::begainWritePage(int64_t /*pageIndex*/) { paragraphArray_.clear(); }

double QVDocxPage::mainTextRight() const {
    // Starting at 0 makes a page without finite right edges answer 0.
    double right = 0;
    for (const RunPtr& r : allRunTextArray_)
        if (std::isfinite(r->ctmInfo().xRight))
            right = std::max(right, static_cast<double>(r->ctmInfo().xRight));
    return right;
}

QVDocxParagraph& QVDocxPage::newTextBoxParagraph() {
    auto paragraph = std::make_unique<QVDocxParagraph>();
    // Resolving the last paragraph first lets the new one take its settled properties; the box's
    // first paragraph keeps defaults.
    if (QVDocxParagraph* last = lastTextBoxParagraph()) {
        last->resolveProperty();
        paragraph->setPProperty(last->pProperty());
        paragraph->setRProperty(last->rProperty());
    }
    cachedTextBoxParagraphs_.push_back(std::move(paragraph));
    return *cachedTextBoxParagraphs_.back();
}

QVDocxParagraph* QVDocxPage::lastTextBoxParagraph() {
    return cachedTextBoxParagraphs_.empty() ? nullptr : cachedTextBoxParagraphs_.back().get();
}

double QVDocxPage::totalTextBoxHeight() const {
    double total = 0;
    for (const auto& p : cachedTextBoxParagraphs_)
        total += p->pProperty().spacing.line;
    return total;
}

double QVDocxPage::maxTextBoxWidth() const {
    float widest = 0;
    for (const auto& p : cachedTextBoxParagraphs_)
        widest = std::max(widest, static_cast<float>(p->pProperty().ind.left + p->textWidth()));
    return widest;
}
