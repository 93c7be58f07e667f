// The table analysis: gives every run of a page its row, column and spans from
// geometry alone. Pass 1 (rows first) merges runs that continue each other and
// yields the row numbers; pass 2 (columns first) yields the column numbers and
// the final run order; a correction moves runs that reach over the next
// column's start; last, spans reach into empty neighbouring cells.
#include "excel/analysis/QVExcelLoweredLetters.h"
#include "excel/analysis/QVExcelNumberPairs.h"
#include "excel/analysis/QVExcelStretchedLines.h"
#include "excel/analysis/QVExcelSortUtilities.h"
#include "excel/analysis/QVExcelTempCell.h"
#include "excel/analysis/QVExcelTempRow.h"
#include "excel/analysis/QVExcelTempTree.h"
#include "excel/sheet/QVExcelPage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

using U = QVExcelSortUtilities;
using RunList = U::RunList;
using RunPtr = std::shared_ptr<QVExcelRunText>;

using Tree = QVExcelTempTree;
using RunSpan = std::span<const RunPtr>;

// A leaf holds several lines when a baseline lies farther from the first
// run's than one line allows.
bool isRowsInRunTexts(RunSpan runs) {
    for (const RunPtr& r : runs)
        if (std::fabs(r->ctmInfo().yBase - runs.front()->ctmInfo().yBase) >
            U::sameLineTolerance(*runs.front(), *r))
            return true;
    return false;
}

// The node numbers first, first + 1, ... up to before `end`. A range of its
// own: clang 14 (the fuzz build) rejects libstdc++ 12's iota_view.
struct NodeRange {
    struct Iterator {
        using iterator_category = std::forward_iterator_tag;
        using value_type = uint32_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const uint32_t*;
        using reference = uint32_t;
        uint32_t n = 0;
        uint32_t operator*() const { return n; }
        Iterator& operator++() {
            ++n;
            return *this;
        }
        Iterator operator++(int) { return {n++}; }
        bool operator==(const Iterator&) const = default;
    };
    uint32_t first = 0, last = 0;
    Iterator begin() const { return {first}; }
    Iterator end() const { return {last}; }
    size_t size() const { return last - first; }
    uint32_t operator[](size_t i) const { return first + static_cast<uint32_t>(i); }
};

// The children of a node: node numbers, in order.
NodeRange childrenOf(const Tree& tree, uint32_t n) {
    const Tree::Node& at = tree.node(n);
    return {at.firstChild, at.firstChild + at.children};
}

bool isLeaf(const Tree& tree, uint32_t n) {
    return tree.node(n).children == 0;
}

// The lines of a leaf whose runs lie on several: for each run (in the
// leaf's order) the number of its line, counted from the top, and how many
// lines there are. Runs are taken by baseline; a run whose baseline lies
// farther from the first baseline of the line so far than one line allows
// starts the next line. A baseline that is no number counts as the lowest.
struct LeafLines {
    std::vector<uint32_t> lineOf;
    uint32_t count = 0;
};

LeafLines linesOf(RunSpan runs) {
    auto base = [&](size_t i) {
        const double y = runs[i]->ctmInfo().yBase;
        return std::isnan(y) ? INFINITY : y;
    };
    std::vector<size_t> order(runs.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return base(a) < base(b); });
    LeafLines lines;
    lines.lineOf.resize(runs.size());
    size_t first = 0; // the first run of the current line
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t i = order[k];
        if (k == 0 || !(base(i) - base(first) <= U::sameLineTolerance(*runs[first], *runs[i]))) {
            ++lines.count;
            first = i;
        }
        lines.lineOf[i] = lines.count - 1;
    }
    return lines;
}

// Row numbers over the pass-1 tree. Each returns the next free row.
// A leaf whose runs lie on several lines (a value set under its smaller
// label, closer than its own size; a lowered letter between two raised
// ones) gives each line a row of its own, top first, as the page reads;
// runs of one line share their row. Its runs stand in left-to-right order,
// so taking them from the last would put the lower line first wherever it
// starts left of the upper one.
uint64_t rowLeaf(RunSpan runs, uint64_t start) {
    if (isRowsInRunTexts(runs)) {
        const LeafLines lines = linesOf(runs);
        for (size_t i = 0; i < runs.size(); ++i)
            runs[i]->setRowIndex(start + lines.lineOf[i]);
        return start + lines.count;
    }
    for (const RunPtr& r : runs)
        r->setRowIndex(start);
    return start + 1;
}

uint64_t rowsOfCell(const Tree& tree, uint32_t cell, uint64_t start);

// A row group's column groups lie side by side: each starts at `start`.
uint64_t rowsOfRow(const Tree& tree, uint32_t row, uint64_t start) {
    if (isLeaf(tree, row))
        return rowLeaf(tree.runsOf(row), start);
    uint64_t next = start;
    for (uint32_t cell : childrenOf(tree, row))
        next = std::max(next, rowsOfCell(tree, cell, start));
    return next;
}

// A column group's row groups lie below each other: in sequence.
uint64_t rowsOfCell(const Tree& tree, uint32_t cell, uint64_t start) {
    if (isLeaf(tree, cell))
        return rowLeaf(tree.runsOf(cell), start);
    uint64_t next = start;
    for (uint32_t row : childrenOf(tree, cell))
        next = rowsOfRow(tree, row, next);
    return next;
}

// A row group of the page whose column groups hold several lines (row groups
// of their own, or one row group's runs on several baselines): text beside a
// table (a second text column, chart labels) at another leading, or rows set
// closer than their text's size, chain the table's rows into one group. Numbering each column's lines in
// sequence would move a value up into the row of an empty cell above it, so
// the lines are numbered by where they lie: lines of different columns on
// one baseline form one band, bands take rows in order, and each band starts
// below everything before it. A column's lines stacked into one cell join the
// first band they overlap.
// Lines of different columns whose baselines lie within this share of a
// line's height of each other are one row of a table.
constexpr double kSameRowShare = 0.3;
// A line whose runs are all less high than this share of a row group's
// tallest run is set smaller than the text around it.
constexpr double kLineSizeShare = 0.8;

