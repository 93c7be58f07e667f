#pragma once
// Right-to-left text: PDFs draw it in visual order, left to right along the
// line; readers and every output want it in logical (reading) order.

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

/// A letter of a script written right to left (Hebrew, Arabic, Syriac ...).
bool isRightToLeftLetter(char32_t c);

/// A character of strong left-to-right direction (Latin, Greek, CJK ...).
bool isLeftToRightLetter(char32_t c);

/// Whether the text holds a right-to-left letter.
bool holdsRightToLeftText(const std::u16string& text);

/// A stretch of a line's logical text, all from one piece, all of one
/// direction.
struct BidiSpan {
    size_t piece = 0;
    std::u16string text;
    bool rightToLeft = false; // set right to left (digits in it are not)
};

/// A line in logical order: its direction and its text as stretches.
struct BidiLine {
    bool rightToLeft = false;
    std::vector<BidiSpan> spans;
};

/// The logical order of one line whose pieces' texts are given as the page
/// shows them, left to right, each piece's text in the same visual order.
/// The line reads right to left where its right-to-left letters stand at
/// both of its ends, or where they outnumber the left-to-right ones. Numbers
/// keep their order; paired signs (brackets) set right to left take their
/// mirror. No spans where the line holds no right-to-left letter: it reads
/// as it stands.
BidiLine logicalOrderOfVisualLine(const std::vector<std::u16string>& pieces);

} // namespace platform
