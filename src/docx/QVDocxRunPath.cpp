/*
 * Turns display-space paths into VML shapes. pathString encodes a path in twentieths of a point.
 * prepared() turns a thin fill into a stroked line and widens the box to the stroke. writeShape
 * writes the v:shape either placed on the page or as a member of a group. QVDocxRunPathGroup
 * prepares its members and writes them in order inside one v:group whose coordinate space is the
 * page in twentieths of a point. It can also paint them into a bitmap (picture) and describe them
 * as a byte key (pictureKey) built from the same prepared values. Each writer calls prepared()
 * anew and leaves the run unchanged.
 */
#include "docx/QVDocxRunPath.h"

#include "docx/QVDocxUtilities.h"
#include "docx/QVDocxVML.h"
#include "platform/NumberFormat.h"
#include "platform/image/Bitmap.h"
#include "writer/XMLFileWriter.h"

#include <algorithm>
#include <cmath>

namespace {

// Thinnest line written: a zero or negative width would hide a visible line.
constexpr double kMinStrokeWeight = 0.01;
// A fill narrower than this (points) is drawn as a line: readers lose
// sub-point fills, while PDF producers draw rules as thin filled rectangles.
constexpr double kHairlineFill = 1.0;

// Points to twentieths of a point, rounded by fixed0: 12.5 gives "250".
std::string coord(double v) {
    return QVDocxVML::fixed0(v * 20.0);
}

// Where the subpaths of a thin fill lie along its long side (x, or y when
// `vertical`), within [lo, hi], overlapping ones joined, in order: a rule
// drawn as a row of small rectangles in one fill is a dashed rule.
std::vector<std::pair<double, double>> spansAlong(const platform::Path& path, bool vertical,
                                                  double lo, double hi) {
    std::vector<std::pair<double, double>> spans;
    // One span per subpath: a MoveTo ends the open span, and the subpath's first finite point
    // starts the next. A Close does not end it, so drawing after a close widens the same span.
    bool open = false;
    for (const platform::PathElement& e : path.elements()) {
        if (e.type == platform::PathElementType::Close)
            continue;
        if (e.type == platform::PathElementType::MoveTo)
            open = false;
        for (int k = 0; k < platform::pointCountOf(e.type); ++k) {
            const double v = vertical ? e.points[k].y : e.points[k].x;
            // Non-finite coordinates are skipped so they cannot spoil the min and max.
            if (!std::isfinite(v))
                continue;
            if (!open) {
                spans.emplace_back(v, v);
                open = true;
            }
            spans.back().first = std::min(spans.back().first, v);
            spans.back().second = std::max(spans.back().second, v);
        }
    }
    // Spans are sorted by start, clamped to [lo, hi], and merged when one starts at or before the
    // previous end. In [0, 10], the spans (0,2), (1,3) and (5,6) become (0,3) and (5,6).
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<double, double>> joined;
    for (auto [a, b] : spans) {
        a = std::clamp(a, lo, hi), b = std::clamp(b, lo, hi);
        if (!joined.empty() && a <= joined.back().second)
            joined.back().second = std::max(joined.back().second, b);
        else
            joined.emplace_back(a, b);
    }
    return joined;
}

} // namespace

// Dash lengths joined by single spaces; a present but empty pattern gives an empty string rather
// than none.
std::optional<std::string> QVDocxPathInfo::strokeDashPatternString() const {
    if (!strokeDashPattern)
        return std::nullopt;
    std::string out;
    for (double d : *strokeDashPattern)
        out += (out.empty() ? "" : " ") + QVDocxVML::shortNumber(d);
    return out;
}

