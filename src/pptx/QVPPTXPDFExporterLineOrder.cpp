// Strings of one line drawn out of their order along it: they are shown in
// the order the line reads, each in the state it was drawn in, so that they
// fill one text box as the same line drawn in order does.

#include "pptx/QVPPTXPDFExporter.h"

#include "pdf/content/RenderingStateStack.h"
#include "pdf/font/QVPDFFont.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Strings on baselines closer than this are on one line; strings overlapping
// by more than this are drawn over each other; a gap within this of nothing
// or of a word space continues a string (points).
constexpr double kLineTolerance = 1.0;

} // namespace

void QVPPTXPDFExporter::queueText(const std::u16string& text, platform::Size textOffset) {
    const QVPDFRenderState* s =
        renderingStateStack() ? renderingStateStack()->topRenderingState() : nullptr;
    if (!s || text.empty() || !pdfConverter_ || !pdfConverter_->currentPage()) {
        showPendingTexts();
        showText(text, textOffset);
        return;
    }
    const double ascent = s->font() ? s->font()->ascent() : 0;
    const double descent = s->font() ? s->font()->descent() : 0;
    const QVPDF_CTMInfo g =
        QVPDF_CTMInfoMake(s->fontSize(), ascent, descent, currentDisplayTextTransform());
    const QVPDF_CTMInfo end =
        QVPDF_CTMInfoMake(s->fontSize(), ascent, descent, nextDisplayTextTransform(textOffset));
    // Only level, upright text waits: turned text keeps the order it came in.
    const bool level = !g.flip && (g.rotation < kRotationSnap || g.rotation > 360 - kRotationSnap);
    const double left = g.topLeft.x, right = end.topLeft.x;
    if (!level || !std::isfinite(left) || !std::isfinite(right) || !std::isfinite(g.yBase) ||
        right < left) {
        showPendingTexts();
        showText(text, textOffset);
        return;
    }
    PendingText piece;
    piece.text = text;
    piece.offset = textOffset;
    piece.left = left;
    piece.right = right;
    piece.base = g.yBase;
    piece.rPr = currentRProperty();
    if (s->font()) {
        const platform::Size w = convertToDisplaySpaceWidth(s->font()->widthOfSpace() *
                                                            s->fontSize() * s->horizontalScaling());
        piece.wordSpace = std::isfinite(w.width) ? std::fabs(w.width) : 0;
    }
    auto fits = [&] {
        if (pendingTexts_.size() >= kMaxPendingTexts ||
            !(std::fabs(piece.base - pendingTexts_.front().base) < kLineTolerance))
            return false;
        for (const PendingText& p : pendingTexts_)
            if (std::min(piece.right, p.right) - std::max(piece.left, p.left) > kLineTolerance ||
                !QVPPTX_RunPrIsEqual(piece.rPr, p.rPr))
                return false;
        return true;
    };
    if (!pendingTexts_.empty() && !fits())
        showPendingTexts();
    piece.state = std::make_shared<const QVPDFRenderState>(*s);
    pendingTexts_.push_back(std::move(piece));
}

void QVPPTXPDFExporter::showPendingTexts() {
    if (pendingTexts_.empty())
        return;
    std::vector<PendingText> pieces = std::move(pendingTexts_);
    pendingTexts_.clear();
    std::vector<size_t> order(pieces.size());
    std::iota(order.begin(), order.end(), size_t{0});
    bool inOrder = true;
    for (size_t i = 1; i < pieces.size() && inOrder; ++i)
        inOrder = pieces[i].left > pieces[i - 1].right - kLineTolerance;
    if (!inOrder) {
        // Along the line; stretches part where a gap is wider than a word space.
        std::vector<size_t> along = order;
        std::stable_sort(along.begin(), along.end(),
                         [&](size_t a, size_t b) { return pieces[a].left < pieces[b].left; });
        struct Stretch {
            size_t firstDrawn, begin, end; // along[begin, end)
        };
        std::vector<Stretch> stretches;
        for (size_t k = 0; k < along.size(); ++k) {
            const PendingText& p = pieces[along[k]];
            if (k > 0) {
                const PendingText& before = pieces[along[k - 1]];
                if (p.left - before.right <
                    std::max(before.wordSpace, p.wordSpace) + kLineTolerance) {
                    stretches.back().end = k + 1;
                    stretches.back().firstDrawn = std::min(stretches.back().firstDrawn, along[k]);
                    continue;
                }
            }
            stretches.push_back({along[k], k, k + 1});
        }
        std::stable_sort(
            stretches.begin(), stretches.end(),
            [](const Stretch& a, const Stretch& b) { return a.firstDrawn < b.firstDrawn; });
        order.clear();
        for (const Stretch& s : stretches)
            for (size_t k = s.begin; k < s.end; ++k)
                order.push_back(along[k]);
    }
    // Each string is shown in the state it was drawn in, put on top of the
    // page's states for the while.
    const std::shared_ptr<RenderingStateStack>& stack = renderingStateStack();
    for (size_t i : order) {
        if (!stack) {
            showText(pieces[i].text, pieces[i].offset);
            continue;
        }
        stack->saveRenderingState(std::make_unique<QVPDFRenderState>(*pieces[i].state));
        showText(pieces[i].text, pieces[i].offset);
        stack->restoreRenderingState();
    }
}
