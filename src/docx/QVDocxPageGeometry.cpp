// Line and column geometry of QVDocxPage: picks, measures and collections
// over the nested run arrays of the layout.
#include "docx/QVDocxPage.h"

#include "docx/QVDocxRunText.h"
#include "pdf/QVPDFTextMarks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using RunPtr = QVDocxPage::RunPtr;
using LinePart = QVDocxPage::LinePart;
using LineSect = QVDocxPage::LineSect;

// Runs on baselines closer than this are on one line; a run starting closer
// than this to where the previous one ends continues its line part.
constexpr double kLineTolerance = 1.0;
// A line part at most this far right of a column's right edge is still in it.
constexpr double kColumnGap = 8.0;
// A part at least this many times as wide as it is high is a line of text
// (a script or a limit is shorter).
constexpr double kTextLineEms = 4.0;
// Parts whose baselines differ by less than this are one line of a column.
constexpr double kColumnBaselineTolerance = 5.0;
// A piece's box counts at most this share of its font size high in the
// reach of a line: a math symbol font's box runs far below its glyphs (a
// subset's descent of almost an em), and as a line's tallest piece it let the
// line reach down into the next one through a script standing between them.
constexpr double kTallestBoxShare = 1.2;
// Heights closer than this are the same (they come from sums of positions
// in single precision).
constexpr double kHeightTolerance = 0.01;
// A piece at most this share of its line's tallest piece high may stand
// over or under another piece of the line (a stacked script).
constexpr double kStackedShare = 0.7;
// A letter's index and exponent start at most this many of its ems after
// its end (an italic letter's exponent a little after it).
constexpr double kLetterEndEms = 0.25;
// Starting value of a line section's top: below any page.
constexpr double kNoTop = 90000.0;
// A line's middle stands this share of its font size above its baseline.
constexpr double kMiddleShare = 0.33;
// A piece's box counts at most this share of its font size below its
// baseline where its glyphs are placed (a math symbol font's box runs far
// below its glyphs).
constexpr double kDescentShare = 0.3;
// How far below its baseline a hanging sign's glyph reaches, in its size.
constexpr double kHangingDepthShare = 0.9;
// A sign hangs at most this many ems of its line's size above the line's
// baseline.
constexpr double kHangingReachEms = 2.0;
// A part at least this share of the line's largest size is full text, not
// a script.
constexpr double kFullSizeShare = 0.9;
// How far, in the row's ems, a small fraction's row stands at least from
// the row's text before it (a script starts where its base ends).
constexpr double kStackGapEms = 0.3;
// How wide, in the row's ems, a small fraction is at least to stand on rows
// of its own.
constexpr double kStackWidthEms = 2.0;
// How near, in the row's ems, a small fraction stands after the row's text
// before it (a block of small lines beside larger text stands apart).
constexpr double kStackNearEms = 2.0;
// How many times a stacked row is grown along its row.
constexpr int kRowPasses = 4;
// How far apart, in the row's ems, parts of a stacked row may stand.
constexpr double kRowGapEms = 0.5;
// How far, in its ems, a label set over an arrow may reach past its ends.
constexpr double kLabelSlackEms = 0.5;

double min32(double a, double b) {
    return static_cast<double>(std::min(static_cast<float>(a), static_cast<float>(b)));
}
double max32(double a, double b) {
    return static_cast<double>(std::max(static_cast<float>(a), static_cast<float>(b)));
}

double baseline(const RunPtr& r) { return r->ctmInfo().yBase; }
double top(const RunPtr& r) { return r->ctmInfo().topLeft.y; }
double bottom(const RunPtr& r) { return r->ctmInfo().bottomLeft.y; }
double start(const RunPtr& r) { return r->ctmInfo().bottomLeft.x; }
double left(const RunPtr& r) { return r->ctmInfo().topLeft.x; }
double end(const RunPtr& r) { return start(r) + r->textWidth(); }

/// Where a line part's ink ends: its right edge less the spaces that end its
/// last run. Typeset columns end their lines with a space, whose advance
/// would otherwise close a narrow gutter and read the columns across.
double inkRight(const LinePart& part) {
    if (part.empty())
        return 0.0;
    const RunPtr& last = part.back();
    const std::u16string& text = last->runText();
    size_t spaces = 0;
    while (spaces < text.size() && text[text.size() - 1 - spaces] == u' ')
        ++spaces;
    if (spaces == 0 || !(last->spaceWidth() > 0))
        return end(last);
    return std::max(start(last), end(last) - static_cast<double>(spaces) * last->spaceWidth());
}

/// The largest font size among a part's runs.
double sizeOf(const LinePart& part) {
    double size = 0;
    for (const RunPtr& r : part)
        size = std::max(size, std::fabs(static_cast<double>(r->ctmInfo().fontSize.width)));
    return size;
}

/// A part's size in points, as written: the em a run's glyphs are scaled
/// from has a floor, under which a script and its base measure alike.
double pointsOf(const LinePart& part) {
    double size = 0;
    for (const RunPtr& r : part)
        size = std::max(size, static_cast<double>(r->rProperty().sz));
    return size;
}

/// The element with the smallest key; the earliest of equal keys.
template <typename List, typename Key>
const typename List::value_type* pickSmallest(const List& list, Key key) {
    if (list.empty())
        return nullptr;
    const auto* best = &list.front();
    double bestKey = key(*best);
    for (size_t k = 1; k < list.size(); ++k) {
        const double v = key(list[k]);
        if (v < bestKey) {
            best = &list[k];
            bestKey = v;
        }
    }
    return best;
}

/// Single-precision extremum of `value` over the list; 0 for an empty list,
/// the unrounded value for one element.
template <typename List, typename Value, typename Pick>
double extremum(const List& list, Value value, Pick pick) {
    if (list.empty())
        return 0.0;
    double result = value(list.front());
    for (size_t k = 1; k < list.size(); ++k)
        result = pick(result, value(list[k]));
    return result;
}

} // namespace

RunPtr QVDocxPage::_findTopRunText(const LinePart& runs) {
    const RunPtr* r = pickSmallest(runs, baseline);
    return r ? *r : nullptr;
}

RunPtr QVDocxPage::_findLeftRunText(const LinePart& runs) {
    const RunPtr* r = pickSmallest(runs, start);
    return r ? *r : nullptr;
}