// A MoveTo is held as pending, and its "m" is written only when something draws after it.
// Consecutive moves collapse to the last, and a trailing move writes nothing.
std::string QVDocxRunPath::pathString(const platform::Path& path, bool closeEvery) {
    std::string out;
    bool pending = false;
    // Something was drawn since the subpath's start or its last close.
    bool open = false;
    // An "x" is added here only for fills (closeEvery) and only when the subpath drew since its
    // start or its last close.
    auto closeOpen = [&]() {
        if (closeEvery && open)
            out += "x";
        open = false;
    };
    platform::Point pendingPoint{}, subpathStart{}, current{};
    auto moveIfPending = [&]() {
        if (!pending)
            return;
        out += "m" + coord(pendingPoint.x) + "," + coord(pendingPoint.y);
        pending = false;
    };
    for (const platform::PathElement& e : path.elements()) {
        switch (e.type) {
        case platform::PathElementType::MoveTo:
            closeOpen();
            pendingPoint = subpathStart = current = e.points[0];
            pending = true;
            break;
        case platform::PathElementType::LineTo:
            moveIfPending();
            out += "l" + coord(e.points[0].x) + "," + coord(e.points[0].y);
            current = e.points[0];
            open = true;
            break;
        case platform::PathElementType::QuadCurveTo:
        case platform::PathElementType::CurveTo: {
            moveIfPending();
            platform::Point c1 = e.points[0], c2 = e.points[1], end = e.points[2];
            // The control points lie two thirds of the way from each end toward q. From current
            // (0,0) with q (3,3) and end (6,0), this gives c1 (2,2) and c2 (4,2).
            if (e.type == platform::PathElementType::QuadCurveTo) {
                // The cubic of the same shape.
                const platform::Point q = e.points[0];
                end = e.points[1];
                c1 = {current.x + 2.0 / 3.0 * (q.x - current.x),
                      current.y + 2.0 / 3.0 * (q.y - current.y)};
                c2 = {end.x + 2.0 / 3.0 * (q.x - end.x), end.y + 2.0 / 3.0 * (q.y - end.y)};
            }
            out += "c" + coord(c1.x) + "," + coord(c1.y) + "," + coord(c2.x) + "," + coord(c2.y) +
                   "," + coord(end.x) + "," + coord(end.y);
            current = end;
            open = true;
            break;
        }
        case platform::PathElementType::Close:
            open = false;
            // No "x" is written while a move is pending or when the last command is already "x",
            // so repeated closes, or a close right after a move, write one "x" or none.
            if (!pending && !out.empty() && out.back() != 'x')
                out += "x";
            // Drawing after a close starts again at the subpath's start.
            pendingPoint = current = subpathStart;
            pending = true;
            break;
        }
    }
    // A last open subpath is closed for a fill. Every result ends in "e", so an empty path gives
    // just "e".
    closeOpen();
    return out + "e";
}

// Tracks each subpath's start and its last point. At each MoveTo, and again at the end, it checks
// whether the subpath just finished drew and stopped at least kOnStart from its start. A Close
// sets the current point back to the start, so a closed subpath never counts as open.
bool QVDocxRunPath::hasOpenSubpath(const platform::Path& path) {
    // A subpath ending this close to its start (points) closes as it is.
    constexpr double kOnStart = 0.01;
    platform::Point start{}, current{};
    bool open = false;
    auto awayFromStart = [&]() {
        return open && std::hypot(current.x - start.x, current.y - start.y) >= kOnStart;
    };
    for (const platform::PathElement& e : path.elements()) {
        switch (e.type) {
        case platform::PathElementType::MoveTo:
            if (awayFromStart())
                return true;
            start = current = e.points[0];
            open = false;
            break;
        case platform::PathElementType::Close:
            current = start;
            open = false;
            break;
        default:
            // The last point of a line or curve element is its end point.
            current = e.points[platform::pointCountOf(e.type) - 1];
            open = true;
            break;
        }
    }
    return awayFromStart();
}

void QVDocxRunPath::writeWithXMLWriter(XMLFileWriter& w) const {
    w.writeStartElementWithNamespace(QVDocxVML::ns_w(), "r");
    QVDocxUtilities::WriteRProperty(rProperty(), w);
    w.writeStartElementWithNamespace(QVDocxVML::ns_w(), "pict");
    _writePath2006(w);
    w.writeEndElement();
    w.writeEndElement();
}

