// The second half of the page layout: divs, columns and rows become
// paragraphs with line heights, indents, blank paragraphs for vertical
// space, merged rows, column breaks and section records.
#include "flow/QVFlowPage.h"

#include "docx/QVDocxUtilities.h"
#include "platform/text/Bidi.h"

namespace {

/// The runs of a line part, moved out of it.
QVFlowParagraph::RunArray takeRuns(QVFlowPage::LinePart& part) {
    return {std::make_move_iterator(part.begin()), std::make_move_iterator(part.end())};
}

void appendAll(QVFlowPage::ParagraphArray& to, QVFlowPage::ParagraphArray&& from) {
    for (auto& p : from)
        to.push_back(std::move(p));
}

// Whether a row starting at `left` starts back before the end of the last
// run of `paragraph` (a timetable's end time under its title, at the start
// time's x): appended after it, the row would read glued to the wrong words
// ("Hollywood13:10"), so it begins a line of its own.
bool startsBehind(const QVFlowParagraph& paragraph, double left) {
    const QVFlowRunText* t =
        paragraph.runArray().empty() ? nullptr : paragraph.runArray().back()->asRunText();
    return t && left < t->textEndX() - QVFlowRunText::kTouchingGap;
}

// Whether a div's text reads right to left: it holds more letters of a
// right-to-left script than of a left-to-right one. Its columns then read
// from the right: a line drawn in two pieces far apart (a poster's title)
// reads its right piece first.
bool readsRightToLeft(const QVFlowPage::Div& div) {
    bool any = false;
    for (const auto& column : div)
        for (const auto& part : column)
            for (const auto& run : part)
                any = any || (run && platform::holdsRightToLeftText(run->runText()));
    if (!any)
        return false;
    size_t rights = 0, lefts = 0;
    for (const auto& column : div)
        for (const auto& part : column)
            for (const auto& run : part) {
                if (!run)
                    continue;
                for (char16_t c : run->runText()) {
                    rights += platform::isRightToLeftLetter(c) ? 1 : 0;
                    lefts += platform::isLeftToRightLetter(c) ? 1 : 0;
                }
            }
    return rights > lefts;
}

} // namespace

