#include "excel/analysis/QVExcelStretchedLines.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using RunList = QVExcelStretchedLines::RunList;

// Baselines closer than this are one line, as in the capture's joins.
constexpr double kBaselineTolerance = 1.0;

// A gap this many ems wide (several word spaces) where the weight changes,
// before an amount, ends a row's label: a statement's bold "Balance at
// beginning of year" and the regular "¥ 175,820 ¥ 202,834" after it are
// cells, however evenly they are set.
constexpr double kLabelGapEms = 0.75;

bool isCurrencySign(char16_t c) {
    return c == u'$' || (c >= 0xA2 && c <= 0xA5) || (c >= 0x20A0 && c <= 0x20CF) ||
           c == 0xFFE0 || c == 0xFFE1 || c == 0xFFE5 || c == 0xFFE6;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

/// Whether `text` starts as an amount does: a currency sign or a number,
/// signed or in brackets.
bool startsAmount(const std::u16string& text) {
    size_t k = 0;
    while (k < text.size() && text[k] == u' ')
        ++k;
    if (k < text.size() &&
        (text[k] == u'(' || text[k] == u'-' || text[k] == u'+' || text[k] == 0x2212))
        ++k;
    return k < text.size() && (isDigit(text[k]) || isCurrencySign(text[k]));
}

size_t letters(const std::u16string& text) {
    size_t n = 0;
    for (const char16_t c : text)
        n += (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
             (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000);
    return n;
}

/// Whether `next`, drawn right after `run`, may continue its line: the same
/// baseline and look, a gap after it under kMostGapEms and no label's gap
/// before an amount; the gap, or -1.
double gapBetween(const QVExcelRunText& run, const QVExcelRunText& next) {
    const QVPDF_CTMInfo& a = run.ctmInfo();
    const QVPDF_CTMInfo& b = next.ctmInfo();
    if (next.isHeldJoin() || std::fabs(b.yBase - a.yBase) >= kBaselineTolerance ||
        !run.rPr().isEqualToRPr(next.rPr()))
        return -1;
    const double gap = b.xLeft - a.xRight;
    const double em = std::fabs(a.fontSize.width);
    if (!(gap > 0) || !(gap < QVExcelStretchedLines::kMostGapEms * em))
        return -1;
    if (run.rPr().b() != next.rPr().b() && gap >= kLabelGapEms * em && startsAmount(next.text()))
        return -1;
    return gap;
}

/// Whether runs[from, to) are the words of one stretched line.
bool isStretchedLine(const RunList& runs, size_t from, size_t to) {
    if (to - from < QVExcelStretchedLines::kLeastGaps + 1)
        return false;
    double least = 0, most = 0;
    size_t count = 0;
    for (size_t i = from; i < to; ++i) {
        // Blanks in a row lay out a form's fields, not the words of prose.
        if (runs[i]->text().find(u"  ") != std::u16string::npos)
            return false;
        count += letters(runs[i]->text());
        if (i == from)
            continue;
        const double gap = runs[i]->ctmInfo().xLeft - runs[i - 1]->ctmInfo().xRight;
        least = i == from + 1 ? gap : std::min(least, gap);
        most = std::max(most, gap);
    }
    return most <= QVExcelStretchedLines::kMostSpread * least &&
           static_cast<double>(count) >=
               QVExcelStretchedLines::kLeastWordLetters * static_cast<double>(to - from);
}

/// The runs of the lines next to a line whose first run is `first`: above or
/// below it, more than half of its `height` and at most two heights away.
std::vector<const QVPDF_CTMInfo*> linesBeside(const RunList& runs, const QVPDF_CTMInfo& first,
                                              double height) {
    std::vector<const QVPDF_CTMInfo*> beside;
    for (const auto& run : runs) {
        const QVPDF_CTMInfo& g = run->ctmInfo();
        const double apart = std::fabs(g.yBase - first.yBase);
        if (apart > 0.5 * height && apart <= 2.0 * height)
            beside.push_back(&g);
    }
    return beside;
}

/// Whether the lines next to runs[from, to) (above or below, within two of
/// its heights) leave gutters under at most a third of its gaps. A gap
/// stands over a gutter when most of the lines beside that hold text on both
/// sides of its middle hold none over it: a table's header stands over the
/// gutters between its columns, where prose runs on across the gaps of the
/// lines around it (or ends short of them, as a paragraph's last line
/// does). The words of a line beside set no farther apart than this line's
/// gaps may differ are one stretch of text (they may be stretched words
/// still, drawn one at a time).
bool fewGuttersAround(const RunList& runs, size_t from, size_t to) {
    const QVPDF_CTMInfo& first = runs[from]->ctmInfo();
    const double height = std::fabs(first.yBottom - first.yTop);
    const double left = first.xLeft, right = runs[to - 1]->ctmInfo().xRight;
    std::vector<double> middles;
    double least = 0;
    for (size_t i = from + 1; i < to; ++i) {
        const double end = runs[i - 1]->ctmInfo().xRight, start = runs[i]->ctmInfo().xLeft;
        middles.push_back(0.5 * (end + start));
        least = i == from + 1 ? start - end : std::min(least, start - end);
    }
    std::vector<const QVPDF_CTMInfo*> beside = linesBeside(runs, first, height);
    std::sort(beside.begin(), beside.end(), [](const QVPDF_CTMInfo* a, const QVPDF_CTMInfo* b) {
        if (std::fabs(a->yBase - b->yBase) >= kBaselineTolerance)
            return a->yBase < b->yBase;
        return a->xLeft < b->xLeft;
    });
    // The stretches of text of each line beside, left to right.
    std::vector<std::vector<std::pair<double, double>>> lines;
    const QVPDF_CTMInfo* previous = nullptr;
    for (const QVPDF_CTMInfo* g : beside) {
        const bool sameLine =
            previous && std::fabs(g->yBase - previous->yBase) < kBaselineTolerance;
        if (!sameLine)
            lines.emplace_back();
        auto& stretches = lines.back();
        if (sameLine && g->xLeft - stretches.back().second <=
                            QVExcelStretchedLines::kMostSpread * least)
            stretches.back().second = std::max(stretches.back().second, g->xRight);
        else
            stretches.emplace_back(g->xLeft, g->xRight);
        previous = g;
    }
    size_t gutters = 0;
    for (const double m : middles) {
        size_t both = 0, open = 0;
        for (const auto& stretches : lines) {
            // Text on both sides under the line itself: the next column of
            // a page is no side of its gaps.
            const bool before = std::any_of(stretches.begin(), stretches.end(), [&](const auto& s) {
                return s.second < m && s.second > left;
            });
            const bool after = std::any_of(stretches.begin(), stretches.end(), [&](const auto& s) {
                return s.first > m && s.first < right;
            });
            const bool over = std::any_of(stretches.begin(), stretches.end(), [m](const auto& s) {
                return s.first <= m && m <= s.second;
            });
            if (over || (before && after)) {
                ++both;
                open += !over;
            }
        }
        gutters += both > 0 && 2 * open > both;
    }
    return 3 * gutters <= middles.size();
}

/// Whether nearly all inner words of runs[from, to) (neither the first nor
/// the last: a justified line's ends stand at its margins, as its
/// neighbours' do) line up with a cell of the lines beside (a run at most a
/// few times as wide, by its left or right edge or its middle, within
/// kAlignTolerance): a table's header over its columns, however tight. The
/// words of prose fall where their line's spacing takes them, and few of
/// them meet an edge by chance.
bool wordsLineUpAround(const RunList& runs, size_t from, size_t to) {
    constexpr double kAlignTolerance = 0.5;
    constexpr double kCellWidths = 4.0;
    const QVPDF_CTMInfo& first = runs[from]->ctmInfo();
    const double height = std::fabs(first.yBottom - first.yTop);
    // The runs of the lines beside, found once for all the words.
    std::vector<const QVPDF_CTMInfo*> beside = linesBeside(runs, first, height);
    size_t aligned = 0;
    for (size_t i = from + 1; i + 1 < to; ++i) {
        const QVPDF_CTMInfo& w = runs[i]->ctmInfo();
        const double width = w.xRight - w.xLeft;
        aligned += std::any_of(beside.begin(), beside.end(), [&](const QVPDF_CTMInfo* run) {
            const QVPDF_CTMInfo& g = *run;
            return g.xRight - g.xLeft <= kCellWidths * width &&
                   (std::fabs(g.xLeft - w.xLeft) < kAlignTolerance ||
                    std::fabs(g.xRight - w.xRight) < kAlignTolerance ||
                    std::fabs(g.xLeft + g.xRight - w.xLeft - w.xRight) < 2 * kAlignTolerance);
        });
    }
    return 4 * aligned >= 3 * (to - from - 2);
}

/// Whether the words of runs[from, to) head columns of figures: below the
/// line, within kHeaderReach of its heights, two or more rows with figures
/// (digits and signs, no letters) whose cells stand each under one of its
/// words and no other, under three or more and at least three quarters of
/// its words (a sheet's text columns beside its figures count). A
/// table's header stands over its columns however far its rows begin below
/// it (a group label between, a rule's space); a line of prose over a table
/// meets few of its columns under its many words, and one over a chart
/// meets one row of its axis's labels at most.
bool headsFigureColumns(const RunList& runs, size_t from, size_t to) {
    constexpr double kHeaderReach = 8.0;
    constexpr size_t kRows = 2;
    const QVPDF_CTMInfo& first = runs[from]->ctmInfo();
    const double height = std::fabs(first.yBottom - first.yTop);
    const size_t words = to - from;
    // Each cell below that stands under one word: its baseline, the word,
    // and whether it is a figure.
    struct Cell {
        double base;
        size_t word;
        bool figure;
    };
    std::vector<Cell> cells;
    for (const auto& run : runs) {
        const QVPDF_CTMInfo& g = run->ctmInfo();
        const double below = g.yBase - first.yBase;
        if (!(below > 0.5 * height && below <= kHeaderReach * height))
            continue;
        size_t under = words, over = 0;
        for (size_t i = from; i < to && over < 2; ++i) {
            const QVPDF_CTMInfo& w = runs[i]->ctmInfo();
            if (g.xLeft < w.xRight && g.xRight > w.xLeft) {
                under = i - from;
                ++over;
            }
        }
        const std::u16string& text = run->text();
        if (over == 1)
            cells.push_back({g.yBase, under,
                             letters(text) == 0 && std::any_of(text.begin(), text.end(), isDigit)});
    }
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
        return a.base < b.base || (a.base == b.base && a.word < b.word);
    });
    size_t rows = 0;
    std::vector<bool> headed(words, false);
    for (size_t i = 0; i < cells.size();) {
        std::fill(headed.begin(), headed.end(), false);
        size_t count = 0, end = i;
        bool figure = false;
        for (; end < cells.size() &&
               (end == i || cells[end].base - cells[end - 1].base < kBaselineTolerance);
             ++end) {
            figure = figure || cells[end].figure;
            if (!headed[cells[end].word]) {
                headed[cells[end].word] = true;
                ++count;
            }
        }
        rows += figure && count >= 3 && 4 * count >= 3 * words;
        i = end;
    }
    return rows >= kRows;
}

} // namespace

