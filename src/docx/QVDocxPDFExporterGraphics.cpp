// Painted paths and images of QVDocxPDFExporter: each becomes a floating
// shape or picture of the page, behind the text until the page end finds
// nothing painted later over it.
#include "docx/QVDocxPDFExporter.h"

#include "docx/QVDocxDrawCounters.h"
#include "docx/QVDocxPage.h"
#include "docx/QVDocxPathClip.h"
#include "docx/QVDocxRunImage.h"
#include "docx/QVDocxRunPath.h"
#include "pdf/QVPDFCGPathUtilities.h"
#include "pdf/content/QVPDFConentParser.h"
#include "pdf/content/QVPDFRenderState.h"
#include "pdf/content/RenderingStateStack.h"
#include "pdf/xobject/QVPDFImageXObject.h"

#include <cmath>

namespace {

// Shapes one page may hold: drawings of hundreds of thousands of strokes
// (maps, plots) would make a document no reader opens; the rest of such a
// page's paths are left out.
constexpr size_t kMaxPathsPerPage = 20'000;

platform::Rect intersection(const platform::Rect& a, const platform::Rect& b) {
    const double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    const double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    return {{x0, y0}, {std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)}};
}

bool isFinite(const platform::Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

// The tight box of the drawn outline: a curve's control points do not widen it.
platform::Rect outlineBox(const platform::Path& path) {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    auto add = [&](platform::Point p) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    };
    // The points the outline passes through first; a curve lies within its
    // control points' hull, so one whose control points lie in their box
    // (as in most glyphs, whose extremes are points of the outline) cannot
    // widen it and need not be sampled.
    for (const platform::PathElement& e : path.elements()) {
        switch (e.type) {
        case platform::PathElementType::MoveTo:
        case platform::PathElementType::LineTo:
            add(e.points[0]);
            break;
        case platform::PathElementType::QuadCurveTo:
            add(e.points[1]);
            break;
        case platform::PathElementType::CurveTo:
            add(e.points[2]);
            break;
        case platform::PathElementType::Close:
            break;
        }
    }
    const double ex0 = x0, ey0 = y0, ex1 = x1, ey1 = y1;
    auto within = [&](platform::Point p) {
        return p.x >= ex0 && p.x <= ex1 && p.y >= ey0 && p.y <= ey1;
    };
    platform::Point current{};
    for (const platform::PathElement& e : path.elements()) {
        switch (e.type) {
        case platform::PathElementType::MoveTo:
        case platform::PathElementType::LineTo:
            current = e.points[0];
            break;
        case platform::PathElementType::QuadCurveTo:
        case platform::PathElementType::CurveTo: {
            const QVDocxPathClip::Cubic c = QVDocxPathClip::cubicOf(current, e);
            if (!within(c.p0) || !within(c.c1) || !within(c.c2)) {
                // Sampling the curve finely enough for a box within a hundredth of its size.
                for (int k = 0; k <= 32; ++k)
                    add(c.at(k / 32.0));
            }
            current = c.p3;
            break;
        }
        case platform::PathElementType::Close:
            break;
        }
    }
    if (!(x1 >= x0) || !(y1 >= y0))
        return {{INFINITY, INFINITY}, {0, 0}};
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

} // namespace

void QVDocxPDFExporter::closeOpenTextForGraphics() {
    QVDocxPage* page = pdfConverter_->currentPage();
    if (!page->isUsingTextBox() && !page->isUsingTextPath())
        return;
    if (page->isUsingTextBox())
        endTextBoxWritingIfNeed();
    else
        endTextPathWritingIfNeed();
    nextCharFontSize_ = mainTextFontSize_;
    nextCharTransform_ = mainTextTransform_;
    nextCharCTMInfo_ = mainTextCTMInfo_;
}

platform::Rect QVDocxPDFExporter::shownArea(const QVPDFRenderState& s, const platform::Rect& page) {
    auto source = s.sharedClipBezierPaths();
    if (!source || source->empty())
        return page;
    const platform::AffineTransform& T = currentPageTransform();
    const auto sameFrame = [&](const ShownArea& a) { return a.transform == T && a.page == page; };
    if (lastShownArea_ && lastShownArea_->source == source && sameFrame(*lastShownArea_))
        return lastShownArea_->shown.back();
    auto area = std::make_shared<ShownArea>();
    area->source = source;
    area->transform = T;
    area->page = page;
    // A state that clips once more (often inside q ... Q for each path)
    // starts with the entries of the one before: their boxes are taken over.
    const ShownArea* before =
        lastShownArea_ && sameFrame(*lastShownArea_) ? lastShownArea_.get() : nullptr;
    platform::Rect shown = page;
    for (size_t k = 0; k < source->size(); ++k) {
        const QVPDFClipPath& clip = (*source)[k];
        if (before && k < before->source->size() && (*before->source)[k] == clip) {
            shown = before->shown[k];
        } else {
            before = nullptr; // past the shared beginning
            if (auto clipPath = QVPDFCGPathUtilities::CGPathWithNSArray(clip.path())) {
                const platform::Rect c = clipPath->transformed(T).boundingBox();
                if (isFinite(c))
                    shown = intersection(shown, c);
            }
        }
        area->shown.push_back(shown);
    }
    lastShownArea_ = area;
    return shown;
}

