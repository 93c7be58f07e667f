/*
 * Builds one paragraph of the document from text runs and writes it as a w:p element. Built from
 * runs, it takes its indent, exact line height and mark properties from their glyph geometry;
 * BankParagraph makes the blank paragraphs that fill a vertical gap. Each tab stop is kept
 * together with where the text before it ends, so that a right-to-left paragraph can measure its
 * stops from the right margin when it is written. Writing puts the runs in reading order, decides
 * whether the paragraph is set right to left, and then writes its properties, an optional column
 * break, the runs or one space, and an optional page bookmark.
 */
#include "docx/QVDocxParagraph.h"

#include "docx/QVDocxRunText.h"
#include "docx/QVDocxUtilities.h"
#include "platform/NumberFormat.h"
#include "platform/text/VisualLines.h"
#include "writer/QVOpenXMLNameSpace.h"
#include "writer/XMLFileWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Blank lines thinner than this are not counted: a degenerate line height
// would ask for many thousands of empty paragraphs to fill one gap; the gap
// becomes one paragraph instead, as for a line height of 0.
constexpr double kMinimumBlankLine = 1.0;

} // namespace

QVDocxParagraph::QVDocxParagraph()
    : pProperty_(QVDocxUtilities::defaultPProperty()),
      rProperty_(QVDocxUtilities::defaultRProperty()),
      sectProperty_(QVDocxUtilities::defaultSectProperty()) {}

// Delegating to the default constructor makes every property start from its default before
// resolveProperty overwrites the indent, the line height and the mark.
QVDocxParagraph::QVDocxParagraph(RunArray runs) : QVDocxParagraph() {
    runArray_ = std::move(runs);
    resolveProperty();
}

std::vector<std::unique_ptr<QVDocxParagraph>>
QVDocxParagraph::BankParagraph(double space, double spaceLine, double indLeft,
                               const QVDocx_RPr& rProperty, const QVDocx_SectPr& sectProperty) {
    std::vector<std::unique_ptr<QVDocxParagraph>> blanks;
    // The negated test also catches NaN, which fails every comparison; an infinite gap is turned
    // away by the isfinite check.
    if (!(space > 0) || !std::isfinite(space))
        return blanks;
    double line = spaceLine;
    // The line used is the larger of spaceLine and the mark's font size: with spaceLine 12 and sz
    // 10, line is 12.
    if (rProperty.sz > line)
        line = rProperty.sz;
    // Worked case: a gap of 30 with a line of 12 gives floor(2.5) = 2, so two paragraphs of 15 pt
    // each. A line under 1 pt, a line of 0 (30 / 0 is infinite) or a quotient above half of
    // INT32_MAX leaves n at 1.
    const float quotient = std::floor(static_cast<float>(space / line));
    int32_t n = 1;
    if (line >= kMinimumBlankLine && std::isfinite(quotient) && quotient >= 1 &&
        quotient <= static_cast<float>(std::numeric_limits<int32_t>::max() / 2))
        n = static_cast<int32_t>(quotient);

    QVDocx_PPr p;
    // Dividing the gap by n rather than using the line stretches each blank so that the n lines
    // add up to exactly `space`.
    p.spacing.line = static_cast<float>(space / n);
    p.spacing.lineRule = "exact";
    p.ind.left = static_cast<float>(indLeft);
    p.jc = "left";
    for (int32_t k = 0; k < n; ++k) {
        auto blank = std::make_unique<QVDocxParagraph>();
        blank->setPProperty(p);
        blank->setRProperty(rProperty);
        blank->setSectProperty(sectProperty);
        blanks.push_back(std::move(blank));
    }
    return blanks;
}

// Scans from the end and skips runs that are not text, so it returns null for a paragraph of
// pictures only; the page writer treats that null as a paragraph without text.
QVDocxRunText* QVDocxParagraph::lastRunText() const {
    for (auto it = runArray_.rbegin(); it != runArray_.rend(); ++it)
        if (QVDocxRunText* text = (*it)->asRunText())
            return text;
    return nullptr;
}

const QVDocxRunText* QVDocxParagraph::firstRunText() const {
    for (const auto& run : runArray_)
        if (const QVDocxRunText* text = run->asRunText())
            return text;
    return nullptr;
}

// Only the runs' own widths are added; the gaps between runs on the page are not counted.
double QVDocxParagraph::textWidth() const {
    double width = 0;
    for (const auto& run : runArray_)
        if (const QVDocxRunText* text = run->asRunText())
            width += text->textWidth();
    return width;
}

