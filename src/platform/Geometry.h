#pragma once
// Plain geometry values in PDF/display points, and the affine transform.
// Composing puts the new operation in front: "translate t" makes a transform
// that moves a point first, then applies t (the order PDF's cm uses: the new
// matrix is concatenated before the current one).

#include <cstring>

namespace platform {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;
    bool operator==(const Rect&) const = default;

    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    bool isEmpty() const;
    /// Same rectangle with non-negative width and height.
    Rect standardized() const;
    /// Smallest rectangle holding both; an empty rectangle is ignored.
    Rect unionWith(const Rect& other) const;
    /// The part both cover; the empty rectangle where they do not overlap
    /// (touching edges included).
    Rect intersectionWith(const Rect& other) const;
};

struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const AffineTransform&) const = default;
    /// The same six numbers bit for bit (a zero's sign and NaNs included):
    /// what a cache of results worked out from a matrix may be keyed on.
    bool sameBits(const AffineTransform& o) const;

    static AffineTransform identity() { return {}; }
    static AffineTransform makeTranslation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
    static AffineTransform makeScale(double sx, double sy);
    static AffineTransform makeRotation(double radians);

    /// A point goes first through *this, then through `then`. Inline: text
    /// placement chains several of these for every string shown.
    AffineTransform concat(const AffineTransform& then) const {
        const AffineTransform& t1 = *this;
        const AffineTransform& t2 = then;
        return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
                t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
                t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
    }
    AffineTransform translate(double dx, double dy) const;
    AffineTransform scale(double sx, double sy) const;
    AffineTransform rotate(double radians) const;
    /// The inverse, or *this unchanged when it is not invertible.
    AffineTransform invert() const;
    bool isIdentity() const { return *this == AffineTransform{}; }
    double determinant() const { return a * d - b * c; }

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Size applyToSize(Size s) const;
    /// Bounding box of the transformed rectangle.
    Rect applyToRect(const Rect& r) const;
};

/// The same number bit for bit (a zero's sign and a NaN's payload
/// included): what a cache of results worked out from numbers may be keyed
/// on. memcpy, not std::bit_cast: files that include qpdf build as C++17 in
/// the fuzz build, and they include this header.
inline bool sameBits(double x, double y) {
    unsigned long long bx, by;
    std::memcpy(&bx, &x, sizeof bx);
    std::memcpy(&by, &y, sizeof by);
    return bx == by;
}

inline bool AffineTransform::sameBits(const AffineTransform& o) const {
    using platform::sameBits;
    return sameBits(a, o.a) && sameBits(b, o.b) && sameBits(c, o.c) && sameBits(d, o.d) &&
           sameBits(tx, o.tx) && sameBits(ty, o.ty);
}

static_assert(sizeof(AffineTransform) == 6 * sizeof(double));

} // namespace platform
