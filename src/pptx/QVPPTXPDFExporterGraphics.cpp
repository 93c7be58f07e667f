// The slide exporter's captures of painted paths and drawn images.
#include "pptx/QVPPTXPDFExporter.h"

#include "converter/QVPDFImageCapture.h"
#include "pdf/QVPDFCGPathUtilities.h"
#include "pdf/QVPDFUtilities.h"
#include "pdf/content/QVPDFConentParser.h"
#include "pdf/content/RenderingStateStack.h"
#include "pdf/xobject/QVPDFImageXObject.h"
#include "platform/Files.h"
#include "platform/NumberFormat.h"
#include "platform/image/PngCodec.h"
#include "platform/pdf/PdfBudgetExceeded.h"
#include "pptx/QVPPTXFreeform.h"
#include "pptx/QVPPTXPage.h"
#include "pptx/QVPPTXPicture.h"
#include "pptx/QVPPTXUtilities.h"

#include <cerrno>
#include <cmath>
#include <iostream>
#include <optional>

namespace {

/// Appends a path's elements to another's, as the subpaths they are.
void appendPathElements(platform::Path& to, const platform::Path& from) {
    using T = platform::PathElementType;
    for (const platform::PathElement& e : from.elements()) {
        switch (e.type) {
        case T::MoveTo:
            to.moveTo(e.points[0]);
            break;
        case T::LineTo:
            to.lineTo(e.points[0]);
            break;
        case T::QuadCurveTo:
            to.quadCurveTo(e.points[0], e.points[1]);
            break;
        case T::CurveTo:
            to.curveTo(e.points[0], e.points[1], e.points[2]);
            break;
        case T::Close:
            to.closeSubpath();
            break;
        }
    }
}

// The rectangle a path outlines when it is one upright rectangle (a move,
// three or four lines, an optional close, every point on a corner of its
// box); none for any other path.
std::optional<platform::Rect> uprightRectangle(const platform::Path& path) {
    using T = platform::PathElementType;
    const auto& e = path.elements();
    size_t n = e.size();
    if (n > 0 && e[n - 1].type == T::Close)
        --n;
    if ((n != 4 && n != 5) || e[0].type != T::MoveTo)
        return std::nullopt;
    const platform::Rect box = path.boundingBox();
    constexpr double kEps = 1e-6;
    auto at = [](double v, double a, double b) {
        return std::fabs(v - a) <= kEps || std::fabs(v - b) <= kEps;
    };
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && e[i].type != T::LineTo)
            return std::nullopt;
        const platform::Point q = e[i].points[0];
        if (!at(q.x, box.minX(), box.maxX()) || !at(q.y, box.minY(), box.maxY()))
            return std::nullopt;
    }
    // A fifth point, when there is one, goes back to the first.
    if (n == 5 && (std::fabs(e[4].points[0].x - e[0].points[0].x) > kEps ||
                   std::fabs(e[4].points[0].y - e[0].points[0].y) > kEps))
        return std::nullopt;
    // Consecutive corners differ in one coordinate only: no diagonal.
    for (size_t i = 1; i < n; ++i) {
        const platform::Point a = e[i - 1].points[0], b = e[i].points[0];
        if (std::fabs(a.x - b.x) > kEps && std::fabs(a.y - b.y) > kEps)
            return std::nullopt;
    }
    if (!(box.size.width > 0) || !(box.size.height > 0) || !std::isfinite(box.maxX()) ||
        !std::isfinite(box.maxY()))
        return std::nullopt;
    return box;
}