void QVDocxPDFExporter::didScanPath(QVPDFConentParser&, const platform::Path& path, bool stroke,
                                    bool fill) {
    QVDocxPage* page = pdfConverter_ ? pdfConverter_->currentPage() : nullptr;
    const QVPDFRenderState* s =
        renderingStateStack() ? renderingStateStack()->topRenderingState() : nullptr;
    // A pattern paints its mean colour where it has one (a shading's); else
    // its fill or stroke is left out. Painted as its space's black default it
    // was a black slab where the page shows a photo or a light hatch, and
    // the text on it unreadable.
    const std::optional<QVPDFRGB> fillPaint = s ? s->pathFillRGBColor() : std::nullopt;
    const std::optional<QVPDFRGB> strokePaint = s ? s->pathStrokeRGBColor() : std::nullopt;
    fill = fill && fillPaint;
    stroke = stroke && strokePaint;
    if (!page || !s || (!stroke && !fill) || page->runPathArray().size() >= kMaxPathsPerPage)
        return;
    const platform::AffineTransform t = s->ctm().concat(currentPageTransform());
    platform::Path display = path.transformed(t);
    if (display.isEmpty())
        return;
    const platform::Rect box = outlineBox(display);
    if (!isFinite(box) || std::fabs(box.origin.x) > kFarOffPage * 2 ||
        std::fabs(box.origin.y) > kFarOffPage * 2 || box.size.width > kFarOffPage * 4 ||
        box.size.height > kFarOffPage * 4)
        return;
    const QVPDFRGB fillColor = fillPaint.value_or(QVPDFRGB{});
    if (fill && !stroke && fillColor == QVPDFRGB{255, 255, 255}) {
        // A white page background paints nothing a document needs.
        const platform::Rect& m = currentPageMediaBox();
        if (box.minX() < m.minX() + 1.0 && box.minY() < m.minY() + 1.0 &&
            box.size.width > m.size.width - 1.0 && box.size.height > m.size.height - 1.0)
            return;
    }

    QVDocxPathInfo info;
    info.displayX = box.origin.x;
    info.displayY = box.origin.y;
    info.displayWidth = box.size.width;
    info.displayHeight = box.size.height;
    info.fillAlpha = static_cast<float>(s->currentFillAlpha());
    info.strokeAlpha = static_cast<float>(s->currentStrokeAlpha());
    info.stroked = stroke;
    info.filled = fill;
    // A line's width scales with the square root of the area factor, so a
    // turned or mirrored page keeps its line widths.
    const double scale = std::sqrt(std::fabs(t.determinant()));
    info.strokeweight = s->lineWidth() * (std::isfinite(scale) ? scale : 0);
    if (const auto& dash = s->lineDashPattern()) {
        // VML counts dashes in line widths.
        const double unit = s->lineWidth() > 0 ? s->lineWidth() : 1.0;
        std::vector<double> relative;
        double total = 0;
        for (double d : *dash) {
            const double r = std::fabs(d) / unit;
            relative.push_back(std::isfinite(r) ? r : 0);
            total += relative.back();
        }
        if (!relative.empty() && total > 0)
            info.strokeDashPattern = std::move(relative);
    }
    info.strokecolor = strokePaint.value_or(QVPDFRGB{});
    info.fillcolor = fillColor;

    closeOpenTextForGraphics();
    // A path wholly outside the page shows nothing, but a reader still lays
    // it out against a page: one below the foot of the last page got a blank
    // page of its own. It still ends the text before it, as any path does.
    // A path reaching past the page or its clip is cut to what they show: a
    // shape paints all of its path, over pictures painted before it, and a
    // reader moves a group reaching past the page onto it.
    const double w = page->sectProperty().pgSz.w, h = page->sectProperty().pgSz.h;
    const double half = stroke ? s->lineWidth() * std::sqrt(std::fabs(t.determinant())) / 2 : 0.0;
    const double reach = std::isfinite(half) ? std::fabs(half) : 0.0;
    const platform::Rect shown = shownArea(*s, {{0, 0}, {w, h}});
    if (shown.size.width <= 0 || shown.size.height <= 0 || // clips that share no area
        box.maxX() + reach < shown.minX() || box.minX() - reach > shown.maxX() ||
        box.maxY() + reach < shown.minY() || box.minY() - reach > shown.maxY())
        return;
    constexpr double kSlack = 0.5;
    const bool cut =
        box.minX() - reach < shown.minX() - kSlack || box.maxX() + reach > shown.maxX() + kSlack ||
        box.minY() - reach < shown.minY() - kSlack || box.maxY() + reach > shown.maxY() + kSlack;
    auto record = [&](platform::Path shape, QVDocxPathInfo style) {
        auto run = std::make_shared<QVDocxRunPath>();
        run->setDrawIndex(QVDocx_NextDrawIndex++);
        run->setPictZIndex(QVDocx_NextPictZIndex++);
        run->setRunCGPath(std::move(shape));
        run->setPictInfo(std::move(style));
        run->setRProperty(currentRProperty());
        page->runPathArray().push_back(std::move(run));
    };
    if (!cut) {
        if (fill && stroke && QVDocxRunPath::hasOpenSubpath(display)) {
            // The fill closes the subpaths that the stroke leaves open: one
            // shape of each, the fill first, as it is painted.
            QVDocxPathInfo fillOnly = info, strokeOnly = std::move(info);
            fillOnly.stroked = false;
            strokeOnly.filled = false;
            record(display, std::move(fillOnly));
            record(std::move(display), std::move(strokeOnly));
            return;
        }
        record(std::move(display), std::move(info));
        return;
    }
    // The fill and the stroke are cut apart: the fill's cut edges are no
    // lines of the page.
    auto cutPart = [&](bool asFill) {
        // A line is kept wherever its width reaches into what is shown.
        const platform::Rect lines{{shown.minX() - reach, shown.minY() - reach},
                                   {shown.size.width + 2 * reach, shown.size.height + 2 * reach}};
        platform::Path shape = asFill ? QVDocxPathClip::fillInRect(display, shown)
                                      : QVDocxPathClip::strokeInRect(display, lines);
        const platform::Rect b = outlineBox(shape);
        if (shape.isEmpty() || !isFinite(b))
            return;
        QVDocxPathInfo style = info;
        style.filled = asFill;
        style.stroked = !asFill;
        style.displayX = b.origin.x, style.displayY = b.origin.y;
        style.displayWidth = b.size.width, style.displayHeight = b.size.height;
        record(std::move(shape), std::move(style));
    };
    if (fill)
        cutPart(true);
    if (stroke)
        cutPart(false);
}

