/*
 * Turns the runs of one node of a shared QVExcelTempTree into rows: it sorts them by Y, can chain
 * them together by height under a stack rule, divides the node into child nodes, and hands each
 * child to a QVExcelTempRow to build its cells. creatRow stops after dividing.
 */
#include "excel/analysis/QVExcelTempCell.h"

#include "excel/analysis/QVExcelTempRow.h"

#include <algorithm>
#include <utility>

using U = QVExcelSortUtilities;

void QVExcelTempCell::sortRunTextsByX() {
    U::sortRunTextsByXInPlace(runTexts());
}
void QVExcelTempCell::sortRunTextsByY() {
    U::sortRunTextsByYInPlace(runTexts());
}

void QVExcelTempCell::mergeRunTextsStringByY(const QVExcelStackRule* rule) {
    tree_.merge(node_, U::Chain::MergedInHeight, rule);
}

bool QVExcelTempCell::mayStackLines() const {
    const auto runs = std::as_const(tree_).runsOf(node_);
    if (runs.size() < 2)
        return false;
    // Tracks the largest top and the smallest bottom among the runs; fewer than two runs already
    // returned false.
    double lowestTop = runs.front()->ctmInfo().yTop;
    double highestBottom = runs.front()->ctmInfo().yBottom;
    for (const auto& r : runs) {
        lowestTop = std::max(lowestTop, r->ctmInfo().yTop);
        highestBottom = std::min(highestBottom, r->ctmInfo().yBottom);
    }
    // The stacking chain takes a line whose top lies within kStackGap of the
    // bottom above it.
    return U::isBelow(lowestTop + U::kStackGap, highestBottom);
}

void QVExcelTempCell::creatTempRowsByY() {
    tree_.divide(node_, U::Chain::CrossedInHeight);
}

void QVExcelTempCell::creatTempRow1(const QVExcelStackRule* rule) {
    // Sorting first hands the merge and the division the runs in Y order.
    sortRunTextsByY();
    mergeRunTextsStringByY(rule);
    creatTempRowsByY();
    // This copy of the node is read after divide, so the child range the loop walks is fixed
    // before any row builds its cells.
    const QVExcelTempTree::Node at = tree_.node(node_);
    for (uint32_t r = at.firstChild; r < at.firstChild + at.children; ++r)
        QVExcelTempRow(tree_, r).creatCell();
}

void QVExcelTempCell::creatTempRow2() {
    sortRunTextsByY();
    creatTempRowsByY();
    const QVExcelTempTree::Node at = tree_.node(node_);
    for (uint32_t r = at.firstChild; r < at.firstChild + at.children; ++r)
        QVExcelTempRow(tree_, r).creatTempCell2();
}

void QVExcelTempCell::creatRow() {
    sortRunTextsByY();
    creatTempRowsByY();
}