const LinePart* QVDocxPage::_findTopBaseLinePartArray(const LineSect& parts) {
    return pickSmallest(parts, _minBaseLineOfLinePartArray);
}

const LinePart* QVDocxPage::_findLeftLinePartArray(const LineSect& parts) {
    return pickSmallest(parts, _leftXOfLinePartArray);
}

double QVDocxPage::_leftXOfLinePartArray(const LinePart& part) {
    return part.empty() ? 0.0 : left(part.front());
}

double QVDocxPage::_rightXOfLinePartArray(const LinePart& part) {
    return part.empty() ? 0.0 : end(part.back());
}

double QVDocxPage::_minTopYOfLinePartArray(const LinePart& part) {
    return extremum(part, top, min32);
}

double QVDocxPage::_maxBottomYOfLinePartArray(const LinePart& part) {
    return extremum(part, bottom, max32);
}

double QVDocxPage::_minBaseLineOfLinePartArray(const LinePart& part) {
    if (part.empty())
        return 0.0;
    // Raised and lowered pieces after the first do not move the line's baseline.
    double result = baseline(part.front());
    for (size_t k = 1; k < part.size(); ++k)
        if (part[k]->rProperty().scrpit == 0)
            result = min32(result, baseline(part[k]));
    return result;
}

double QVDocxPage::_maxBaseLineOfLinePartArray(const LinePart& part) {
    if (part.empty())
        return 0.0;
    double result = baseline(part.front());
    for (size_t k = 1; k < part.size(); ++k)
        if (part[k]->rProperty().scrpit == 0)
            result = max32(result, baseline(part[k]));
    return result;
}

double QVDocxPage::_topYOfLineSectArray(const LineSect& sect) {
    double result = kNoTop;
    for (const LinePart& part : sect)
        for (const RunPtr& r : part)
            result = min32(result, top(r));
    return static_cast<double>(static_cast<float>(result));
}

double QVDocxPage::_bottomYOfLineSectArray(const LineSect& sect) {
    double result = 0.0;
    for (const LinePart& part : sect)
        for (const RunPtr& r : part)
            result = max32(result, bottom(r));
    return static_cast<double>(static_cast<float>(result));
}

double QVDocxPage::_minLeftXOfColumnArray(const LineSect& column) {
    return extremum(column, _leftXOfLinePartArray, min32);
}

double QVDocxPage::_minTopYOfColumnArray(const LineSect& column) {
    return extremum(column, _minTopYOfLinePartArray, min32);
}

double QVDocxPage::_maxBottomYOfColumnArray(const LineSect& column) {
    return extremum(column, _maxBottomYOfLinePartArray, max32);
}

double QVDocxPage::_minLeftXOfColumnSectArray(const ColumnSect& columnSect) {
    return extremum(
        columnSect,
        [](const LineSect& s) { return s.empty() ? 0.0 : _leftXOfLinePartArray(s.front()); },
        min32);
}

double QVDocxPage::_minTopYOfDivArray(const std::vector<LineSect>& div) {
    return extremum(div, _minTopYOfColumnArray, min32);
}

double QVDocxPage::_maxBottomYOfDivArray(const std::vector<LineSect>& div) {
    return extremum(div, _maxBottomYOfColumnArray, max32);
}

LinePart QVDocxPage::_collectSameBaseLineRunTexts(const LinePart& runs) {
    if (runs.empty())
        return {};
    LinePart line{runs.front()};
    const double reference = baseline(runs.front());
    for (size_t k = 1; k < runs.size(); ++k)
        if (std::fabs(baseline(runs[k]) - reference) < kLineTolerance)
            line.push_back(runs[k]);
    return line;
}

LineSect QVDocxPage::_collectLinePartArrayInSameBaseLine(const LinePart& runs) {
    if (runs.empty())
        return {};
    LineSect parts{{runs.front()}};
    double expected = end(runs.front());
    for (size_t k = 1; k < runs.size(); ++k) {
        if (std::fabs(start(runs[k]) - expected) < kLineTolerance)
            parts.back().push_back(runs[k]);
        else
            parts.push_back({runs[k]});
        expected = end(runs[k]);
    }
    return parts;
}

std::vector<LineSect> QVDocxPage::_collectYIntersectRunTexts(std::span<const LineSect> sects) {
    if (sects.empty())
        return {};
    std::vector<LineSect> band{sects.front()};
    double bandBottom = _bottomYOfLineSectArray(sects.front());
    for (size_t k = 1; k < sects.size(); ++k) {
        if (!(bandBottom > _topYOfLineSectArray(sects[k])))
            break;
        band.push_back(sects[k]);
        bandBottom = max32(bandBottom, _bottomYOfLineSectArray(sects[k]));
    }
    return band;
}

LineSect QVDocxPage::_collectXIntersectRunTexts(const LineSect& parts) {
    if (parts.empty())
        return {};
    LineSect column{parts.front()};
    double right = inkRight(parts.front());
    for (size_t k = 1; k < parts.size(); ++k) {
        if (_leftXOfLinePartArray(parts[k]) > right + kColumnGap)
            break;
        column.push_back(parts[k]);
        right = max32(right, inkRight(parts[k]));
    }
    return column;
}

