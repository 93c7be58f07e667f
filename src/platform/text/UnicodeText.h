#pragma once
// The few Unicode services the font-name matching needs, over ICU.

#include <string>

namespace platform {

/// Canonical decomposition (NFD); the text unchanged when ICU refuses it.
std::u16string canonicalDecomposition(const std::u16string& text);
/// The one character a base and a combining mark compose to (NFC: "e" and
/// U+0302 make "ê", "=" and U+0338 make "≠"), or 0 when they make none.
char32_t composedPair(char32_t base, char32_t mark);
/// General category Ll, Lu or Lt.
bool isCasedLetter(char32_t c);
/// General category Mn: a mark set on the character before it (an accent, an
/// Arabic vowel sign or tanween, a Hebrew point).
bool isNonspacingMark(char32_t c);
char32_t simpleLowercase(char32_t c);
char32_t simpleUppercase(char32_t c);

} // namespace platform