uint64_t rowsOfPageRow(const Tree& tree, uint32_t row, uint64_t start) {
    const auto cells = childrenOf(tree, row);
    if (cells.size() < 2)
        return rowsOfRow(tree, row, start);
    struct Line {
        uint32_t group;
        size_t column;
        double top, base, height;
        // The runs of one line of a group whose runs lie on several (none:
        // the whole group).
        RunList runs;
    };
    auto lineOf = [](uint32_t group, size_t column) {
        return Line{group, column, INFINITY, -INFINITY, INFINITY, {}};
    };
    auto extend = [](Line& line, const RunPtr& r) {
        const QVPDF_CTMInfo& g = r->ctmInfo();
        line.top = std::min(line.top, r->groupTop());
        line.base = std::max(line.base, g.yBase);
        line.height = std::min(line.height, g.yBottom - g.yTop);
    };
    // Each column group's row groups, and the lines of a row group whose
    // runs lie on several: rows closer than their text's size (an OCR
    // layer's words sized to their boxes) chain a whole table into one row
    // group, and each column's lines numbered in sequence from its start
    // would move a column with an empty cell, or without a heading, up
    // beside other rows' labels. A run takes the row of its line instead.
    std::vector<Line> single, stacked;
    bool severalLines = false;
    for (size_t c = 0; c < cells.size(); ++c) {
        const uint32_t cell = cells[c];
        if (isLeaf(tree, cell))
            return rowsOfRow(tree, row, start);
        severalLines = severalLines || tree.node(cell).children > 1;
        for (uint32_t group : childrenOf(tree, cell)) {
            Line line = lineOf(group, c);
            RunList runs;
            bool tall = false;
            tree.forEachRun(group, [&](const RunPtr& r) {
                extend(line, r);
                runs.push_back(r);
                // Stacked lines keep the first line's descent line.
                tall = tall || r->ctmInfo().yBase > r->ctmInfo().yDescent;
            });
            if (tall) {
                stacked.push_back(std::move(line));
                continue;
            }
            if (runs.size() < 2 || !isRowsInRunTexts(runs)) {
                single.push_back(std::move(line));
                continue;
            }
            // A line of smaller runs only (a bullet, a footnote's marker, a
            // script) is no row of its own: it goes with the nearest line
            // of the text's size.
            const LeafLines lines = linesOf(runs);
            std::vector<double> height(lines.count, 0), base(lines.count, 0);
            double tallest = 0;
            for (size_t i = 0; i < runs.size(); ++i) {
                const QVPDF_CTMInfo& g = runs[i]->ctmInfo();
                const uint32_t k = lines.lineOf[i];
                height[k] = std::max(height[k], g.yBottom - g.yTop);
                base[k] = g.yBase;
                tallest = std::max(tallest, g.yBottom - g.yTop);
            }
            std::vector<uint32_t> full;
            for (uint32_t k = 0; k < lines.count; ++k)
                if (height[k] >= kLineSizeShare * tallest)
                    full.push_back(k);
            if (full.size() < 2) {
                // One line of the text's size: letters raised inside it (a
                // footnote's mark after a table's figure) share its row; a
                // smaller line of its own (a form's label over its value)
                // keeps its row.
                bool raisedOnly = true;
                for (size_t i = 0; i < runs.size() && raisedOnly; ++i)
                    raisedOnly = lines.lineOf[i] == full.front() ||
                                 runs[i]->groupBase() > runs[i]->ctmInfo().yBase;
                if (raisedOnly) {
                    line.runs = std::move(runs);
                    severalLines = true;
                }
                single.push_back(std::move(line));
                continue;
            }
            severalLines = true;
            std::vector<size_t> slot(lines.count);
            for (uint32_t k = 0; k < lines.count; ++k) {
                uint32_t nearest = full.front();
                for (uint32_t j : full)
                    if (std::fabs(base[j] - base[k]) < std::fabs(base[nearest] - base[k]))
                        nearest = j;
                slot[k] = static_cast<size_t>(
                    std::lower_bound(full.begin(), full.end(), nearest) - full.begin());
            }
            const size_t first = single.size();
            for (size_t k = 0; k < full.size(); ++k)
                single.push_back(lineOf(group, c));
            for (size_t i = 0; i < runs.size(); ++i) {
                Line& own = single[first + slot[lines.lineOf[i]]];
                extend(own, runs[i]);
                own.runs.push_back(runs[i]);
            }
        }
    }
    if (!severalLines || single.empty())
        return rowsOfRow(tree, row, start);
    auto byTop = [](const Line& a, const Line& b) { return a.top < b.top; };
    std::stable_sort(single.begin(), single.end(),
                     [](const Line& a, const Line& b) { return a.base < b.base; });
    std::stable_sort(stacked.begin(), stacked.end(), byTop);
    struct Band {
        double top, base;
        std::vector<Line> lines;
        std::vector<size_t> columns; // ascending
    };
    auto add = [](Band& band, const Line& line) {
        band.top = std::min(band.top, line.top);
        band.base = std::max(band.base, line.base);
        band.lines.push_back(line);
        auto at = std::lower_bound(band.columns.begin(), band.columns.end(), line.column);
        if (at == band.columns.end() || *at != line.column)
            band.columns.insert(at, line.column);
    };
    // Lines whose baselines lie close to the first one's make a row: the
    // cells of a table row share their baseline, while the lines of text
    // beside the table lie anywhere between (chaining by overlap would join
    // the rows again through them).
    std::vector<Band> rows;
    double rowBase = 0, rowHeight = 0;
    for (const Line& line : single) {
        if (rows.empty() ||
            !(line.base - rowBase <= kSameRowShare * std::min(rowHeight, line.height))) {
            rows.push_back({line.top, line.base, {}, {}});
            rowBase = line.base;
            rowHeight = line.height;
        }
        add(rows.back(), line);
    }
    // A row of other columns only that overlaps the band above joins it: text
    // beside a table, or a cell set off its row's baseline, shares the row.
    std::vector<Band> bands;
    for (Band& row : rows) {
        if (!bands.empty() && U::isBelow(bands.back().base, row.top)) {
            const auto& above = bands.back().columns;
            std::vector<size_t> shared;
            std::set_intersection(above.begin(), above.end(), row.columns.begin(),
                                  row.columns.end(), std::back_inserter(shared));
            if (shared.empty()) {
                for (const Line& line : row.lines)
                    add(bands.back(), line);
                continue;
            }
        }
        bands.push_back(std::move(row));
    }
    // The bands lie below each other in the order of their baselines, so the
    // first one a stacked line overlaps is found by halving.
    std::vector<Band> own;
    for (const Line& line : stacked) {
        auto it = std::partition_point(bands.begin(), bands.end(),
                                       [&](const Band& b) { return !U::isBelow(b.base, line.top); });
        if (it != bands.end() && U::isBelow(line.base, it->top))
            it->lines.push_back(line);
        else
            own.push_back({line.top, line.base, {line}, {line.column}});
    }
    if (!own.empty()) {
        bands.insert(bands.end(), own.begin(), own.end());
        std::stable_sort(bands.begin(), bands.end(),
                         [](const Band& a, const Band& b) { return a.base < b.base; });
    }
    std::vector<uint64_t> columnNext(cells.size(), start);
    uint64_t next = start;
    for (Band& band : bands) {
        std::stable_sort(band.lines.begin(), band.lines.end(), byTop);
        const uint64_t bandStart = next;
        for (const Line& line : band.lines) {
            const uint64_t lineStart = std::max(bandStart, columnNext[line.column]);
            uint64_t lineNext = lineStart + 1;
            if (line.runs.empty())
                lineNext = rowsOfRow(tree, line.group, lineStart);
            else
                for (const RunPtr& r : line.runs)
                    r->setRowIndex(lineStart);
            columnNext[line.column] = lineNext;
            next = std::max(next, lineNext);
        }
    }
    return next;
}

