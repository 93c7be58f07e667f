/*
 * Puts one line's pieces in reading order. When each piece starts after the one before it ends
 * (less the tolerance), the drawing order is kept. Otherwise the pieces are sorted by left edge
 * and grouped into stretches of close neighbours, and the stretches are ordered by their
 * earliest-drawn piece.
 */
#include "pdf/QVPDFLineOrder.h"

#include <algorithm>
#include <numeric>

std::vector<size_t> QVPDF_LineReadingOrder(const std::vector<QVPDFLinePiece>& pieces,
                                           double tolerance) {
    std::vector<size_t> order(pieces.size());
    std::iota(order.begin(), order.end(), size_t{0});
    bool inOrder = true;
    for (size_t i = 1; i < pieces.size() && inOrder; ++i)
        inOrder = pieces[i].left > pieces[i - 1].right - tolerance;
    if (inOrder)
        return order;
    std::vector<size_t> along = order;
    std::stable_sort(along.begin(), along.end(),
                     [&](size_t a, size_t b) { return pieces[a].left < pieces[b].left; });
    struct Stretch {
        size_t firstDrawn, begin, end; // along[begin, end)
    };
    std::vector<Stretch> stretches;
    for (size_t k = 0; k < along.size(); ++k) {
        const QVPDFLinePiece& p = pieces[along[k]];
        if (k > 0) {
            const QVPDFLinePiece& before = pieces[along[k - 1]];
            // Example: before.right is 10, p.left is 13, the word spaces are 2 and 3, and the
            // tolerance is 1. The gap of 3 is less than 4, so the pieces join.
            if (p.left - before.right < std::max(before.wordSpace, p.wordSpace) + tolerance) {
                stretches.back().end = k + 1;
                stretches.back().firstDrawn = std::min(stretches.back().firstDrawn, along[k]);
                continue;
            }
        }
        // A wider gap starts a new stretch, whose first drawn piece is this one.
        stretches.push_back({along[k], k, k + 1});
    }
    std::stable_sort(stretches.begin(), stretches.end(), [](const Stretch& a, const Stretch& b) {
        return a.firstDrawn < b.firstDrawn;
    });
    order.clear();
    for (const Stretch& s : stretches)
        for (size_t k = s.begin; k < s.end; ++k)
            order.push_back(along[k]);
    return order;
}