namespace {

/// Whether a part is one sign that TeX hangs from its baseline: a radical,
/// a big operator, a big delimiter (every glyph of its extension font, whose
/// box starts at its baseline). Its glyphs stand below that baseline, on the
/// line the sign belongs to.
bool hangingSign(const LinePart& part) {
    if (part.size() != 1)
        return false;
    const RunPtr& r = part.front();
    // Its one or two characters, blanks aside.
    char16_t first = 0;
    size_t count = 0;
    for (const char16_t c : r->runText()) {
        if (c == u' ' || c == u'\t')
            continue;
        if (++count > 2)
            return false;
        if (count == 1)
            first = c;
    }
    if (count == 0)
        return false;
    if (qvpdf_marks::hangsFromBaseline(*r))
        return true;
    return count == 1 && qvpdf_marks::isBigOperator(first);
}

/// How many letters (not blanks) a part's runs hold.
size_t letters(const LinePart& part) {
    size_t n = 0;
    for (const RunPtr& r : part)
        for (const char16_t c : r->runText())
            n += c != u' ' && c != u'\t';
    return n;
}

/// Whether `part` has at least `least` letters (counted no further).
bool hasLetters(const LinePart& part, size_t least) {
    size_t n = 0;
    for (const RunPtr& r : part)
        for (const char16_t c : r->runText())
            if ((n += c != u' ' && c != u'\t') >= least)
                return true;
    return n >= least;
}

bool noCharacters(const LinePart& part) {
    return std::all_of(part.begin(), part.end(),
                       [](const RunPtr& r) { return r->runText().empty(); });
}

/// Where a part's glyphs stand down the page (top, bottom): its box cut at a
/// plain descent below its baseline (a math symbol font's box runs far
/// below its glyphs), or for a hanging sign an em below its baseline.
std::pair<double, double> inkSpan(const LinePart& part) {
    const double base = QVDocxPage::_maxBaseLineOfLinePartArray(part);
    const double size = sizeOf(part);
    if (hangingSign(part))
        return {base, base + kHangingDepthShare * size};
    const double top = QVDocxPage::_minTopYOfLinePartArray(part);
    const double bottom =
        std::min(QVDocxPage::_maxBottomYOfLinePartArray(part), base + kDescentShare * size);
    return {top, std::max(top, bottom)};
}

double inkMiddle(const LinePart& part) {
    const auto [top, bottom] = inkSpan(part);
    return 0.5 * (top + bottom);
}

/// The middle of a line's text: a little above its baseline.
double lineMiddle(const LinePart& part) {
    return QVDocxPage::_maxBaseLineOfLinePartArray(part) - kMiddleShare * sizeOf(part);
}

} // namespace

LineSect QVDocxPage::_collectYColumnIntersectRunTexts(std::span<const LinePart> parts) {
    if (parts.empty())
        return {};
    LineSect line{parts.front()};
    double base = _maxBaseLineOfLinePartArray(parts.front());
    double smallest =
        _maxBottomYOfLinePartArray(parts.front()) - _minTopYOfLinePartArray(parts.front());
    double largest = std::min(smallest, kTallestBoxShare * sizeOf(parts.front()));
    // The middle of the line's text, and its largest size, once the line
    // holds text (not only a hanging sign).
    bool text = !hangingSign(parts.front()) && hasLetters(parts.front(), 2);
    // Whether the line holds only hanging signs (and pieces of no character).
    bool signsOnly = hangingSign(parts.front()) || noCharacters(parts.front());
    double middle = lineMiddle(parts.front());
    double fullSize = sizeOf(parts.front());
    // A line starting at a script of larger text just below it (an exponent
    // drawn higher than its base line) holds no text until that text comes.
    for (size_t k = 1; k < parts.size(); ++k) {
        const LinePart& q = parts[k];
        if (_maxBaseLineOfLinePartArray(q) - base > std::max(sizeOf(q), fullSize))
            break;
        if (!hangingSign(q) && hasLetters(q, 2) && kFullSizeShare * sizeOf(q) > fullSize) {
            fullSize = sizeOf(q);
            text = false;
        }
    }
    // Text, not a sign or a script: two letters or more in the line's size.
    const auto full = [&](const LinePart& q) {
        return !hangingSign(q) && sizeOf(q) >= kFullSizeShare * fullSize && hasLetters(q, 2);
    };
    for (size_t k = 1; k < parts.size(); ++k) {
        const LinePart& part = parts[k];
        const double L = _maxBaseLineOfLinePartArray(part);
        const double h = _maxBottomYOfLinePartArray(part) - _minTopYOfLinePartArray(part);
        // A script or a hanging sign below the line standing nearer the next
        // full line belongs to that line (an exponent raised from the line
        // below, a sum sign hanging over its terms): taken here, the line
        // reached down through it, and the next line's scripts stood as
        // lines of their own above it.
        if (text && L > base + kLineTolerance && !full(part) &&
            (hasLetters(part, 1) || hangingSign(part))) {
            const double own = inkMiddle(part);
            // The next line's row: a part in the line's size, a word or a
            // sign (a formula's line may hold no word of two letters).
            const auto next = std::find_if(parts.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                                           parts.end(), [&](const LinePart& q) {
                                               return _maxBaseLineOfLinePartArray(q) >
                                                          L + kLineTolerance &&
                                                      !hangingSign(q) && !noCharacters(q) &&
                                                      sizeOf(q) >= kFullSizeShare * fullSize;
                                           });
            if (next != parts.end() && lineMiddle(*next) - own < own - middle)
                break;
        }
        // A piece taller than the smallest by a rounding error is as high:
        // counted as taller, a superscript of the next line reached a whole
        // line down and chained both lines into one.
        const bool taller = h > smallest + kHeightTolerance;
        smallest = min32(h, smallest);
        largest = max32(std::min(h, kTallestBoxShare * sizeOf(part)), largest);
        bool taken = false;
        if (L == base) {
            taken = true;
        } else if (L > base) {
            const double reach =
                max32(smallest, static_cast<double>(static_cast<float>(0.6 * largest)));
            taken = (taller && L - base <= reach) || (!taller && L - base < smallest) ||
                    // Signs hanging over the line below (a big brace's top
                    // a line's height above the text it encloses) reach it.
                    (signsOnly && L - _maxBaseLineOfLinePartArray(parts.front()) <=
                                      kHangingReachEms * sizeOf(part));
        } else {
            taken = smallest > h || base - L < smallest;
        }
        // A piece off the baseline that stands over or under a piece already
        // taken is the next line, unless it is small beside the line (a
        // limit set under a sum): lines set closer than their glyph boxes are
        // high chained a whole title block into one line, read left to right.
        // Hanging signs are left out: a tall delimiter's pieces stand over
        // one another.
        // So is a line of text under a line of text of its height taken
        // (a margin note's next line, beside a column of larger text that
        // chained the two).
        const double partLeft = _leftXOfLinePartArray(part);
        const double partRight = _rightXOfLinePartArray(part);
        const auto over = [&](const LinePart& t) {
            return !hangingSign(t) &&
                   std::min(partRight, _rightXOfLinePartArray(t)) -
                           std::max(partLeft, _leftXOfLinePartArray(t)) >
                       kLineTolerance;
        };
        // An index under an exponent of one letter (both smaller than the
        // letter, on either side of its baseline, starting where it ends:
        // "z₁²", "F_j⁻¹") stands under the exponent and is the line's.
        const auto exponentOver = [&](const LinePart& t) {
            const double tBase = _maxBaseLineOfLinePartArray(t);
            const double start = std::min(partLeft, _leftXOfLinePartArray(t));
            return std::any_of(line.begin(), line.end(), [&](const LinePart& f) {
                const double fBase = _maxBaseLineOfLinePartArray(f), fSize = pointsOf(f);
                return !hangingSign(f) && hasLetters(f, 1) && pointsOf(t) < kFullSizeShare * fSize &&
                       pointsOf(part) < kFullSizeShare * fSize && tBase < fBase - kLineTolerance &&
                       L > fBase + kLineTolerance &&
                       std::fabs(start - inkRight(f)) <= kLetterEndEms * fSize;
            });
        };
        if (taken && L != base && h > kStackedShare * largest && !hangingSign(part)) {
            taken = std::none_of(line.begin(), line.end(),
                                 [&](const LinePart& t) { return over(t) && !exponentOver(t); });
        } else if (taken && L != base && !hangingSign(part) && partRight - partLeft >= kTextLineEms * h) {
            taken = std::none_of(line.begin(), line.end(), [&](const LinePart& t) {
                const double th = _maxBottomYOfLinePartArray(t) - _minTopYOfLinePartArray(t);
                return over(t) && h > kStackedShare * th &&
                       _rightXOfLinePartArray(t) - _leftXOfLinePartArray(t) >= kTextLineEms * th &&
                       std::fabs(_maxBaseLineOfLinePartArray(t) - L) >= kStackedShare * th;
            });
        }
        if (!taken)
            break;
        line.push_back(part);
        base = L;
        signsOnly = signsOnly && (hangingSign(part) || noCharacters(part));
        if (full(part)) {
            middle = lineMiddle(part);
            fullSize = std::max(fullSize, sizeOf(part));
            text = true;
        }
    }
    return line;
}

