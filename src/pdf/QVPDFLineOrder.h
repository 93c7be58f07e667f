#pragma once
// The reading order of pieces of one line drawn out of their order along it
// (a form filled in letter by letter in passes, words drawn from the right),
// shared by the formats that join a line's pieces as they come.

#include <cstddef>
#include <vector>

/// A piece of one line: where it starts and ends along the line, and the
/// word space of its font there.
struct QVPDFLinePiece {
    double left = 0;
    double right = 0;
    double wordSpace = 0;
};

/// The pieces' indices (given in drawing order) in the order the line reads:
/// along the line, in stretches that continue themselves (touching, or up to
/// a word space and `tolerance` apart); the stretches keep the order their
/// first piece was drawn in, so fields apart on one line stay in theirs.
/// Pieces already in order along the line come back as they are.
std::vector<size_t> QVPDF_LineReadingOrder(const std::vector<QVPDFLinePiece>& pieces,
                                           double tolerance);