// Column numbers over the pass-2 tree. Each returns the next free column.
// A leaf's runs on one line take columns in their order from the top; runs
// side by side on one line, each overlapping the one before by a point and a
// half at most (a currency sign in a font of its own kerned into its figure
// up to a point), take them from the left, as the line reads.
constexpr double kKernedOverlap = 1.5;

// A leaf whose runs lie on several lines: the runs take columns from the
// left. A run set under the column so far, overlapping it by more than a
// kerned overlap, on a line the column does not hold yet, shares its column
// (a value under its label, whose rows the lines give); any other run opens
// the next column, so two runs of one line (one row) never share a cell.
uint64_t columnsOfLines(RunSpan runs, uint64_t start) {
    const LeafLines lines = linesOf(runs);
    auto left = [&](size_t i) {
        const double x = runs[i]->ctmInfo().xLeft;
        return std::isnan(x) ? INFINITY : x;
    };
    std::vector<size_t> along(runs.size());
    for (size_t i = 0; i < along.size(); ++i)
        along[i] = i;
    std::stable_sort(along.begin(), along.end(),
                     [&](size_t a, size_t b) { return left(a) < left(b); });
    uint64_t column = start;
    double right = -INFINITY;
    // The column that last took a run of each line.
    std::vector<uint64_t> columnOfLine(lines.count, 0);
    for (size_t k = 0; k < along.size(); ++k) {
        const size_t i = along[k];
        const uint32_t line = lines.lineOf[i];
        const bool under = left(i) < right - kKernedOverlap && columnOfLine[line] != column;
        if (k > 0 && !under) {
            ++column;
            right = -INFINITY;
        }
        runs[i]->setColumnIndex(column);
        columnOfLine[line] = column;
        right = std::max(right, runs[i]->ctmInfo().xRight);
    }
    return column + 1;
}

uint64_t columnLeaf(RunSpan runs, uint64_t start) {
    uint64_t column = start;
    if (runs.size() > 1 && isRowsInRunTexts(runs))
        return columnsOfLines(runs, start);
    if (runs.size() > 1) {
        std::vector<const RunPtr*> along;
        along.reserve(runs.size());
        for (const RunPtr& r : runs)
            along.push_back(&r);
        std::stable_sort(along.begin(), along.end(), [](const RunPtr* a, const RunPtr* b) {
            return (*a)->ctmInfo().xLeft < (*b)->ctmInfo().xLeft;
        });
        bool sideBySide = true;
        for (size_t k = 1; k < along.size() && sideBySide; ++k)
            sideBySide = (*along[k])->ctmInfo().xLeft >=
                         (*along[k - 1])->ctmInfo().xRight - kKernedOverlap;
        if (sideBySide) {
            for (const RunPtr* r : along)
                (*r)->setColumnIndex(column++);
            return column;
        }
    }
    for (const RunPtr& r : runs)
        r->setColumnIndex(column++);
    return column;
}

uint64_t columnsOfRow(const Tree& tree, uint32_t row, uint64_t start);

// A column group's row groups lie below each other: each starts at `start`.
uint64_t columnsOfCell(const Tree& tree, uint32_t cell, uint64_t start) {
    if (isLeaf(tree, cell))
        return columnLeaf(tree.runsOf(cell), start);
    uint64_t next = start;
    for (uint32_t row : childrenOf(tree, cell))
        next = std::max(next, columnsOfRow(tree, row, start));
    return next;
}

// A row group's column groups lie side by side: in sequence.
uint64_t columnsOfRow(const Tree& tree, uint32_t row, uint64_t start) {
    if (isLeaf(tree, row))
        return columnLeaf(tree.runsOf(row), start);
    uint64_t next = start;
    for (uint32_t cell : childrenOf(tree, row))
        next = columnsOfCell(tree, cell, next);
    return next;
}

// Runs grouped by equal column (row) number, groups in the order of their
// first run in `ordered`.
std::vector<RunList> groupsByIndex(const RunList& ordered, bool byColumn) {
    return byColumn ? U::groupByColumnIndex(ordered) : U::groupByRowIndex(ordered);
}

std::vector<RunList> creatColumnArray(const RunList& runs) {
    return groupsByIndex(U::SortRunTextsByXThenY(runs), true);
}

std::vector<RunList> creatRowArray(const RunList& runs) {
    return groupsByIndex(U::SortRunTextsByYThenX(runs), false);
}

// Edges of runs within this distance stand in line (one column's figures set
// flush left or flush right).
constexpr double kInLine = 0.5;

bool inLine(const QVExcelRunText& a, const QVExcelRunText& b) {
    return std::fabs(a.ctmInfo().xLeft - b.ctmInfo().xLeft) <= kInLine ||
           std::fabs(a.ctmInfo().xRight - b.ctmInfo().xRight) <= kInLine;
}