// Works on copies of the info and path. The thin-fill branch below replaces the path by line
// pieces and turns the fill's colour and alpha into the stroke's.
QVDocxRunPath::Prepared QVDocxRunPath::prepared() const {
    Prepared out{pictInfo_, runCGPath_};
    QVDocxPathInfo& info = out.info;
    platform::Path& path = out.path;
    if (info.filled && !info.stroked &&
        (info.displayWidth < kHairlineFill || info.displayHeight < kHairlineFill)) {
        // A thin fill becomes a line along its longer side, as thick as the
        // fill and as translucent, never dashed; a piece of line for each of
        // its subpaths apart, so the gaps between them stay.
        const bool vertical =
            info.displayWidth < kHairlineFill && info.displayWidth <= info.displayHeight;
        const double lo = vertical ? info.displayY : info.displayX;
        const double hi = lo + (vertical ? info.displayHeight : info.displayWidth);
        auto spans = spansAlong(path, vertical, lo, hi);
        // With fewer than two spans (a single subpath, or none that drew), one line covers the
        // box's whole length. Example: a fill at x 10, 100 wide, 0.5 high, made of rectangles over
        // x 10–20, 30–40 and 50–60, gives three pieces at y displayY + 0.25, with weight 0.5.
        if (spans.size() < 2)
            spans = {{lo, hi}};
        path.clear();
        if (vertical) {
            const double x = info.displayX + info.displayWidth / 2;
            for (const auto& [a, b] : spans) {
                path.moveTo({x, a});
                path.lineTo({x, b});
            }
            info.strokeweight = info.displayWidth;
        } else {
            const double y = info.displayY + info.displayHeight / 2;
            for (const auto& [a, b] : spans) {
                path.moveTo({a, y});
                path.lineTo({b, y});
            }
            info.strokeweight = info.displayHeight;
        }
        info.filled = false;
        info.stroked = true;
        info.strokecolor = info.fillcolor;
        info.strokeAlpha = info.fillAlpha;
        info.strokeDashPattern.reset();
    }
    // Each side of a stroked box is at least the stroke weight (never below 0.01), so a horizontal
    // line of zero height gets a height equal to its weight.
    if (info.stroked) {
        const double weight = std::max(info.strokeweight, kMinStrokeWeight);
        info.displayWidth = std::max(info.displayWidth, weight);
        info.displayHeight = std::max(info.displayHeight, weight);
    }
    return out;
}

void QVDocxRunPath::_writePath2006(XMLFileWriter& w) const {
    // A lone path always passes its z-index, so it is placed on the page rather than in group
    // coordinates.
    writeShape(w, prepared(), pictZIndex());
}

