/*
 * Cuts painted paths to a rectangle after turning their curves into short lines. Each subpath
 * first becomes a point list, with its curves sampled as cubics. A fill cuts each list as a closed
 * polygon against the rectangle's four edges in turn. A stroke cuts each segment on its own and
 * joins the pieces that meet into one open subpath.
 */
#include "docx/QVDocxPathClip.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using platform::Path;
using platform::PathElementType;
using platform::Point;
using platform::Rect;

// Lines per curve: about one per two points of its control polygon.
int curveSteps(Point p0, Point c1, Point c2, Point p3) {
    // The length of the control polygon bounds the curve's length: 30 gives ceil(15) = 15 steps, 4
    // gives 2 and is raised to 4, and 500 is capped at 64. A non-finite length gets a single step.
    const double reach = std::hypot(c1.x - p0.x, c1.y - p0.y) +
                         std::hypot(c2.x - c1.x, c2.y - c1.y) +
                         std::hypot(p3.x - c2.x, p3.y - c2.y);
    if (!std::isfinite(reach))
        return 1;
    return std::clamp(static_cast<int>(std::ceil(reach / 2)), 4, 64);
}

// Subpaths as point lists, curves flattened; `closed` says which were closed.
struct Polyline {
    std::vector<Point> points;
    bool closed = false;
};

// A LineTo or curve with no open subpath, as after a Close or with no MoveTo, starts one at the
// current point. A Close returns the current point to the subpath's start, and a second Close does
// nothing.
std::vector<Polyline> polylines(const Path& path) {
    std::vector<Polyline> out;
    Point current{};
    for (const platform::PathElement& e : path.elements()) {
        switch (e.type) {
        case PathElementType::MoveTo:
            out.push_back({{e.points[0]}, false});
            current = e.points[0];
            break;
        case PathElementType::LineTo:
            if (out.empty() || out.back().closed)
                out.push_back({{current}, false});
            out.back().points.push_back(e.points[0]);
            current = e.points[0];
            break;
        case PathElementType::QuadCurveTo:
        case PathElementType::CurveTo: {
            if (out.empty() || out.back().closed)
                out.push_back({{current}, false});
            const QVDocxPathClip::Cubic c = QVDocxPathClip::cubicOf(current, e);
            const int steps = curveSteps(c.p0, c.c1, c.c2, c.p3);
            // Samples run from k / steps up to t = 1, so the last point is the curve's end and the
            // start, already in the list, is not repeated.
            for (int k = 1; k <= steps; ++k)
                out.back().points.push_back(c.at(double(k) / steps));
            current = c.p3;
            break;
        }
        case PathElementType::Close:
            if (!out.empty() && !out.back().closed) {
                out.back().closed = true;
                current = out.back().points.front();
            }
            break;
        }
    }
    return out;
}

// One edge of the rectangle: keeps the points on its inner side.
struct Edge {
    int axis;     // 0: x, 1: y
    double value; // the edge's coordinate
    bool keepAbove;
    bool inside(Point p) const {
        const double v = axis == 0 ? p.x : p.y;
        // Points lying exactly on the edge count as inside.
        return keepAbove ? v >= value : v <= value;
    }
    Point cross(Point a, Point b) const {
        const double av = axis == 0 ? a.x : a.y, bv = axis == 0 ? b.x : b.y;
        // Equal coordinates (a segment along the edge) give t = 0, which avoids dividing by zero;
        // the crossing coordinate is then set exactly to the edge so rounding cannot leave it just
        // outside.
        const double t = bv == av ? 0 : (value - av) / (bv - av);
        Point p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        (axis == 0 ? p.x : p.y) = value; // exactly on the edge
        return p;
    }
};

} // namespace