// Whether `r` stands in one column with a run of `next`: the nearest run of
// `next` above or below it in line with it, with no run of the page (`all`)
// across its width on a row between them.
bool standsInOneColumn(const QVExcelRunText& r, const RunList& next, const RunList& all) {
    const uint64_t row = r.rowIndex();
    uint64_t above = 0, below = UINT64_MAX; // the nearest rows with a run in line
    for (const RunPtr& s : next) {
        if (!inLine(r, *s))
            continue;
        if (s->rowIndex() < row)
            above = std::max(above, s->rowIndex());
        else if (s->rowIndex() > row)
            below = std::min(below, s->rowIndex());
    }
    bool openAbove = above != 0, openBelow = below != UINT64_MAX;
    if (!openAbove && !openBelow)
        return false;
    for (const RunPtr& t : all) {
        if (!(t->ctmInfo().xLeft < r.ctmInfo().xRight && t->ctmInfo().xRight > r.ctmInfo().xLeft))
            continue;
        const uint64_t at = t->rowIndex();
        if (at > above && at < row)
            openAbove = false;
        if (at > row && at < below)
            openBelow = false;
    }
    return openAbove || openBelow;
}

// Run visits the column correction may make on one page: sound pages need a
// few sweeps; a hostile page whose moves cascade one run at a time stops
// here, with the numbers it has reached.
constexpr size_t kMaxCorrectionWork = 10'000'000;

// The column correction's groups kept from sweep to sweep: a page of many
// narrow columns (an OCR layer) needs sweeps in proportion to its runs, so
// regrouping the whole page each sweep made its cost grow with their square.
// Each group is its runs' places in the sorted list, with their left and
// right edges in order; a move updates the two groups it touches, and a
// sweep reads each group's edges and its rightmost starts from their ends.
// Edges must be numbers (ordered sets).
class ColumnGroups {
public:
    explicit ColumnGroups(const RunList& ordered)
        : ordered_(ordered), failedAgainst_(ordered.size(), 0), leaving_(ordered.size(), 0) {
        // Places come in order, so each group's are sorted as they come;
        // its edges are sorted once.
        for (uint32_t place = 0; place < ordered_.size(); ++place) {
            Group& g = groups_[ordered_[place]->columnIndex()];
            const QVPDF_CTMInfo& box = ordered_[place]->ctmInfo();
            g.places.push_back(place);
            g.lefts.emplace_back(box.xLeft, place);
            g.rights.emplace_back(box.xRight, place);
        }
        for (auto& [column, g] : groups_) {
            std::sort(g.lefts.begin(), g.lefts.end());
            std::sort(g.rights.begin(), g.rights.end());
            order_[g.places.front()] = column;
            g.version = ++stamp_;
        }
    }

    // The runs the sweep's rule moves: in each group but the last (groups
    // in the order of their first run), those at the group's rightmost start
    // that start past its leftmost end, reach with their middle past the
    // next group's leftmost start, and hold a lower number than it. Where
    // every run at that start is `held`, also the group's other runs held by
    // nothing that do so, stand in one column with a run of the next group
    // and end before the group after. Highest column first, in list order
    // within a column. `work` counts the run and row visits of the tests
    // behind held starts.
    std::vector<RunPtr> moving(const std::vector<char>& held, size_t heldCount, size_t& work) {
        std::vector<std::pair<uint64_t, uint32_t>> found; // (column, place)
        std::vector<std::pair<double, uint32_t>> candidates; // (left, place)
        for (auto it = order_.begin(); it != order_.end() && std::next(it) != order_.end();
             ++it) {
            const auto nextIt = std::next(it);
            const uint64_t column = it->second, nextColumn = nextIt->second;
            Group& g = groups_.at(column);
            const Group& next = groups_.at(nextColumn);
            const double minRight = g.rights.begin()->first;
            const double maxLeft = g.lefts.rbegin()->first;
            const double nextLeft = next.lefts.begin()->first;
            if (!(column < nextColumn))
                continue;
            auto qualifies = [&](double left, uint32_t place) {
                return left > minRight && left + ordered_[place]->textWidth() / 2 > nextLeft;
            };
            bool startHeld = heldCount > 0;
            auto at = g.lefts.rbegin();
            // The group's next start once its rightmost start has moved on.
            auto second = at;
            while (second != g.lefts.rend() && second->first >= maxLeft)
                ++second;
            const double nextStart = second != g.lefts.rend() ? second->first : -INFINITY;
            for (; at != g.lefts.rend() && at->first >= maxLeft; ++at) {
                if (qualifies(at->first, at->second) &&
                    (at->first >= nextLeft || work >= kMaxCorrectionWork ||
                     overhangReaches(at->second, column, nextStart, next, work)))
                    found.emplace_back(column, at->second);
                if (!held[at->second])
                    startHeld = false;
            }
            if (!startHeld)
                continue;
            const auto afterIt = std::next(nextIt);
            const Group* after = afterIt != order_.end() ? &groups_.at(afterIt->second) : nullptr;
            const double afterLeft = after ? after->lefts.begin()->first : INFINITY;
            // A scan that found nothing finds nothing again while the three
            // groups stay as they are: runs only become held meanwhile. (Each
            // sweep of a long page would scan its groups anew.)
            const Scan scan{next.version, after ? after->version : 0};
            if (g.quiet == scan)
                continue;
            bool any = false;
            // Only runs starting past the group's leftmost end (and before
            // its rightmost start, looked at above) and ending before the
            // group after starts qualify: found from the right edges, as
            // most runs of a long group reach past that start, then taken as
            // the starts order them, rightmost first.
            candidates.clear();
            for (auto r = g.rights.begin(); r != g.rights.end() && r->first <= afterLeft; ++r) {
                const double left = ordered_[r->second]->ctmInfo().xLeft;
                if (left > minRight && left < maxLeft)
                    candidates.emplace_back(left, r->second);
            }
            std::sort(candidates.begin(), candidates.end(), std::greater<>());
            for (const auto& [left, place] : candidates) {
                if (!qualifies(left, place) || held[place] || work >= kMaxCorrectionWork)
                    continue;
                // Rows and boxes stay as they are: a run that failed with the
                // next group fails again until that group changes.
                if (failedAgainst_[place] == next.version)
                    continue;
                if (standsInOneColumnWith(place, next, work)) {
                    found.emplace_back(column, place);
                    any = true;
                } else {
                    failedAgainst_[place] = next.version;
                }
            }
            if (!any && work < kMaxCorrectionWork)
                g.quiet = scan;
        }
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        std::vector<RunPtr> runs;
        runs.reserve(found.size());
        for (const auto& [column, place] : found)
            runs.push_back(ordered_[place]);
        return runs;
    }