void QVExcelStretchedLines::join(RunList& runs) {
    RunList joined;
    joined.reserve(runs.size());
    size_t i = 0;
    while (i < runs.size()) {
        // The longest stretch of runs drawn one after another along a line.
        size_t end = i + 1;
        while (end < runs.size() && gapBetween(*runs[end - 1], *runs[end]) > 0)
            ++end;
        if (!isStretchedLine(runs, i, end) || !fewGuttersAround(runs, i, end) ||
            wordsLineUpAround(runs, i, end) || headsFigureColumns(runs, i, end)) {
            // Not a stretched line as a whole: its first run stands alone,
            // and a stretched line may start after it.
            joined.push_back(runs[i++]);
            continue;
        }
        QVExcelRunText& line = *runs[i];
        for (size_t k = i + 1; k < end; ++k) {
            const QVExcelRunText& word = *runs[k];
            const double gap = word.ctmInfo().xLeft - line.ctmInfo().xRight;
            if (!line.text().empty() && line.text().back() != u' ' && !word.text().empty() &&
                word.text().front() != u' ')
                line.appendText(u" ");
            line.appendRun(word);
            line.setTextWidth(line.textWidth() + gap + word.textWidth());
            QVPDF_CTMInfo g = line.ctmInfo();
            g.xRight = word.ctmInfo().xRight;
            line.setCtmInfo(g);
        }
        joined.push_back(runs[i]);
        i = end;
    }
    runs = std::move(joined);
}
