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

// The runs of a page with a finite box, by baseline, and the runs whose
// baselines lie in a stretch of it.
class ByBase {
public:
    explicit ByBase(const QVExcelLoweredLetters::RunList& runs) : runs_(runs) {
        order_.reserve(runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            const QVPDF_CTMInfo& g = runs[i]->ctmInfo();
            if (std::isfinite(g.yBase) && std::isfinite(g.xLeft) && std::isfinite(g.xRight))
                order_.push_back(i);
        }
        std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
            return runs[a]->ctmInfo().yBase < runs[b]->ctmInfo().yBase;
        });
    }
    size_t size() const { return order_.size(); }
    QVExcelRunText& at(size_t p) const { return *runs_[order_[p]]; }
    // Positions of the runs whose baselines lie in [low, high].
    std::pair<size_t, size_t> window(double low, double high) const {
        auto first = std::partition_point(order_.begin(), order_.end(), [&](size_t i) {
            return runs_[i]->ctmInfo().yBase < low;
        });
        auto last = std::partition_point(first, order_.end(), [&](size_t i) {
            return runs_[i]->ctmInfo().yBase <= high;
        });
        return {static_cast<size_t>(first - order_.begin()),
                static_cast<size_t>(last - order_.begin())};
    }
    // Whether runs of the letter's own baseline stand within `space` beside
    // it (it is then a line); true too once `looks` runs out.
    bool hasLineBeside(const QVExcelRunText& letter, double space, size_t& looks) const {
        const QVPDF_CTMInfo& g = letter.ctmInfo();
        const auto [from, to] = window(g.yBase - 1.0, g.yBase + 1.0);
        for (size_t p = from; p < to && looks < kMostLooks; ++p, ++looks) {
            const QVExcelRunText& q = at(p);
            if (&q == &letter)
                continue;
            const QVPDF_CTMInfo& h = q.ctmInfo();
            if ((h.xRight >= g.xLeft - space && h.xLeft < g.xLeft) ||
                (h.xLeft <= g.xRight + space && h.xLeft > g.xLeft))
                return true;
        }
        return looks >= kMostLooks;
    }

private:
    const QVExcelLoweredLetters::RunList& runs_;
    std::vector<size_t> order_;
};

} // namespace

void QVExcelLoweredLetters::attach(const RunList& runs) {
    const ByBase byBase(runs);
    auto window = [&](double low, double high) { return byBase.window(low, high); };
    for (size_t k = 0; k < byBase.size(); ++k) {
        QVExcelRunText& letter = byBase.at(k);
        const QVPDF_CTMInfo& g = letter.ctmInfo();
        const double size = sizeOf(letter);
        // Letters and digits: a lowered sign, bracket or radical is a piece
        // of a formula set on several levels.
        if (!(size > 0) || !platform::isLettersOrDigits(letter.text()))
            continue;
        // Runs of the letter's own baseline close beside it: it is a line.
        size_t looks = 0;
        if (byBase.hasLineBeside(letter, kSpaceShare * size, looks))
            continue;
        // A run of the line above whose end lies within a space of the
        // letter's start.
        const auto [from, to] = window(g.yBase - kMostDrop * size, g.yBase);
        for (size_t p = from; p < to && looks < kMostLooks; ++p, ++looks) {
            const QVExcelRunText& before = byBase.at(p);
            const QVPDF_CTMInfo& b = before.ctmInfo();
            // The run's place first: most runs of the lines above stand
            // elsewhere on the page.
            if (!(b.xLeft < g.xLeft) || !(b.xRight < g.xRight))
                continue;
            const double lineSize = sizeOf(before);
            const double space = kSpaceShare * lineSize;
            const double drop = g.yBase - b.yBase;
            if (!(std::fabs(b.xRight - g.xLeft) <= space) ||
                !(drop > QVExcelSortUtilities::sameLineTolerance(before, letter)) ||
                !(drop > kLeastDropShare * size) || !(size <= lineSize * 1.05))
                continue;
            // The line goes on within a space of the letter's end, or the
            // letter is a script, whatever stands after it on the line (a
            // justified line's stretched space, a formula's number).
            // Runs of the line overlap it by a kern at most: a smaller line
            // drawn across the letters of a larger one is no letter of it.
            const double kern = kKernShare * lineSize;
            bool after = false, across = false;
            const auto [lineFrom, lineTo] = window(b.yBase - 1.0, b.yBase + 1.0);
            for (size_t m = lineFrom; m < lineTo && looks < kMostLooks; ++m, ++looks) {
                const QVExcelRunText& q = byBase.at(m);
                const QVPDF_CTMInfo& h = q.ctmInfo();
                if (std::fabs(h.yBase - b.yBase) > QVExcelSortUtilities::sameLineTolerance(before, q))
                    continue;
                across = across || (h.xLeft < g.xRight - kern && h.xRight > g.xLeft + kern);
                if (&q == &before)
                    continue;
                if (h.xLeft > g.xLeft)
                    after = after || std::fabs(h.xLeft - g.xRight) <= space;
            }
            if (!across && (after || size <= kScriptShare * lineSize)) {
                letter.setLineBase(b.yBase);
                break;
            }
        }
    }
}