void QVFlowPage::_buildParagraphs(std::vector<Div> divs) {
    const QVDocx_PPr defaultP = QVDocxUtilities::defaultPProperty();
    ParagraphArray pageList;
    float L = defaultP.spacing.line;
    float I = defaultP.ind.left;
    QVDocx_RPr R = QVDocxUtilities::defaultRProperty();
    double previousBottom = 0;

    for (size_t d = 0; d < divs.size(); ++d) {
        Div& div = divs[d];
        double top = _minTopYOfDivArray(div);
        double space = 0;
        if (d == 0) {
            // The page's top margin is at most an inch; more becomes blank lines.
            float topMargin;
            if (top > 72.0) {
                topMargin = 72.0f;
                space = top - 72.0;
            } else {
                topMargin = float(top);
            }
            sectProperty_.pgMar = {topMargin, 0, 0, 0, 0, 0, 0};
        } else {
            space = top - previousBottom;
        }
        previousBottom = _maxBottomYOfDivArray(div);

        QVDocx_SectPr S = QVDocxUtilities::defaultSectProperty();
        S.write = 0;
        S.type = 1;
        S.pgMar = sectProperty_.pgMar;
        S.pgSz = sectProperty_.pgSz;

        if (space > L)
            appendAll(pageList, QVFlowParagraph::BankParagraph(family_, space, L, I, R, S));
        else if (space > 0)
            top -= space; // the first rows measure their gap from the div above

        if (!pageList.empty() && div.size() != 1) {
            QVFlowParagraph* P = pageList.back().get();
            if (P->runArray().empty()) {
                std::unique_ptr<QVFlowParagraph> carrier = QVFlowParagraph::make(family_);
                carrier->setRProperty(P->rProperty());
                carrier->setPProperty(P->pProperty());
                carrier->setSectProperty(P->sectProperty());
                P = carrier.get();
                pageList.push_back(std::move(carrier));
            }
            QVDocx_SectPr ends = P->sectProperty();
            ends.write = 1;
            ends.type = 1;
            P->setSectProperty(std::move(ends));
        }

        const size_t n = div.size();
        if (n >= 2) {
            S.cols.num = int32_t(n);
            S.cols.sep = 0;
            S.cols.space = 0;
            S.cols.equalWidth = 0;
            S.cols.col.clear();
            for (size_t j = 0; j < n; ++j) {
                const double x0 = j == 0 ? 0.0 : _minLeftXOfColumnArray(div[j]);
                const double x1 =
                    j + 1 == n ? double(S.pgSz.w) : _minLeftXOfColumnArray(div[j + 1]);
                S.cols.col.push_back({0.0f, float(x1 - x0)});
            }
        } else {
            S.cols.num = 1;
            S.cols.sep = 0;
            S.cols.space = 0;
            S.cols.equalWidth = 720.0f;
            S.cols.col.clear();
        }

        const bool rightToLeft = n >= 2 && readsRightToLeft(div);
        for (size_t k = 0; k < n; ++k) {
            const size_t c = rightToLeft ? n - 1 - k : k;
            ColumnSect rows;
            Column& column = div[c];
            for (size_t first = 0; first < column.size();) {
                Row row = _takeRowAt(column, first);
                first += row.size();
                rows.push_back(std::move(row));
            }

            const double position = c == 0 ? 0.0 : _minLeftXOfColumnSectArray(rows);
            double columnBottom = top;
            ParagraphArray C;
            for (Row& row : rows) {
                LinePart& F = row.front();
                const double bottomF = _maxBottomYOfLinePartArray(F);
                const double gap = bottomF - columnBottom;
                columnBottom = bottomF;
                // Its extent before its runs move into the paragraph.
                const double leftF = _leftXOfLinePartArray(F);
                const double rightF = _rightXOfLinePartArray(F);

                std::unique_ptr<QVFlowParagraph> p =
                    QVFlowParagraph::initWithRunArray(family_, takeRuns(F));
                p->setSectProperty(S);
                p->setXColumnPosition(position);
                p->resolveColumnProperty();
                L = p->pProperty().spacing.line;
                I = p->pProperty().ind.left;
                R = p->rProperty();
                const double dd = gap - L;

                QVFlowParagraph* target = p.get();
                if (dd > L) {
                    appendAll(C, QVFlowParagraph::BankParagraph(family_, dd, L, I, R, S));
                    C.push_back(std::move(p));
                } else if (dd > -8.0 && dd <= L) {
                    QVDocx_PPr pPr = p->pProperty();
                    pPr.spacing.line = float(double(L) + dd);
                    L = pPr.spacing.line;
                    p->setPProperty(std::move(pPr));
                    C.push_back(std::move(p));
                } else if (dd <= -8.0 && dd >= -L && !C.empty() &&
                           !startsBehind(*C.back(), leftF)) {
                    // Too close to the row above: it continues that paragraph.
                    target = C.back().get();
                    // A row that goes on to the right of it after a gap (the
                    // next words of a line set stepping down, as an OCR layer
                    // of a skewed scan is) is the next word, not the same one:
                    // any gap on another baseline parts them; only a script
                    // that touches its base (x², H₂O) stays joined.
                    QVFlowRunText* t = target->runArray().empty()
                                           ? nullptr
                                           : target->runArray().back()->asRunText();
                    if (t && !t->runText().empty() && t->runText().back() != u' ') {
                        const double g = leftF - t->textEndX();
                        if (g >= QVFlowRunText::kTouchingGap ||
                            g > t->ctmInfo().fontSize.width / 10.0 * t->condensedShare()) {
                            t->runText().push_back(u' ');
                            t->setTextWidth(t->textWidth() + g);
                        }
                    }
                    for (auto& run : p->runArray())
                        target->runArray().push_back(run);
                } else {
                    // The first row of a column, or a row whose bottom lies
                    // above the row before it: a paragraph of its own.
                    C.push_back(std::move(p));
                }

                double right = rightF;
                for (size_t q = 1; q < row.size(); ++q) {
                    LinePart& Q = row[q];
                    const double g = _leftXOfLinePartArray(Q) - right;
                    if (QVFlowRunText* t = target->runArray().empty()
                                               ? nullptr
                                               : target->runArray().back()->asRunText();
                        t && g > t->ctmInfo().fontSize.width / 10.0 * t->condensedShare()) {
                        t->runText().push_back(u' ');
                        t->setTextWidth(t->textWidth() + g);
                    }
                    right = _rightXOfLinePartArray(Q);
                    for (RunPtr& run : Q)
                        target->runArray().push_back(std::move(run));
                }
            }
            if (!C.empty()) {
                if (k != 0)
                    C.front()->setBreakColumn(true);
                appendAll(pageList, std::move(C));
            }
        }

        if (pageList.size() > 1) {
            QVDocx_SectPr ends = pageList.back()->sectProperty();
            ends.write = 1;
            ends.type = 1;
            pageList.back()->setSectProperty(std::move(ends));
        }
    }
    appendAll(paragraphArray_, std::move(pageList));
}
