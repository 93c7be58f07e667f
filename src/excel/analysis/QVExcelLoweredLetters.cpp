#include "excel/analysis/QVExcelLoweredLetters.h"

#include "excel/analysis/QVExcelSortUtilities.h"
#include "platform/text/ScriptClasses.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

using RunPtr = std::shared_ptr<QVExcelRunText>;

// Runs looked at on the lines around one letter: a line of text holds a few
// dozen; a hostile page of runs on nearly one baseline stops here.
constexpr size_t kMostLooks = 4096;

// The size of a run's text: its em as drawn, or its box where that gives none.
double sizeOf(const QVExcelRunText& r) {
    const double em = r.emHeight();
    if (em > 0)
        return em;
    const double box = r.ctmInfo().yBottom - r.ctmInfo().yTop;
    return std::isfinite(box) && box > 0 ? box : 0;
}

} // namespace

void QVExcelLoweredLetters::attach(const RunList& runs) {
    const size_t n = runs.size();
    std::vector<size_t> byBase;
    byBase.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const QVPDF_CTMInfo& g = runs[i]->ctmInfo();
        if (std::isfinite(g.yBase) && std::isfinite(g.xLeft) && std::isfinite(g.xRight))
            byBase.push_back(i);
    }
    std::stable_sort(byBase.begin(), byBase.end(), [&](size_t a, size_t b) {
        return runs[a]->ctmInfo().yBase < runs[b]->ctmInfo().yBase;
    });
    // Positions in byBase of the runs whose baselines lie in [low, high].
    auto window = [&](double low, double high) {
        auto first = std::partition_point(byBase.begin(), byBase.end(), [&](size_t i) {
            return runs[i]->ctmInfo().yBase < low;
        });
        auto last = std::partition_point(first, byBase.end(), [&](size_t i) {
            return runs[i]->ctmInfo().yBase <= high;
        });
        return std::pair<size_t, size_t>(static_cast<size_t>(first - byBase.begin()),
                                         static_cast<size_t>(last - byBase.begin()));
    };
    for (size_t k = 0; k < byBase.size(); ++k) {
        QVExcelRunText& letter = *runs[byBase[k]];
        const QVPDF_CTMInfo& g = letter.ctmInfo();
        const double size = sizeOf(letter);
        // Letters and digits: a lowered sign, bracket or radical is a piece
        // of a formula set on several levels.
        if (!(size > 0) || !platform::isLettersOrDigits(letter.text()))
            continue;
        // Runs of the letter's own baseline close beside it: it is a line.
        const double ownSpace = kSpaceShare * size;
        bool inLine = false;
        size_t looks = 0;
        {
            const auto [from, to] = window(g.yBase - 1.0, g.yBase + 1.0);
            for (size_t p = from; p < to && !inLine && looks < kMostLooks; ++p, ++looks) {
                const QVExcelRunText& q = *runs[byBase[p]];
                if (&q == &letter)
                    continue;
                const QVPDF_CTMInfo& h = q.ctmInfo();
                inLine = (h.xRight >= g.xLeft - ownSpace && h.xLeft < g.xLeft) ||
                         (h.xLeft <= g.xRight + ownSpace && h.xLeft > g.xLeft);
            }
        }
        if (inLine || looks >= kMostLooks)
            continue;
        // A run of the line above whose end lies within a space of the
        // letter's start.
        const auto [from, to] = window(g.yBase - kMostDrop * size, g.yBase);
        for (size_t p = from; p < to && looks < kMostLooks; ++p, ++looks) {
            const QVExcelRunText& before = *runs[byBase[p]];
            const QVPDF_CTMInfo& b = before.ctmInfo();
            const double lineSize = sizeOf(before);
            const double space = kSpaceShare * lineSize;
            const double drop = g.yBase - b.yBase;
            if (!(drop > QVExcelSortUtilities::sameLineTolerance(before, letter)) ||
                !(drop > kLeastDropShare * size) ||
                !(size <= lineSize * 1.05) || !(b.xLeft < g.xLeft) ||
                !(std::fabs(b.xRight - g.xLeft) <= space) || !(b.xRight < g.xRight))
                continue;
            // The line goes on within a space of the letter's end, or ends
            // before it.
            // Runs of the line overlap it by a kern at most: a smaller line
            // drawn across the letters of a larger one is no letter of it.
            const double kern = kKernShare * lineSize;
            bool after = false, beyond = false, across = false;
            const auto [lineFrom, lineTo] = window(b.yBase - 1.0, b.yBase + 1.0);
            for (size_t m = lineFrom; m < lineTo && looks < kMostLooks; ++m, ++looks) {
                const QVExcelRunText& q = *runs[byBase[m]];
                const QVPDF_CTMInfo& h = q.ctmInfo();
                if (std::fabs(h.yBase - b.yBase) > QVExcelSortUtilities::sameLineTolerance(before, q))
                    continue;
                across = across || (h.xLeft < g.xRight - kern && h.xRight > g.xLeft + kern);
                if (&q == &before)
                    continue;
                if (h.xLeft > g.xLeft) {
                    beyond = true;
                    after = after || std::fabs(h.xLeft - g.xRight) <= space;
                }
            }
            if (!across && (after || (!beyond && size <= kScriptShare * lineSize))) {
                letter.setLineBase(b.yBase);
                break;
            }
        }
    }
}