// A script drawn first in a line is at most this many ems of the part it
// stands over wide, and starts at most this many ems after that part's end
// (a charge after an index).
constexpr double kHeadScriptEms = 4.0;
// A script stands at most this many ems of the line's size off its baseline.
constexpr double kScriptReachEms = 0.6;
constexpr double kHeadScriptReachEms = 1.0;
// How far below a line, in its ems, its scripts read after a stacked row
// are looked for.
constexpr double kScriptSearchLines = 2.0;

LineSect QVDocxPage::_collectSampleBaseLineInColumnArray(std::span<const LinePart> parts,
                                                         const ColumnReach* reach) {
    if (parts.empty())
        return {};
    LineSect taken{parts.front()};
    // A first part that is a script raised over a larger part (a charge, an
    // exponent: short, standing over that part or just after it) is
    // measured with that part's baseline: measured from the script, the
    // line's own subscripts fell into the line below ("NH" with its "4"
    // under the next cell's row).
    const LinePart& head = parts.front();
    const double first = _maxBaseLineOfLinePartArray(head);
    const double headLeft = _leftXOfLinePartArray(head);
    const double headWidth = _rightXOfLinePartArray(head) - headLeft;
    double reference = first;
    double largest = sizeOf(head);
    // A row stacked over a formula's row is no script of it.
    const bool stacked = !head.empty() && head.front()->stackedRow();
    for (size_t k = 1; k < parts.size() && !stacked; ++k) {
        const double base = _maxBaseLineOfLinePartArray(parts[k]);
        // Past the line's own scripts (a subscript further down than the
        // head is up), its parts may go on.
        if (!(std::fabs(base - first) < kColumnBaselineTolerance)) {
            if (std::fabs(base - first) < 2 * kColumnBaselineTolerance)
                continue;
            break;
        }
        const double size = sizeOf(parts[k]);
        if (size > largest && headWidth <= kHeadScriptEms * size &&
            headLeft >= _leftXOfLinePartArray(parts[k]) &&
            headLeft <= _rightXOfLinePartArray(parts[k]) + kHeadScriptReachEms * size) {
            largest = size;
            reference = base;
        }
    }
    // A line starting at a sign hanging over the text after it (a big
    // parenthesis around a formula's rows, drawn first) is that text's line:
    // measured from the sign, the sign stood alone on a line above it.
    if (hangingSign(head) && parts.size() > 1 && !hangingSign(parts[1]) &&
        !noCharacters(parts[1])) {
        const double next = _maxBaseLineOfLinePartArray(parts[1]);
        if (next > first && next - first <= kHangingReachEms * sizeOf(parts[1])) {
            reference = next;
            largest = std::max(largest, sizeOf(parts[1]));
        }
    }
    // A sign hanging from a baseline off the line's whose glyphs start above
    // its baseline, at most two of its ems (a big brace around two levels),
    // is on the line too.
    const double lineTop = reference - kHangingReachEms * largest;
    // A script raised from a larger part of a line below this one, just
    // after that part's end, is that part's (an exponent under a label set
    // over an arrow stood nearer the label's baseline than its own).
    const auto scriptOfLater = [&](size_t k) {
        const double base = _maxBaseLineOfLinePartArray(parts[k]);
        const double size = pointsOf(parts[k]);
        const double left = _leftXOfLinePartArray(parts[k]);
        // A script right after a part of this line is that part's.
        if (std::any_of(taken.begin(), taken.end(), [&](const LinePart& t) {
                return std::fabs(inkRight(t) - left) < kLineTolerance &&
                       std::fabs(_maxBaseLineOfLinePartArray(t) - base) < kColumnBaselineTolerance;
            }))
            return false;
        for (size_t j = k + 1; j < parts.size(); ++j) {
            // The parts from here on stand lower than a script's reach of
            // the column's largest size below this one: none of them is
            // its base.
            if (reach && reach->topBaseFrom[j] - base > kScriptReachEms * reach->largestPoints)
                return false;
            const LinePart& q = parts[j];
            const double qBase = _maxBaseLineOfLinePartArray(q);
            const double qSize = pointsOf(q);
            const double qRight = _rightXOfLinePartArray(q);
            if (size < kFullSizeShare * qSize && qBase > base &&
                qBase - base <= kScriptReachEms * qSize &&
                !(std::fabs(qBase - reference) < kColumnBaselineTolerance) &&
                left >= qRight - kLineTolerance && left <= qRight + kHeadScriptReachEms * qSize)
                return true;
        }
        return false;
    };
    // A row stacked over or under a formula's main row, as the column's
    // reading found it, is a line apart from that row however near.
    double largestPoints = pointsOf(head);
    size_t k = 1;
    for (; k < parts.size(); ++k) {
        const double off = std::fabs(_maxBaseLineOfLinePartArray(parts[k]) - reference);
        if (off >= kLineTolerance && scriptOfLater(k))
            continue;
        if (off >= kLineTolerance && !parts[k].empty() &&
            parts[k].front()->stackedRow() != stacked)
            break;
        if (!(off < kColumnBaselineTolerance)) {
            // A part with no character (an extension font's piece that
            // maps to none) goes along wherever it stands, and so does a
            // script within its reach of the line's baseline just after a
            // hanging sign of the line (a sum's limit in running text,
            // higher than an exponent).
            const double t = inkSpan(parts[k]).first;
            const double left = _leftXOfLinePartArray(parts[k]);
            const double base = _maxBaseLineOfLinePartArray(parts[k]);
            const double points = pointsOf(parts[k]);
            const bool script =
                (sizeOf(parts[k]) < kFullSizeShare * largest && off < kScriptReachEms * largest &&
                 std::any_of(taken.begin(), taken.end(), [&](const LinePart& q) {
                     const double right = _rightXOfLinePartArray(q);
                     return hangingSign(q) && left >= _leftXOfLinePartArray(q) &&
                            left <= right + kHeadScriptReachEms * largest;
                 })) ||
                // A script of a script of the line (an index of a letter in
                // a subscript), starting where that letter ends, within its
                // reach of the letter's baseline.
                std::any_of(taken.begin(), taken.end(), [&](const LinePart& q) {
                    const double qSize = pointsOf(q);
                    return !hangingSign(q) && hasLetters(q, 1) && points < kFullSizeShare * qSize &&
                           qSize < kFullSizeShare * largestPoints &&
                           std::fabs(base - _maxBaseLineOfLinePartArray(q)) <
                               kScriptReachEms * qSize &&
                           std::fabs(left - inkRight(q)) <= kLetterEndEms * qSize;
                });
            if (!noCharacters(parts[k]) && !script &&
                !(hangingSign(parts[k]) && t >= lineTop && t <= reference))
                break;
        }
        taken.push_back(parts[k]);
        largestPoints = std::max(largestPoints, pointsOf(parts[k]));
    }
    // A script set right after a letter of the line's row, within its reach
    // of the baseline, is the line's though the column reads it after a row
    // of the line's size that ended the line (an index under an exponent
    // beside display fractions as large as the line: "z₁²" lost its "1" to
    // the row of the denominators). A script that ended the line itself
    // joins it as the paragraph's script. The column's lines run down the
    // page: the search ends two lines below.
    if (k < parts.size() && !(sizeOf(parts[k]) >= kFullSizeShare * largest))
        k = parts.size();
    for (; k < parts.size(); ++k) {
        const LinePart& part = parts[k];
        const double base = _maxBaseLineOfLinePartArray(part);
        if (base > reference + kScriptSearchLines * largest)
            break;
        const double off = std::fabs(base - reference);
        if (part.empty() || part.front()->stackedRow() != stacked || hangingSign(part) ||
            !(sizeOf(part) < kFullSizeShare * largest) || !(off >= kLineTolerance) ||
            !(off < kScriptReachEms * largest))
            continue;
        const double left = _leftXOfLinePartArray(part);
        if (std::any_of(taken.begin(), taken.end(), [&](const LinePart& t) {
                return std::fabs(_maxBaseLineOfLinePartArray(t) - reference) < kLineTolerance &&
                       hasLetters(t, 1) && std::fabs(inkRight(t) - left) < kLineTolerance;
            }))
            taken.push_back(part);
    }
    // Left to right, equal left edges keeping their order (mostly found in
    // that order already; a left edge that is no number orders nothing).
    const auto leftOf = [](const LinePart& a, const LinePart& b) {
        return QVDocx_EdgeKey(_leftXOfLinePartArray(a)) < QVDocx_EdgeKey(_leftXOfLinePartArray(b));
    };
    if (std::any_of(taken.begin(), taken.end(),
                    [](const LinePart& p) { return std::isnan(QVDocx_EdgeKey(_leftXOfLinePartArray(p))); }) ||
        !std::is_sorted(taken.begin(), taken.end(), leftOf))
        std::stable_sort(taken.begin(), taken.end(), leftOf);
    return taken;
}