void QVDocxRunPath::writeShape(XMLFileWriter& w, const Prepared& shape,
                               std::optional<int64_t> zIndex) {
    const QVDocxPathInfo& info = shape.info;
    const double weight = std::max(info.strokeweight, kMinStrokeWeight);
    const auto v = QVDocxVML::ns_v();
    w.writeStartElementWithNamespace(v, "shape");
    w.writeAttribute("id", QVDocxVML::nextShapeID());
    // With a z-index, the shape is placed absolutely on the page in points, like a lone picture,
    // and gets a wrap of its own below.
    if (zIndex) {
        std::string style = "position:absolute;left:0;text-align:left;";
        style += "margin-left:" + QVDocxVML::fixed2(info.displayX) + "pt;";
        style += "margin-top:" + QVDocxVML::fixed2(info.displayY) + "pt;";
        style += "width:" + QVDocxVML::fixed2(info.displayWidth) + "pt;";
        style += "height:" + QVDocxVML::fixed2(info.displayHeight) + "pt;";
        style += "mso-position-horizontal-relative:page;mso-position-vertical-relative:page;";
        style += "z-index:" + platform::formatInteger(static_cast<int32_t>(*zIndex));
        w.writeAttribute("style", style);
    } else {
        // In a group the place is given in the group's coordinates, which
        // are the page's in twentieths of a point, like the path.
        w.writeAttribute("style", "position:absolute;left:" + coord(info.displayX) +
                                      ";top:" + coord(info.displayY) +
                                      ";width:" + coord(std::max(info.displayWidth, 0.05)) +
                                      ";height:" + coord(std::max(info.displayHeight, 0.05)));
    }
    // The coordinate space is the page in twentieths of a point, so the
    // path needs no offset; a size of zero would make it undefined.
    w.writeAttribute("coordorigin", coord(info.displayX) + "," + coord(info.displayY));
    // Sides below 0.05 points are raised to 0.05 (one twentieth), so the coordinate size is never
    // zero.
    w.writeAttribute("coordsize", coord(std::max(info.displayWidth, 0.05)) + "," +
                                      coord(std::max(info.displayHeight, 0.05)));
    // Fills close every subpath; strokes keep open subpaths open, so an open polyline is not drawn
    // with a closing edge.
    w.writeAttribute("path", pathString(shape.path, info.filled));
    w.writeAttribute("filled", info.filled ? "t" : "f");
    // Without a fill colour, no fillcolor attribute is written.
    if (info.filled && info.fillcolor)
        w.writeAttribute("fillcolor", QVDocxVML::colorString(*info.fillcolor));
    w.writeAttribute("stroked", info.stroked ? "t" : "f");
    if (info.stroked) {
        w.writeAttribute("strokeweight", QVDocxVML::fixed2(weight) + "pt");
        if (info.strokecolor)
            w.writeAttribute("strokecolor", QVDocxVML::colorString(*info.strokecolor));
    }
    w.writeStartElementWithNamespace(v, "path");
    w.writeAttribute("arrowok", "t");
    w.writeEndElement();
    if (info.filled && info.fillAlpha < 1.0f) {
        w.writeStartElementWithNamespace(v, "fill");
        w.writeAttribute("opacity", QVDocxVML::opacityText(info.fillAlpha));
        w.writeEndElement();
    }
    // The stroke element is written only when the stroke is translucent or has a non-empty dash
    // pattern; a solid, opaque stroke needs only the attributes above.
    const auto dash = info.strokeDashPatternString();
    const bool dashed = info.stroked && dash && !dash->empty();
    if (info.stroked && (info.strokeAlpha < 1.0f || dashed)) {
        w.writeStartElementWithNamespace(v, "stroke");
        if (info.strokeAlpha < 1.0f)
            w.writeAttribute("opacity", QVDocxVML::opacityText(info.strokeAlpha));
        if (dashed)
            w.writeAttribute("dashstyle", *dash);
        w.writeEndElement();
    }
    // Only a page-placed shape gets its own wrap; group members are written without a z-index and
    // share the group's wrap.
    if (zIndex) {
        // A group member wraps as its group does.
        w.writeStartElementWithNamespace(QVDocxVML::ns_w10(), "wrap");
        w.writeAttribute("type", "none");
        w.writeEndElement();
    }
    w.writeEndElement();
}

// The group takes its draw index, z-index and run properties from its first member. An empty group
// keeps the defaults.
QVDocxRunPathGroup::QVDocxRunPathGroup(Members members) : members_(std::move(members)) {
    if (!members_.empty()) {
        setDrawIndex(members_.front()->drawIndex());
        setPictZIndex(members_.front()->pictZIndex());
        setRProperty(members_.front()->rProperty());
    }
}

// With no members, or with NaN bounds, the check below fails and the zero rectangle is returned.
platform::Rect QVDocxRunPathGroup::displayRect() const {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const auto& m : members_) {
        const platform::Rect r = m->displayRect().standardized();
        x0 = std::min(x0, r.minX()), y0 = std::min(y0, r.minY());
        x1 = std::max(x1, r.maxX()), y1 = std::max(y1, r.maxY());
    }
    if (!(x1 >= x0) || !(y1 >= y0))
        return {};
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

