/*
 * Implements the state's out-of-line members: text-line moves, the turn put ahead of the text
 * matrix for each glyph, colour lookups, and applying a graphics-state dictionary. The current
 * path and the clip list live behind shared pointers that copies of the state share; each member
 * that changes one first copies it when another state still holds it, so a state saved by `q`
 * keeps what it had. An empty path or clip list is held as null and read through static empty
 * objects. The form box only narrows: each box entered is intersected with the one already in
 * force.
 */
#include "pdf/content/QVPDFRenderState.h"

#include "pdf/colour/QVPDFColorSpace.h"
#include "pdf/colour/QVPDFDeviceGrayColorSpace.h"
#include "pdf/content/QVPDFExtGState.h"
#include "pdf/font/QVPDFFont.h"

#include <algorithm>
#include <cmath>

namespace {
// Lets cgPath() return a reference while the state holds no path.
const platform::Path& emptyPath() {
    static const platform::Path empty;
    return empty;
}
const std::vector<QVPDFClipPath>& noClips() {
    static const std::vector<QVPDFClipPath> none;
    return none;
}
} // namespace

const QVPDFSerializedPath& QVPDFClipPath::noPath() {
    static const QVPDFSerializedPath none;
    return none;
}

// Both colour spaces start as device gray with black, as in every reader:
// content that never names a space and sets "1 sc" paints white.
QVPDFRenderState::QVPDFRenderState()
    : fillColorSpace_(QVPDFDeviceGrayColorSpace::shared()),
      strokeColorSpace_(QVPDFDeviceGrayColorSpace::shared()) {}

void QVPDFRenderState::setTextMatrix(const platform::AffineTransform& m, bool replaceLineMatrix) {
    textMatrix_ = m;
    if (replaceLineMatrix)
        lineMatrix_ = m;
}

platform::AffineTransform QVPDFRenderState::glyphTransform() const {
    platform::AffineTransform t =
        font_ ? font_->glyphOrientation() : platform::AffineTransform::identity();
    // A negative horizontal scaling mirrors glyphs across the vertical axis.
    if (horizontalScaling_ < 0)
        t = t.concat({-1, 0, 0, 1, 0, 0});
    if (font_ && font_->glyphsMayBeDrawnYDown()) {
        // Glyphs that a y-flipping font matrix would show mirrored are taken
        // as drawn with y down: upright, in the box the matrix turns below
        // the baseline, as viewers show them. Through a flipped text matrix
        // the same font reads upright as it is.
        const platform::AffineTransform way = t.concat(textMatrix_).concat(ctm_);
        // A negative determinant means the whole chain flips orientation. A font matrix flipping y
        // under identity text matrix and CTM gives -1, so the flip below applies; a text matrix
        // that flips too makes it +1, and the glyphs are left as they are.
        if (way.a * way.d - way.b * way.c < 0) {
            const double across = (font_->ascent() + font_->descent()) * fontSize_;
            // This maps y to across - y: the glyph is flipped back upright and moved up by the
            // font's ascent plus descent at this size.
            t = platform::AffineTransform{1, 0, 0, -1, 0, across}.concat(t);
        }
    }
    return t;
}

void QVPDFRenderState::translateTextPosition(platform::Size offset) {
    textMatrix_ = textMatrix_.translate(offset.width, offset.height);
}

void QVPDFRenderState::newLineWithLeading(double leading, double indent, bool save) {
    lineMatrix_ = lineMatrix_.translate(indent, leading);
    textMatrix_ = lineMatrix_;
    // The stored leading is the negated move, so newLine(), which moves by -leading_, repeats it:
    // a move of -12 stores 12, and newLine() moves by -12 again.
    if (save)
        leading_ = -leading;
}

QVPDFRGB QVPDFRenderState::currentFillRGBColor() const {
    // With no space this is a default QVPDFRGB.
    return fillColorSpace_ ? fillColorSpace_->getRGB(fillColor_) : QVPDFRGB{};
}

QVPDFRGB QVPDFRenderState::currentStrokeRGBColor() const {
    return strokeColorSpace_ ? strokeColorSpace_->getRGB(strokeColor_) : QVPDFRGB{};
}

const platform::Path& QVPDFRenderState::cgPath() const {
    return cgPath_ ? *cgPath_ : emptyPath();
}

// A use count above one means a copied state shares the path; changing it in place would change
// that state's path too.
platform::Path& QVPDFRenderState::mutableCgPath() {
    if (!cgPath_)
        cgPath_ = std::make_shared<platform::Path>();
    else if (cgPath_.use_count() > 1)
        cgPath_ = std::make_shared<platform::Path>(*cgPath_);
    return *cgPath_;
}

void QVPDFRenderState::setCgPath(const platform::Path& p) {
    // An empty path is stored as null, as resetCgPath() leaves it.
    cgPath_ = p.isEmpty() ? nullptr : std::make_shared<platform::Path>(p);
}

