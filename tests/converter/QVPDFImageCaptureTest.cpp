// Placing drawn images: the picture's box, turn and mirror from the image
// transform, mirrored images turned into mirrored pixels, and clipping by the
// page's clip paths (what the clip lets through, hidden images left out, the
// page edge, turned pages), on real image files.

#include "converter/QVPDFImageCapture.h"
#include "fixtures/PdfBuilder.h"
#include "pdf/QVPDFCGPathUtilities.h"
#include "pdf/QVPDFPageGeometry.h"
#include "pdf/QVPDFUtilities.h"
#include "pdf/content/QVPDFRenderState.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using platform::AffineTransform;
using platform::Rect;

constexpr double kPageHeight = 792;
const Rect kPage{{0, 0}, {612, 792}};

AffineTransform pageTransform() { return QVPDF_PageDisplayTransform(0, kPage.size); }

// 40 x 20 pixels: the left half red, the right half blue, the top row green.
std::string writeImage(const std::string& folder) {
    platform::RasterImage image = platform::RasterImage::make(40, 20, platform::RasterImage::Format::RGB);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint8_t* p = image.row(y) + x * 3;
            p[0] = y == 0 ? 0 : x < 20 ? 255 : 0;
            p[1] = y == 0 ? 255 : 0;
            p[2] = y == 0 ? 0 : x < 20 ? 0 : 255;
        }
    const std::string path = folder + "/IMG_test.png";
    EXPECT_TRUE(QVPDF_WriteImageToURL(&image, path, platform::ImageFileType::PNG, {72, 72}, 1));
    return path;
}

// 40 x 20 pixels, each with its own colour: red counts columns (6 a
// column), green rows (12 a row), blue 99.
platform::RasterImage gridImage() {
    platform::RasterImage image =
        platform::RasterImage::make(40, 20, platform::RasterImage::Format::RGB);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint8_t* p = image.row(y) + x * 3;
            p[0] = static_cast<uint8_t>(x * 6), p[1] = static_cast<uint8_t>(y * 12), p[2] = 99;
        }
    return image;
}

QVPDFClipPath clipRect(const Rect& r) {
    platform::Path p;
    p.addRect(r);
    return {*QVPDFCGPathUtilities::NSArrayWithCGPath(p), false};
}

// Colours of the opaque pixels: counts of mostly red, mostly blue, other.
struct Colours {
    int red = 0, blue = 0, other = 0, transparent = 0;
};
Colours colours(const platform::RasterImage& image) {
    Colours c;
    const platform::RasterImage rgba = image.converted(platform::RasterImage::Format::RGBA);
    for (int y = 0; y < rgba.height; ++y)
        for (int x = 0; x < rgba.width; ++x) {
            const uint8_t* p = rgba.row(y) + x * 4;
            if (p[3] < 128)
                ++c.transparent;
            else if (p[0] > 200 && p[2] < 60)
                ++c.red;
            else if (p[2] > 200 && p[0] < 60)
                ++c.blue;
            else
                ++c.other;
        }
    return c;
}

