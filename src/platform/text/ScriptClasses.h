#pragma once
// Character classes for joining pieces of text: whether two pieces that meet
// without a gap need a space between them to keep their words apart.

#include <string_view>

namespace platform {

/// A letter or a decimal digit of any script.
bool isLetterOrDigit(char32_t c);
/// Whether `text` holds letters and digits only, blanks aside, and at least
/// one (a word, not a sign, a bracket or a piece of a formula).
bool isLettersOrDigits(std::u16string_view text);
/// True for characters of scripts that write words without spaces between
/// them (Han, Hiragana, Katakana, Thai, Lao, Khmer, Myanmar ...) and for the
/// fullwidth forms used in such text.
bool isOfScriptWithoutWordSpaces(char32_t c);

} // namespace platform
