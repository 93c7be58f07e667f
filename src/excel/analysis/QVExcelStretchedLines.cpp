#include "excel/analysis/QVExcelStretchedLines.h"

#include <algorithm>
#include <cmath>

namespace {

using RunList = QVExcelStretchedLines::RunList;

// Baselines closer than this are one line, as in the capture's joins.
constexpr double kBaselineTolerance = 1.0;

size_t letters(const std::u16string& text) {
    size_t n = 0;
    for (const char16_t c : text)
        n += (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
             (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000);
    return n;
}

/// Whether `next`, drawn right after `run`, may continue its line: the same
/// baseline and look, a gap after it under kMostGapEms; the gap, or -1.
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

/// Whether the lines next to runs[from, to) (above or below, within two of
/// its heights) hold text over most of its gaps: prose runs on across the
/// gaps of the line above and below it, where a table's header stands over
/// the gutters between its columns.
bool gapsCoveredAround(const RunList& runs, size_t from, size_t to) {
    const QVPDF_CTMInfo& first = runs[from]->ctmInfo();
    const double height = std::fabs(first.yBottom - first.yTop);
    std::vector<double> middles;
    for (size_t i = from + 1; i < to; ++i)
        middles.push_back(0.5 * (runs[i - 1]->ctmInfo().xRight + runs[i]->ctmInfo().xLeft));
    std::vector<bool> covered(middles.size(), false);
    for (const auto& run : runs) {
        const QVPDF_CTMInfo& g = run->ctmInfo();
        const double apart = std::fabs(g.yBase - first.yBase);
        if (!(apart > 0.5 * height && apart <= 2.0 * height))
            continue;
        for (size_t k = 0; k < middles.size(); ++k)
            covered[k] = covered[k] || (g.xLeft <= middles[k] && middles[k] <= g.xRight);
    }
    const auto count = static_cast<size_t>(std::count(covered.begin(), covered.end(), true));
    return 3 * count >= 2 * middles.size();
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
        if (!isStretchedLine(runs, i, end) || !gapsCoveredAround(runs, i, end)) {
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