    // Moves the run at `place` from `column` to the next one when the moves
    // of the sweep are applied (applyMoves), all at once.
    void moveOn(uint32_t place, uint64_t column) { pending_.emplace_back(column, place); }

    void applyMoves() {
        std::sort(pending_.begin(), pending_.end());
        auto eachColumn = [&](auto&& f) {
            for (size_t b = 0; b < pending_.size();) {
                size_t e = b + 1;
                while (e < pending_.size() && pending_[e].first == pending_[b].first)
                    ++e;
                f(pending_[b].first, std::span(pending_).subspan(b, e - b));
                b = e;
            }
        };
        // First every run leaves its group, then joins the next: a group
        // both left and joined ends as the moves one by one leave it.
        eachColumn([&](uint64_t column, std::span<const std::pair<uint64_t, uint32_t>> moves) {
            auto it = groups_.find(column);
            Group& g = it->second;
            order_.erase(g.places.front());
            if (moves.size() <= kFewMoves) {
                // A sweep moves a few runs of a long group: each is found
                // and taken out (the rest of the group shifts).
                for (const auto& [from, place] : moves) {
                    const QVPDF_CTMInfo& box = ordered_[place]->ctmInfo();
                    eraseSorted(g.places, place);
                    eraseSorted(g.lefts, Edge{box.xLeft, place});
                    eraseSorted(g.rights, Edge{box.xRight, place});
                }
            } else {
                // Many: the group is filtered once.
                for (const auto& move : moves)
                    leaving_[move.second] = 1;
                std::erase_if(g.places, [&](uint32_t place) { return leaving_[place] != 0; });
                auto leaves = [&](const Edge& edge) { return leaving_[edge.second] != 0; };
                std::erase_if(g.lefts, leaves);
                std::erase_if(g.rights, leaves);
                for (const auto& move : moves)
                    leaving_[move.second] = 0;
            }
            if (g.places.empty()) {
                groups_.erase(it);
                return;
            }
            order_[g.places.front()] = column;
            changed(g);
        });
        eachColumn([&](uint64_t column, std::span<const std::pair<uint64_t, uint32_t>> moves) {
            Group& g = groups_[column + 1];
            if (!g.places.empty())
                order_.erase(g.places.front());
            if (moves.size() <= kFewMoves) {
                for (const auto& [from, place] : moves) {
                    const QVPDF_CTMInfo& box = ordered_[place]->ctmInfo();
                    insertSorted(g.places, place);
                    insertSorted(g.lefts, Edge{box.xLeft, place});
                    insertSorted(g.rights, Edge{box.xRight, place});
                }
            } else {
                const size_t had = g.places.size();
                for (const auto& [from, place] : moves) {
                    const QVPDF_CTMInfo& box = ordered_[place]->ctmInfo();
                    g.places.push_back(place);
                    g.lefts.emplace_back(box.xLeft, place);
                    g.rights.emplace_back(box.xRight, place);
                }
                // The joining places are sorted (pending_ is); their edges not.
                std::inplace_merge(g.places.begin(), g.places.begin() + had, g.places.end());
                for (Edges* edges : {&g.lefts, &g.rights}) {
                    std::sort(edges->begin() + had, edges->end());
                    std::inplace_merge(edges->begin(), edges->begin() + had, edges->end());
                }
            }
            order_[g.places.front()] = column + 1;
            changed(g);
        });
        pending_.clear();
    }