namespace {

/// Whether a part lies over or under an arrow (or a rule of signs) of the
/// row on `base` among `line`'s parts, within the arrow's length.
bool labelOverArrow(const LinePart& part, const LineSect& line, double base) {
    const double tolerance = kLabelSlackEms * sizeOf(part);
    const double partLeft = QVDocxPage::_leftXOfLinePartArray(part), partRight = inkRight(part);
    return std::any_of(line.begin(), line.end(), [&](const LinePart& q) {
        return &q != &part && !hangingSign(q) &&
               std::fabs(QVDocxPage::_maxBaseLineOfLinePartArray(q) - base) <
                   kColumnBaselineTolerance &&
               std::any_of(q.begin(), q.end(), [&](const RunPtr& r) {
                   auto [arrowLeft, arrowRight] = r->arrowSpan();
                   if (arrowRight <= arrowLeft) {
                       if (!QVDocx_IsArrowOrRule(r->runText()))
                           return false;
                       arrowLeft = start(r);
                       arrowRight = end(r);
                   }
                   return partLeft >= arrowLeft - tolerance && partRight <= arrowRight + tolerance;
               });
    });
}

} // namespace

bool QVDocxPage::labelRowOver(const LineSect& labels, const LineSect& line) {
    double largest = 0;
    for (const LinePart& part : line)
        if (!hangingSign(part))
            largest = std::max(largest, sizeOf(part));
    // An arrow alone (a display formula's "=" with its label over it, the
    // formula's rows around) is no line of text the labels could cut.
    if (std::none_of(line.begin(), line.end(), [&](const LinePart& q) {
            return !hangingSign(q) && hasLetters(q, 2) && sizeOf(q) >= kFullSizeShare * largest;
        }))
        return false;
    // The row of the arrows the labels stand over; the labels' line may
    // hold text of that row that no label stands over.
    for (const LinePart& q : line) {
        const double base = _maxBaseLineOfLinePartArray(q);
        const bool labelled = std::any_of(labels.begin(), labels.end(), [&](const LinePart& p) {
            return hasLetters(p, 1) && sizeOf(p) < kFullSizeShare * largest &&
                   labelOverArrow(p, line, base);
        });
        if (labelled && std::all_of(labels.begin(), labels.end(), [&](const LinePart& p) {
                return sizeOf(p) < kFullSizeShare * largest ||
                       std::fabs(_maxBaseLineOfLinePartArray(p) - base) < kColumnBaselineTolerance;
            }))
            return true;
    }
    return false;
}

