#include "excel/analysis/QVExcelStackRule.h"

#include "excel/analysis/QVExcelNumber.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs whose baselines lie within this of each other (chained) are one line
// (points), as the analysis counts lines elsewhere.
constexpr double kSameLine = 1.0;
// Runs looked at while comparing lines: a sound row group needs a few per
// pair; past this a hostile page's lines stack as they always did.
constexpr size_t kMaxWork = 10'000'000;
// A row's figures stand at most this share of a line's height off its
// label's baseline (labels set 1.8 pt above 9 pt figures are a fifth of the
// height off; a superscript of the line's size stands farther).
constexpr double kSameRowShare = 0.3;
// ...and are at least this share of its height, as it is of theirs.
constexpr double kLineSizeShare = 0.8;
// A row's label stands off its figures' baseline by the same distance on
// every row, within this (points).
constexpr double kSameOffset = 0.5;
// The lines of one cell start within this of each other (points), left
// aligned; a line set farther to the left is a heading or another cell's.
constexpr double kSameLeft = 2.0;

} // namespace

QVExcelStackRule::QVExcelStackRule(const std::vector<RunList>& columnGroups) {
    std::vector<std::pair<double, std::pair<size_t, const QVExcelRunText*>>> byBase;
    for (size_t c = 0; c < columnGroups.size(); ++c)
        for (const auto& run : columnGroups[c])
            byBase.push_back({run->ctmInfo().yBase, {c, run.get()}});
    std::stable_sort(byBase.begin(), byBase.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < byBase.size(); ++i) {
        const QVPDF_CTMInfo& g = byBase[i].second.second->ctmInfo();
        const double height = std::fabs(g.yBottom - g.yTop);
        if (i == 0 || !(byBase[i].first - byBase[i - 1].first <= kSameLine)) {
            lines_.emplace_back();
            lineBase_.push_back(byBase[i].first);
            lineHeight_.push_back(height);
        } else if (height < lineHeight_.back()) {
            lineHeight_.back() = height;
        }
        lines_.back().push_back(byBase[i].second);
        places_[byBase[i].second.second] = {lines_.size() - 1, byBase[i].second.first};
    }
    for (auto& line : lines_)
        std::stable_sort(line.begin(), line.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
}

bool QVExcelStackRule::isNumber(const QVExcelRunText& run) {
    // The recogniser trims the blanks at the edges itself.
    return QVExcelNumber::initWithNumberString(run.text(), run.pieceStarts()).isNumber();
}

bool QVExcelStackRule::isNumberOrRange(const QVExcelRunText& run) {
    if (isNumber(run))
        return true;
    // A dash with a digit before it (blanks aside): the end of the first
    // number. Its own sign stays with the second ("1 - -2").
    const std::u16string& text = run.text();
    for (size_t k = 1; k + 1 < text.size(); ++k) {
        const char16_t c = text[k];
        if (c != u'-' && c != 0x2013 && c != 0x2212)
            continue;
        size_t before = k;
        while (before > 0 && text[before - 1] == u' ')
            --before;
        if (before == 0 || !(text[before - 1] >= u'0' && text[before - 1] <= u'9'))
            continue;
        const std::u16string_view all(text);
        return QVExcelNumber::initWithNumberString(all.substr(0, k)).isNumber() &&
               QVExcelNumber::initWithNumberString(all.substr(k + 1)).isNumber();
    }
    return false;
}

bool QVExcelStackRule::number(const QVExcelRunText& run) const {
    auto [it, isNew] = numbers_.try_emplace(&run, false);
    if (isNew)
        it->second = isNumberOrRange(run);
    return it->second;
}

namespace {

// Whether a run is about as high as a line of `height`: a row's figures
// are; a footnote's number raised beside another column's line is not.
bool isOfLineSize(const QVExcelRunText& run, double height) {
    const QVPDF_CTMInfo& g = run.ctmInfo();
    const double own = std::fabs(g.yBottom - g.yTop);
    return own >= kLineSizeShare * height && height >= kLineSizeShare * own;
}

} // namespace

// The lines that count as `line`'s own, from the lines around it: those
// whose baselines lie within kSameRowShare of its height of its own, and
// nearer to it than to `other`'s.
std::pair<size_t, size_t> QVExcelStackRule::band(size_t line, double other) const {
    const double reach = kSameRowShare * lineHeight_[line];
    const double base = lineBase_[line];
    size_t first = line, last = line;
    while (first > 0 && base - lineBase_[first - 1] <= reach &&
           std::fabs(lineBase_[first - 1] - base) < std::fabs(lineBase_[first - 1] - other))
        --first;
    while (last + 1 < lineBase_.size() && lineBase_[last + 1] - base <= reach &&
           std::fabs(lineBase_[last + 1] - base) < std::fabs(lineBase_[last + 1] - other))
        ++last;
    return {first, last};
}

bool QVExcelStackRule::hasFiguresBeside(size_t line, double other, size_t ownColumn) const {
    const auto [first, last] = band(line, other);
    for (size_t k = first; k <= last; ++k) {
        work_ += lines_[k].size();
        for (const auto& [column, run] : lines_[k])
            if (column != ownColumn && (k == line || isOfLineSize(*run, lineHeight_[line])) &&
                number(*run))
                return true;
    }
    return false;
}

// Whether another column group has runs on both lines: `Across::Numbers`
// when one of them is a number, `Across::Runs` when none is. A row's
// figures may stand a little off its label's baseline (a price table's
// labels set a point or two above them): figures of the line's size on the
// lines whose baselines lie within kSameRowShare of a line's height of a
// line, and nearer to it than to the other, count as its own. Text there
// counts only as runs, and only where it stands off both lines alike (a
// row's label; the lines of another text column keep a leading of their own).
QVExcelStackRule::Across QVExcelStackRule::linesRunAcross(size_t upper, size_t lower,
                                                          size_t ownColumn) const {
    auto [memo, isNew] = across_.try_emplace({upper, lower, ownColumn}, Across::None);
    if (!isNew)
        return memo->second;
    if (work_ > kMaxWork)
        return Across::None;
    const double upperBase = lineBase_[upper], lowerBase = lineBase_[lower];
    const auto [u0, u1] = band(upper, lowerBase);
    const auto [l0, l1] = band(lower, upperBase);
    // Per column other than the run's own: whether it has runs on the upper
    // and on the lower line, and those runs.
    struct Seen {
        bool upper = false, lower = false;
        std::vector<const QVExcelRunText*> runs;
        // How far off each line the column's runs of the line's size stand.
        std::vector<double> upperOffsets, lowerOffsets;
    };
    std::map<size_t, Seen> columns;
    const auto note = [&](size_t from, size_t to, size_t own, bool onUpper) {
        for (size_t k = from; k <= to; ++k) {
            work_ += lines_[k].size();
            for (const auto& [column, run] : lines_[k]) {
                if (column == ownColumn || (k != own && !isOfLineSize(*run, lineHeight_[own])))
                    continue;
                Seen& seen = columns[column];
                auto& offsets = onUpper ? seen.upperOffsets : seen.lowerOffsets;
                const double offset = lineBase_[k] - lineBase_[own];
                if (offsets.empty() || offsets.back() != offset)
                    offsets.push_back(offset); // once a line
                if (k != own && !number(*run))
                    continue;
                (onUpper ? seen.upper : seen.lower) = true;
                seen.runs.push_back(run);
            }
        }
    };
    note(u0, u1, upper, true);
    note(l0, l1, lower, false);
    for (const auto& [column, seen] : columns) {
        if (seen.upper && seen.lower &&
            std::any_of(seen.runs.begin(), seen.runs.end(),
                        [this](const QVExcelRunText* r) { return number(*r); }))
            return memo->second = Across::Numbers;
        for (const double u : seen.upperOffsets)
            for (const double l : seen.lowerOffsets)
                if (std::fabs(u - l) <= kSameOffset)
                    memo->second = Across::Runs;
    }
    return memo->second;
}

bool QVExcelStackRule::mayStack(const QVExcelRunText& upper, const QVExcelRunText& lower) const {
    if (number(upper) && number(lower))
        return false;
    auto u = places_.find(&upper);
    auto l = places_.find(&lower);
    if (u == places_.end() || l == places_.end() || u->second.line == l->second.line)
        return true;
    // Both lines run across the row group, with a number on either, in the
    // pair's own column or another: two table rows (a heading over a row's
    // figures, as well as two rows of figures beside text).
    const Across across = linesRunAcross(u->second.line, l->second.line, u->second.column);
    if (across == Across::Numbers || (across == Across::Runs && (number(upper) || number(lower))))
        return false;
    // A line of text only that starts left of a table row's label, above
    // or below it (a section heading outdented between two rows), is no line
    // of that label's cell: a cell's lines start together, or, centred,
    // its shorter lines start to the right.
    const double upperLeft = upper.ctmInfo().xLeft, lowerLeft = lower.ctmInfo().xLeft;
    if (std::fabs(upperLeft - lowerLeft) > kSameLeft && work_ <= kMaxWork) {
        const size_t column = u->second.column;
        const double upperBase = lineBase_[u->second.line], lowerBase = lineBase_[l->second.line];
        const bool upperRow = hasFiguresBeside(u->second.line, lowerBase, column);
        const bool lowerRow = hasFiguresBeside(l->second.line, upperBase, column);
        if (upperRow != lowerRow && (upperRow ? lowerLeft < upperLeft : upperLeft < lowerLeft))
            return false;
    }
    return true;
}