    static bool usable(const RunList& runs) {
        return std::all_of(runs.begin(), runs.end(), [](const RunPtr& r) {
            return std::isfinite(r->ctmInfo().xLeft) && std::isfinite(r->ctmInfo().xRight) &&
                   std::isfinite(r->textWidth());
        });
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    using Edge = std::pair<double, uint32_t>; // (edge, place)
    using Edges = std::vector<Edge>;          // in order
    // The versions of the next group and the one after it at a scan.
    struct Scan {
        uint64_t next = 0, after = 0;
        bool operator==(const Scan&) const = default;
    };
    struct Group {
        std::vector<uint32_t> places; // in order
        Edges lefts;
        Edges rights;
        uint64_t version = 0; // new at every change, never reused
        Scan quiet;           // a scan behind a held start that found nothing
    };

    // As standsInOneColumn, from the next group's edges in order and the
    // page's rows: the runs in line are found around the run's edges, and a
    // row between is asked only whether a run crosses the run's width.
    bool standsInOneColumnWith(uint32_t place, const Group& next, size_t& work) {
        const QVExcelRunText& r = *ordered_[place];
        const uint64_t row = r.rowIndex();
        uint64_t above = 0, below = UINT64_MAX; // the nearest rows with a run in line
        auto look = [&](const Edges& edges, double edge) {
            // A wider window than the test itself, which decides.
            for (auto s = std::lower_bound(edges.begin(), edges.end(), Edge{edge - 2 * kInLine, 0});
                 s != edges.end() && s->first <= edge + 2 * kInLine; ++s) {
                ++work;
                const QVExcelRunText& t = *ordered_[s->second];
                if (!inLine(r, t))
                    continue;
                if (t.rowIndex() < row)
                    above = std::max(above, t.rowIndex());
                else if (t.rowIndex() > row)
                    below = std::min(below, t.rowIndex());
            }
        };
        look(next.lefts, r.ctmInfo().xLeft);
        look(next.rights, r.ctmInfo().xRight);
        const double left = r.ctmInfo().xLeft, right = r.ctmInfo().xRight;
        return (above != 0 && !crossedBetween(above, row, left, right, work)) ||
               (below != UINT64_MAX && !crossedBetween(row, below, left, right, work));
    }

    // Whether the run at `place`, starting before the next group, may move
    // into it from `column`. Under a heading that would stay behind (one
    // column back, or in this one with a run of the group starting between
    // them, at `nextStart`, so never its rightmost start) it may only where
    // a run of the group its width overlaps is reached from the heading or
    // from the run itself with no run of the page across that width on a
    // row between: a figure of another table below that group, centred
    // under its own heading, merely overhangs the group's left edge.
    bool overhangReaches(uint32_t place, uint64_t column, double nextStart, const Group& next,
                         size_t& work) {
        const uint32_t heading = headingOver(place, work);
        if (heading == kNone)
            return true;
        const QVExcelRunText& h = *ordered_[heading];
        if (h.columnIndex() == column && h.ctmInfo().xLeft >= nextStart)
            return true; // it follows as the group's rightmost start
        const QVExcelRunText& r = *ordered_[place];
        const double left = r.ctmInfo().xLeft, right = r.ctmInfo().xRight;
        const uint64_t row = r.rowIndex(), top = h.rowIndex();
        uint64_t above = 0, below = UINT64_MAX; // the nearest rows with a run overlapping
        for (auto s = next.lefts.begin(); s != next.lefts.end() && s->first < right; ++s) {
            ++work;
            const QVExcelRunText& t = *ordered_[s->second];
            if (t.ctmInfo().xRight <= left)
                continue;
            if (t.rowIndex() < top)
                above = std::max(above, t.rowIndex());
            else if (t.rowIndex() > row)
                below = std::min(below, t.rowIndex());
            else
                return true;
        }
        return (above != 0 && !crossedBetween(above, top, left, right, work)) ||
               (below != UINT64_MAX && !crossedBetween(row, below, left, right, work));
    }

    // The run on the row just above the run at `place` that spans its
    // width, centred over it within a point, in no later column: a heading
    // over its figure that has not moved on without it; else kNone.
    uint32_t headingOver(uint32_t place, size_t& work) {
        const QVExcelRunText& r = *ordered_[place];
        if (rows_.empty())
            makeRows();
        auto it = std::lower_bound(rows_.begin(), rows_.end(), r.rowIndex(),
                                   [](const Row& w, uint64_t v) { return w.row < v; });
        if (it == rows_.begin() || std::prev(it)->row + 1 != r.rowIndex())
            return kNone;
        const Row& above = *std::prev(it);
        for (size_t i = above.begin; i < above.end && rowEdges_[i].left <= r.ctmInfo().xLeft; ++i) {
            ++work;
            const QVExcelRunText& h = *ordered_[rowPlaces_[i]];
            const QVPDF_CTMInfo& box = h.ctmInfo();
            if (h.columnIndex() <= r.columnIndex() && box.xRight >= r.ctmInfo().xRight &&
                std::fabs(box.xLeft + box.xRight - r.ctmInfo().xLeft - r.ctmInfo().xRight) <=
                    4 * kInLine)
                return rowPlaces_[i];
        }
        return kNone;
    }

    // Whether a run of the page on a row strictly between `low` and `high`
    // crosses the width from `left` to `right`.
    bool crossedBetween(uint64_t low, uint64_t high, double left, double right, size_t& work) {
        if (rows_.empty())
            makeRows();
        auto it = std::upper_bound(rows_.begin(), rows_.end(), low,
                                   [](uint64_t v, const Row& w) { return v < w.row; });
        for (; it != rows_.end() && it->row < high; ++it) {
            ++work;
            // The row's runs starting before `right`; any reaching past `left`?
            const auto first = rowEdges_.begin() + it->begin, last = rowEdges_.begin() + it->end;
            const auto past = std::lower_bound(first, last, right,
                                               [](const RowEdge& e, double x) { return e.left < x; });
            if (past != first && std::prev(past)->reach > left)
                return true;
        }
        return false;
    }

    // The page's rows, each its runs by left edge with the furthest right
    // edge so far; rows and boxes stay as they are through the sweeps.
    void makeRows() {
        std::vector<std::pair<uint64_t, uint32_t>> byRow; // (row, place)
        byRow.reserve(ordered_.size());
        for (uint32_t place = 0; place < ordered_.size(); ++place)
            byRow.emplace_back(ordered_[place]->rowIndex(), place);
        std::sort(byRow.begin(), byRow.end(), [&](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first
                                      : ordered_[a.second]->ctmInfo().xLeft <
                                            ordered_[b.second]->ctmInfo().xLeft;
        });
        rowEdges_.reserve(byRow.size());
        rowPlaces_.reserve(byRow.size());
        for (size_t i = 0; i < byRow.size(); ++i) {
            rowPlaces_.push_back(byRow[i].second);
            const QVPDF_CTMInfo& box = ordered_[byRow[i].second]->ctmInfo();
            if (rows_.empty() || rows_.back().row != byRow[i].first) {
                rows_.push_back({byRow[i].first, i, i});
                rowEdges_.push_back({box.xLeft, box.xRight});
            } else {
                rowEdges_.push_back({box.xLeft, std::max(rowEdges_.back().reach, box.xRight)});
            }
            rows_.back().end = i + 1;
        }
    }

    void changed(Group& g) {
        g.version = ++stamp_;
        g.quiet = Scan{};
    }

    // Up to this many runs leaving or joining a group in a sweep are taken
    // out or put in one by one; more, and the group is filtered or merged
    // once, so a sweep's cost stays in proportion to the groups it touches.
    static constexpr size_t kFewMoves = 16;

    template <typename T> static void eraseSorted(std::vector<T>& v, const T& value) {
        auto it = std::lower_bound(v.begin(), v.end(), value);
        if (it != v.end() && *it == value)
            v.erase(it);
    }
    template <typename T> static void insertSorted(std::vector<T>& v, const T& value) {
        v.insert(std::upper_bound(v.begin(), v.end(), value), value);
    }

    struct Row {
        uint64_t row;
        size_t begin, end; // its runs in rowEdges_
    };
    struct RowEdge {
        double left, reach;
    };

    const RunList& ordered_;
    std::unordered_map<uint64_t, Group> groups_; // by column number
    std::map<uint32_t, uint64_t> order_;         // a group's first place -> its column
    std::vector<Row> rows_;                      // made at the first need
    std::vector<RowEdge> rowEdges_;
    std::vector<uint32_t> rowPlaces_; // the place of each of rowEdges_
    uint64_t stamp_ = 0;                  // the last version given
    std::vector<uint64_t> failedAgainst_; // by place: a next group's version it fails with
    std::vector<std::pair<uint64_t, uint32_t>> pending_; // the sweep's moves: (column, place)
    std::vector<char> leaving_; // by place: marked while its group is filtered
};

// The sweeps below on kept groups and counts of the runs in each cell.
void correctColumnNumberKept(const RunList& ordered, size_t maxSweeps) {
    ColumnGroups groups(ordered);
    std::unordered_map<const QVExcelRunText*, uint32_t> placeOf;
    placeOf.reserve(ordered.size());
    // (row, column) -> runs there; only looked up, never walked in order.
    struct CellHash {
        size_t operator()(const std::pair<uint64_t, uint64_t>& c) const {
            return std::hash<uint64_t>()(c.first * 0x9E3779B97F4A7C15ull ^ c.second);
        }
    };
    std::unordered_map<std::pair<uint64_t, uint64_t>, size_t, CellHash> taken;
    taken.reserve(ordered.size());
    for (uint32_t place = 0; place < ordered.size(); ++place) {
        placeOf[ordered[place].get()] = place;
        ++taken[{ordered[place]->rowIndex(), ordered[place]->columnIndex()}];
    }
    std::vector<char> held(ordered.size(), 0); // by place: its row holds its next cell
    size_t heldCount = 0;
    size_t work = 0; // run and row visits of the tests behind held starts
    for (size_t sweep = 0; sweep < maxSweeps; ++sweep) {
        const std::vector<RunPtr> moving = groups.moving(held, heldCount, work);
        if (moving.empty())
            return;
        bool changed = false;
        for (const RunPtr& r : moving) {
            const uint64_t row = r->rowIndex(), column = r->columnIndex();
            const uint32_t place = placeOf.at(r.get());
            if (taken.count({row, column + 1})) {
                if (!held[place]) {
                    held[place] = 1;
                    ++heldCount;
                    changed = true;
                }
                continue;
            }
            if (--taken[{row, column}] == 0)
                taken.erase({row, column});
            ++taken[{row, column + 1}];
            r->setColumnIndex(column + 1);
            groups.moveOn(place, column);
            if (held[place]) {
                held[place] = 0;
                --heldCount;
            }
            changed = true;
        }
        groups.applyMoves();
        if (!changed)
            return;
    }
}

void correctColumnNumber(const RunList& runs) {
    // The groups' order depends on the boxes alone, which the sweeps leave
    // alone: the list is sorted once and regrouped by number each sweep.
    const RunList ordered = U::SortRunTextsByXThenY(runs);
    if (ColumnGroups::usable(ordered)) {
        correctColumnNumberKept(ordered, kMaxCorrectionWork / std::max<size_t>(runs.size(), 1));
        return;
    }
    // A run moves into the next column only while that column's number is
    // higher than its own: groups come in the order of their left edges, and
    // where that order and the numbers disagree (runs overlapping across
    // columns) the plain rule moved a run one column each sweep without end,
    // to numbers far beyond the page's columns. So every move raises a number
    // and none passes the highest number at the start, and the sweeps end.
    // A run whose next cell its own row holds stays where it is (held). As
    // a group's rightmost start it kept the group's other runs from ever
    // moving: a small run of a line of text set a few points right of a
    // table column's left edge left every misnumbered figure of that column
    // under the heading before. So in a group whose rightmost start is held,
    // the runs that stand in one column with a run of the next group move
    // as the rightmost start would.
    std::unordered_set<const QVExcelRunText*> held;
    auto isHeld = [&](const RunPtr& r) { return !held.empty() && held.count(r.get()) > 0; };
    const size_t maxSweeps = kMaxCorrectionWork / std::max<size_t>(runs.size(), 1);
    size_t work = 0; // run visits of the tests behind held runs
    // (row, column) -> runs there; counted at the first move and kept up to
    // date by the moves.
    std::map<std::pair<uint64_t, uint64_t>, size_t> taken;
    for (size_t sweep = 0; sweep < maxSweeps; ++sweep) {
        std::vector<RunList> groups = U::groupByColumnIndex(ordered);
        std::vector<RunPtr> moving;
        for (size_t g = 0; g + 1 < groups.size(); ++g) {
            const double minRight = U::GetMinxRightInRunTexts(groups[g]);
            const double maxLeft = U::GetMaxxLeftInRunTexts(groups[g]);
            const double nextLeft = U::GetMinxLeftInRunTexts(groups[g + 1]);
            const uint64_t nextColumn = groups[g + 1].front()->columnIndex();
            bool startHeld = false; // every run at the rightmost start held
            if (!held.empty()) {
                startHeld = true;
                for (const RunPtr& r : groups[g])
                    if (r->ctmInfo().xLeft >= maxLeft && !isHeld(r))
                        startHeld = false;
            }
            auto qualifies = [&](const RunPtr& r) {
                const double left = r->ctmInfo().xLeft;
                return left > minRight && left + r->textWidth() / 2 > nextLeft &&
                       r->columnIndex() < nextColumn;
            };
            if (!startHeld) {
                for (const RunPtr& r : groups[g])
                    if (r->ctmInfo().xLeft >= maxLeft && qualifies(r))
                        moving.push_back(r);
                continue;
            }
            // Standing in one column: left or right edges in line and nothing
            // between them (a run merely in line with one of another table on
            // the page keeps its place); and fitting before the group after.
            const double afterLeft =
                g + 2 < groups.size() ? U::GetMinxLeftInRunTexts(groups[g + 2]) : INFINITY;
            for (const RunPtr& r : groups[g]) {
                const double left = r->ctmInfo().xLeft;
                if (!qualifies(r))
                    continue;
                if (left >= maxLeft)
                    moving.push_back(r);
                else if (!isHeld(r) && r->ctmInfo().xRight <= afterLeft &&
                         work < kMaxCorrectionWork) {
                    work += groups[g + 1].size() + runs.size();
                    if (standsInOneColumn(*r, groups[g + 1], ordered))
                        moving.push_back(r);
                }
            }
        }
        if (moving.empty())
            return;
        // A move never puts two runs of one row into one cell: the cell maker
        // would join their texts ("1,957" and "121" read as "1,957121"). The
        // moves are decided from the highest column down, so a run leaving
        // the cell next to a candidate frees it first.
        std::stable_sort(moving.begin(), moving.end(), [](const RunPtr& a, const RunPtr& b) {
            return a->columnIndex() > b->columnIndex();
        });
        if (taken.empty())
            for (const RunPtr& r : runs)
                ++taken[{r->rowIndex(), r->columnIndex()}];
        bool changed = false;
        for (const RunPtr& r : moving) {
            const uint64_t row = r->rowIndex(), column = r->columnIndex();
            if (taken.count({row, column + 1})) {
                changed = held.insert(r.get()).second || changed;
                continue;
            }
            if (--taken[{row, column}] == 0)
                taken.erase({row, column});
            ++taken[{row, column + 1}];
            r->setColumnIndex(column + 1);
            held.erase(r.get());
            changed = true;
        }
        if (!changed)
            return;
    }
}

// The start rows (columns) of runs along one column (row), ascending.
using Starts = std::unordered_map<uint64_t, std::vector<uint64_t>>;

// How far a span may grow from `length` cells past `index` before the cell
// after it holds a run: up to the next start along the line, or without end.
uint64_t freeCells(const Starts& starts, uint64_t line, uint64_t index, uint64_t length) {
    auto it = starts.find(line);
    if (it == starts.end())
        return UINT64_MAX;
    const uint64_t next = index + length + 1;
    auto at = std::lower_bound(it->second.begin(), it->second.end(), next);
    return at == it->second.end() ? UINT64_MAX : *at - next;
}

// How many positions from `from` on the edge passes: the edges are
// non-decreasing (groups come in the order of their smallest edge), so they
// form a prefix.
uint64_t positionsPassed(const std::vector<float>& edges, uint64_t from, double edge) {
    if (from >= edges.size())
        return 0;
    auto end = std::partition_point(edges.begin() + static_cast<std::ptrdiff_t>(from), edges.end(),
                                    [edge](float e) { return edge > static_cast<double>(e); });
    return static_cast<uint64_t>(end - edges.begin()) - from;
}

// A span grows one cell per position its edge passes, until the cell after
// it holds a run; what the loop of position-by-position tests gives, counted
// at once.
void caculateRunTextMergeLength(const RunList& runs) {
    std::vector<float> rowTops, columnLefts;
    for (const RunList& g : creatRowArray(runs))
        rowTops.push_back(static_cast<float>(U::GetMinxTopInRunTexts(g)));
    for (const RunList& g : creatColumnArray(runs))
        columnLefts.push_back(static_cast<float>(U::GetMinxLeftInRunTexts(g)));
    // Only boxes that are not numbers could break the order; the count then
    // takes the edges one by one.
    const bool rowsOrdered = std::is_sorted(rowTops.begin(), rowTops.end());
    const bool columnsOrdered = std::is_sorted(columnLefts.begin(), columnLefts.end());

    // Cells where a run starts; only these block a span.
    Starts rowsInColumn, columnsInRow;
    for (const RunPtr& r : runs) {
        rowsInColumn[r->columnIndex()].push_back(r->rowIndex());
        columnsInRow[r->rowIndex()].push_back(r->columnIndex());
    }
    for (auto* starts : {&rowsInColumn, &columnsInRow})
        for (auto& [line, list] : *starts)
            std::sort(list.begin(), list.end());

    auto passed = [](const std::vector<float>& edges, bool ordered, uint64_t from, double edge) {
        if (ordered)
            return positionsPassed(edges, from, edge);
        uint64_t n = 0;
        for (uint64_t k = from; k < edges.size() && edge > static_cast<double>(edges[k]); ++k)
            ++n;
        return n;
    };
    for (const RunPtr& r : runs) {
        const QVPDF_CTMInfo& g = r->ctmInfo();
        r->setRowLength(
            r->rowLength() +
            std::min(passed(rowTops, rowsOrdered, r->rowIndex(), g.yBottom),
                     freeCells(rowsInColumn, r->columnIndex(), r->rowIndex(), r->rowLength())));
        r->setColumnLength(
            r->columnLength() +
            std::min(passed(columnLefts, columnsOrdered, r->columnIndex(), g.xRight),
                     freeCells(columnsInRow, r->rowIndex(), r->columnIndex(), r->columnLength())));
    }
}

} // namespace