namespace QVDocxPathClip {

// A quadratic is raised to a cubic by placing each control point two thirds of the way from its
// end toward q: from (0,0), q (3,3) and to (6,0) give c1 (2,2) and c2 (4,2).
Cubic cubicOf(Point from, const platform::PathElement& e) {
    if (e.type != PathElementType::QuadCurveTo)
        return {from, e.points[0], e.points[1], e.points[2]};
    const Point q = e.points[0], to = e.points[1];
    return {from,
            {from.x + 2.0 / 3 * (q.x - from.x), from.y + 2.0 / 3 * (q.y - from.y)},
            {to.x + 2.0 / 3 * (q.x - to.x), to.y + 2.0 / 3 * (q.y - to.y)},
            to};
}

Path flattened(const Path& path) {
    Path out;
    for (const Polyline& line : polylines(path)) {
        out.moveTo(line.points.front());
        for (size_t k = 1; k < line.points.size(); ++k)
            out.lineTo(line.points[k]);
        if (line.closed)
            out.closeSubpath();
    }
    return out;
}

Path fillInRect(const Path& path, const Rect& rect) {
    // Standardizing makes a rectangle with a negative width or height give the same edges.
    const Rect r = rect.standardized();
    const Edge edges[] = {
        {0, r.minX(), true}, {0, r.maxX(), false}, {1, r.minY(), true}, {1, r.maxY(), false}};
    Path out;
    for (const Polyline& line : polylines(path)) {
        // Sutherland-Hodgman: a rectangle is convex, so the cut polygon winds
        // around each point inside it as the subpath did.
        std::vector<Point> polygon = line.points;
        for (const Edge& edge : edges) {
            if (polygon.empty())
                break;
            std::vector<Point> kept;
            // Starting from the last point makes the closing segment part of the cut, so every
            // subpath is treated as closed.
            Point previous = polygon.back();
            for (const Point& p : polygon) {
                if (edge.inside(p)) {
                    if (!edge.inside(previous))
                        kept.push_back(edge.cross(previous, p));
                    kept.push_back(p);
                } else if (edge.inside(previous)) {
                    kept.push_back(edge.cross(previous, p));
                }
                previous = p;
            }
            polygon = std::move(kept);
        }
        // Fewer than three points enclose no area, so the subpath is dropped.
        if (polygon.size() < 3)
            continue;
        out.moveTo(polygon.front());
        for (size_t k = 1; k < polygon.size(); ++k)
            out.lineTo(polygon[k]);
        out.closeSubpath();
    }
    return out;
}

Path strokeInRect(const Path& path, const Rect& rect) {
    const Rect r = rect.standardized();
    Path out;
    for (const Polyline& line : polylines(path)) {
        std::vector<Point> points = line.points;
        // A closed subpath gets its closing segment by repeating its first point.
        if (line.closed && points.size() > 1)
            points.push_back(points.front());
        bool open = false; // a piece is being continued
        Point last{};
        for (size_t k = 1; k < points.size(); ++k) {
            // Liang-Barsky: the part of the segment inside the rectangle.
            const Point a = points[k - 1], b = points[k];
            const double dx = b.x - a.x, dy = b.y - a.y;
            double t0 = 0, t1 = 1;
            bool visible = true;
            for (const auto& [p, q] : {std::pair{-dx, a.x - r.minX()},
                                       {dx, r.maxX() - a.x},
                                       {-dy, a.y - r.minY()},
                                       {dy, r.maxY() - a.y}}) {
                // With p of 0 the segment runs parallel to that edge and is outside entirely when
                // q is negative. Example: (-10,5) to (10,5) in x 0..20 gives t0 = 0.5, so the
                // piece runs from (0,5) to (10,5).
                if (p == 0) {
                    if (q < 0)
                        visible = false;
                } else if (const double t = q / p; p < 0) {
                    t0 = std::max(t0, t);
                } else {
                    t1 = std::min(t1, t);
                }
            }
            if (!visible || t0 > t1) {
                open = false;
                continue;
            }
            const Point from{a.x + dx * t0, a.y + dy * t0}, to{a.x + dx * t1, a.y + dy * t1};
            // A new subpath starts unless the previous segment reached its end inside (open) and
            // this piece starts at that very point.
            if (!open || from.x != last.x || from.y != last.y)
                out.moveTo(from);
            out.lineTo(to);
            last = to;
            open = t1 >= 1;
        }
    }
    return out;
}

} // namespace QVDocxPathClip
