// Path construction, painting and clipping.
#include "pdf/content/QVPDFConentParserOperators.h"

using platform::PdfScanner;
using platform::Point;
using O = QVPDFConentParser::Operators;

namespace {
// Returns the current state's path for the construction operators to extend in place, or null when
// no rendering state exists, so those operators then do nothing.
platform::Path* pathOf(void* info) {
    QVPDFRenderState* st = O::parser(info).currentRenderingState();
    return st ? &st->mutableCgPath() : nullptr;
}
} // namespace

// Reports the path (an empty one paints nothing), then applies a clip that W
// or W* requested for it, and starts a new path.
void O::paint(QVPDFConentParser& p, bool close, bool evenOdd, bool stroke, bool fill) {
    // A string held back for the one after it is reported first, so the delegate gets text and
    // paths in the order the stream gives them.
    settleHeldString(p);
    QVPDFRenderState* st = p.currentRenderingState();
    if (!st)
        return;
    // The fill rule is set on the state before the report, so the delegate reads the rule that
    // belongs to this path.
    st->setUsesEvenOddFillRule(evenOdd);
    if (close && !st->cgPath().isEmpty())
        st->mutableCgPath().closeSubpath();
    // An empty path is not reported, but a pending W or W* clip below is still applied and the
    // path is still reset.
    if (QVPDFConentParserDelegate* d = painter(p); d && !st->cgPath().isEmpty()) {
        // The delegate gets its own copy: the state may change under it.
        platform::Path painted = st->cgPath();
        d->didScanPath(p, painted, stroke, fill);
        // The report may change the rendering state stack, so the state is fetched again and the
        // earlier pointer is not used.
        st = p.currentRenderingState();
        if (!st)
            return;
    }
    if (st->clip() != QVPDFRenderState::kClipNone) {
        // The clip is applied after the path is painted, with the path in CTM-transformed form.
        // Clearing the mark keeps the next path from clipping too.
        st->clipState(st->cgPath().transformed(st->ctm()), st->clip());
        st->setClip(QVPDFRenderState::kClipNone);
    }
    st->resetCgPath();
}

// Arguments are close, even-odd, stroke and fill: the lowercase b forms close first, starred forms
// use even-odd, and f and F do the same.
void O::b(PdfScanner&, void* info) {
    paint(parser(info), true, false, true, true);
}
void O::B(PdfScanner&, void* info) {
    paint(parser(info), false, false, true, true);
}
void O::bstar(PdfScanner&, void* info) {
    paint(parser(info), true, true, true, true);
}
void O::Bstar(PdfScanner&, void* info) {
    paint(parser(info), false, true, true, true);
}
void O::f(PdfScanner&, void* info) {
    paint(parser(info), false, false, false, true);
}
void O::F(PdfScanner&, void* info) {
    paint(parser(info), false, false, false, true);
}
void O::fstar(PdfScanner&, void* info) {
    paint(parser(info), false, true, false, true);
}
void O::s(PdfScanner&, void* info) {
    paint(parser(info), true, false, true, false);
}
void O::S(PdfScanner&, void* info) {
    paint(parser(info), false, false, true, false);
}

// Ends the path without painting; the clip it was marked for is recorded.
void O::n(PdfScanner&, void* info) {
    QVPDFRenderState* st = parser(info).currentRenderingState();
    if (!st)
        return;
    // Unlike paint, n records the clip even for an empty path, since nothing checks for emptiness
    // here.
    if (st->clip() != QVPDFRenderState::kClipNone)
        st->clipState(st->cgPath().transformed(st->ctm()), st->clip());
    st->setClip(QVPDFRenderState::kClipNone);
    st->resetCgPath();
}

// W and W* only mark the path; the clip takes effect when a painting operator or n ends it.
void O::W(PdfScanner&, void* info) {
    if (QVPDFRenderState* st = parser(info).currentRenderingState())
        st->setClip(QVPDFRenderState::kClipNonZero);
}

void O::Wstar(PdfScanner&, void* info) {
    if (QVPDFRenderState* st = parser(info).currentRenderingState())
        st->setClip(QVPDFRenderState::kClipEvenOdd);
}

void O::re(PdfScanner& s, void* info) {
    double r[4];
    // When the operands cannot be popped as reals, the operator adds nothing to the path.
    if (!popReals(s, r, 4))
        return;
    if (platform::Path* path = pathOf(info))
        path->addRect({{r[0], r[1]}, {r[2], r[3]}});
}

void O::m(PdfScanner& s, void* info) {
    double p[2];
    if (!popReals(s, p, 2))
        return;
    if (platform::Path* path = pathOf(info))
        path->moveTo({p[0], p[1]});
}

void O::l(PdfScanner& s, void* info) {
    double p[2];
    if (!popReals(s, p, 2))
        return;
    if (platform::Path* path = pathOf(info))
        path->lineTo({p[0], p[1]});
}

void O::h(PdfScanner&, void* info) {
    QVPDFRenderState* st = parser(info).currentRenderingState();
    // Closing is skipped on an empty path.
    if (st && !st->cgPath().isEmpty())
        st->mutableCgPath().closeSubpath();
}

void O::c(PdfScanner& s, void* info) {
    double p[6];
    if (!popReals(s, p, 6))
        return;
    if (platform::Path* path = pathOf(info))
        path->curveTo({p[0], p[1]}, {p[2], p[3]}, {p[4], p[5]});
}

// First control point at the current point; without one there is no curve.
void O::v(PdfScanner& s, void* info) {
    double p[4];
    if (!popReals(s, p, 4))
        return;
    QVPDFRenderState* st = parser(info).currentRenderingState();
    Point current;
    // Unlike c and y, v drops its curve when there is no state or current point, because it cannot
    // place the first control point.
    if (!st || !st->cgPath().currentPoint(current))
        return;
    st->mutableCgPath().curveTo(current, {p[0], p[1]}, {p[2], p[3]});
}

// Second control point at the end point.
void O::y(PdfScanner& s, void* info) {
    double p[4];
    if (!popReals(s, p, 4))
        return;
    // The end point doubles as the second control point, so p[2], p[3] is passed twice.
    if (platform::Path* path = pathOf(info))
        path->curveTo({p[0], p[1]}, {p[2], p[3]}, {p[2], p[3]});
}