void QVExcelPage::typesetRunTexts() {
    RunList& runs = allRunTextArray_;
    if (runs.empty())
        return;
    QVExcelNumberPairs::settle(runs);
    QVExcelStretchedLines::join(runs);
    QVExcelLoweredLetters::attach(runs);
    QVExcelLoweredLetters::attachRaised(runs);

    // Pass 1: rows first, with merging; the runs that survive replace the list.
    Tree rowsFirst(U::SortRunTextsByYThenX(runs));
    rowsFirst.divide(Tree::kRoot, U::Chain::CrossedInHeight);
    for (uint32_t row : childrenOf(rowsFirst, Tree::kRoot))
        QVExcelTempRow(rowsFirst, row).creatTempCell1();
    RunList survivors;
    survivors.reserve(runs.size());
    rowsFirst.forEachRun(Tree::kRoot, [&](const RunPtr& r) { survivors.push_back(r); });

    // Pass 2: columns first, without merging; its first ordering is final.
    survivors = U::SortRunTextsByXThenY(survivors);
    runs = survivors;
    Tree columnsFirst(std::move(survivors));
    columnsFirst.divide(Tree::kRoot, U::Chain::CrossedInWidth);
    for (uint32_t cell : childrenOf(columnsFirst, Tree::kRoot))
        QVExcelTempCell(columnsFirst, cell).creatTempRow2();

    uint64_t nextRow = 1;
    for (uint32_t row : childrenOf(rowsFirst, Tree::kRoot))
        nextRow = rowsOfPageRow(rowsFirst, row, nextRow);
    uint64_t nextColumn = 1;
    for (uint32_t cell : childrenOf(columnsFirst, Tree::kRoot))
        nextColumn = columnsOfCell(columnsFirst, cell, nextColumn);

    correctColumnNumber(runs);
    caculateRunTextMergeLength(runs);
}
