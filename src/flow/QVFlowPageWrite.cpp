// Writing a page's paragraphs: which paragraphs open a new output line and
// which join the line before, and how many blank ones are kept.
#include "flow/QVFlowFileWriter.h"
#include "flow/html/QVHTMLPage.h"
#include "flow/html/QVHTMLState.h"
#include "flow/rtf/QVRTFPage.h"
#include "flow/text/QVTextPage.h"
#include "platform/text/Bidi.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

/// What was written last on the current output line: the last text run
/// and its paragraph.
struct LineEnd {
    const QVFlowRunText* run = nullptr;
    const QVFlowParagraph* paragraph = nullptr;
    void take(const QVFlowParagraph& p) {
        if (const QVFlowRunText* last = p.lastRunText()) {
            run = last;
            paragraph = &p;
        }
    }
};

/// Whether the text of the paragraphs reads right to left: the first holds
/// right-to-left text, and together they hold more letters of a
/// right-to-left script than of a left-to-right one.
bool readRightToLeft(const QVFlowParagraph& a, const QVFlowParagraph& b) {
    bool any = false;
    for (const auto& run : a.runArray())
        if (const QVFlowRunText* t = run ? run->asRunText() : nullptr)
            any = any || platform::holdsRightToLeftText(t->runText());
    if (!any)
        return false;
    size_t rights = 0, lefts = 0;
    for (const QVFlowParagraph* p : {&a, &b})
        for (const auto& run : p->runArray())
            if (const QVFlowRunText* t = run ? run->asRunText() : nullptr)
                for (char16_t c : t->runText()) {
                    rights += platform::isRightToLeftLetter(c) ? 1 : 0;
                    lefts += platform::isLeftToRightLetter(c) ? 1 : 0;
                }
    return rights > lefts;
}

/// Where the last line of `p` (its runs on the last run's baseline) starts
/// and ends across the page.
std::pair<double, double> lastLineExtent(const QVFlowParagraph& p) {
    const QVFlowRunText* last = p.lastRunText();
    double from = HUGE_VAL, to = -HUGE_VAL;
    for (const auto& run : p.runArray()) {
        const QVFlowRunText* t = run ? run->asRunText() : nullptr;
        if (!t || !last ||
            std::fabs(t->ctmInfo().bottomLeft.y - last->ctmInfo().bottomLeft.y) > 2.0)
            continue;
        from = std::min(from, t->ctmInfo().bottomLeft.x);
        to = std::max(to, t->textEndX());
    }
    return {from, to};
}

/// Paragraphs whose last runs' bottoms lie within 2 pt continue one line,
/// unless the paragraph starts back before the end of the text it would
/// follow (an end time set under a title, at the start time's x): written
/// after it, it would read as the title's next word. A line that reads right
/// to left goes on leftwards: a paragraph ending before the start of the
/// right-to-left text it follows continues it (a line drawn in two pieces,
/// whose right piece is written first).
bool onSameLine(const QVFlowParagraph& p, const LineEnd& previous) {
    const QVFlowRunText* last = p.lastRunText();
    const QVFlowRunText* first = p.firstRunText();
    if (!last || !first || !previous.run ||
        !(std::fabs(last->ctmInfo().bottomLeft.y - previous.run->ctmInfo().bottomLeft.y) <= 2.0))
        return false;
    if (first->ctmInfo().bottomLeft.x >= previous.run->textEndX() - QVFlowRunText::kTouchingGap)
        return true;
    return previous.paragraph &&
           lastLineExtent(p).second <=
               lastLineExtent(*previous.paragraph).first + QVFlowRunText::kTouchingGap &&
           readRightToLeft(*previous.paragraph, p);
}

/// The gap between a paragraph joined on a line and the text before it:
/// from that text's end to the paragraph's start, or, right to left, from
/// the paragraph's end to that text's start.
double gapBefore(const QVFlowParagraph& p, const LineEnd& previous) {
    const QVFlowRunText* first = p.firstRunText();
    if (!first || !previous.run)
        return 0;
    const double gap = first->ctmInfo().bottomLeft.x - previous.run->textEndX();
    if (gap >= -QVFlowRunText::kTouchingGap || !previous.paragraph)
        return gap;
    return lastLineExtent(*previous.paragraph).first - lastLineExtent(p).second;
}