const std::vector<QVPDFClipPath>& QVPDFRenderState::clipBezierPaths() const {
    return clipBezierPaths_ ? *clipBezierPaths_ : noClips();
}

void QVPDFRenderState::setClipBezierPaths(std::vector<QVPDFClipPath> paths) {
    if (paths.empty())
        clipBezierPaths_.reset();
    else
        clipBezierPaths_ = std::make_shared<std::vector<QVPDFClipPath>>(std::move(paths));
}

bool QVPDFRenderState::fillsWithPattern() const {
    return fillColorSpace_ && fillColorSpace_->getMode() == QVPDFColorSpace::kPattern;
}

bool QVPDFRenderState::strokesWithPattern() const {
    return strokeColorSpace_ && strokeColorSpace_->getMode() == QVPDFColorSpace::kPattern;
}

std::optional<QVPDFRGB> QVPDFRenderState::pathFillRGBColor() const {
    // May be none: a pattern with no colour standing for it leaves the paint out.
    if (fillsWithPattern())
        return fillPatternRGB_;
    return currentFillRGBColor();
}

std::optional<QVPDFRGB> QVPDFRenderState::pathStrokeRGBColor() const {
    if (strokesWithPattern())
        return strokePatternRGB_;
    return currentStrokeRGBColor();
}

void QVPDFRenderState::enterFormBox(const platform::Rect& box) {
    const platform::Rect b = box.standardized();
    // A box that is no number bounds nothing.
    if (!std::isfinite(b.origin.x) || !std::isfinite(b.origin.y) || !std::isfinite(b.size.width) ||
        !std::isfinite(b.size.height))
        return;
    // The outermost form's box is taken as it is.
    if (!formBox_) {
        formBox_ = b;
        return;
    }
    const double x0 = std::max(formBox_->minX(), b.minX()),
                 y0 = std::max(formBox_->minY(), b.minY());
    const double x1 = std::min(formBox_->maxX(), b.maxX()),
                 y1 = std::min(formBox_->maxY(), b.maxY());
    // Disjoint boxes give a zero size rather than a negative one: for example (0,0,10,10) and
    // (20,20,5,5) give origin (20,20) and size (0,0), which leaves nothing visible.
    formBox_ = platform::Rect{{x0, y0}, {std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)}};
}

void QVPDFRenderState::clipState(const platform::Path& path, int32_t type) {
    if (path.isEmpty())
        return;
    auto serialized = QVPDFCGPathUtilities::NSArrayWithCGPath(path);
    // A path that cannot be serialized is not recorded as a clip.
    if (!serialized)
        return;
    // A list that another state shares is copied before it grows.
    if (!clipBezierPaths_)
        clipBezierPaths_ = std::make_shared<std::vector<QVPDFClipPath>>();
    else if (clipBezierPaths_.use_count() > 1)
        clipBezierPaths_ = std::make_shared<std::vector<QVPDFClipPath>>(*clipBezierPaths_);
    clipBezierPaths_->emplace_back(std::move(*serialized), type == kClipEvenOdd);
}

void QVPDFRenderState::setGraphicState(const QVPDFExtGState* state,
                                       const QVPDFFontCollection* fonts) {
    if (!state)
        return;
    const QVPDFExtGStateValue& v = state->gStateValue();
    if (v.LW)
        lineWidth_ = *v.LW;
    if (v.LC)
        lineCapStyle_ = *v.LC;
    if (v.LJ)
        lineJoinStyle_ = *v.LJ;
    if (v.ML)
        lineMiterLimit_ = *v.ML;
    // A dash phase counts only when a dash pattern comes with it.
    if (v.D) {
        lineDashPattern_ = *v.D;
        if (v.DPhase)
            lineDashPhase_ = *v.DPhase;
    }
    // The group's alpha from beginForm() scales this one: /CA 1 inside a group painted at 0.15
    // gives 0.15.
    if (v.CA)
        strokeAlpha_ = *v.CA * formStrokeAlpha_;
    if (v.ca)
        fillAlpha_ = *v.ca * formFillAlpha_;
    if (v.AIS)
        alphaFlag_ = *v.AIS;
    if (v.op)
        fillOverprint_ = *v.op;
    if (v.OP)
        strokeOverprint_ = *v.OP;
    if (v.SA)
        strokeAdjust_ = *v.SA;
    if (v.BM)
        blendMode_ = *v.BM;
    if (v.fontSize) {
        std::shared_ptr<const QVPDFFont> font = v.font;
        // A font the dictionary holds is used first; its resource name is looked up only without
        // one.
        if (!font && v.fontResourceName && fonts)
            font = fonts->fontNamed(*v.fontResourceName);
        if (font) {
            font_ = std::move(font);
            fontSize_ = *v.fontSize;
        }
    }
}
