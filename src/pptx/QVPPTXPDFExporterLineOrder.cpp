// Strings of one line drawn out of their order along it: they are shown in
// the order the line reads, each in the state it was drawn in, so that they
// fill one text box as the same line drawn in order does.

#include "pptx/QVPPTXPDFExporter.h"

#include "pdf/QVPDFLineOrder.h"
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
    // The text's axes on the slide: only level, upright text waits (its
    // baseline along x, its up toward the slide's top, within the snap);
    // turned and mirrored text keeps the order it came in. The string's
    // extent is that of its origins, measured once more by the box it joins.
    textTransforms(*s);
    const TextTransforms& t = axes();
    const platform::Point origin = t.origin, along = t.along, up = t.up;
    const double slant = std::tan(kRotationSnap * M_PI / 180.0);
    const double left = origin.x, right = nextTransforms(textOffset).nextOrigin.x;
    const bool level = along.x > 0 && std::fabs(along.y) <= slant * along.x && up.y < 0 &&
                       std::fabs(up.x) <= slant * -up.y;
    if (!level || !std::isfinite(left) || !std::isfinite(right) || !std::isfinite(origin.y) ||
        right < left) {
        showPendingTexts();
        showText(text, textOffset);
        return;
    }
    const double base = origin.y;
    const QVPDFFont* font = s->font().get();
    const double size = s->fontSize() * -up.y;
    const QVPDFRGB fill = s->currentFillRGBColor();
    const bool invisible = s->isTextInvisible();
    double wordSpace = 0;
    if (s->font()) {
        const double w =
            s->font()->widthOfSpace() * s->fontSize() * s->horizontalScaling() * along.x;
        wordSpace = std::isfinite(w) ? std::fabs(w) : 0;
    }
    auto fits = [&] {
        const PendingText& first = pendingTexts_.front();
        // The waiting strings have one look: each was the same as all before it.
        if (pendingTexts_.size() >= kMaxPendingTexts ||
            !(std::fabs(base - first.base) < kLineTolerance) || font != first.font ||
            size != first.size || !(fill == first.fill) || invisible != first.invisible)
            return false;
        // No string overlaps it by more than the rightmost end reaches past
        // its start (a difference only grows with what it is taken from).
        if (!(pendingRight_ - left > kLineTolerance))
            return true;
        for (const PendingText& p : pendingTexts_)
            if (std::min(right, p.right) - std::max(left, p.left) > kLineTolerance)
                return false;
        return true;
    };
    if (!pendingTexts_.empty() && !fits()) {
        // Showing the waiting strings makes their transforms.
        const TextTransforms mine = textTransforms_;
        showPendingTexts();
        textTransforms_ = mine;
    }
    PendingText& piece = pendingTexts_.emplace_back();
    piece.transforms = textTransforms_;
    piece.text = text;
    piece.offset = textOffset;
    piece.left = left;
    piece.right = right;
    piece.base = base;
    piece.wordSpace = wordSpace;
    piece.font = font;
    piece.size = size;
    piece.fill = fill;
    piece.invisible = invisible;
    piece.state = copyOfState(*s);
    pendingRight_ = pendingTexts_.size() == 1 ? right : std::max(pendingRight_, right);
}

QVOverprintIndex::Verdict QVPPTXPDFExporter::judgeOverprint(const std::u16string& text,
                                                            platform::Size textOffset) {
    const QVPDFRenderState* s =
        renderingStateStack() ? renderingStateStack()->topRenderingState() : nullptr;
    // Invisible text (a scan's recognised layer) is neither judged nor a
    // judge: the visible glyphs under it are not copies of it.
    if (!s || text.empty() || s->isTextInvisible() || !pdfConverter_ ||
        !pdfConverter_->currentPage())
        return {};
    textTransforms(*s);
    const TextTransforms& t = axes();
    const platform::Point origin = t.origin, along = t.along, up = t.up;
    const double slant = std::tan(kRotationSnap * M_PI / 180.0);
    const double scale = t.scale;
    const double right = nextTransforms(textOffset).nextOrigin.x;
    const bool level = along.x > 0 && std::fabs(along.y) <= slant * along.x && up.y < 0 &&
                       std::fabs(up.x) <= slant * -up.y;
    if (!level || !std::isfinite(origin.x) || !std::isfinite(right) || !std::isfinite(origin.y))
        return {};
    // The look as the run's properties have it: the size to the half point
    // and the fill colour.
    const double shown = std::fabs(s->fontSize()) * scale;
    const QVPDFRGB c = s->currentFillRGBColor();
    return overprints_.judge(
        {text, origin.x, right, right, origin.y},
        QVOverprintIndex::lookOf(std::nearbyint(shown * 2.0) / 2.0, c.r, c.g, c.b));
}

std::unique_ptr<QVPDFRenderState> QVPPTXPDFExporter::copyOfState(const QVPDFRenderState& s) {
    if (spareStates_.empty())
        return std::make_unique<QVPDFRenderState>(s);
    std::unique_ptr<QVPDFRenderState> copy = std::move(spareStates_.back());
    spareStates_.pop_back();
    *copy = s;
    return copy;
}

void QVPPTXPDFExporter::keepSpareState(std::unique_ptr<QVPDFRenderState> state) {
    if (!state || spareStates_.size() >= kMaxPendingTexts)
        return;
    // A spare shares no path or clip list: the page's states would copy
    // theirs before changing them.
    state->resetCgPath();
    state->setClipBezierPaths({});
    spareStates_.push_back(std::move(state));
}

void QVPPTXPDFExporter::releaseHeldText() {
    if (!heldText_)
        return;
    const std::unique_ptr<PendingText> held = std::move(heldText_);
    const std::shared_ptr<RenderingStateStack>& stack = renderingStateStack();
    if (!stack || !held->state) {
        queueText(held->text, held->offset);
        return;
    }
    stack->saveRenderingState(std::move(held->state));
    queueText(held->text, held->offset);
    stack->restoreRenderingState();
}

void QVPPTXPDFExporter::showPendingTexts() {
    releaseHeldText();
    if (pendingTexts_.empty())
        return;
    // The list's room is kept for the next line.
    std::vector<PendingText> pieces;
    pieces.swap(pendingTexts_);
    std::vector<QVPDFLinePiece> extents;
    extents.reserve(pieces.size());
    for (const PendingText& p : pieces)
        extents.push_back({p.left, p.right, p.wordSpace});
    const std::vector<size_t> order = QVPDF_LineReadingOrder(extents, kLineTolerance);
    // Each string is shown in the state it was drawn in, put on top of the
    // page's states for the while.
    const std::shared_ptr<RenderingStateStack>& stack = renderingStateStack();
    for (size_t i : order) {
        if (!stack || !pieces[i].state) {
            showText(pieces[i].text, pieces[i].offset);
            continue;
        }
        stack->saveRenderingState(std::move(pieces[i].state));
        // Made for this state when it was queued (checked again when used).
        textTransforms_ = std::move(pieces[i].transforms);
        showText(pieces[i].text, pieces[i].offset);
        keepSpareState(stack->restoreRenderingState());
    }
    pieces.clear();
    if (pendingTexts_.empty())
        pendingTexts_.swap(pieces);
}