/// The blanks written for the gap between a paragraph joined on a line and
/// the text before it: one per space width of the joined text's last run,
/// at most `most` (a crafted gap cannot write megabytes of blanks).
int32_t gapSpaces(const QVFlowParagraph& p, const LineEnd& previous, int32_t most) {
    const QVFlowRunText* last = p.lastRunText();
    if (!last)
        return 0;
    const double gap = gapBefore(p, previous);
    if (!(gap > 0))
        return 0;
    const float quotient = float(gap / last->spaceWidth());
    if (last->spaceWidth() > 0 && std::isfinite(quotient) && quotient < 2147483647.0f)
        return std::min<int32_t>(int32_t(std::ceil(quotient)), most);
    return 0;
}

bool holdsSpaceRun(const QVFlowParagraph& p) {
    bool afterSpace = false;
    for (const auto& run : p.runArray()) {
        const QVFlowRunText* text = run ? run->asRunText() : nullptr;
        if (!text)
            continue;
        for (char16_t c : text->runText()) {
            const bool space = c == u' ';
            if (space && afterSpace)
                return true;
            afterSpace = space;
        }
    }
    return false;
}

} // namespace

void QVFlowPage::_noteLinesHoldingSpaceRuns() {
    QVFlowParagraph* opener = nullptr;
    LineEnd previous;
    for (size_t i = 0; i < paragraphArray_.size(); ++i) {
        QVFlowParagraph& p = *paragraphArray_[i];
        const bool joins = i > 0 && onSameLine(p, previous);
        bool spaces = holdsSpaceRun(p);
        if (joins && !spaces)
            spaces = gapSpaces(p, previous, kMaxGapSpaces) >= 2;
        if (!joins) {
            opener = &p;
            p.setLineHoldsSpaceRun(false);
        }
        if (spaces && opener)
            opener->setLineHoldsSpaceRun(true);
        previous.take(p);
    }
}

void QVFlowPage::_writeParagraphsWithTextMargin(QVFlowFileWriter& writer) {
    if (paragraphArray_.empty())
        return;
    _noteLinesHoldingSpaceRuns();
    int64_t emptyLines = 0;
    QVFlowParagraph& first = *paragraphArray_.front();
    first.setTextMargin(textMargin_);
    first.writeNewLineWithXMLWriter(writer);
    first.writeWithXMLWriter(writer);
    LineEnd previous;
    previous.take(first);

    for (size_t i = 1; i < paragraphArray_.size(); ++i) {
        QVFlowParagraph& p = *paragraphArray_[i];
        if (!p.haveText()) {
            if (++emptyLines > 2)
                continue;
        } else {
            emptyLines = 0;
        }
        p.setTextMargin(textMargin_);
        if (!onSameLine(p, previous)) {
            ++emptyLines;
            p.writeNewLineWithXMLWriter(writer);
        } else {
            emptyLines = 0;
            if (gapBefore(p, previous) > 0) {
                const int32_t k = gapSpaces(p, previous, kMaxGapSpaces);
                for (int32_t s = 0; s < k; ++s)
                    writer.writeContent(u" ");
            } else {
                writer.writeIndentation();
            }
        }
        previous.take(p);
        p.writeWithXMLWriter(writer);
    }
}

void QVHTMLPage::_writeParagraphs(QVFlowFileWriter& writer) {
    if (paragraphArray().empty())
        return;
    _writeParagraphsWithTextMargin(writer);
    QVHTMLState::sharedInstance().endWriteParagraphTagsIfNeed(writer);
}

void QVRTFPage::_writeParagraphs(QVFlowFileWriter& writer) {
    _writeParagraphsWithTextMargin(writer);
}

void QVTextPage::_writeParagraphs(QVFlowFileWriter& writer) {
    ParagraphArray& paragraphs = paragraphArray();
    if (paragraphs.empty())
        return;
    writer.writeLinebreak();
    paragraphs.front()->writeWithXMLWriter(writer);
    LineEnd previous;
    previous.take(*paragraphs.front());
    for (size_t i = 1; i < paragraphs.size(); ++i) {
        QVFlowParagraph& p = *paragraphs[i];
        if (onSameLine(p, previous))
            writer.writeIndentation();
        else
            writer.writeLinebreak();
        previous.take(p);
        p.writeWithXMLWriter(writer);
    }
}
