#include "converter/QVPDFImageCapture.h"

#include "pdf/QVPDFCGPathUtilities.h"
#include "pdf/QVPDFPathUtilities.h"
#include "pdf/QVPDFUtilities.h"
#include "pdf/content/QVPDFRenderState.h"
#include "platform/Files.h"
#include "platform/NumberFormat.h"
#include "platform/image/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>

namespace {

using platform::AffineTransform;
using platform::Point;
using platform::Rect;

// Quality of a mirrored copy of a JPEG image: its source was lossy already.
constexpr float kJpegQuality = 0.92f;
// A clip box reaching this far (points) past the image still counts as
// holding it: rounding of the producer's coordinates, not a cut.
constexpr double kContainSlack = 0.5;

double distance(Point a, Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

bool holds(const Rect& outer, const Rect& inner) {
    return outer.minX() - kContainSlack <= inner.minX() &&
           inner.maxX() <= outer.maxX() + kContainSlack &&
           outer.minY() - kContainSlack <= inner.minY() &&
           inner.maxY() <= outer.maxY() + kContainSlack;
}

// A non-zero clip to the rectangle `r` (user space), as `re W n` makes it.
QVPDFClipPath rectangleClip(const Rect& r) {
    QVPDFSerializedPath path;
    path.elements = {{0, {{r.minX(), r.minY()}}},
                     {1, {{r.maxX(), r.minY()}}},
                     {1, {{r.maxX(), r.maxY()}}},
                     {1, {{r.minX(), r.maxY()}}},
                     {4, {}}};
    return QVPDFClipPath(std::move(path), false);
}

// How far (points) a side of a clip rectangle may lean off an axis and still
// count as lying along it.
constexpr double kAxisSlack = 0.01;

// The corners of a path of one subpath of four straight sides (as `re`
// builds it), in order; none for any other path.
std::optional<std::array<Point, 4>> quadCorners(const platform::Path& path) {
    std::vector<Point> corners;
    for (const platform::PathElement& e : path.elements()) {
        switch (e.type) {
        case platform::PathElementType::MoveTo:
            if (!corners.empty())
                return std::nullopt; // a second subpath
            corners.push_back(e.points[0]);
            break;
        case platform::PathElementType::LineTo:
            corners.push_back(e.points[0]);
            break;
        case platform::PathElementType::Close:
            break;
        default:
            return std::nullopt;
        }
    }
    if (corners.size() == 5 && std::fabs(corners[4].x - corners[0].x) <= kAxisSlack &&
        std::fabs(corners[4].y - corners[0].y) <= kAxisSlack)
        corners.pop_back();
    if (corners.size() != 4)
        return std::nullopt;
    return std::array<Point, 4>{corners[0], corners[1], corners[2], corners[3]};
}

// The path is one axis-aligned rectangle, so its box is all it lets through.
bool isRectangle(const platform::Path& path) {
    const auto corners = quadCorners(path);
    if (!corners)
        return false;
    for (size_t k = 0; k < 4; ++k) {
        const Point a = (*corners)[k], b = (*corners)[(k + 1) % 4];
        if (std::fabs(a.x - b.x) > kAxisSlack && std::fabs(a.y - b.y) > kAxisSlack)
            return false;
    }
    return true;
}

// What clip rectangles lying along the image's own edges leave of it.
struct AxisClip {
    enum class Kind {
        Other,  ///< some clip is of another shape or lies across the image
        Whole,  ///< no side loses more than the slack
        Hidden, ///< nothing shows
        Cropped ///< `unit` shows
    } kind = Kind::Other;
    /// The part that shows, in the image's unit square.
    Rect unit;
};

AxisClip clipInImageAxes(const AffineTransform& t, const std::vector<QVPDFClipPath>& clips,
                         const AffineTransform& pageTransform, const Rect& pageBox) {
    // Lengths of the image's edges on the page; a sheared image has no
    // rectangle of its own for a document to crop.
    const double across = std::hypot(t.a, t.b), down = std::hypot(t.c, t.d);
    if (!std::isfinite(across) || !std::isfinite(down) || !(across > 0) || !(down > 0) ||
        std::fabs(t.a * t.c + t.b * t.d) > 1e-9 * across * down)
        return {};
    const AffineTransform back = t.invert();
    Rect unit{{0, 0}, {1, 1}};
    // Narrows `unit` to the rectangle with these display-space corners;
    // false when its sides do not run along the image's edges.
    auto narrow = [&](const std::array<Point, 4>& corners) {
        std::array<Point, 4> u;
        for (size_t k = 0; k < 4; ++k) {
            u[k] = back.apply(corners[k]);
            if (!std::isfinite(u[k].x) || !std::isfinite(u[k].y))
                return false;
        }
        double x0 = u[0].x, x1 = x0, y0 = u[0].y, y1 = y0;
        for (size_t k = 0; k < 4; ++k) {
            const Point a = u[k], b = u[(k + 1) % 4];
            if (std::fabs(a.x - b.x) * across > kAxisSlack &&
                std::fabs(a.y - b.y) * down > kAxisSlack)
                return false;
            x0 = std::min(x0, a.x), x1 = std::max(x1, a.x);
            y0 = std::min(y0, a.y), y1 = std::max(y1, a.y);
        }
        unit = unit.intersectionWith({{x0, y0}, {x1 - x0, y1 - y0}});
        return true;
    };
    bool any = false;
    for (const QVPDFClipPath& clip : clips) {
        auto path = QVPDFCGPathUtilities::CGPathWithNSArray(clip.path());
        if (!path)
            continue;
        const auto corners = quadCorners(path->transformed(pageTransform));
        if (!corners || !narrow(*corners))
            return {};
        any = true;
    }
    if (!any)
        return {};
    if (!(unit.size.width > 0) || !(unit.size.height > 0))
        return {AxisClip::Kind::Hidden, {}};
    const double trim = std::max({unit.minX() * across, (1 - unit.maxX()) * across,
                                  unit.minY() * down, (1 - unit.maxY()) * down});
    if (trim <= kContainSlack)
        return {AxisClip::Kind::Whole, {}};
    // What the clip cuts ends at the page's edge too (as a cut in pixels does).
    const Rect page = pageBox.standardized();
    if (!holds(page, QVPDFImageCapture::placementWithTransform(t, 1).coveredRect()) &&
        !narrow({page.origin, Point{page.maxX(), page.minY()}, Point{page.maxX(), page.maxY()},
                 Point{page.minX(), page.maxY()}}))
        return {};
    if (!(unit.size.width > 0) || !(unit.size.height > 0))
        return {AxisClip::Kind::Hidden, {}};
    return {AxisClip::Kind::Cropped, unit};
}

// The display-space corners of the part `unit` of the image `t` draws.
std::array<Point, 4> cornersOf(const AffineTransform& t, const Rect& unit) {
    return {t.apply(unit.origin), t.apply({unit.maxX(), unit.minY()}),
            t.apply({unit.maxX(), unit.maxY()}), t.apply({unit.minX(), unit.maxY()})};
}

// `whole`, the file whose unit square `fileToDisplay` maps onto the page,
// cropped to the part of it within `shown` (display-space corners): the box
// is that part's, the crop fractions what the file loses at each side.
QVPDFImagePlacement croppedPlacement(const QVPDFImagePlacement& whole,
                                     const AffineTransform& fileToDisplay,
                                     const std::array<Point, 4>& shown) {
    const AffineTransform back = fileToDisplay.invert();
    double u0 = 1, u1 = 0, v0 = 1, v1 = 0;
    for (const Point& corner : shown) {
        const Point q = back.apply(corner);
        u0 = std::min(u0, q.x), u1 = std::max(u1, q.x);
        v0 = std::min(v0, q.y), v1 = std::max(v1, q.y);
    }
    u0 = std::clamp(u0, 0.0, 1.0), u1 = std::clamp(u1, 0.0, 1.0);
    v0 = std::clamp(v0, 0.0, 1.0), v1 = std::clamp(v1, 0.0, 1.0);
    if (!(u1 > u0) || !(v1 > v0))
        return whole;
    QVPDFImagePlacement p = QVPDFImageCapture::placementWithTransform(
        AffineTransform{u1 - u0, 0, 0, v1 - v0, u0, v0}.concat(fileToDisplay), whole.opacity);
    p.mediaPath = whole.mediaPath;
    p.imageTitle = whole.imageTitle;
    // Rounding noise of the inverse is no crop.
    auto fraction = [](double f) { return f < 1e-9 ? 0.0 : f; };
    p.cropLeft = fraction(u0);
    p.cropRight = fraction(1 - u1);
    // Sample rows run from the top of the unit square down.
    p.cropTop = fraction(1 - v1);
    p.cropBottom = fraction(v0);
    return p;
}

// Whether the clip paths (display space, with their rules from `clips`) let
// through every point of `box` but a hairline at its edges: drawn at four
// pixels a point (at most 1024 a side), the pixels inside the outer one all show.
bool clipLetsThrough(const std::vector<platform::Path>& paths,
                     const std::vector<QVPDFClipPath>& clips, const Rect& box) {
    if (!(box.size.width > 0) || !(box.size.height > 0))
        return false;
    const double scale = std::min({4.0, 1024 / box.size.width, 1024 / box.size.height});
    const int width = std::max(1, static_cast<int>(std::ceil(box.size.width * scale)));
    const int height = std::max(1, static_cast<int>(std::ceil(box.size.height * scale)));
    auto mask = platform::Bitmap::create(width, height);
    if (!mask)
        return false;
    const AffineTransform toMask = AffineTransform::makeTranslation(-box.minX(), -box.minY())
                                       .concat(AffineTransform::makeScale(scale, -scale))
                                       .concat(AffineTransform::makeTranslation(0, height));
    for (size_t k = 0, j = 0; k < clips.size() && j < paths.size(); ++k) {
        if (!QVPDFCGPathUtilities::CGPathWithNSArray(clips[k].path()))
            continue;
        mask->clipToPath(paths[j++].transformed(toMask), clips[k].evenOdd);
    }
    mask->fillRect({{0, 0}, {double(width), double(height)}}, 0, 0, 0, 255);
    const platform::RasterImage shown = mask->image();
    if (!shown.isValid() || !shown.hasAlpha())
        return shown.isValid();
    const int n = shown.channels();
    for (int y = 1; y + 1 < shown.height; ++y)
        for (int x = 1; x + 1 < shown.width; ++x)
            if (shown.row(y)[x * n + n - 1] < 128)
                return false;
    return true;
}

bool isFiniteRect(const Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

bool fullyTransparent(const platform::RasterImage& image) {
    if (!image.isValid())
        return true;
    if (!image.hasAlpha())
        return false;
    const int n = image.channels();
    for (size_t k = size_t(n - 1); k < image.pixels.size(); k += size_t(n))
        if (image.pixels[k] != 0)
            return false;
    return true;
}

void appendNumber(std::string& key, double v) {
    key += platform::formatFixed(v, 3);
    key += ',';
}

// A free name beside `source`: its stem with "png" (or "jpeg"), then 2, 3, ...
std::optional<std::string> derivedPath(const std::string& source, const std::string& extension) {
    return QVPDFPathUtilities::getNewPathby(platform::splitExtension(source).first + "." +
                                            extension);
}

bool writeDerived(const platform::RasterImage& image, const std::string& source, bool jpeg,
                  std::string& out) {
    const auto path = derivedPath(source, jpeg ? "jpeg" : "png");
    if (!path)
        return false;
    if (!QVPDF_WriteImageToURL(&image, *path,
                               jpeg ? platform::ImageFileType::JPEG : platform::ImageFileType::PNG,
                               {72, 72}, jpeg ? kJpegQuality : 1.0f)) {
        platform::removeAll(*path);
        return false;
    }
    out = *path;
    return true;
}

/// The placement's picture with its opacity in the pixels' alpha: a copy
/// beside the file, placed fully opaque. Unchanged when the file cannot be
/// read or written.
void putOpacityInPixels(QVPDFImagePlacement& p, QVPDFDerivedImageFiles* derived) {
    if (!(p.opacity < 1.0f))
        return;
    std::string key = "opacity:" + p.mediaPath + "|";
    appendNumber(key, p.opacity);
    std::string written;
    if (const auto* known = derived ? derived->find(key) : nullptr) {
        written = known->path;
    } else {
        if (auto image = QVPDFUtilities::cgImageWithContentsOfFile(p.mediaPath)) {
            using Format = platform::RasterImage::Format;
            platform::RasterImage pixels =
                image->converted(image->isGray() ? Format::GrayAlpha : Format::RGBA);
            const float opacity = std::max(0.0f, p.opacity);
            const size_t c = size_t(pixels.channels());
            for (size_t i = c - 1; i < pixels.pixels.size(); i += c)
                pixels.pixels[i] = uint8_t(std::lround(pixels.pixels[i] * opacity));
            if (!pixels.isValid() || !writeDerived(pixels, p.mediaPath, false, written))
                written.clear();
        }
        if (derived)
            derived->store(key, {QVPDFDerivedImageFiles::Entry::Kind::File, written, {}});
    }
    if (written.empty())
        return;
    p.mediaPath = written;
    p.opacity = 1;
}

platform::RasterImage mirroredRows(const platform::RasterImage& image) {
    platform::RasterImage out = image;
    const size_t row = image.rowBytes();
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.row(image.height - 1 - y), row, out.row(y));
    return out;
}

// The pixels of an image whose unit square `t` maps onto an axis-aligned box
// of display space, laid out as that box shows them: turned by quarter turns
// and mirrored as the page draws them, so the copy is placed upright.
platform::RasterImage uprightPixels(const platform::RasterImage& image, const AffineTransform& t,
                                    const Rect& box) {
    const bool across = std::fabs(t.a) >= std::fabs(t.b); // the image's x stays horizontal
    const int w = across ? image.width : image.height, h = across ? image.height : image.width;
    platform::RasterImage out = platform::RasterImage::make(w, h, image.format);
    if (!out.isValid())
        return out;
    const AffineTransform back = t.invert();
    const size_t n = size_t(image.channels());
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u) {
            const Point unit = back.apply({box.minX() + (u + 0.5) / w * box.size.width,
                                           box.minY() + (v + 0.5) / h * box.size.height});
            // Sample rows run from the top of the unit square down.
            const int i =
                std::clamp(static_cast<int>(std::floor(unit.x * image.width)), 0, image.width - 1);
            const int j = std::clamp(static_cast<int>(std::floor((1 - unit.y) * image.height)), 0,
                                     image.height - 1);
            std::copy_n(image.row(j) + size_t(i) * n, n, out.row(v) + size_t(u) * n);
        }
    return out;
}

// The image's edges lie along the page's axes (within a hundredth of a point).
bool axisAligned(const QVPDFImagePlacement& p) {
    constexpr double kSlack = 0.01;
    const Point e1{p.vertices[1].x - p.vertices[0].x, p.vertices[1].y - p.vertices[0].y};
    const Point e2{p.vertices[3].x - p.vertices[0].x, p.vertices[3].y - p.vertices[0].y};
    return (std::fabs(e1.y) <= kSlack && std::fabs(e2.x) <= kSlack) ||
           (std::fabs(e1.x) <= kSlack && std::fabs(e2.y) <= kSlack);
}

bool isJpegPath(const std::string& path) {
    std::string ext = platform::splitExtension(path).second;
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "jpeg" || ext == "jpg";
}

} // namespace