// A paragraph without runs keeps its spacing.line unchanged; only the indent (from a first text
// run) and the mark are touched then.
void QVDocxParagraph::resolveProperty() {
    QVDocx_PPr p = pProperty_;
    if (const QVDocxRunText* first = firstRunText())
        p.ind.left = static_cast<float>(first->ctmInfo().bottomLeft.x);
    if (!runArray_.empty()) {
        float height = 0;
        double top = 0, bottom = 0;
        // Height becomes the largest font size, and top and bottom become the smallest ascent y
        // and the largest descent y, since y grows downward. Example: sizes 10 and 12, ascents 100
        // and 98, descents 112 and 113 give a height of 12 and an extent of 15.
        for (const auto& run : runArray_) {
            const QVDocxRunText* text = run->asRunText();
            if (!text)
                continue;
            const float size = text->rProperty().sz;
            const QVPDF_CTMInfo& info = text->ctmInfo();
            if (height > 0) {
                height = std::max(height, size);
                if (static_cast<float>(info.yAscent) < static_cast<float>(top))
                    top = info.yAscent;
                if (static_cast<float>(info.yDescent) > static_cast<float>(bottom))
                    bottom = info.yDescent;
            } else {
                height = size;
                top = info.yAscent;
                bottom = info.yDescent;
            }
        }
        // The line is the larger of the two, 15 in the example above. Runs that hold no text leave
        // both at 0, so the line is 0.
        height = std::max(height, static_cast<float>(bottom - top));
        p.spacing.line = height;
    }
    pProperty_ = std::move(p);
    if (const QVDocxRunText* last = lastRunText())
        rProperty_ = last->rProperty();
}

bool QVDocxParagraph::resolveColumnProperty() {
    const QVDocxRunText* first = firstRunText();
    if (!first)
        return false;
    // The indent is measured from the column's x rather than from the page: a run at 320 in a
    // column at 300 gets an indent of 20.
    pProperty_.ind.left = static_cast<float>(first->ctmInfo().bottomLeft.x - xColumnPosition_);
    return true;
}

namespace {

// Keeps the stops sorted by position with a binary search; a stop at exactly the same position is
// skipped, and num is kept equal to the count.
void insertTabStop(QVDocx_Tabs& tabs, float at) {
    auto it = std::lower_bound(tabs.tab.begin(), tabs.tab.end(), at,
                               [](const QVDocx_Tab& t, float x) { return t.pos < x; });
    if (it != tabs.tab.end() && it->pos == at)
        return;
    tabs.tab.insert(it, QVDocx_Tab{"left", at});
    tabs.num = static_cast<int32_t>(tabs.tab.size());
}

} // namespace

// A negative position is clamped to 0. An end is recorded only when a stop was really inserted, so
// tabEnds_ stays as long as tabs_.tab, though in the order the stops were added rather than
// sorted.
void QVDocxParagraph::addTabStop(double pos, double endBefore) {
    const size_t before = tabs_.tab.size();
    insertTabStop(tabs_, static_cast<float>(std::max(pos, 0.0)));
    if (tabs_.tab.size() > before)
        tabEnds_.push_back(endBefore);
}

// Only the text runs change, each getting the same size for sz and szCs; the paragraph's own mark
// rProperty_ is left as it was.
void QVDocxParagraph::setRPropertyScrpit(int32_t scrpit, double fontSize) {
    for (const auto& run : runArray_) {
        QVDocxRunText* text = run->asRunText();
        if (!text)
            continue;
        QVDocx_RPr r = text->rProperty();
        r.sz = static_cast<float>(fontSize);
        r.szCs = static_cast<float>(fontSize);
        r.scrpit = scrpit;
        text->setRProperty(std::move(r));
    }
}

