// Pieces of one line drawn out of their order along it: they are taken in the
// order the line reads, so that they join as the same line drawn in order does.

#include "excel/QVExcelPDFExporter.h"
#include "pdf/QVPDFLineOrder.h"
#include "pdf/QVPDFTextMarks.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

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
        takePiece(piece, true);
        return;
    }
    const QVPDF_CTMInfo& g = piece.run->ctmInfo();
    auto fits = [&] {
        const QVPDF_CTMInfo& first = linePieces_.front().run->ctmInfo();
        if (!(std::fabs(g.yBase - first.yBase) < kLineTolerance))
            return false;
        // A glyph over another (an accent, a copy for a faked bold, a
        // kerned-back sign) keeps the order it was drawn in. No queued piece
        // overlaps it by more than the tolerance when they all end before it
        // starts, or all start after it ends, within the tolerance: the
        // overlap of each is at most that much.
        if (!(queuedRight_ - g.xLeft <= kLineTolerance) &&
            !(g.xRight - queuedLeft_ <= kLineTolerance)) {
            for (const LinePiece& p : linePieces_) {
                const QVPDF_CTMInfo& h = p.run->ctmInfo();
                if (std::min(g.xRight, h.xRight) - std::max(g.xLeft, h.xLeft) > kLineTolerance)
                    return false;
            }
        }
        // The pieces with text queued share one look (each was compared with
        // those before it, and the comparison is an equality): comparing
        // with the first of them is comparing with all.
        return piece.blank || queuedLook_ >= linePieces_.size() ||
               linePieces_[queuedLook_].run->rPr().isEqualToRPr(piece.run->rPr());
    };
    if (!linePieces_.empty() && (linePieces_.size() >= kMaxLinePieces || !fits()))
        takeLinePieces();
    if (linePieces_.empty()) {
        queuedLeft_ = g.xLeft;
        queuedRight_ = g.xRight;
        queuedLook_ = SIZE_MAX;
    } else {
        queuedLeft_ = std::min(queuedLeft_, g.xLeft);
        queuedRight_ = std::max(queuedRight_, g.xRight);
    }
    if (!piece.blank && queuedLook_ == SIZE_MAX)
        queuedLook_ = linePieces_.size();
    linePieces_.push_back(std::move(piece));
}

void QVExcelPDFExporter::takeLinePieces() {
    if (linePieces_.empty())
        return;
    // The waiting pieces go to the spare storage, so that the queue keeps
    // its capacity (taking a piece may queue nothing, but stays safe if it does).
    std::vector<LinePiece> pieces = std::move(takenPieces_);
    pieces.clear();
    pieces.swap(linePieces_);
    pieceExtents_.clear();
    for (const LinePiece& p : pieces)
        pieceExtents_.push_back({p.run->ctmInfo().xLeft, p.run->ctmInfo().xRight, p.wordSpace});
    const std::vector<size_t> order = QVPDF_LineReadingOrder(pieceExtents_, kLineTolerance);
    // A nonspacing mark drawn before its word joins the glyph it stands over
    // wherever that glyph comes in the line: right-to-left text puts what is
    // drawn after the word (a blank, the next word) at its left, taken first.
    if (heldMark_ && qvpdf_marks::isMarkText(heldMark_->run->text(), heldMark_->run->textWidth()))
        for (size_t i : order)
            if (!pieces[i].blank && foldHeldMarkInto(*pieces[i].run))
                break;
    for (size_t i : order)
        takePiece(pieces[i], false);
    // The runs that joined others are no one's now: they make the next pieces.
    for (LinePiece& p : pieces)
        if (p.run.use_count() == 1 && spareRuns_.size() < kMaxSpareRuns)
            spareRuns_.push_back(std::move(p.run));
    pieces.clear();
    takenPieces_ = std::move(pieces);
}