TEST(QVPDFImageCaptureTest, PlacementFollowsTheImageTransform) {
    struct Case {
        const char* name;
        AffineTransform ctm;
        Rect box;
        float rotation;
        bool flipY;
    };
    const Case cases[] = {
        {"upright", {100, 0, 0, 50, 72, 600}, {{72, 142}, {100, 50}}, 0, false},
        {"mirrored top to bottom", {100, 0, 0, -50, 72, 650}, {{72, 142}, {100, 50}}, 0, true},
        // A quarter turn counter-clockwise in PDF space turns clockwise back on the page.
        // Covering x 250..300, y 300..400: the box is centred there, unturned.
        {"quarter turn counter-clockwise", {0, 100, -50, 0, 300, 300}, {{225, 417}, {100, 50}},
         270, false},
        {"quarter turn clockwise", {0, -100, 50, 0, 300, 300}, {{275, 517}, {100, 50}}, 90,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = QVPDFImageCapture::placementWithTransform(c.ctm.concat(pageTransform()), 1);
        EXPECT_NEAR(p.displayX, c.box.origin.x, 1e-6);
        EXPECT_NEAR(p.displayY, c.box.origin.y, 1e-6);
        EXPECT_NEAR(p.displayWidth, c.box.size.width, 1e-6);
        EXPECT_NEAR(p.displayHeight, c.box.size.height, 1e-6);
        EXPECT_NEAR(p.rotation, c.rotation, 1e-3);
        EXPECT_EQ(p.flipY, c.flipY);
    }
}

TEST(QVPDFImageCaptureTest, MirroredImagesArePlacedUnmirroredWithMirroredPixels) {
    const std::string folder = fixtures::makeTestFolder("image-capture-mirror");
    const std::string source = writeImage(folder);
    QVPDFDerivedImageFiles derived;
    for (const AffineTransform& mirror :
         {AffineTransform{200, 0, 0, -100, 100, 400},
          // Mirrored, then turned 30 degrees.
          AffineTransform{200, 0, 0, -100, 0, 100}.concat(AffineTransform::makeRotation(M_PI / 6))
              .concat(AffineTransform::makeTranslation(200, 300))}) {
        QVPDFRenderState state;
        state.setCtm(mirror);
        const auto asDrawn =
            QVPDFImageCapture::placementWithTransform(mirror.concat(pageTransform()), 1);
        ASSERT_TRUE(asDrawn.flipY);
        const auto placed =
            QVPDFImageCapture::captureImage(source, state, pageTransform(), kPage, &derived);
        ASSERT_TRUE(placed);
        EXPECT_FALSE(placed->flipY);
        EXPECT_NE(placed->mediaPath, source);
        EXPECT_EQ(placed->imageTitle, "IMG_test.png");
        // Same place on the page, same size.
        const Rect a = asDrawn.coveredRect(), b = placed->coveredRect();
        EXPECT_NEAR(a.origin.x, b.origin.x, 1e-6);
        EXPECT_NEAR(a.origin.y, b.origin.y, 1e-6);
        EXPECT_NEAR(a.size.width, b.size.width, 1e-6);
        EXPECT_NEAR(a.size.height, b.size.height, 1e-6);
        EXPECT_NEAR(placed->displayWidth, 200, 1e-6);
        // The green top row is now the bottom row.
        const auto pixels = QVPDFUtilities::cgImageWithContentsOfFile(placed->mediaPath);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixels->row(pixels->height - 1)[1], 255);
        EXPECT_EQ(pixels->row(0)[1], 0);
    }
    // One mirrored copy serves every painting of the image.
    EXPECT_EQ(derived.size(), 1u);
}