namespace {

/// A formula's main row: the baseline and size of the full-size text whose
/// row holds the most letters (a script's baseline lies between the rows);
/// size 0 when the line holds no text.
std::pair<double, double> mainRowOf(const LineSect& line) {
    // Each part measured once: every full-size part counts its row's
    // letters over all the parts of the line.
    struct Measured {
        bool hanging;
        double base;
        size_t letters;
        double size;
    };
    std::vector<Measured> measured;
    measured.reserve(line.size());
    double largest = 0;
    for (const LinePart& part : line) {
        measured.push_back({hangingSign(part), QVDocxPage::_maxBaseLineOfLinePartArray(part),
                            letters(part), sizeOf(part)});
        if (!measured.back().hanging)
            largest = std::max(largest, measured.back().size);
    }
    double mainBase = 0, mainSize = 0;
    size_t mostLetters = 0;
    for (size_t k = 0; k < line.size(); ++k) {
        const Measured& part = measured[k];
        if (part.hanging || noCharacters(line[k]) || part.size < kFullSizeShare * largest)
            continue;
        const double base = part.base;
        size_t n = 0;
        double size = 0;
        for (const Measured& q : measured) {
            if (!q.hanging && std::fabs(q.base - base) < kColumnBaselineTolerance) {
                n += q.letters;
                size = std::max(size, q.size);
            }
        }
        if (n > mostLetters) {
            mostLetters = n;
            mainBase = base;
            mainSize = size;
        }
    }
    return {mainBase, mostLetters == 0 ? 0.0 : mainSize};
}

/// Marks `next`, the line read after `line`, as a row stacked under the
/// main row on `mainBase` when `line` holds stacked rows and `next` is
/// script-sized text just under that row, in its gaps (a row of small
/// fractions' denominators).
void markStackedUnder(const LineSect& line, const LineSect& next, double mainBase,
                      double mainSize) {
    if (next.empty() || std::none_of(line.begin(), line.end(), [](const LinePart& p) {
            return !p.empty() && p.front()->stackedRow();
        }))
        return;
    for (const LinePart& q : next) {
        const double base = QVDocxPage::_maxBaseLineOfLinePartArray(q);
        if (hangingSign(q) || sizeOf(q) >= kFullSizeShare * mainSize || !(base > mainBase) ||
            base - mainBase > mainSize)
            return;
        const double left = QVDocxPage::_leftXOfLinePartArray(q), right = inkRight(q);
        for (const LinePart& p : line)
            if (!hangingSign(p) && !noCharacters(p) && sizeOf(p) >= kFullSizeShare * mainSize &&
                std::min(right, inkRight(p)) -
                        std::max(left, QVDocxPage::_leftXOfLinePartArray(p)) >
                    -kLineTolerance)
                return;
    }
    for (const LinePart& q : next)
        for (const RunPtr& r : q)
            r->setStackedRow(true);
}

} // namespace

