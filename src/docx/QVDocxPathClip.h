#pragma once
// Cutting a painted path (display space) to a rectangle: the part of a fill
// or of a stroke that a clip region (or the page) lets through. A floating
// shape paints all of its path, and a reader may move a shape or group that
// reaches past the page; a path cut to what the page shows is over other
// objects only where it paints.

#include "platform/Geometry.h"
#include "platform/Path.h"

namespace QVDocxPathClip {

/// A curve element drawn from `from` as a cubic (a quadratic raised to one).
struct Cubic {
    platform::Point p0, c1, c2, p3;
    /// The point at `t` in [0, 1].
    platform::Point at(double t) const {
        const double u = 1 - t;
        return {u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p3.x,
                u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p3.y};
    }
};
/// `e` must be a CurveTo or a QuadCurveTo.
Cubic cubicOf(platform::Point from, const platform::PathElement& e);

/// The path with its curves replaced by short lines.
platform::Path flattened(const platform::Path& path);

/// The fill of `path` inside `rect`: each subpath (closed for the fill) cut
/// to the rectangle, so each point inside it keeps its winding under either
/// fill rule. Empty when nothing of the fill lies inside.
platform::Path fillInRect(const platform::Path& path, const platform::Rect& rect);

/// The stroke of `path` inside `rect`: the pieces of its lines (closing lines
/// included) that lie in the rectangle, each an open subpath.
platform::Path strokeInRect(const platform::Path& path, const platform::Rect& rect);

} // namespace QVDocxPathClip