Rect QVPDFImagePlacement::coveredRect() const {
    double x0 = vertices[0].x, x1 = x0, y0 = vertices[0].y, y1 = y0;
    for (const Point& p : vertices) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

const QVPDFDerivedImageFiles::Entry* QVPDFDerivedImageFiles::find(const std::string& key) const {
    auto it = files_.find(key);
    return it == files_.end() ? nullptr : &it->second;
}

QVPDFImagePlacement QVPDFImageCapture::placementWithTransform(const AffineTransform& t,
                                                              float opacity) {
    QVPDFImagePlacement p;
    p.opacity = opacity;
    const Point v0 = t.apply({0, 0}), v1 = t.apply({1, 0}), v2 = t.apply({1, 1}),
                v3 = t.apply({0, 1});
    p.vertices = {v0, v1, v2, v3};
    p.displayWidth = distance(v0, v1);
    p.displayHeight = distance(v1, v2);
    const Point centre{v0.x + (v2.x - v0.x) / 2, v0.y + (v2.y - v0.y) / 2};
    p.displayX = centre.x - p.displayWidth / 2;
    p.displayY = centre.y - p.displayHeight / 2;
    const float angle =
        std::atan2(static_cast<float>(v1.y - v0.y), static_cast<float>(v1.x - v0.x));
    double r = static_cast<double>(angle) * 180.0 / M_PI;
    const auto turn =
        static_cast<float>((v1.x - v0.x) * (v2.y - v1.y) - (v1.y - v0.y) * (v2.x - v1.x));
    if (turn > 0) {
        p.flipY = true;
        r = 360.0 - r;
    }
    if (!std::isfinite(r))
        r = 0;
    while (r < 0)
        r += 360;
    while (r >= 360)
        r -= 360;
    p.rotation = static_cast<float>(r);
    return p;
}

QVPDFImageCapture::ClipOutcome QVPDFImageCapture::ClipImageInContextSize(
    const Rect& pageBox, const std::function<const platform::RasterImage*()>& loadImage,
    const AffineTransform& imageTransform, const std::vector<QVPDFClipPath>& clipPaths,
    const AffineTransform& pageTransform, platform::RasterImage& cut, Rect& clipRect) {
    // The clip region lies within every clip path's box; the image within
    // its corners' box; only the page is shown.
    Rect region = pageBox.standardized();
    std::vector<platform::Path> paths;
    paths.reserve(clipPaths.size());
    for (const QVPDFClipPath& clip : clipPaths) {
        auto path = QVPDFCGPathUtilities::CGPathWithNSArray(clip.path());
        if (!path)
            continue;
        platform::Path display = path->transformed(pageTransform);
        const Rect box = display.boundingBox();
        if (!isFiniteRect(box))
            continue;
        region = region.intersectionWith(box);
        paths.push_back(std::move(display));
    }
    const QVPDFImagePlacement placed = placementWithTransform(imageTransform, 1);
    const Rect covered = placed.coveredRect();
    if (!isFiniteRect(covered))
        return ClipOutcome::Unclipped;
    // Only rectangles let all of their box through: a clip of another shape
    // (a bar's thin outline, a ring) whose box holds the image still cuts it.
    Rect clipOnly{};
    bool first = true, rectangles = true;
    for (const platform::Path& p : paths) {
        clipOnly = first ? p.boundingBox() : clipOnly.intersectionWith(p.boundingBox());
        first = false;
        rectangles = rectangles && isRectangle(p);
    }
    if (!first && holds(clipOnly, covered) &&
        (rectangles || clipLetsThrough(paths, clipPaths, clipOnly.intersectionWith(covered))))
        return ClipOutcome::Unclipped;

    const Rect area = region.intersectionWith(covered);
    if (area.isEmpty() || area.size.width <= 0 || area.size.height <= 0)
        return ClipOutcome::Hidden;

    // The image's own pixels per point, at least one, at most the cap a side.
    const platform::RasterImage* image = loadImage ? loadImage() : nullptr;
    double scale = 1.0;
    if (image && image->isValid() && placed.displayWidth > 0 && placed.displayHeight > 0)
        scale = std::max(
            {scale, image->width / placed.displayWidth, image->height / placed.displayHeight});
    scale = std::min({scale, kMaxClipPixels / area.size.width, kMaxClipPixels / area.size.height});
    const int width =
        std::clamp(static_cast<int>(std::ceil(area.size.width * scale - 1e-6)), 1, kMaxClipPixels);
    const int height =
        std::clamp(static_cast<int>(std::ceil(area.size.height * scale - 1e-6)), 1, kMaxClipPixels);
    auto bitmap = platform::Bitmap::create(width, height);
    if (!bitmap) {
        std::cerr << "Context not created!\n";
        return ClipOutcome::Failed;
    }
    // Display space to the surface (bottom-left origin, y upward).
    const AffineTransform toBitmap =
        AffineTransform::makeTranslation(-area.origin.x, -area.origin.y)
            .concat(AffineTransform::makeScale(scale, -scale))
            .concat(AffineTransform::makeTranslation(0, height));
    for (size_t k = 0, j = 0; k < clipPaths.size() && j < paths.size(); ++k) {
        if (!QVPDFCGPathUtilities::CGPathWithNSArray(clipPaths[k].path()))
            continue;
        bitmap->clipToPath(paths[j++].transformed(toBitmap), clipPaths[k].evenOdd);
    }
    if (image && image->isValid()) {
        bitmap->concatTransform(imageTransform.concat(toBitmap));
        bitmap->drawImage({{0, 0}, {1, 1}}, *image);
    }
    cut = bitmap->image();
    clipRect = area;
    if (fullyTransparent(cut))
        return ClipOutcome::Hidden;
    return ClipOutcome::Clipped;
}

std::optional<QVPDFImagePlacement>
QVPDFImageCapture::captureImage(const std::string& imagePath, const QVPDFRenderState& state,
                                const AffineTransform& pageTransform, const Rect& pageBox,
                                QVPDFDerivedImageFiles* derived, bool keepMirror,
                                bool uprightQuarterTurns, bool opacityInPixels) {
    if (opacityInPixels) {
        auto placed = captureImage(imagePath, state, pageTransform, pageBox, derived, keepMirror,
                                   uprightQuarterTurns, false);
        if (placed)
            putOpacityInPixels(*placed, derived);
        return placed;
    }
    AffineTransform t = state.ctm().concat(pageTransform);
    const auto opacity = static_cast<float>(state.currentOpacity());
    QVPDFImagePlacement p = placementWithTransform(t, opacity);
    p.mediaPath = imagePath;
    p.imageTitle = platform::lastPathComponent(imagePath);

    std::optional<platform::RasterImage> loaded;
    bool triedLoad = false;
    auto load = [&]() -> const platform::RasterImage* {
        if (!triedLoad) {
            loaded = QVPDFUtilities::cgImageWithContentsOfFile(imagePath);
            triedLoad = true;
        }
        return loaded && loaded->isValid() ? &*loaded : nullptr;
    };

    // Viewers show of a form only what lies inside its box: a picture wholly
    // outside it is not drawn, one reaching past it is cut at it as by a clip
    // rectangle. One inside keeps its clips as they are.
    std::vector<QVPDFClipPath> boxedClips;
    const std::vector<QVPDFClipPath>* clipsInForce = &state.clipBezierPaths();
    if (const auto& formBox = state.formBox()) {
        const Rect box = pageTransform.applyToRect(*formBox);
        const Rect covered = placementWithTransform(t, 1).coveredRect();
        if (!isFiniteRect(box) || !isFiniteRect(covered))
            return std::nullopt;
        if (!holds(box, covered)) {
            if (covered.maxX() <= box.minX() || covered.minX() >= box.maxX() ||
                covered.maxY() <= box.minY() || covered.minY() >= box.maxY())
                return std::nullopt;
            boxedClips = *clipsInForce;
            boxedClips.push_back(rectangleClip(*formBox));
            clipsInForce = &boxedClips;
        }
    }

    // The part of the image a crop in the document shows, as display-space
    // corners; none for a picture shown whole.
    std::optional<std::array<Point, 4>> shown;
    const auto& clips = *clipsInForce;
    const AxisClip axisClip =
        clips.empty() ? AxisClip{} : clipInImageAxes(t, clips, pageTransform, pageBox);
    if (axisClip.kind == AxisClip::Kind::Hidden)
        return std::nullopt;
    if (axisClip.kind == AxisClip::Kind::Cropped)
        shown = cornersOf(t, axisClip.unit);
    if (!clips.empty() && axisClip.kind == AxisClip::Kind::Other) {
        // What the cut shows depends on the image, where it is drawn and the clip.
        std::string key = "clip:" + imagePath + "|";
        for (double v : {t.a, t.b, t.c, t.d, t.tx, t.ty})
            appendNumber(key, v);
        std::string clipText;
        for (const QVPDFClipPath& c : clips) {
            clipText += c.evenOdd ? 'e' : 'n';
            for (const auto& element : c.path().elements) {
                clipText += static_cast<char>('0' + element.type);
                for (const Point& q : element.points) {
                    const Point d = pageTransform.apply(q);
                    appendNumber(clipText, d.x);
                    appendNumber(clipText, d.y);
                }
            }
        }
        key += platform::formatInteger(static_cast<long long>(std::hash<std::string>{}(clipText)));
        key += "|" + platform::formatInteger(static_cast<long long>(clipText.size()));
        using Kind = QVPDFDerivedImageFiles::Entry::Kind;
        const QVPDFDerivedImageFiles::Entry* known = derived ? derived->find(key) : nullptr;
        platform::RasterImage cut;
        Rect clipRect{};
        ClipOutcome outcome = ClipOutcome::Unclipped;
        if (known) {
            outcome = known->kind == Kind::Hidden      ? ClipOutcome::Hidden
                      : known->kind == Kind::Unchanged ? ClipOutcome::Unclipped
                                                       : ClipOutcome::Clipped;
            clipRect = known->box;
        } else {
            outcome = ClipImageInContextSize(pageBox, load, t, clips, pageTransform, cut, clipRect);
        }
        if (outcome == ClipOutcome::Hidden) {
            if (derived && !known)
                derived->store(key, {Kind::Hidden, {}, {}});
            return std::nullopt;
        }
        std::string written;
        if (outcome == ClipOutcome::Clipped &&
            (known ? (written = known->path, true)
                   : writeDerived(cut, imagePath, false, written))) {
            if (derived && !known)
                derived->store(key, {Kind::File, written, clipRect});
            p.mediaPath = written;
            p.displayX = clipRect.origin.x, p.displayY = clipRect.origin.y;
            p.displayWidth = clipRect.size.width, p.displayHeight = clipRect.size.height;
            p.rotation = 0;
            p.flipY = false;
            p.clipped = true;
            p.vertices = {clipRect.origin, Point{clipRect.maxX(), clipRect.minY()},
                          Point{clipRect.maxX(), clipRect.maxY()},
                          Point{clipRect.minX(), clipRect.maxY()}};
            return p;
        }
        if (outcome == ClipOutcome::Unclipped && derived && !known)
            derived->store(key, {Kind::Unchanged, {}, {}});
    }

    if (uprightQuarterTurns && p.rotation != 0 && axisAligned(p)) {
        // A picture turned by quarter turns becomes an upright copy with its
        // pixels turned, placed over the same box.
        const Rect box = p.coveredRect();
        const bool across = std::fabs(t.a) >= std::fabs(t.b);
        std::string key = "upright:" + imagePath + "|";
        for (double v : {t.a, t.b, t.c, t.d})
            key += v > 0 ? '+' : v < 0 ? '-' : '0';
        std::string turned;
        if (const auto* known = derived ? derived->find(key) : nullptr) {
            turned = known->path;
        } else if (const platform::RasterImage* image = load()) {
            // The copy's grid follows the turn alone: where the image lands on
            // the page does not change its pixels.
            const double w = across ? image->width : image->height;
            const double h = across ? image->height : image->width;
            const AffineTransform local =
                t.concat(AffineTransform::makeTranslation(-box.minX(), -box.minY()))
                    .concat(AffineTransform::makeScale(w / box.size.width, h / box.size.height));
            const platform::RasterImage pixels = uprightPixels(*image, local, {{0, 0}, {w, h}});
            if (!pixels.isValid() ||
                !writeDerived(pixels, imagePath, isJpegPath(imagePath) && !image->hasAlpha(),
                              turned))
                turned.clear();
            if (derived)
                derived->store(key, {QVPDFDerivedImageFiles::Entry::Kind::File, turned, {}});
        }
        if (!turned.empty()) {
            const AffineTransform upright{box.size.width,   0,          0,
                                          -box.size.height, box.minX(), box.maxY()};
            QVPDFImagePlacement u = placementWithTransform(upright, opacity);
            u.mediaPath = turned;
            u.imageTitle = p.imageTitle;
            return shown ? croppedPlacement(u, upright, *shown) : u;
        }
    }

    if (p.flipY && !keepMirror) {
        // The same corners reached from the mirrored pixels: the unit square
        // is mirrored first, which makes the transform unmirrored.
        const AffineTransform unmirrored = AffineTransform{1, 0, 0, -1, 0, 1}.concat(t);
        std::string mirrored;
        const std::string key = "mirror:" + imagePath;
        if (const auto* known = derived ? derived->find(key) : nullptr) {
            mirrored = known->path;
        } else if (const platform::RasterImage* image = load()) {
            if (!writeDerived(mirroredRows(*image), imagePath,
                              isJpegPath(imagePath) && !image->hasAlpha(), mirrored))
                mirrored.clear();
            if (derived)
                derived->store(key, {QVPDFDerivedImageFiles::Entry::Kind::File, mirrored, {}});
        }
        if (!mirrored.empty()) {
            QVPDFImagePlacement m = placementWithTransform(unmirrored, opacity);
            m.mediaPath = mirrored;
            m.imageTitle = p.imageTitle;
            return shown ? croppedPlacement(m, unmirrored, *shown) : m;
        }
    }
    p.mediaPath = pngOrJpegFile(imagePath, derived);
    return shown ? croppedPlacement(p, t, *shown) : p;
}

std::string QVPDFImageCapture::pngOrJpegFile(const std::string& imagePath,
                                             QVPDFDerivedImageFiles* derived) {
    std::string ext = platform::splitExtension(imagePath).second;
    for (char& ch : ext)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (ext == "png" || ext == "jpeg" || ext == "jpg")
        return imagePath;
    const std::string key = "png:" + imagePath;
    if (const auto* known = derived ? derived->find(key) : nullptr)
        return known->path.empty() ? imagePath : known->path;
    std::string written;
    if (auto image = QVPDFUtilities::cgImageWithContentsOfFile(imagePath))
        if (!writeDerived(*image, imagePath, false, written))
            written.clear();
    if (derived)
        derived->store(key, {QVPDFDerivedImageFiles::Entry::Kind::File, written, {}});
    return written.empty() ? imagePath : written;
}