void QVDocxRunPathGroup::writeWithXMLWriter(XMLFileWriter& w) const {
    std::vector<QVDocxRunPath::Prepared> shapes;
    shapes.reserve(members_.size());
    // The group's box in whole twentieths of a point around its members as
    // written (strokes widen them), so its coordinate space maps onto the
    // page without scaling.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const auto& m : members_) {
        shapes.push_back(m->prepared());
        const QVDocxPathInfo& i = shapes.back().info;
        x0 = std::min(x0, i.displayX), y0 = std::min(y0, i.displayY);
        x1 = std::max(x1, i.displayX + std::max(i.displayWidth, 0.05));
        y1 = std::max(y1, i.displayY + std::max(i.displayHeight, 0.05));
    }
    // An empty group writes nothing, not even the w:r.
    if (shapes.empty())
        return;
    // Left and top are floored and right and bottom ceiled to whole twentieths, so the box
    // encloses every member. From x0 10.03 and x1 20.01, left is 200 and width is 401 − 200 = 201.
    const double left = std::floor(x0 * 20), top = std::floor(y0 * 20);
    const double width = std::max(1.0, std::ceil(x1 * 20) - left);
    const double height = std::max(1.0, std::ceil(y1 * 20) - top);

    w.writeStartElementWithNamespace(QVDocxVML::ns_w(), "r");
    QVDocxUtilities::WriteRProperty(rProperty(), w);
    w.writeStartElementWithNamespace(QVDocxVML::ns_w(), "pict");
    w.writeStartElementWithNamespace(QVDocxVML::ns_v(), "group");
    w.writeAttribute("id", QVDocxVML::nextShapeID());
    std::string style = "position:absolute;left:0;text-align:left;";
    style += "margin-left:" + QVDocxVML::fixed2(left / 20) + "pt;";
    style += "margin-top:" + QVDocxVML::fixed2(top / 20) + "pt;";
    style += "width:" + QVDocxVML::fixed2(width / 20) + "pt;";
    style += "height:" + QVDocxVML::fixed2(height / 20) + "pt;";
    style += "mso-position-horizontal-relative:page;mso-position-vertical-relative:page;";
    style += "z-index:" + platform::formatInteger(static_cast<int32_t>(pictZIndex()));
    w.writeAttribute("style", style);
    // The coordinate origin and size equal the box in twentieths, while the style gives the same
    // box in points (divided by 20). One unit is therefore one twentieth of a point, and member
    // coordinates map onto the page unscaled.
    w.writeAttribute("coordorigin", QVDocxVML::fixed0(left) + "," + QVDocxVML::fixed0(top));
    w.writeAttribute("coordsize", QVDocxVML::fixed0(width) + "," + QVDocxVML::fixed0(height));
    // Members are written without a z-index, in painting order, so later members cover earlier
    // ones.
    for (const QVDocxRunPath::Prepared& shape : shapes)
        QVDocxRunPath::writeShape(w, shape, std::nullopt);
    // The wrap goes after the members, inside the group; the three end elements then close the
    // group, the w:pict and the w:r.
    w.writeStartElementWithNamespace(QVDocxVML::ns_w10(), "wrap");
    w.writeAttribute("type", "none");
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
}