uint32_t rgbValue(const QVPDFRGB& c) {
    auto channel = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

void appendShape(QVPPTXPage& page, std::shared_ptr<QVPPTXShape> shape) {
    if (page.sharepsArr().size() >= QVPPTXPage::kMaxShapesPerSlide)
        throw platform::PdfBudgetExceeded("The page has more than " +
                                          std::to_string(QVPPTXPage::kMaxShapesPerSlide) +
                                          " shapes.");
    page.sharepsArr().push_back(std::move(shape));
}

// The raw bytes of a value, for keys compared byte for byte.
template <typename T> void appendKeyBytes(std::string& bytes, const T& v) {
    bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// A path as key bytes: its element count, then each element's kind and points.
void appendPathKeyBytes(std::string& bytes, const platform::Path& path) {
    appendKeyBytes(bytes, path.elements().size());
    for (const platform::PathElement& e : path.elements()) {
        appendKeyBytes(bytes, static_cast<int>(e.type));
        for (int i = 0; i < platform::pointCountOf(e.type); ++i) {
            appendKeyBytes(bytes, e.points[i].x);
            appendKeyBytes(bytes, e.points[i].y);
        }
    }
}

// A digest of every input that decides a drawing's pictures: the path, its
// transform, flags, paints, line style, clips and the page's pixels left.
// Two hashes of the bytes and their length: pictures of two different
// drawings never share a digest in practice, and a document's many complex
// paths are not all kept in memory whole.
std::string pathPictureDigest(const platform::Path& userPath, const QVPDFRenderState& s,
                              const platform::AffineTransform& T, bool stroke, bool fill,
                              const std::vector<std::pair<platform::Path, bool>>& clips,
                              double pixelBudget) {
    std::string bytes;
    auto put = [&bytes](const auto& v) { appendKeyBytes(bytes, v); };
    auto putPath = [&bytes](const platform::Path& path) { appendPathKeyBytes(bytes, path); };
    putPath(userPath);
    for (double m : {T.a, T.b, T.c, T.d, T.tx, T.ty})
        put(m);
    put(stroke);
    put(fill);
    put(s.usesEvenOddFillRule());
    for (const QVPDFRGB& c :
         {s.pathFillRGBColor().value_or(QVPDFRGB{}), s.pathStrokeRGBColor().value_or(QVPDFRGB{})}) {
        put(c.r);
        put(c.g);
        put(c.b);
    }
    put(s.currentFillAlpha());
    put(s.currentStrokeAlpha());
    put(s.lineWidth());
    put(s.lineCapStyle());
    put(s.lineJoinStyle());
    put(s.lineMiterLimit());
    put(s.lineDashPhase());
    put(s.lineDashPattern().has_value());
    for (double d : s.lineDashPattern().value_or(std::vector<double>()))
        put(d);
    put(clips.size());
    for (const auto& clip : clips) {
        putPath(clip.first);
        put(clip.second);
    }
    put(pixelBudget);
    uint64_t fnv = 1469598103934665603ull;
    for (unsigned char c : bytes)
        fnv = (fnv ^ c) * 1099511628211ull;
    const uint64_t other = std::hash<std::string_view>()(bytes);
    const uint64_t size = bytes.size();
    std::string digest;
    digest.append(reinterpret_cast<const char*>(&fnv), sizeof fnv);
    digest.append(reinterpret_cast<const char*>(&other), sizeof other);
    digest.append(reinterpret_cast<const char*>(&size), sizeof size);
    return digest;
}

// Every input of makeRunPicture that decides the picture's pixels and box,
// as bytes: the members' paths, transforms, paints, boxes and clips (and
// where the clip changes from one member to the next, which decides where
// clipping starts again), the area and the pixels the page has left.
std::string runPictureKey(const std::vector<QVPPTXUtilities::RunMember>& members,
                          const platform::Rect& area, double pixelBudget) {
    std::string bytes;
    auto put = [&bytes](const auto& v) { appendKeyBytes(bytes, v); };
    auto putPath = [&bytes](const platform::Path& path) { appendPathKeyBytes(bytes, path); };
    auto putRect = [&](const platform::Rect& r) {
        for (double v : {r.origin.x, r.origin.y, r.size.width, r.size.height})
            put(v);
    };
    auto putPaint = [&](const platform::Bitmap::Paint& p) {
        for (uint8_t v : {p.red, p.green, p.blue, p.alpha})
            put(v);
    };
    putRect(area);
    put(pixelBudget);
    put(members.size());
    const std::vector<std::pair<platform::Path, bool>>* clipped = nullptr;
    for (const QVPPTXUtilities::RunMember& m : members) {
        putPath(*m.userPath);
        const platform::AffineTransform& T = m.toDisplay;
        for (double v : {T.a, T.b, T.c, T.d, T.tx, T.ty})
            put(v);
        const QVPPTXUtilities::PathPaint& paint = *m.paint;
        put(paint.stroke);
        put(paint.fill);
        put(paint.evenOdd);
        putPaint(paint.fillPaint);
        putPaint(paint.strokePaint);
        put(paint.style.width);
        put(paint.style.cap);
        put(paint.style.join);
        put(paint.style.miterLimit);
        put(paint.style.dashPhase);
        put(paint.style.dashes.size());
        for (double d : paint.style.dashes)
            put(d);
        putRect(m.box);
        const bool clipChanges = m.clips != clipped;
        put(clipChanges);
        if (clipChanges) {
            clipped = m.clips;
            put(clipped != nullptr);
            if (clipped) {
                put(clipped->size());
                for (const auto& clip : *clipped) {
                    putPath(clip.first);
                    put(clip.second);
                }
            }
        }
    }
    return bytes;
}

} // namespace

std::shared_ptr<const QVPPTXPDFExporter::SlideClips>
QVPPTXPDFExporter::slideClips(const QVPDFRenderState& s) {
    auto source = s.sharedClipBezierPaths();
    if (!source || source->empty())
        return nullptr;
    const platform::AffineTransform T = slideTransform();
    const auto same = [&T](const platform::AffineTransform& m) {
        return m.a == T.a && m.b == T.b && m.c == T.c && m.d == T.d && m.tx == T.tx && m.ty == T.ty;
    };
    if (lastClips_ && lastClips_->source == source && same(lastClips_->transform))
        return lastClips_;
    auto clips = std::make_shared<SlideClips>();
    clips->source = source;
    clips->transform = T;
    // A state that clips once more (often inside q ... Q for each path)
    // starts with the entries of the one before: those are taken over.
    const SlideClips* before =
        lastClips_ && same(lastClips_->transform) ? lastClips_.get() : nullptr;
    size_t taken = 0; // entries of `before->paths` passed
    for (size_t k = 0; k < source->size(); ++k) {
        const QVPDFClipPath& clip = (*source)[k];
        if (before && k < before->source->size() && (*before->source)[k] == clip) {
            const bool usable = before->usable[k];
            clips->usable.push_back(usable);
            if (usable) {
                clips->paths.push_back(before->paths[taken]);
                clips->boxes.push_back(before->boxes[taken]);
                ++taken;
            }
            continue;
        }
        if (before && k < before->source->size() && before->usable[k])
            ++taken;
        before = nullptr; // past the shared beginning
        bool usable = false;
        if (auto path = QVPDFCGPathUtilities::CGPathWithNSArray(clip.path())) {
            platform::Path display = path->transformed(T);
            const platform::Rect b = display.boundingBox();
            usable = std::isfinite(b.origin.x) && std::isfinite(b.origin.y) &&
                     std::isfinite(b.size.width) && std::isfinite(b.size.height);
            if (usable) {
                clips->paths.emplace_back(std::move(display), clip.evenOdd);
                clips->boxes.push_back(b);
            }
        }
        clips->usable.push_back(usable);
    }
    lastClips_ = clips;
    return clips;
}

void QVPPTXPDFExporter::didScanPath(QVPDFConentParser&, const platform::Path& path, bool stroke,
                                    bool fill) {
    showPendingTexts();
    QVPPTXPage* page = pdfConverter_ ? pdfConverter_->currentPage() : nullptr;
    const QVPDFRenderState* s =
        renderingStateStack() ? renderingStateStack()->topRenderingState() : nullptr;
    // A pattern paints its mean colour where it has one (a shading's); else
    // its fill or stroke is left out: as its space's black default it hid
    // the text over it.
    if (s) {
        fill = fill && s->pathFillRGBColor();
        stroke = stroke && s->pathStrokeRGBColor();
    }
    if (!page || !s || path.isEmpty() || (!stroke && !fill))
        return;
    const platform::AffineTransform T = s->ctm().concat(slideTransform());
    const platform::Path display = path.transformed(T);
    const platform::Rect B = display.boundingBox();
    if (!isOnSlide(B))
        return;
    // A path the clip cuts is pictured as far as the clip lets it show; one
    // wholly outside the clip is left out. An edge of the clip at or past
    // the page's edge cuts nothing the slide shows (the slide ends there
    // too): a clip to the page box leaves a background drawn a little larger
    // than the page a shape.
    const auto clips = slideClips(*s);
    const double det = T.determinant();
    const double scale = std::isfinite(det) ? std::sqrt(std::fabs(det)) : 0;
    const double width = std::isfinite(s->lineWidth()) ? std::fabs(s->lineWidth()) : 0;
    const double reach = stroke ? width * scale / 2 : 0;
    constexpr double kSlack = 0.5;
    const platform::Rect M = slideFit_.applyToRect(currentPageMediaBox());
    bool cut = false;       // the clip cuts the path
    bool cutOnSlide = false; // where the slide shows it
    if (clips)
        for (const platform::Rect& c : clips->boxes) {
            if (B.maxX() + reach < c.minX() || B.minX() - reach > c.maxX() ||
                B.maxY() + reach < c.minY() || B.minY() - reach > c.maxY())
                return;
            const bool left = B.minX() - reach < c.minX() - kSlack;
            const bool right = B.maxX() + reach > c.maxX() + kSlack;
            const bool top = B.minY() - reach < c.minY() - kSlack;
            const bool bottom = B.maxY() + reach > c.maxY() + kSlack;
            cut = cut || left || right || top || bottom;
            cutOnSlide = cutOnSlide || (left && c.minX() > M.minX() + kSlack) ||
                         (right && c.maxX() < M.maxX() - kSlack) ||
                         (top && c.minY() > M.minY() + kSlack) ||
                         (bottom && c.maxY() < M.maxY() - kSlack);
        }
    // A filled upright rectangle cut by upright rectangles is the rectangle
    // they have in common: a shape, not a picture.
    platform::Path cutRectangle;
    platform::Rect shownBox = B;
    if (cut && fill && !stroke) {
        std::optional<platform::Rect> common = uprightRectangle(display);
        for (size_t k = 0; common && k < clips->paths.size(); ++k) {
            const auto clipRect = uprightRectangle(clips->paths[k].first);
            if (!clipRect) {
                common.reset();
                break;
            }
            common = common->intersectionWith(*clipRect);
            if (common->isEmpty())
                return;
        }
        if (common) {
            cutRectangle.addRect(*common);
            shownBox = *common;
            cutOnSlide = false;
        }
    }
    cut = cutOnSlide;
    const bool rectangleCut = !cutRectangle.isEmpty();
    const platform::Rect& shown = shownBox;
    RunPath run;
    const bool pictured = cut || path.elements().size() >= kRasterElements;
    if (!pictured) {
        const QVPDFRGB fillColour = s->pathFillRGBColor().value_or(QVPDFRGB{});
        if (fill && !stroke && fillColour.r >= 255 && fillColour.g >= 255 && fillColour.b >= 255) {
            // A white box over the whole page is its background.
            if (shown.origin.x < M.origin.x + 1.0 && shown.origin.y < M.origin.y + 1.0 &&
                shown.size.width > M.size.width - 1.0 && shown.size.height > M.size.height - 1.0)
                return;
        }
        auto info = std::make_shared<QVPPTXFreeformInfo>();
        info->setDisplayRect(shown);
        info->fillAlphaValue = static_cast<float>(s->currentFillAlpha());
        info->strokeAlphaValue = static_cast<float>(s->currentStrokeAlpha());
        info->stroked = stroke;
        info->filled = fill;
        // Widths scale by the transform's mean scale, which a turn or a mirror
        // does not change.
        info->strokeweight = width * scale;
        if (s->lineDashPattern() && !s->lineDashPattern()->empty()) {
            // Dash lengths in line widths; a line of width 0 is drawn one point wide.
            const double unit = width > 0 ? width : (scale > 0 ? 1.0 / scale : 1.0);
            std::vector<double> dashes;
            for (double d : *s->lineDashPattern())
                dashes.push_back(d / unit);
            info->strokeDashPattern = dashes;
        }
        info->strokeDashPhase = static_cast<int64_t>(
            std::isfinite(s->lineDashPhase()) ? std::clamp(s->lineDashPhase(), -1e15, 1e15) : 0);
        info->lineCap = s->lineCapStyle();
        info->lineJoin = s->lineJoinStyle();
        info->strokecolor =
            stroke ? rgbValue(s->pathStrokeRGBColor().value_or(QVPDFRGB{})) : 0xffffff;
        info->fillcolor = fill ? rgbValue(fillColour) : 0xffffff;
        run.freeform = std::move(info);
    } else {
        run.state = std::make_shared<const QVPDFRenderState>(*s);
    }
    // The cut rectangle is already in display space.
    run.userPath = rectangleCut ? std::move(cutRectangle) : path;
    run.toDisplay = rectangleCut ? platform::AffineTransform::identity() : T;
    run.stroke = stroke;
    run.fill = fill;
    run.paint = QVPPTXUtilities::PathPaint::of(*s, stroke, fill, s->usesEvenOddFillRule());
    if (cut)
        run.clips = clips;
    auto box = QVPPTXUtilities::paintedBox(run.userPath, run.paint, run.toDisplay,
                                           cut ? clips->boxes : std::vector<platform::Rect>());
    if (pictured) {
        // A picture of nothing is no shape: the open text box stays open.
        const bool shows =
            (fill && run.paint.fillPaint.alpha > 0) || (stroke && run.paint.strokePaint.alpha > 0);
        if (!box || !shows)
            return;
    }
    run.box = box.value_or(platform::Rect{B.origin, {0, 0}});

    // A path over the open text box's glyphs ends it, to stand over them. One
    // apart from them goes under the box, which goes on, and so does a line
    // or rule thin enough to hide at most a hair of the letters it crosses.
    // The path stays in the run until a box ends, a picture or the page's
    // end comes.
    const double ink =
        (fill ? std::min(shown.size.width, shown.size.height) : 0) + (stroke ? width * scale : 0);
    const bool thin = std::isfinite(ink) && ink <= kThinInk;
    if (touchesOpenBoxText(run.box)) {
        if (thin) {
            if (rulesAcrossBox_.size() < kMaxRulesAcrossBox)
                rulesAcrossBox_.push_back(shown);
        } else
            endTextBoxWritingIfNeed();
    }
    pathRun_.push_back(std::move(run));
    if (pathRun_.size() >= kMaxRunPaths)
        flushPathRun();
}

void QVPPTXPDFExporter::flushPathRun() {
    if (pathRun_.empty())
        return;
    std::vector<RunPath> run;
    run.swap(pathRun_);
    QVPPTXPage* page = pdfConverter_ ? pdfConverter_->currentPage() : nullptr;
    if (!page)
        return;
    if (run.size() >= kPicturePaths) {
        std::vector<QVPPTXUtilities::RunMember> members;
        members.reserve(run.size());
        for (const RunPath& r : run) {
            QVPPTXUtilities::RunMember m;
            m.userPath = &r.userPath;
            m.toDisplay = r.toDisplay;
            m.paint = &r.paint;
            m.clips = r.clips ? &r.clips->paths : nullptr;
            m.box = r.box;
            members.push_back(m);
        }
        const platform::Size slide = pdfConverter_->slideSize();
        const platform::Rect area{{0, 0}, slide};
        std::string key = runPictureKey(members, area, pagePixelBudget_);
        if (const auto known = runPicturesByInput_.find(key); known != runPicturesByInput_.end()) {
            pagePixelBudget_ -= known->second.pixels;
            placeRunPicture(known->second.file, known->second.box);
            return;
        }
        const double budget = pagePixelBudget_;
        if (auto picture =
                QVPPTXUtilities::makeRunPicture(members, area, pagePixelBudget_, cancelFlag())) {
            const std::string file = storeRunPicture(*picture);
            if (file.empty())
                return;
            if (runPictureKeyBytes_ + key.size() <= kMaxRunPictureKeyBytes) {
                runPictureKeyBytes_ += key.size();
                runPicturesByInput_.emplace(
                    std::move(key), RunPictureMade{file, picture->box, budget - pagePixelBudget_});
            }
            placeRunPicture(file, picture->box);
        }
        return;
    }
    // Paths painted alike one after another are one freeform of several
    // subpaths: a reader keeps each shape as an object of its own (tens of
    // kilobytes each in LibreOffice), and a figure's lines or a table's rules
    // are hundreds of them. Only where the print stays the same: opaque
    // paint, and a filled path apart from the others (subpaths of one path
    // are filled as one area, and each shape's outline stands over the
    // shapes under it).
    std::shared_ptr<QVPPTXFreeform> shape;
    platform::Path merged;
    std::vector<platform::Rect> reaches;
    auto joins = [&](const QVPPTXFreeformInfo& info, const platform::Path& path,
                     const platform::Rect& reach) {
        if (!shape || path.isEmpty() ||
            path.elements().front().type != platform::PathElementType::MoveTo ||
            reaches.size() >= kMaxFreeformSubpaths ||
            merged.elements().size() + path.elements().size() > kMaxFreeformElements ||
            !QVPPTXFreeformInfo::paintsAlike(*shape->spInfo(), info))
            return false;
        if (!info.filled)
            return true;
        return std::none_of(reaches.begin(), reaches.end(), [&](const platform::Rect& r) {
            return !(r.maxX() < reach.minX() || r.minX() > reach.maxX() ||
                     r.maxY() < reach.minY() || r.minY() > reach.maxY());
        });
    };
    auto finish = [&] {
        if (shape) {
            shape->setRunCGPath(std::move(merged));
            appendShape(*page, shape);
        }
        shape.reset();
        merged.clear();
        reaches.clear();
    };
    for (RunPath& r : run) {
        if (r.freeform) {
            platform::Path path = r.userPath.transformed(r.toDisplay);
            const platform::Rect box{r.freeform->displayOrigin(),
                                     {r.freeform->displayWidth, r.freeform->displayHeight}};
            const double half = r.freeform->stroked ? r.freeform->strokeweight / 2 + 1 : 1;
            const platform::Rect reach{{box.minX() - half, box.minY() - half},
                                       {box.size.width + 2 * half, box.size.height + 2 * half}};
            if (joins(*r.freeform, path, reach)) {
                appendPathElements(merged, path);
                QVPPTXFreeformInfo& info = *shape->spInfo();
                const double x0 = std::min(info.displayX, box.minX());
                const double y0 = std::min(info.displayY, box.minY());
                const double x1 = std::max(info.displayX + info.displayWidth, box.maxX());
                const double y1 = std::max(info.displayY + info.displayHeight, box.maxY());
                info.setDisplayRect({{x0, y0}, {x1 - x0, y1 - y0}});
                reaches.push_back(reach);
                continue;
            }
            finish();
            if (QVPPTXFreeformInfo::paintsOpaque(*r.freeform)) {
                shape = std::make_shared<QVPPTXFreeform>();
                shape->setSpInfo(std::move(r.freeform));
                merged = std::move(path);
                reaches.push_back(reach);
            } else {
                auto lone = std::make_shared<QVPPTXFreeform>();
                lone->setRunCGPath(std::move(path));
                lone->setSpInfo(std::move(r.freeform));
                appendShape(*page, lone);
            }
            continue;
        }
        finish();
        if (r.state) {
            useCGPathToImage(r.userPath, *r.state, r.stroke, r.fill,
                             r.clips ? r.clips->paths
                                     : std::vector<std::pair<platform::Path, bool>>());
        }
    }
    finish();
}

std::string QVPPTXPDFExporter::writeDrawingPicture(const std::string& folder,
                                                   const std::string& png) {
    // Made by this conversion alone: written straight, under the first free
    // name after the last one taken.
    while (lastPathPicture_ < 99999999) {
        const std::string candidate =
            folder + "/image" + platform::formatInteger(++lastPathPicture_) + ".png";
        if (platform::writeNewFile(candidate, png))
            return candidate;
        if (errno != EEXIST)
            break;
    }
    std::cerr << "Couldn't write image to file!\n";
    return {};
}

std::string QVPPTXPDFExporter::storeRunPicture(const QVPPTXUtilities::PathPicture& picture) {
    QVPPTXPage* page = pdfConverter_ ? pdfConverter_->currentPage() : nullptr;
    auto png = platform::encodePngCompact(picture.image, 72, 72);
    if (!page || !png)
        return {};
    const std::string digest = std::to_string(std::hash<std::string_view>()(std::string_view(
                                   reinterpret_cast<const char*>(png->data()), png->size()))) +
                               "-" + std::to_string(png->size());
    auto known = runPictures_.find(digest);
    if (known == runPictures_.end()) {
        const std::string folder = pdfConverter_->imageFolder();
        if (!platform::createDirectories(folder))
            return {};
        std::string file = writeDrawingPicture(folder, *png);
        if (file.empty())
            return {};
        known = runPictures_.emplace(digest, file).first;
    }
    return known->second;
}

void QVPPTXPDFExporter::placeRunPicture(const std::string& file, const platform::Rect& box) {
    QVPPTXPage* page = pdfConverter_ ? pdfConverter_->currentPage() : nullptr;
    if (!page)
        return;
    auto id = pdfConverter_->collectImageWithPath(file);
    if (!id)
        return;
    auto info = std::make_shared<QVPPTXImageInfo>();
    info->imageInfoWithOrigin(box.origin, box.size);
    auto shape = std::make_shared<QVPPTXPicture>();
    shape->setPictInfo(info);
    shape->setRunImageID(*id);
    appendShape(*page, shape);
}

void QVPPTXPDFExporter::useCGPathToImage(
    const platform::Path& userPath, const QVPDFRenderState& state, bool stroke, bool fill,
    const std::vector<std::pair<platform::Path, bool>>& displayClips) {
    QVPPTXPage* page = pdfConverter_ ? pdfConverter_->currentPage() : nullptr;
    if (!page)
        return;
    const QVPDFRenderState* s = &state;
    const platform::AffineTransform T = s->ctm().concat(slideTransform());
    const std::string digest =
        pathPictureDigest(userPath, *s, T, stroke, fill, displayClips, pagePixelBudget_);
    auto known = pathPictures_.find(digest);
    if (known == pathPictures_.end()) {
        PathPictures made;
        const double budget = pagePixelBudget_;
        auto pieces = QVPPTXUtilities::makeCGPathToPictures(userPath, *s, T, stroke, fill,
                                                            s->usesEvenOddFillRule(), displayClips,
                                                            pagePixelBudget_);
        made.pixels = budget - pagePixelBudget_;
        const std::string folder = pdfConverter_->imageFolder();
        if (!pieces.empty() && !platform::createDirectories(folder))
            return;
        for (const QVPPTXUtilities::PathPicture& piece : pieces) {
            auto png = platform::encodePngCompact(piece.image, 72, 72);
            if (!png)
                continue;
            std::string file = writeDrawingPicture(folder, *png);
            if (file.empty())
                continue;
            made.pieces.emplace_back(piece.box, std::move(file));
        }
        known = pathPictures_.emplace(digest, std::move(made)).first;
    } else {
        pagePixelBudget_ -= known->second.pixels;
    }
    for (const auto& [box, file] : known->second.pieces) {
        auto id = pdfConverter_->collectImageWithPath(file);
        if (!id)
            continue;
        auto info = std::make_shared<QVPPTXImageInfo>();
        info->imageInfoWithOrigin(box.origin, box.size);
        auto picture = std::make_shared<QVPPTXPicture>();
        picture->setPictInfo(info);
        picture->setRunImageID(*id);
        appendShape(*page, picture);
    }
}

void QVPPTXPDFExporter::didScanXObjectImage(QVPDFConentParser&,
                                            const std::shared_ptr<const QVPDFImageXObject>& image) {
    showPendingTexts();
    QVPPTXPage* page = pdfConverter_ ? pdfConverter_->currentPage() : nullptr;
    const QVPDFRenderState* s =
        renderingStateStack() ? renderingStateStack()->topRenderingState() : nullptr;
    if (!page || !s || !image || !image->cachedImagePath() || image->cachedImagePath()->empty())
        return;
    // The page's box on the slide: a clip cut-out never reaches past it.
    const platform::Rect pageBox = slideFit_.applyToRect(currentPageMediaBox());
    auto placement = QVPDFImageCapture::captureImage(*image->cachedImagePath(), *s,
                                                     slideTransform(), pageBox, &derivedImages_);
    if (!placement || !isOnSlide(placement->displayRect()))
        return;
    endTextBoxWritingIfNeed();
    flushPathRun();
    auto id = pdfConverter_->collectImageWithPath(placement->mediaPath);
    if (!id)
        return;
    auto info = std::make_shared<QVPPTXImageInfo>();
    info->setDisplayRect(placement->displayRect());
    info->rotation = placement->rotation;
    info->flipY = placement->flipY;
    info->opacity = placement->opacity;
    info->cropLeft = placement->cropLeft;
    info->cropTop = placement->cropTop;
    info->cropRight = placement->cropRight;
    info->cropBottom = placement->cropBottom;
    auto picture = std::make_shared<QVPPTXPicture>();
    picture->setPictInfo(info);
    picture->setRunImageID(*id);
    appendShape(*page, picture);
}
