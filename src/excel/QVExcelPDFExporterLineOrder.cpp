// Pieces of one line drawn out of their order along it: they are taken in the
// order the line reads, so that they join as the same line drawn in order does.

#include "excel/QVExcelPDFExporter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Pieces on baselines closer than this are on one line; pieces overlapping
// by more than this are drawn over each other; a gap within this of nothing
// or of a word space continues a piece (points, as the capture's joins).
constexpr double kLineTolerance = 1.0;

} // namespace

void QVExcelPDFExporter::queueLinePiece(LinePiece piece) {
    // A mark (an accent, the slash of "not equal", an arrow's hook) finds
    // its glyph by the order it was drawn in: it waits for nothing.
    if (isMark(*piece.run)) {
        takeLinePieces();
        takePiece(piece);
        return;
    }
    const QVPDF_CTMInfo& g = piece.run->ctmInfo();
    auto fits = [&] {
        const QVPDF_CTMInfo& first = linePieces_.front().run->ctmInfo();
        if (!(std::fabs(g.yBase - first.yBase) < kLineTolerance))
            return false;
        for (const LinePiece& p : linePieces_) {
            const QVPDF_CTMInfo& h = p.run->ctmInfo();
            // A glyph over another (an accent, a copy for a faked bold, a
            // kerned-back sign) keeps the order it was drawn in.
            if (std::min(g.xRight, h.xRight) - std::max(g.xLeft, h.xLeft) > kLineTolerance)
                return false;
            if (!piece.blank && !p.blank && !p.run->rPr().isEqualToRPr(piece.run->rPr()))
                return false;
        }
        return true;
    };
    if (!linePieces_.empty() && (linePieces_.size() >= kMaxLinePieces || !fits()))
        takeLinePieces();
    linePieces_.push_back(std::move(piece));
}

void QVExcelPDFExporter::takeLinePieces() {
    std::vector<LinePiece> pieces = std::move(linePieces_);
    linePieces_.clear();
    bool inOrder = true;
    for (size_t i = 1; i < pieces.size() && inOrder; ++i)
        inOrder =
            pieces[i].run->ctmInfo().xLeft > pieces[i - 1].run->ctmInfo().xRight - kLineTolerance;
    if (inOrder) {
        for (const LinePiece& p : pieces)
            takePiece(p);
        return;
    }
    // Along the line; stretches part where a gap is wider than a word space.
    std::vector<size_t> along(pieces.size());
    std::iota(along.begin(), along.end(), size_t{0});
    std::stable_sort(along.begin(), along.end(), [&](size_t a, size_t b) {
        return pieces[a].run->ctmInfo().xLeft < pieces[b].run->ctmInfo().xLeft;
    });
    struct Stretch {
        size_t firstDrawn, begin, end; // along[begin, end)
    };
    std::vector<Stretch> stretches;
    for (size_t k = 0; k < along.size(); ++k) {
        const LinePiece& p = pieces[along[k]];
        if (k > 0) {
            const LinePiece& before = pieces[along[k - 1]];
            const double gap = p.run->ctmInfo().xLeft - before.run->ctmInfo().xRight;
            const double space = std::max(before.wordSpace, p.wordSpace);
            if (gap < space + kLineTolerance) {
                stretches.back().end = k + 1;
                stretches.back().firstDrawn = std::min(stretches.back().firstDrawn, along[k]);
                continue;
            }
        }
        stretches.push_back({along[k], k, k + 1});
    }
    std::stable_sort(stretches.begin(), stretches.end(), [](const Stretch& a, const Stretch& b) {
        return a.firstDrawn < b.firstDrawn;
    });
    for (const Stretch& s : stretches)
        for (size_t k = s.begin; k < s.end; ++k)
            takePiece(pieces[along[k]]);
}