void QVDocxParagraph::writeWithXMLWriter(XMLFileWriter& w,
                                         std::optional<int64_t> pageBookmark) const {
    const auto ns = QVOpenXMLNameSpace::nameSpace_w();
    w.writeStartElementWithNamespace(ns, "p");
    // Right-to-left text is drawn in visual order; it is written in reading
    // order, its runs and the paragraph set right to left where it reads so.
    bool rightToLeft = false;
    // When no reordering is needed this yields nothing and the original runs are written. The last
    // callback builds new text runs for reordered pieces, so the paragraph's own runs stay in
    // visual order.
    const std::optional<RunArray> reordered = platform::runsInReadingOrder(
        runArray_,
        [](const std::shared_ptr<QVDocxRun>& run) -> const std::u16string* {
            const QVDocxRunText* t = run ? run->asRunText() : nullptr;
            return t ? &t->runText() : nullptr;
        },
        [](const std::shared_ptr<QVDocxRun>& run) {
            return run->asRunText()->ctmInfo().bottomLeft.x;
        },
        [](const std::shared_ptr<QVDocxRun>& run, std::u16string text, bool rtl) {
            auto copy = std::make_shared<QVDocxRunText>();
            const QVDocxRunText* from = run->asRunText();
            copy->setRProperty(from->rProperty());
            copy->setCtmInfo(from->ctmInfo());
            copy->setDrawIndex(from->drawIndex());
            copy->setRunText(std::move(text));
            copy->setRightToLeft(rtl);
            return std::shared_ptr<QVDocxRun>(std::move(copy));
        },
        &rightToLeft);
    const RunArray& runs = reordered ? *reordered : runArray_;
    // Set right to left, the paragraph's indent and tab stops are taken from
    // the right margin: the indent is measured there to where its first line
    // ends on the page, each stop to where the text after its tab ends. A
    // paragraph in columns, or with a stop whose text is not known, stays
    // left to right (its text still in reading order), as its measures are
    // from the left.
    const double margin = double(sectProperty_.pgSz.w) - double(sectProperty_.pgMar.right);
    // True with no stops at all; otherwise every recorded end must be finite and left of the
    // margin, and the counts must match.
    const bool stopsFromRight =
        tabEnds_.size() == tabs_.tab.size() &&
        std::all_of(tabEnds_.begin(), tabEnds_.end(),
                    [&](double end) { return std::isfinite(end) && end < margin; });
    const bool bidi = rightToLeft && sectProperty_.cols.num <= 1 && stopsFromRight;
    QVDocx_Tabs tabs = tabs_;
    QVDocx_PPr pPr = pProperty_;
    // Each stop is rebuilt as the distance from the margin to its text's end: an end at 400
    // against a margin of 540 gives a stop at 140.
    if (bidi && !tabs.tab.empty()) {
        tabs = {};
        for (double end : tabEnds_)
            insertTabStop(tabs, static_cast<float>(margin - end));
    }
    if (bidi) {
        // Walks the runs in visual order while x keeps growing; a run further left than the one
        // before starts a wrapped line, so the walk stops there. Runs at 100 (width 50) and 160
        // (width 40) end at 200, and a margin of 540 then gives an indent of 340.
        double right = 0, lastLeft = -HUGE_VAL;
        for (const auto& run : runArray_) {
            const QVDocxRunText* t = run ? run->asRunText() : nullptr;
            if (!t)
                continue;
            const double left = t->ctmInfo().bottomLeft.x;
            if (left < lastLeft)
                break;
            lastLeft = left;
            right = std::max(right, left + t->textWidth());
        }
        pPr.ind.left = static_cast<float>(std::max(0.0, margin - right));
    }
    QVDocxUtilities::WritePProperty(pPr, rProperty_, sectProperty_, tabs, w, bidi);
    // The column break run comes before any text, so the paragraph's text starts in the next
    // column.
    if (breakColumn_) {
        w.writeStartElementWithNamespace(ns, "r");
        w.writeEmptyElementWithNamespace(ns, "rPr");
        w.writeStartElementWithNamespace(ns, "br");
        w.writeAttributeWithNamespace(ns, "type", "column");
        w.writeEndElement();
        w.writeEmptyElementWithNamespace(ns, "t");
        w.writeEndElement();
    }
    if (runArray_.empty()) {
        // A paragraph without runs still stands for a line of its height. The
        // space is marked to be kept: readers drop a w:t of bare whitespace.
        w.writeStartElementWithNamespace(ns, "r");
        w.writeEmptyElementWithNamespace(ns, "rPr");
        w.writeStartElementWithNamespace(ns, "t");
        w.writeAttributeWithNamespace("http://www.w3.org/XML/1998/namespace", "space", "preserve");
        w.writeCharacters(" ");
        w.writeEndElement();
        w.writeEndElement();
    } else {
        for (const auto& run : runs)
            run->writeWithXMLWriter(w);
    }
    // The bookmark is written after the runs and before the paragraph closes, so it marks the
    // paragraph's end.
    if (pageBookmark)
        writePageBookmark(w, *pageBookmark);
    w.writeEndElement();
}

void QVDocxParagraph::writePageBookmark(XMLFileWriter& w, int64_t page) {
    const auto ns = QVOpenXMLNameSpace::nameSpace_w();
    // The page number is both the id and the name, and start and end are written together, so the
    // bookmark covers an empty range.
    const std::string id = platform::formatInteger(page);
    w.writeStartElementWithNamespace(ns, "bookmarkStart");
    w.writeAttributeWithNamespace(ns, "id", id);
    w.writeAttributeWithNamespace(ns, "name", id);
    w.writeEndElement();
    w.writeStartElementWithNamespace(ns, "bookmarkEnd");
    w.writeAttributeWithNamespace(ns, "id", id);
    w.writeEndElement();
}