void QVExcelLoweredLetters::attachRaised(const RunList& runs) {
    const ByBase byBase(runs);
    for (size_t k = 0; k < byBase.size(); ++k) {
        QVExcelRunText& letter = byBase.at(k);
        const QVPDF_CTMInfo& g = letter.ctmInfo();
        const double size = sizeOf(letter);
        if (!std::isnan(letter.lineBase()) || letter.text().size() > kMostRaisedLength ||
            !(size > 0) || !platform::isLettersOrDigits(letter.text()))
            continue;
        size_t looks = 0;
        if (byBase.hasLineBeside(letter, kSpaceShare * size, looks))
            continue;
        // A run of the line below whose end lies within a space of the
        // letter's start; the line is larger than the letter, so its rise is
        // less than twice the letter's size.
        const auto [from, to] = byBase.window(g.yBase, g.yBase + 2 * size);
        for (size_t p = from; p < to && looks < kMostLooks; ++p, ++looks) {
            const QVExcelRunText& before = byBase.at(p);
            const QVPDF_CTMInfo& b = before.ctmInfo();
            if (!(b.xLeft < g.xLeft) || !(b.xRight < g.xRight))
                continue;
            const double lineSize = sizeOf(before);
            const double rise = b.yBase - g.yBase;
            if (!std::isnan(before.lineBase()) ||
                !(rise > QVExcelSortUtilities::sameLineTolerance(before, letter)) ||
                !(rise > kLeastDropShare * size) || !(rise <= kMostRiseShare * lineSize) ||
                !(size <= kScriptShare * lineSize) || !(b.xLeft < g.xLeft) ||
                !(std::fabs(b.xRight - g.xLeft) <= kSpaceShare * lineSize) ||
                !(b.xRight < g.xRight))
                continue;
            // Letters of the line may be kerned under it (the LaTeX logo's L
            // and T), but a run of the line reaching past it on both sides
            // holds it among its letters: another line drawn across it.
            const double kern = kKernShare * lineSize;
            bool across = false;
            const auto [lineFrom, lineTo] = byBase.window(b.yBase - 1.0, b.yBase + 1.0);
            for (size_t m = lineFrom; m < lineTo && !across && looks < kMostLooks; ++m, ++looks) {
                const QVPDF_CTMInfo& h = byBase.at(m).ctmInfo();
                across = std::fabs(h.yBase - b.yBase) <=
                             QVExcelSortUtilities::sameLineTolerance(before, byBase.at(m)) &&
                         h.xLeft < g.xLeft - kern && h.xRight > g.xRight + kern;
            }
            if (!across) {
                letter.setLineBase(b.yBase);
                break;
            }
        }
    }
}
