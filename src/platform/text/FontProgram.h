#pragma once
// What the font code needs to know of an embedded font program (Type1, CFF,
// TrueType, OpenType), read with FreeType: its names and its built-in
// single-byte encoding as glyph names.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct FontProgramInfo {
    std::string postScriptName; ///< empty when the program names none
    std::string fullName;       ///< empty when the program names none
    /// The style the program declares of itself (its style flags).
    bool bold = false;
    bool italic = false;
    /// The glyph name of each code 0..255 in the program's own encoding (a Type1
    /// or CFF encoding, or a TrueType (3,0)/(1,0) cmap with glyph names); empty
    /// for codes it leaves unused. Meaningful only when hasBuiltinEncoding.
    std::array<std::string, 256> builtinEncoding;
    bool hasBuiltinEncoding = false;
    /// The Unicode code point of each glyph index (of each CID for a
    /// CID-keyed CFF program), from a TrueType/OpenType program's Unicode cmap
    /// (the lowest code point mapped to the glyph); 0 for glyphs it does not
    /// map. Empty when the program has no such cmap.
    std::vector<char32_t> glyphUnicodes;
    /// The program's own name of each glyph index ("" for unnamed glyphs), from
    /// a CFF, Type 1 or TrueType 'post' table, read only when the program has
    /// no Unicode cmap: the names are then what says what the glyphs are.
    std::vector<std::string> glyphNames;
    /// The names of the glyphs that draw nothing (an outline without a
    /// contour: a subset's blank under a name of its own, such as "g3"),
    /// sorted; read for programs of glyph names up to 8,192 glyphs.
    std::vector<std::string> blankGlyphNames;
    /// The program's own typographic ascender and descender as fractions of
    /// its em (descender negative): the OS/2 table's typographic values, else
    /// the face's (hhea, or a Type 1 or CFF program's box); both 0 when the
    /// program gives none.
    double typoAscender = 0;
    double typoDescender = 0;
};

/// None when FreeType cannot read the bytes as a font program.
std::optional<FontProgramInfo> readFontProgram(const std::string& bytes);

/// The style a TrueType program declares of itself (bold, italic), as
/// readFontProgram gives it (FreeType's style flags: the OS/2 table's
/// fsSelection, or head's macStyle without a usable OS/2 table or without
/// outlines), read from the program's first bytes alone: a whole CJK program
/// is megabytes, its style a few bytes near its start. None when `prefix`
/// is no plain TrueType program's start (the program is then read whole);
/// when the tables lie beyond `prefix`, none with `needed` set to the bytes
/// that hold them (and `neededFrom`, when given, to where the table that is
/// missing starts). Bytes from `gapFrom` to `gapTo` count as not read.
std::optional<std::pair<bool, bool>> trueTypeStyle(std::string_view prefix, size_t* needed,
                                                   size_t* neededFrom = nullptr,
                                                   size_t gapFrom = 0, size_t gapTo = 0);

} // namespace platform