void QVDocxPDFExporter::didScanXObjectImage(QVPDFConentParser&,
                                            const std::shared_ptr<const QVPDFImageXObject>& image) {
    QVDocxPage* page = pdfConverter_ ? pdfConverter_->currentPage() : nullptr;
    const QVPDFRenderState* s =
        renderingStateStack() ? renderingStateStack()->topRenderingState() : nullptr;
    if (!page || !s || !image || !image->cachedImagePath() || image->cachedImagePath()->empty())
        return;
    // A VML picture turned by a quarter turn is left out by some readers
    // (LibreOffice printed a turned page's scan blank): its pixels are turned
    // instead. Its opacity goes into its pixels too: LibreOffice prints a
    // VML picture opaque whatever its fill opacity.
    auto placed =
        QVPDFImageCapture::captureImage(*image->cachedImagePath(), *s, currentPageTransform(),
                                        currentPageMediaBox(), &derivedImages_, false, true, true);
    if (!placed)
        return; // the clip hides it
    const platform::Rect box = placed->coveredRect();
    if (!isFinite(box) || std::fabs(box.origin.x) > kFarOffPage * 2 ||
        std::fabs(box.origin.y) > kFarOffPage * 2)
        return;
    closeOpenTextForGraphics();
    auto run = std::make_shared<QVDocxRunImage>();
    run->setRunImageID(pdfConverter_->collectImageWithPath(placed->mediaPath));
    run->setDrawIndex(QVDocx_NextDrawIndex++);
    run->setPictZIndex(QVDocx_NextPictZIndex++);
    run->setRunImageTitle(placed->imageTitle);
    run->setPictInfo(std::move(*placed));
    run->setRProperty(currentRProperty());
    page->runImageArray().push_back(std::move(run));
}