LineSect QVDocxPage::stackedRowsApart(const LineSect& line, const LineSect& next) {
    const std::pair<double, double> row = mainRowOf(line);
    const double mainBase = row.first, mainSize = row.second;
    if (!(mainSize > 0))
        return line;
    // A line all on the main row's baseline (a table's row) has no part off
    // it and no small part: no row stacks over or under it.
    if (std::all_of(line.begin(), line.end(), [&](const LinePart& q) {
            return std::fabs(_maxBaseLineOfLinePartArray(q) - mainBase) < kLineTolerance;
        })) {
        markStackedUnder(line, next, mainBase, mainSize);
        return line;
    }
    const auto inMainRow = [&](const LinePart& q) {
        return hangingSign(q) || noCharacters(q) ||
               std::fabs(_maxBaseLineOfLinePartArray(q) - mainBase) < kColumnBaselineTolerance;
    };
    // A label set over or under an arrow of the main row, within its length
    // ("=====⇒" with a reference over it): read into the row after the arrow,
    // it cut the row in two with itself as a line between them.
    const auto overArrow = [&](const LinePart& part) {
        return labelOverArrow(part, line, mainBase);
    };
    // A small fraction's numerator or denominator: script-sized text off
    // the row standing in a gap of it, apart from the row's text before it
    // (a script starts where its base ends). Read into the row, the
    // numerator stood between the row's parts and the denominator's first
    // part joined the row's last.
    const double stackGap = kStackGapEms * mainSize;
    // The row's own text, not its scripts (a fraction's indices stand as
    // near the row's baseline): where each part of it stands across.
    std::vector<std::pair<double, double>> rowText;
    for (const LinePart& q : line)
        if (inMainRow(q) && !noCharacters(q) &&
            (hangingSign(q) || sizeOf(q) >= kFullSizeShare * mainSize))
            rowText.emplace_back(_leftXOfLinePartArray(q), inkRight(q));
    // How far a part starts after the row's text before it; negative where
    // it stands over or under that text.
    const auto gapBefore = [&](const LinePart& part) {
        const double left = _leftXOfLinePartArray(part), right = inkRight(part);
        double before = -std::numeric_limits<double>::infinity();
        for (const auto& [qLeft, qRight] : rowText) {
            if (std::min(right, qRight) - std::max(left, qLeft) > -kLineTolerance)
                return -1.0;
            if (qRight <= left)
                before = std::max(before, qRight);
        }
        return left - before;
    };
    const auto small = [&](const LinePart& part) {
        return hasLetters(part, 1) && !hangingSign(part) &&
               sizeOf(part) < kFullSizeShare * mainSize &&
               !(std::fabs(_maxBaseLineOfLinePartArray(part) - mainBase) < kLineTolerance);
    };
    // Found once for every part: the tests below compare every part with
    // every other, and a page made of one long line must not take cubic time.
    // Only a small part's tests read them: a line of full-size text alone (a
    // table's row) needs none.
    const bool anySmall = std::any_of(line.begin(), line.end(), small);
    std::vector<double> lineGap(anySmall ? line.size() : 0), nextGap(anySmall ? next.size() : 0);
    for (size_t k = 0; k < lineGap.size(); ++k)
        lineGap[k] = gapBefore(line[k]);
    for (size_t k = 0; k < nextGap.size(); ++k)
        nextGap[k] = gapBefore(next[k]);
    // A small row is pieced at its indices ("(z" "1" "−z" "2" ")"): its
    // pieces, on one side of the row's baseline, close together and with no
    // row text between them, are measured as one (across, and by the gap
    // before the first).
    struct Extent {
        double left, right, gap;
    };
    const auto rowExtents = [&](const LineSect& parts, const std::vector<double>& gaps) {
        std::vector<size_t> root(parts.size());
        for (size_t k = 0; k < parts.size(); ++k)
            root[k] = k;
        const auto find = [&root](size_t k) {
            while (root[k] != k)
                k = root[k] = root[root[k]];
            return k;
        };
        std::vector<Extent> piece(parts.size());
        std::vector<double> bases(parts.size());
        std::vector<char> joins(parts.size());
        for (size_t k = 0; k < parts.size(); ++k) {
            piece[k] = {_leftXOfLinePartArray(parts[k]), inkRight(parts[k]), gaps[k]};
            bases[k] = _maxBaseLineOfLinePartArray(parts[k]);
            joins[k] = small(parts[k]) && gaps[k] >= 0;
        }
        const double rowGap = kRowGapEms * mainSize;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (!joins[i])
                continue;
            const double iBase = bases[i];
            for (size_t j = 0; j < parts.size(); ++j) {
                if (j == i || !joins[j])
                    continue;
                const double jBase = bases[j];
                const double apart = piece[j].left - piece[i].right;
                // j after i, as near as a row's pieces, on i's side, and the
                // row text before j ends before i does.
                if (apart < -kLineTolerance || apart > rowGap ||
                    (iBase < mainBase) != (jBase < mainBase) ||
                    std::fabs(iBase - jBase) >= kColumnBaselineTolerance / 2 ||
                    gaps[j] < apart - kLineTolerance)
                    continue;
                root[find(j)] = find(i);
            }
        }
        // Across, a row is as wide as its text of its own size: its indices
        // do not widen it (a tiny fraction in running text, "1 over 1+e⁻ˣ",
        // reads better in its line).
        std::vector<double> points(parts.size()), rowSize(parts.size(), 0);
        for (size_t k = 0; k < parts.size(); ++k) {
            points[k] = pointsOf(parts[k]);
            rowSize[find(k)] = std::max(rowSize[find(k)], points[k]);
        }
        const double inf = std::numeric_limits<double>::infinity();
        std::vector<Extent> whole(parts.size(), Extent{inf, -inf, 0});
        std::vector<double> first(parts.size(), inf);
        for (size_t k = 0; k < parts.size(); ++k) {
            Extent& e = whole[find(k)];
            if (piece[k].left < first[find(k)]) {
                first[find(k)] = piece[k].left;
                e.gap = piece[k].gap;
            }
            if (points[k] >= kFullSizeShare * rowSize[find(k)]) {
                e.left = std::min(e.left, piece[k].left);
                e.right = std::max(e.right, piece[k].right);
            }
        }
        std::vector<Extent> ofPart(parts.size());
        for (size_t k = 0; k < parts.size(); ++k)
            ofPart[k] = whole[find(k)];
        return ofPart;
    };
    const std::vector<Extent> lineRow = anySmall ? rowExtents(line, lineGap) : std::vector<Extent>{},
                              nextRow = anySmall ? rowExtents(next, nextGap) : std::vector<Extent>{};
    const auto smallStacked = [&](size_t k) {
        const LinePart& part = line[k];
        if (!small(part) || lineGap[k] < stackGap || lineRow[k].gap < stackGap)
            return false;
        const Extent& own = lineRow[k];
        const double base = _maxBaseLineOfLinePartArray(part);
        // Its partner across the row: a small row overlapping it on the
        // other side of the row's baseline, here or in the line read next,
        // one of the two close after the row's text before it (a note
        // beside a line, a block of small lines beside larger text, an
        // exponent set apart, have none). A fraction of a letter or two
        // over one or two in running text ("α over 2") reads as well in its
        // line.
        const bool up = base < mainBase;
        const auto partner = [&](const LinePart& q, const Extent& other) {
            const double qBase = _maxBaseLineOfLinePartArray(q);
            return small(q) &&
                   (up ? qBase > mainBase + kLineTolerance : qBase < mainBase - kLineTolerance) &&
                   std::fabs(qBase - mainBase) <= mainSize &&
                   std::min(own.right, other.right) - std::max(own.left, other.left) >
                       kLineTolerance &&
                   std::max(own.right, other.right) - std::min(own.left, other.left) >=
                       kStackWidthEms * mainSize &&
                   other.gap >= 0 && std::min(own.gap, other.gap) <= kStackNearEms * mainSize;
        };
        for (size_t j = 0; j < line.size(); ++j)
            if (j != k && partner(line[j], lineRow[j]))
                return true;
        for (size_t j = 0; j < next.size(); ++j)
            if (partner(next[j], nextRow[j]))
                return true;
        return false;
    };
    std::vector<char> off(line.size(), 0);
    double mainLeft = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < line.size(); ++k) {
        const LinePart& part = line[k];
        off[k] = smallStacked(k) ||
                 (!inMainRow(part) && hasLetters(part, 1) &&
                  ((sizeOf(part) >= kFullSizeShare * mainSize &&
                    _leftXOfLinePartArray(part) > mainLeft) ||
                   overArrow(part)));
        if (!off[k] && inMainRow(part))
            mainLeft = std::min(mainLeft, _leftXOfLinePartArray(part));
    }
    // A stacked row takes the rest of its row with it, and the scripts right
    // after its parts: a numerator's first letter with no denominator under
    // it, a denominator's last index (apart, each stood in the main row and
    // cut it). The line's parts run left to right: a few passes take a row.
    bool grew = true;
    for (int pass = 0; pass < kRowPasses && grew; ++pass) {
        grew = false;
        for (size_t k = 0; k < line.size(); ++k) {
            const LinePart& part = line[k];
            if (off[k] || !small(part) || lineGap[k] < 0)
                continue;
            const double left = _leftXOfLinePartArray(part), right = inkRight(part);
            const double base = _maxBaseLineOfLinePartArray(part);
            for (size_t j = 0; j < line.size() && !off[k]; ++j) {
                if (!off[j])
                    continue;
                const double jBase = _maxBaseLineOfLinePartArray(line[j]);
                const double jLeft = _leftXOfLinePartArray(line[j]), jRight = inkRight(line[j]);
                const bool sameRow = std::fabs(base - jBase) < kLineTolerance &&
                                     std::max(left - jRight, jLeft - right) <= kRowGapEms * mainSize;
                const bool script = std::fabs(left - jRight) < kLineTolerance &&
                                    std::fabs(base - jBase) < kColumnBaselineTolerance;
                if (sameRow || script)
                    off[k] = grew = true;
            }
        }
    }
    // A line with no stacked row (most lines) stays as it is.
    if (std::none_of(off.begin(), off.end(), [](char o) { return o != 0; })) {
        markStackedUnder(line, next, mainBase, mainSize);
        return line;
    }
    LineSect above, main, below;
    for (size_t k = 0; k < line.size(); ++k) {
        const LinePart& part = line[k];
        const bool offRow = off[k];
        if (offRow)
            for (const RunPtr& r : part)
                r->setStackedRow(true);
        if (!offRow) {
            main.push_back(part);
        } else if (_maxBaseLineOfLinePartArray(part) < mainBase) {
            above.push_back(part);
        } else {
            below.push_back(part);
        }
    }
    markStackedUnder(line, next, mainBase, mainSize);
    if (above.empty() && below.empty())
        return line;
    // Each side's rows top to bottom, each row left to right.
    const auto rows = [](LineSect side) {
        std::stable_sort(side.begin(), side.end(), [](const LinePart& a, const LinePart& b) {
            return _maxBaseLineOfLinePartArray(a) < _maxBaseLineOfLinePartArray(b);
        });
        LineSect ordered;
        for (size_t k = 0; k < side.size();) {
            const double first = _maxBaseLineOfLinePartArray(side[k]);
            size_t end = k;
            while (end < side.size() &&
                   _maxBaseLineOfLinePartArray(side[end]) - first < kColumnBaselineTolerance)
                ++end;
            LineSect row(side.begin() + static_cast<std::ptrdiff_t>(k),
                         side.begin() + static_cast<std::ptrdiff_t>(end));
            std::stable_sort(row.begin(), row.end(), [](const LinePart& a, const LinePart& b) {
                return _leftXOfLinePartArray(a) < _leftXOfLinePartArray(b);
            });
            ordered.insert(ordered.end(), row.begin(), row.end());
            k = end;
        }
        return ordered;
    };
    LineSect ordered = rows(std::move(above));
    ordered.insert(ordered.end(), main.begin(), main.end());
    const LineSect after = rows(std::move(below));
    ordered.insert(ordered.end(), after.begin(), after.end());
    return ordered;
}

