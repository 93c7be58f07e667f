#pragma once
// Placing a drawn image on a page of an output document, shared by the
// formats that keep pictures (docx, pptx): the picture's box, turn, mirror
// and opacity from the image transform, and the files that stand in for the
// interpreter's image file where the page does not show it as it is:
//
// - a mirrored image gets a copy with mirrored pixels and is placed
//   unmirrored, because readers differ in whether they honour a mirror
//   attribute on a picture (LibreOffice ignores VML's flip:y);
// - an image stored in another format (JPEG 2000) gets a PNG copy, since
//   office readers show PNG and JPEG media only;
// - an image cut by clip rectangles in its own axes (a photo drawn a point
//   larger than the page under a clip to the page box) keeps its file and is
//   cropped by the document: the placement names the fractions of the file
//   cut off at each side, and its box is the part that shows. A clip that
//   trims no more than half a point leaves the picture whole. Neither
//   decision reads the image's pixels;
// - an image cut by clip paths of other shapes gets a PNG of what the clip
//   lets through, over the box of clip, image and page together, at the
//   image's own resolution (at least one pixel per point, at most 4096
//   pixels a side); an image its clip hides completely is not placed at all;
// - an image drawn by a form and reaching past the form's bounding box is
//   cut at that box as at a clip rectangle, and one wholly outside it is not
//   placed, since viewers show of a form only what its box holds.
//
// Derived files are written beside the interpreter's file (the document's
// image folder, removed with the document) and remembered per document by a
// QVPDFDerivedImageFiles, so an image shown the same way on many pages is
// written once and becomes one medium.

#include "platform/Geometry.h"
#include "platform/image/RasterImage.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct QVPDFClipPath;
class QVPDFRenderState;

/// Where and how one picture stands on the page, in display space (points,
/// origin at the top-left corner, y downward).
struct QVPDFImagePlacement {
    /// The file to place: the interpreter's file, or a derived copy.
    std::string mediaPath;
    /// Name of the interpreter's file (the picture's title), also for a copy.
    std::string imageTitle;
    /// The unrotated box: centred on the picture, as wide as its bottom edge
    /// and as high as its right edge; the turn is about its centre.
    double displayX = 0, displayY = 0, displayWidth = 0, displayHeight = 0;
    /// Clockwise turn in degrees, 0 up to but not including 360.
    float rotation = 0;
    /// Mirrored top to bottom (then turned); only set when the capture was
    /// asked to keep mirrors as attributes.
    bool flipY = false;
    float opacity = 1;
    /// Corners of the image as drawn: the unit square's (0,0), (1,0), (1,1), (0,1).
    std::array<platform::Point, 4> vertices{};
    /// The media file is a clipped cut-out placed upright over the clip box.
    bool clipped = false;
    /// Fractions of the media file's width (left, right) and height (top:
    /// its first row's side, bottom) that the document crops off before the
    /// rest fills the box; 0 for a picture shown whole.
    double cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
    bool cropped() const {
        return cropLeft != 0 || cropTop != 0 || cropRight != 0 || cropBottom != 0;
    }

    platform::Rect displayRect() const {
        return {{displayX, displayY}, {displayWidth, displayHeight}};
    }
    /// The box the picture covers on the page (the corners' bounding box).
    platform::Rect coveredRect() const;
};

/// Files derived from image files during one document, by what they show.
class QVPDFDerivedImageFiles {
public:
    struct Entry {
        enum class Kind { Hidden, Unchanged, File } kind = Kind::File;
        /// The derived file (Kind::File).
        std::string path;
        /// Where a clipped cut-out stands (display space).
        platform::Rect box;
    };
    const Entry* find(const std::string& key) const;
    void store(const std::string& key, Entry entry) { files_[key] = std::move(entry); }
    size_t size() const { return files_.size(); }

private:
    std::map<std::string, Entry> files_;
};

class QVPDFImageCapture {
public:
    QVPDFImageCapture() = delete;

    /// Largest side of a clipped cut-out, in pixels.
    static constexpr int kMaxClipPixels = 4096;

    /// The placement of an image whose unit square `transform` maps into
    /// display space; `mediaPath` and `imageTitle` are left empty.
    static QVPDFImagePlacement placementWithTransform(const platform::AffineTransform& transform,
                                                      float opacity);

    enum class ClipOutcome {
        Unclipped, ///< the clip cuts nothing off: place the image as it is
        Hidden,    ///< nothing of the image is visible: place nothing
        Clipped,   ///< `cut` holds the visible part over `clipRect`
        Failed,    ///< no surface could be made: place the image as it is
    };
    /// Draws the image (drawn through `imageTransform`, unit square to display
    /// space) through `clipPaths` (page user space, mapped to display space by
    /// `pageTransform`) and cuts out the box of clip, image and `pageBox`.
    /// `loadImage` is asked for the image only when the clip cuts it; it may
    /// answer none (a file that cannot be read): the cut is then fully
    /// transparent and counts as hidden.
    static ClipOutcome
    ClipImageInContextSize(const platform::Rect& pageBox,
                           const std::function<const platform::RasterImage*()>& loadImage,
                           const platform::AffineTransform& imageTransform,
                           const std::vector<QVPDFClipPath>& clipPaths,
                           const platform::AffineTransform& pageTransform,
                           platform::RasterImage& cut, platform::Rect& clipRect);

    /// The file itself when it is PNG or JPEG (what every office reader
    /// shows), else a PNG copy beside it; the file itself when it cannot be read.
    static std::string pngOrJpegFile(const std::string& imagePath, QVPDFDerivedImageFiles* derived);

    /// The whole capture of one drawn image file under the state `state`
    /// (its CTM, fill alpha and clip paths) on a page with `pageTransform`
    /// (user space to display space) and `pageBox` (display space): none when
    /// the clip hides the image. A clip of rectangles in the image's own axes
    /// gives a cropped placement of the file (or of a copy below).
    /// With `keepMirror` a mirrored image keeps its file and is placed with
    /// flipY; otherwise its pixels are mirrored.
    /// With `uprightQuarterTurns` an image turned by a multiple of a quarter
    /// turn (mirrored or not) gets a copy with its pixels turned and is placed
    /// upright over the same box, for readers that leave a turned picture out.
    /// With `opacityInPixels` a translucent picture gets a copy whose alpha
    /// carries the opacity (times its own) and is placed opaque, for readers
    /// that ignore a picture's opacity attribute (LibreOffice's VML import).
    static std::optional<QVPDFImagePlacement>
    captureImage(const std::string& imagePath, const QVPDFRenderState& state,
                 const platform::AffineTransform& pageTransform, const platform::Rect& pageBox,
                 QVPDFDerivedImageFiles* derived, bool keepMirror = false,
                 bool uprightQuarterTurns = false, bool opacityInPixels = false);
};