// Asked to, an image turned by quarter turns (on a turned page, or by its
// own transform, mirrored or not) is placed upright over the same box with
// its pixels turned: each point of the box shows the pixel the page shows there.
TEST(QVPDFImageCaptureTest, QuarterTurnedImagesArePlacedUprightWithTurnedPixels) {
    const std::string folder = fixtures::makeTestFolder("image-capture-turn");
    const platform::RasterImage image = gridImage();
    const std::string source = folder + "/IMG_grid.png";
    ASSERT_TRUE(QVPDF_WriteImageToURL(&image, source, platform::ImageFileType::PNG, {72, 72}, 1));
    struct Case {
        const char* name;
        AffineTransform ctm;
        int pageRotate;
        bool upright; // placed upright from a copy
    };
    const Case cases[] = {
        {"page turned 90", {200, 0, 0, 100, 100, 100}, 90, true},
        {"page turned 180", {200, 0, 0, 100, 100, 100}, 180, true},
        {"page turned 270", {200, 0, 0, 100, 100, 100}, 270, true},
        {"image turned a quarter", {0, 200, -100, 0, 300, 100}, 0, true},
        {"mirrored and turned", {0, 200, 100, 0, 300, 100}, 270, true},
        {"upright on an upright page", {200, 0, 0, 100, 100, 100}, 0, false},
        // Not a quarter turn: stays turned.
        {"turned 30 degrees",
         AffineTransform{200, 0, 0, 100, 0, 0}
             .concat(AffineTransform::makeRotation(M_PI / 6))
             .concat(AffineTransform::makeTranslation(300, 300)),
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AffineTransform pageT = QVPDF_PageDisplayTransform(c.pageRotate, kPage.size);
        const Rect page = c.pageRotate % 180 ? Rect{{0, 0}, {792, 612}} : kPage;
        QVPDFRenderState state;
        state.setCtm(c.ctm);
        const auto asDrawn = QVPDFImageCapture::placementWithTransform(c.ctm.concat(pageT), 1);
        QVPDFDerivedImageFiles derived;
        const auto plain = QVPDFImageCapture::captureImage(source, state, pageT, page, &derived);
        const auto placed =
            QVPDFImageCapture::captureImage(source, state, pageT, page, &derived, false, true);
        ASSERT_TRUE(plain && placed);
        if (!c.upright) {
            EXPECT_EQ(placed->mediaPath, plain->mediaPath);
            EXPECT_EQ(placed->rotation, plain->rotation);
            continue;
        }
        EXPECT_NE(asDrawn.rotation, 0);
        EXPECT_NE(plain->rotation, 0); // not asked: the turn stays an attribute
        EXPECT_NE(placed->mediaPath, source);
        EXPECT_EQ(placed->imageTitle, "IMG_grid.png");
        EXPECT_EQ(placed->rotation, 0);
        EXPECT_FALSE(placed->flipY);
        const Rect box = asDrawn.coveredRect();
        EXPECT_NEAR(placed->displayX, box.origin.x, 1e-6);
        EXPECT_NEAR(placed->displayY, box.origin.y, 1e-6);
        EXPECT_NEAR(placed->displayWidth, box.size.width, 1e-6);
        EXPECT_NEAR(placed->displayHeight, box.size.height, 1e-6);
        const auto turned = QVPDFUtilities::cgImageWithContentsOfFile(placed->mediaPath);
        ASSERT_TRUE(turned);
        EXPECT_EQ(turned->width * turned->height, 800);
        // Every pixel of the copy is the source pixel the page shows there.
        const AffineTransform back = c.ctm.concat(pageT).invert();
        int wrong = 0;
        for (int v = 0; v < turned->height; ++v)
            for (int u = 0; u < turned->width; ++u) {
                const platform::Point unit =
                    back.apply({box.minX() + (u + 0.5) / turned->width * box.size.width,
                                box.minY() + (v + 0.5) / turned->height * box.size.height});
                const int x = static_cast<int>(std::floor(unit.x * 40));
                const int y = static_cast<int>(std::floor((1 - unit.y) * 20));
                const uint8_t* p = turned->row(v) + u * turned->channels();
                wrong += p[0] != x * 6 || p[1] != y * 12;
            }
        EXPECT_EQ(wrong, 0);
    }
}

QVPDFClipPath clipPolygon(const std::vector<platform::Point>& corners) {
    platform::Path p;
    p.moveTo(corners[0]);
    for (size_t k = 1; k < corners.size(); ++k)
        p.lineTo(corners[k]);
    p.closeSubpath();
    return {*QVPDFCGPathUtilities::NSArrayWithCGPath(p), false};
}

// Clip rectangles along the image's edges crop the picture in the document:
// the image's own file, placed over the part that shows, with the fractions
// it loses at each side; a clip that trims at most half a point leaves it
// whole. Clips of other shapes cut a PNG of what they let through.
TEST(QVPDFImageCaptureTest, ClipsCropCutHideOrLeaveTheImage) {
    const std::string folder = fixtures::makeTestFolder("image-capture-clip");
    const std::string source = writeImage(folder);
    struct Case {
        const char* name;
        AffineTransform ctm;                   // the image, PDF user space
        std::vector<QVPDFClipPath> clips;      // PDF user space
        int rotate;                            // page rotation
        enum { Whole, Crop, Cut, Hidden } expect;
        Rect box;                              // display space: what the picture covers
        std::array<double, 4> crop;            // left, top, right, bottom (a crop)
        bool red, blue;                        // colours the cut shows
    };
    const AffineTransform image{200, 0, 0, 100, 100, 100};
    const Case cases[] = {
        {"clip holding the image", image, {clipRect(kPage)}, 0, Case::Whole, {}, {}, 0, 0},
        {"trimmed by less than half a point", image, {clipRect({{100.3, 100.4}, {199.4, 99.3}})},
         0, Case::Whole, {}, {}, 0, 0},
        {"left half", image, {clipRect({{100, 100}, {100, 100}})}, 0, Case::Crop,
         {{100, 592}, {100, 100}}, {0, 0, 0.5, 0}, 0, 0},
        {"lower quarter-strip, rows counted from the top", image,
         {clipRect({{150, 100}, {100, 25}})}, 0, Case::Crop, {{150, 667}, {100, 25}},
         {0.25, 0.75, 0.25, 0}, 0, 0},
        {"two clips intersect to the right half", image,
         {clipRect({{150, 0}, {400, 792}}), clipRect({{200, 0}, {400, 792}})}, 0, Case::Crop,
         {{200, 592}, {100, 100}}, {0.5, 0, 0, 0}, 0, 0},
        {"a point larger than the page under the page's clip",
         {614, 0, 0, 794, -1, -1}, {clipRect(kPage)}, 0, Case::Crop, {{0, 0}, {612, 792}},
         {1.0 / 614, 1.0 / 794, 1.0 / 614, 1.0 / 794}, 0, 0},
        // The page's edge crops too, where the clip cuts; alone it does not.
        {"past the page edge, the clip holding it", {200, 0, 0, 100, 500, 100},
         {clipRect({{0, 0}, {1000, 1000}})}, 0, Case::Whole, {}, {}, 0, 0},
        {"past the page edge", {200, 0, 0, 100, 500, 100}, {clipRect({{550, 50}, {300, 200}})},
         0, Case::Crop, {{550, 592}, {62, 100}}, {0.25, 0, 0.44, 0}, 0, 0},
        {"turned page", image, {clipRect({{100, 100}, {100, 100}})}, 90, Case::Crop,
         {{100, 100}, {100, 100}}, {0, 0, 0.5, 0}, 0, 0},
        {"clip beside the image", image, {clipRect({{400, 400}, {50, 50}})}, 0, Case::Hidden, {},
         {}, 0, 0},
        {"triangle", image, {clipPolygon({{100, 100}, {300, 100}, {300, 200}})}, 0, Case::Cut,
         {{100, 592}, {200, 100}}, {}, true, true},
        {"rectangle across the image's axes", image,
         {clipPolygon({{200, 90}, {310, 150}, {200, 210}, {90, 150}})}, 0, Case::Cut,
         {{100, 592}, {200, 100}}, {}, true, true},
        {"rectangle and triangle", image,
         {clipRect({{100, 100}, {100, 100}}), clipPolygon({{100, 100}, {300, 100}, {300, 200}})},
         0, Case::Cut, {{100, 592}, {100, 100}}, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect page = c.rotate == 90 ? Rect{{0, 0}, {792, 612}} : kPage;
        const AffineTransform pageT = QVPDF_PageDisplayTransform(c.rotate, page.size);
        QVPDFRenderState state;
        state.setCtm(c.ctm);
        state.setClipBezierPaths(c.clips);
        const auto placed = QVPDFImageCapture::captureImage(source, state, pageT, page, nullptr);
        if (c.expect == Case::Hidden) {
            EXPECT_FALSE(placed);
            continue;
        }
        ASSERT_TRUE(placed);
        if (c.expect == Case::Whole) {
            EXPECT_EQ(placed->mediaPath, source);
            EXPECT_FALSE(placed->clipped);
            EXPECT_FALSE(placed->cropped());
            continue;
        }
        const Rect covered = placed->coveredRect();
        EXPECT_NEAR(covered.origin.x, c.box.origin.x, 1e-6);
        EXPECT_NEAR(covered.origin.y, c.box.origin.y, 1e-6);
        EXPECT_NEAR(covered.size.width, c.box.size.width, 1e-6);
        EXPECT_NEAR(covered.size.height, c.box.size.height, 1e-6);
        if (c.expect == Case::Crop) {
            EXPECT_EQ(placed->mediaPath, source);
            EXPECT_FALSE(placed->clipped);
            EXPECT_NEAR(placed->cropLeft, c.crop[0], 1e-9);
            EXPECT_NEAR(placed->cropTop, c.crop[1], 1e-9);
            EXPECT_NEAR(placed->cropRight, c.crop[2], 1e-9);
            EXPECT_NEAR(placed->cropBottom, c.crop[3], 1e-9);
            continue;
        }
        EXPECT_TRUE(placed->clipped);
        EXPECT_FALSE(placed->cropped());
        EXPECT_NE(placed->mediaPath, source);
        EXPECT_EQ(placed->rotation, 0);
        const auto cut = QVPDFUtilities::cgImageWithContentsOfFile(placed->mediaPath);
        ASSERT_TRUE(cut);
        const Colours seen = colours(*cut);
        EXPECT_EQ(seen.red > 0, c.red);
        EXPECT_EQ(seen.blue > 0, c.blue);
        EXPECT_GT(seen.transparent, 0); // the triangle's other half
        // One pixel per point at least (the image has 0.2 per point).
        EXPECT_GE(cut->width, static_cast<int>(c.box.size.width));
    }
}

// Cropping and leaving a picture whole are decided without its pixels: a
// file that cannot be read is placed, cropped or whole (a cut would have
// found nothing to show and left it out). A clip of another shape reads the
// pixels only when it cuts the image.
TEST(QVPDFImageCaptureTest, PixelsAreReadOnlyForACut) {
    const std::string folder = fixtures::makeTestFolder("image-capture-unread");
    const std::string source = folder + "/IMG_unread.jpeg";
    ASSERT_TRUE(platform::writeFileInPlace(source, "not a JPEG"));
    const AffineTransform ctm{200, 0, 0, 100, 100, 100};
    for (const Rect& clip : {Rect{{100.1, 100}, {199.9, 100}}, Rect{{100, 100}, {100, 100}}}) {
        QVPDFRenderState state;
        state.setCtm(ctm);
        state.setClipBezierPaths({clipRect(clip)});
        const auto placed =
            QVPDFImageCapture::captureImage(source, state, pageTransform(), kPage, nullptr);
        ASSERT_TRUE(placed);
        EXPECT_EQ(placed->mediaPath, source);
    }
    const platform::RasterImage image =
        platform::RasterImage::make(40, 20, platform::RasterImage::Format::RGB);
    struct Case {
        const char* name;
        std::vector<platform::Point> clip;
        QVPDFImageCapture::ClipOutcome outcome;
        int loads;
    };
    const Case cases[] = {
        {"an octagon around the image",
         {{80, 40}, {320, 40}, {360, 80}, {360, 220}, {320, 260}, {80, 260}, {40, 220}, {40, 80}},
         QVPDFImageCapture::ClipOutcome::Unclipped, 0},
        {"a triangle across it", {{100, 100}, {300, 100}, {300, 200}},
         QVPDFImageCapture::ClipOutcome::Clipped, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int loads = 0;
        platform::RasterImage cut;
        Rect clipRect{};
        const auto outcome = QVPDFImageCapture::ClipImageInContextSize(
            kPage,
            [&]() {
                ++loads;
                return &image;
            },
            ctm.concat(pageTransform()), {clipPolygon(c.clip)}, pageTransform(), cut, clipRect);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(loads, c.loads);
    }
}

// Each point of the placed picture shows, through the document's crop, the
// pixel of its file that the page shows there, whether the picture keeps its
// turn, stands upright from a copy with turned pixels, or is mirrored.
TEST(QVPDFImageCaptureTest, ACroppedPictureShowsWhatThePageShows) {
    const std::string folder = fixtures::makeTestFolder("image-capture-crop");
    const platform::RasterImage grid = gridImage();
    const std::string source = folder + "/IMG_grid.png";
    ASSERT_TRUE(QVPDF_WriteImageToURL(&grid, source, platform::ImageFileType::PNG, {72, 72}, 1));
    const AffineTransform turn30 = AffineTransform::makeRotation(M_PI / 6)
                                       .concat(AffineTransform::makeTranslation(300, 300));
    struct Case {
        const char* name;
        AffineTransform frame;  // the clip and the image are drawn in this frame
        AffineTransform image;  // the image, in the frame
        Rect clip;              // in the frame
        bool upright;           // ask for upright copies of quarter turns
        bool copy;              // the medium is a copy
    };
    const Case cases[] = {
        {"upright", {}, {200, 0, 0, 100, 100, 100}, {{150, 130}, {120, 50}}, false, false},
        {"mirrored", {}, {200, 0, 0, -100, 100, 200}, {{150, 130}, {120, 50}}, false, true},
        {"quarter turn kept", {0, 1, -1, 0, 400, 100}, {200, 0, 0, 100, 0, 0},
         {{50, 30}, {120, 50}}, false, false},
        {"quarter turn upright", {0, 1, -1, 0, 400, 100}, {200, 0, 0, 100, 0, 0},
         {{50, 30}, {120, 50}}, true, true},
        {"mirrored quarter turn upright", {0, 1, 1, 0, 100, 100}, {200, 0, 0, 100, 0, 0},
         {{50, 30}, {120, 50}}, true, true},
        {"turned 30 degrees", turn30, {200, 0, 0, 100, 0, 0}, {{50, 30}, {120, 50}}, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Path clip;
        clip.addRect(c.clip);
        QVPDFRenderState state;
        state.setCtm(c.image.concat(c.frame));
        state.setClipBezierPaths(
            {{*QVPDFCGPathUtilities::NSArrayWithCGPath(clip.transformed(c.frame)), false}});
        const auto placed = QVPDFImageCapture::captureImage(source, state, pageTransform(), kPage,
                                                            nullptr, false, c.upright);
        ASSERT_TRUE(placed);
        EXPECT_TRUE(placed->cropped());
        EXPECT_FALSE(placed->clipped);
        EXPECT_FALSE(placed->flipY);
        EXPECT_EQ(placed->mediaPath != source, c.copy);
        const auto file = QVPDFUtilities::cgImageWithContentsOfFile(placed->mediaPath);
        ASSERT_TRUE(file);
        // The picture covers the clip rectangle as the page shows it.
        const Rect shown = clip.transformed(c.frame.concat(pageTransform())).boundingBox();
        const Rect covered = placed->coveredRect();
        EXPECT_NEAR(covered.origin.x, shown.origin.x, 1e-6);
        EXPECT_NEAR(covered.origin.y, shown.origin.y, 1e-6);
        EXPECT_NEAR(covered.size.width, shown.size.width, 1e-6);
        EXPECT_NEAR(covered.size.height, shown.size.height, 1e-6);
        // Points of the clip rectangle (in its frame), away from pixel edges.
        const AffineTransform toDisplay = c.frame.concat(pageTransform());
        const AffineTransform toImage = c.image.invert();
        const double radians = placed->rotation * M_PI / 180;
        const platform::Point centre{placed->displayX + placed->displayWidth / 2,
                                     placed->displayY + placed->displayHeight / 2};
        int wrong = 0, checked = 0;
        for (double fx = 0.05; fx < 1; fx += 0.1)
            for (double fy = 0.05; fy < 1; fy += 0.1) {
                const platform::Point q{c.clip.minX() + fx * c.clip.size.width,
                                        c.clip.minY() + fy * c.clip.size.height};
                // The page: the source pixel under q.
                const platform::Point unit = toImage.apply(q);
                const int sx = static_cast<int>(std::floor(unit.x * 40));
                const int sy = static_cast<int>(std::floor((1 - unit.y) * 20));
                if (std::fabs(unit.x * 40 - std::round(unit.x * 40)) < 0.1 ||
                    std::fabs((1 - unit.y) * 20 - std::round((1 - unit.y) * 20)) < 0.1)
                    continue; // too near a pixel edge to judge
                // The document: turn the display point back about the box's
                // centre, then read the file through the crop.
                const platform::Point d = toDisplay.apply(q);
                const double dx = d.x - centre.x, dy = d.y - centre.y;
                const double bx = centre.x + dx * std::cos(radians) + dy * std::sin(radians);
                const double by = centre.y - dx * std::sin(radians) + dy * std::cos(radians);
                const double s = (bx - placed->displayX) / placed->displayWidth;
                const double t = (by - placed->displayY) / placed->displayHeight;
                const double u = placed->cropLeft + s * (1 - placed->cropLeft - placed->cropRight);
                const double v = placed->cropTop + t * (1 - placed->cropTop - placed->cropBottom);
                const int px = std::clamp(static_cast<int>(std::floor(u * file->width)), 0,
                                          file->width - 1);
                const int py = std::clamp(static_cast<int>(std::floor(v * file->height)), 0,
                                          file->height - 1);
                const uint8_t* p = file->row(py) + px * file->channels();
                wrong += p[0] != sx * 6 || p[1] != sy * 12;
                ++checked;
            }
        EXPECT_GT(checked, 50);
        EXPECT_EQ(wrong, 0);
    }
}

// A clip whose box holds the image cuts it all the same when it is not a
// rectangle: a chart's bar drawn as a white picture through the bar's thin
// outline shows the outline alone (the whole picture hid the bar). A clip of
// another shape that lets the whole image through leaves it as it is.
TEST(QVPDFImageCaptureTest, OnlyARectangularClipIsJudgedByItsBox) {
    const std::string folder = fixtures::makeTestFolder("image-capture-shapes");
    const std::string source = writeImage(folder);
    const AffineTransform ctm{200, 0, 0, 100, 100, 100};
    // A frame a point wide just inside the image's edges, even-odd.
    platform::Path ring;
    ring.addRect({{100.4, 100.4}, {199.2, 99.2}});
    ring.addRect({{101.4, 101.4}, {197.2, 97.2}});
    // A circle well around the image.
    platform::Path circle;
    const double cx = 200, cy = 150, r = 200, k = 0.5523 * r;
    circle.moveTo({cx + r, cy});
    circle.curveTo({cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r});
    circle.curveTo({cx - k, cy + r}, {cx - r, cy + k}, {cx - r, cy});
    circle.curveTo({cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r});
    circle.curveTo({cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy});
    circle.closeSubpath();
    for (const bool framed : {true, false}) {
        SCOPED_TRACE(framed ? "thin frame" : "wide circle");
        QVPDFRenderState state;
        state.setCtm(ctm);
        state.setClipBezierPaths(
            {{*QVPDFCGPathUtilities::NSArrayWithCGPath(framed ? ring : circle), framed}});
        const auto placed =
            QVPDFImageCapture::captureImage(source, state, pageTransform(), kPage, nullptr);
        ASSERT_TRUE(placed);
        if (!framed) {
            EXPECT_FALSE(placed->clipped);
            EXPECT_EQ(placed->mediaPath, source);
            continue;
        }
        ASSERT_TRUE(placed->clipped);
        const auto cut = QVPDFUtilities::cgImageWithContentsOfFile(placed->mediaPath);
        ASSERT_TRUE(cut);
        const Colours seen = colours(*cut);
        // The frame shows the image's colours, the inside nothing.
        EXPECT_GT(seen.red + seen.blue, 0);
        EXPECT_GT(seen.transparent, 10 * (seen.red + seen.blue + seen.other));
        const platform::RasterImage rgba = cut->converted(platform::RasterImage::Format::RGBA);
        EXPECT_EQ(rgba.row(rgba.height / 2)[(rgba.width / 2) * 4 + 3], 0);
    }
}

TEST(QVPDFImageCaptureTest, ClippedCutsStayWithinTheirPixelCap) {
    const std::string folder = fixtures::makeTestFolder("image-capture-cap");
    platform::RasterImage big =
        platform::RasterImage::make(8000, 10, platform::RasterImage::Format::Gray);
    const std::string source = folder + "/IMG_big.png";
    ASSERT_TRUE(QVPDF_WriteImageToURL(&big, source, platform::ImageFileType::PNG, {72, 72}, 1));
    QVPDFRenderState state;
    state.setCtm({600, 0, 0, 10, 0, 100});
    // Not a rectangle: cut in pixels.
    state.setClipBezierPaths({clipPolygon({{0, 0}, {590, 0}, {580, 792}, {0, 792}})});
    const auto placed = QVPDFImageCapture::captureImage(source, state, pageTransform(), kPage, nullptr);
    ASSERT_TRUE(placed && placed->clipped);
    const auto cut = QVPDFUtilities::cgImageWithContentsOfFile(placed->mediaPath);
    ASSERT_TRUE(cut);
    EXPECT_LE(cut->width, QVPDFImageCapture::kMaxClipPixels);
    EXPECT_GT(cut->width, 3000); // the image's own resolution, not one pixel per point
}

} // namespace