std::string QVDocxRunPathGroup::pictureKey(double dotsPerInch, int maxPixels) const {
    // The members as `picture` paints them: whatever it reads enters here.
    std::string key;
    // Appends each value's raw bytes, not text. Counts and presence flags come before lists and
    // optional colours, so differing lengths cannot run together into the same bytes.
    auto put = [&key](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    auto putColour = [&put](const std::optional<QVPDFRGB>& c) {
        put(c.has_value());
        if (c)
            put(c->r), put(c->g), put(c->b);
    };
    put(dotsPerInch);
    put(maxPixels);
    put(members_.size());
    for (const auto& m : members_) {
        // Keys the prepared shape, as picture paints it, so a thin fill is keyed as the line it
        // becomes.
        const QVDocxRunPath::Prepared shape = m->prepared();
        const QVDocxPathInfo& i = shape.info;
        put(i.filled), put(i.stroked);
        putColour(i.fillcolor);
        putColour(i.strokecolor);
        put(i.fillAlpha), put(i.strokeAlpha), put(i.strokeweight);
        put(i.strokeDashPattern.has_value());
        if (i.strokeDashPattern) {
            put(i.strokeDashPattern->size());
            for (double d : *i.strokeDashPattern)
                put(d);
        }
        put(i.displayX), put(i.displayY), put(i.displayWidth), put(i.displayHeight);
        put(shape.path.elements().size());
        for (const platform::PathElement& e : shape.path.elements()) {
            put(e.type);
            for (int k = 0; k < platform::pointCountOf(e.type); ++k)
                put(e.points[k].x), put(e.points[k].y);
        }
    }
    return key;
}

std::optional<platform::RasterImage> QVDocxRunPathGroup::picture(double dotsPerInch, int maxPixels,
                                                                 platform::Rect& box) const {
    std::vector<QVDocxRunPath::Prepared> shapes;
    shapes.reserve(members_.size());
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const auto& m : members_) {
        shapes.push_back(m->prepared());
        const QVDocxPathInfo& i = shapes.back().info;
        // Half a stroke lies outside the path's box.
        const double half = i.stroked ? std::max(i.strokeweight, kMinStrokeWeight) / 2 : 0;
        x0 = std::min(x0, i.displayX - half), y0 = std::min(y0, i.displayY - half);
        x1 = std::max(x1, i.displayX + i.displayWidth + half);
        y1 = std::max(y1, i.displayY + i.displayHeight + half);
    }
    // No picture is made for an empty group, or for an extent that is not positive or not finite.
    if (shapes.empty() || !(x1 > x0) || !(y1 > y0) || !std::isfinite(x1 - x0) ||
        !std::isfinite(y1 - y0))
        return std::nullopt;
    // Pixels per point, lowered so neither side passes maxPixels. At 300 dpi, a 720 by 30 point
    // box with a limit of 2000 gives min(4.17, 2.78, 66.7) = 2.78, hence 2000 by 84 pixels.
    double scale = dotsPerInch / 72.0;
    scale = std::min({scale, maxPixels / (x1 - x0), maxPixels / (y1 - y0)});
    const int width = std::max(1, static_cast<int>(std::ceil((x1 - x0) * scale)));
    const int height = std::max(1, static_cast<int>(std::ceil((y1 - y0) * scale)));
    auto bitmap = platform::Bitmap::create(width, height);
    if (!bitmap)
        return std::nullopt;
    // Display points (y down from the box's top) onto pixels (y up from the bottom).
    bitmap->concatTransform({scale, 0, 0, -scale, -x0 * scale, height + y0 * scale});
    auto paint = [](const std::optional<QVPDFRGB>& c, float alpha) {
        // A missing colour paints a value-initialised QVPDFRGB. Channels are clamped to 0–255, and
        // alpha is clamped to [0, 1] and rounded to 0–255.
        const QVPDFRGB rgb = c.value_or(QVPDFRGB{});
        auto channel = [](int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
        return platform::Bitmap::Paint{
            channel(rgb.r), channel(rgb.g), channel(rgb.b),
            static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f))};
    };
    for (const QVDocxRunPath::Prepared& shape : shapes) {
        const QVDocxPathInfo& i = shape.info;
        // Within a member, fill before stroke; members in order, so later paint lies over earlier.
        if (i.filled)
            bitmap->fillPath(shape.path, false, paint(i.fillcolor, i.fillAlpha));
        if (i.stroked) {
            platform::Bitmap::StrokeStyle style;
            // No thinner than a pixel, as a reader draws its thinnest line.
            style.width = std::max(std::max(i.strokeweight, kMinStrokeWeight), 1.0 / scale);
            if (i.strokeDashPattern)
                for (double d : *i.strokeDashPattern)
                    style.dashes.push_back(d * style.width);
            bitmap->strokePath(shape.path, style, paint(i.strokecolor, i.strokeAlpha));
        }
    }
    // The box is set only when a picture is returned.
    box = {{x0, y0}, {x1 - x0, y1 - y0}};
    return bitmap->image();
}
