// Pieces of one line drawn out of their order along it: they are taken in the
// order the line reads, so that they join as the same line drawn in order does.

#include "excel/QVExcelPDFExporter.h"
#include "pdf/QVPDFLineOrder.h"

#include <algorithm>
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
        takePiece(piece);
        return;
    }
    const QVPDF_CTMInfo& g = piece.run->ctmInfo();
    auto fits = [&] {
        const QVPDF_CTMInfo& first = linePieces_.front().run->ctmInfo();
        if (!(std::fabs(g.yBase - first.yBase) < kLineTolerance))
            return false;
        const LinePiece* look = nullptr; // the first piece with text
        for (const LinePiece& p : linePieces_) {
            const QVPDF_CTMInfo& h = p.run->ctmInfo();
            // A glyph over another (an accent, a copy for a faked bold, a
            // kerned-back sign) keeps the order it was drawn in.
            if (std::min(g.xRight, h.xRight) - std::max(g.xLeft, h.xLeft) > kLineTolerance)
                return false;
            if (!look && !p.blank)
                look = &p;
        }
        // The pieces with text queued share one look (each was compared with
        // those before it, and the comparison is an equality): comparing
        // with one of them is comparing with all.
        return piece.blank || !look || look->run->rPr().isEqualToRPr(piece.run->rPr());
    };
    if (!linePieces_.empty() && (linePieces_.size() >= kMaxLinePieces || !fits()))
        takeLinePieces();
    linePieces_.push_back(std::move(piece));
}

void QVExcelPDFExporter::takeLinePieces() {
    std::vector<LinePiece> pieces = std::move(linePieces_);
    linePieces_.clear();
    std::vector<QVPDFLinePiece> extents;
    extents.reserve(pieces.size());
    for (const LinePiece& p : pieces)
        extents.push_back({p.run->ctmInfo().xLeft, p.run->ctmInfo().xRight, p.wordSpace});
    for (size_t i : QVPDF_LineReadingOrder(extents, kLineTolerance))
        takePiece(pieces[i]);
}