LineSect QVDocxPage::fractionRowsInOrder(const LineSect& line) {
    // Most lines hold no script-sized text: they are left as they are
    // without measuring their main row (which compares every part with
    // every other).
    double largest = 0;
    for (const LinePart& part : line)
        if (!hangingSign(part))
            largest = std::max(largest, sizeOf(part));
    if (std::none_of(line.begin(), line.end(), [&](const LinePart& part) {
            return hasLetters(part, 1) && !hangingSign(part) &&
                   sizeOf(part) < kFullSizeShare * largest;
        }))
        return line;
    const std::pair<double, double> row = mainRowOf(line);
    const double mainBase = row.first, mainSize = row.second;
    if (!(mainSize > 0))
        return line;
    const auto offRow = [&](const LinePart& part) {
        return hasLetters(part, 1) && !hangingSign(part) && sizeOf(part) < kFullSizeShare * mainSize &&
               std::fabs(_maxBaseLineOfLinePartArray(part) - mainBase) >= kLineTolerance;
    };
    const auto above = [&](const LinePart& part) {
        return _maxBaseLineOfLinePartArray(part) < mainBase;
    };
    LineSect ordered;
    ordered.reserve(line.size());
    for (size_t i = 0; i < line.size();) {
        if (!offRow(line[i])) {
            ordered.push_back(line[i++]);
            continue;
        }
        size_t j = i;
        while (j < line.size() && offRow(line[j]))
            ++j;
        // A piece of the stretch over or under a piece on the baseline's other
        // side belongs to a fraction; the pieces ending before the first such
        // piece are scripts of the row before them.
        std::vector<char> paired(j - i, 0);
        double fractionLeft = std::numeric_limits<double>::infinity();
        const double inf = std::numeric_limits<double>::infinity();
        double overLeft = inf, overRight = -inf, underLeft = inf, underRight = -inf;
        for (size_t a = i; a < j; ++a)
            for (size_t b = i; b < j; ++b)
                if (above(line[a]) && !above(line[b]) &&
                    std::min(inkRight(line[a]), inkRight(line[b])) -
                            std::max(_leftXOfLinePartArray(line[a]),
                                     _leftXOfLinePartArray(line[b])) >
                        0) {
                    paired[a - i] = paired[b - i] = 1;
                    fractionLeft = std::min({fractionLeft, _leftXOfLinePartArray(line[a]),
                                             _leftXOfLinePartArray(line[b])});
                }
        for (size_t k = i; k < j; ++k) {
            if (!paired[k - i])
                continue;
            const double left = _leftXOfLinePartArray(line[k]), right = inkRight(line[k]);
            if (above(line[k])) {
                overLeft = std::min(overLeft, left);
                overRight = std::max(overRight, right);
            } else {
                underLeft = std::min(underLeft, left);
                underRight = std::max(underRight, right);
            }
        }
        // Rows an em wide at least: an index and a prime over it ("γ₁′"), or
        // a sum's short limits, are scripts read as they stand.
        if (!(overRight - overLeft >= mainSize && underRight - underLeft >= mainSize)) {
            ordered.insert(ordered.end(), line.begin() + static_cast<std::ptrdiff_t>(i),
                           line.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
            continue;
        }
        LineSect over, under;
        for (size_t k = i; k < j; ++k) {
            if (!paired[k - i] && inkRight(line[k]) <= fractionLeft + kLineTolerance)
                ordered.push_back(line[k]);
            else
                (above(line[k]) ? over : under).push_back(line[k]);
        }
        ordered.insert(ordered.end(), over.begin(), over.end());
        ordered.insert(ordered.end(), under.begin(), under.end());
        i = j;
    }
    return ordered;
}
