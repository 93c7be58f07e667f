/*
 * Reads an embedded font program's bytes with a FreeType that is loaded on first use and turns
 * them into a FontProgramInfo: names, style flags, a built-in encoding, a glyph-to-Unicode map or
 * glyph names, blank glyph names and typographic metrics. readFontProgram opens a fresh FreeType
 * library and memory face for each call and hands the face to the static helpers in a fixed order;
 * each helper that needs a charmap selects its own first. trueTypeStyle works without FreeType: it
 * parses the table directory of an sfnt prefix to find bold and italic from OS/2 fsSelection or
 * head macStyle, and through `needed` reports how many bytes it would need when the prefix is too
 * short or has a gap.
 */
#include "platform/text/FontProgram.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TYPE1_TABLES_H
#include FT_CID_H

#include "platform/LoadedLibrary.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace platform {

namespace {

// FreeType's functions, taken from the library when the first embedded font
// is read (see LoadedLibrary): pages without embedded fonts never load it and
// the compression libraries it needs. Without it every font program reads as
// unreadable, as other libraries opened on demand fail.
#define CORVALA_FREETYPE_FUNCTIONS(X)                                                              \
    X(Done_Face)                                                                                   \
    X(Done_FreeType)                                                                               \
    X(Get_CID_From_Glyph_Index) X(Get_CID_Is_Internally_CID_Keyed) X(Get_Char_Index)               \
        X(Get_First_Char) X(Get_Glyph_Name) X(Get_Next_Char) X(Get_PS_Font_Info)                   \
            X(Get_Postscript_Name) X(Get_Sfnt_Name) X(Get_Sfnt_Name_Count) X(Get_Sfnt_Table)       \
                X(Init_FreeType) X(Load_Glyph) X(New_Memory_Face) X(Set_Charmap)

// One function-pointer member for each name in the list, typed from FreeType's own declaration and
// null until the library supplies it; `loaded` is the one flag that callers check before calling
// any of them.
struct FreeTypeLibrary {
#define CORVALA_FREETYPE_MEMBER(name) decltype(&::FT_##name) name = nullptr;
    CORVALA_FREETYPE_FUNCTIONS(CORVALA_FREETYPE_MEMBER)
#undef CORVALA_FREETYPE_MEMBER
    bool loaded = false; // the library and every function were found
};

CORVALA_LOADED_LIBRARY(FreeTypeLibrary, freetype, CORVALA_FREETYPE_SONAME, "FT_",
                       CORVALA_FREETYPE_FUNCTIONS)

struct LibraryDeleter {
    // These call through freetype(), so they may only run once `loaded` has been confirmed, as
    // readFontProgram does before anything is created.
    void operator()(FT_Library lib) const { freetype().Done_FreeType(lib); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { freetype().Done_Face(face); }
};

// Writes one code point as 1 to 4 UTF-8 bytes. Example: U+00E9 is below 0x800, so it becomes
// 0xC0|(0xE9>>6)=0xC3, then 0x80|(0xE9&0x3F)=0xA9. Surrogates are not checked here; sfntName
// replaces them before calling.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

/// Name-table strings: Windows Unicode (UTF-16BE) or the ASCII part of Mac Roman.
std::string sfntName(FT_Face face, FT_UShort nameId) {
    FT_UInt count = freetype().Get_Sfnt_Name_Count(face);
    std::string mac;
    // The first Unicode-platform record that decodes to something non-empty wins at once. A
    // Macintosh record is only a fallback, and it is taken from the first one that yields
    // printable ASCII.
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName n;
        if (freetype().Get_Sfnt_Name(face, i, &n) != 0 || n.name_id != nameId)
            continue;
        if (n.platform_id == TT_PLATFORM_MICROSOFT || n.platform_id == TT_PLATFORM_APPLE_UNICODE) {
            std::string out;
            for (FT_UInt k = 0; k + 1 < n.string_len; k += 2) {
                // Reads big-endian UTF-16; an odd trailing byte is dropped. Example pair D83D
                // DE00: 0x10000 + (0x3D<<10) + 0x200 = U+1F600.
                char32_t c = (char32_t(n.string[k]) << 8) | n.string[k + 1];
                if (c >= 0xD800 && c < 0xDC00 && k + 3 < n.string_len) {
                    char32_t lo = (char32_t(n.string[k + 2]) << 8) | n.string[k + 3];
                    if (lo >= 0xDC00 && lo < 0xE000) {
                        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                        k += 2;
                    }
                }
                // A lone surrogate of either half becomes U+FFFD, so no encoded surrogate ever
                // reaches the UTF-8 output.
                if (c >= 0xD800 && c < 0xE000)
                    c = 0xFFFD;
                appendUtf8(out, c);
            }
            if (!out.empty())
                return out;
        } else if (n.platform_id == TT_PLATFORM_MACINTOSH && mac.empty()) {
            for (FT_UInt k = 0; k < n.string_len; ++k)
                if (n.string[k] >= 0x20 && n.string[k] < 0x7F)
                    mac += static_cast<char>(n.string[k]);
        }
    }
    return mac;
}

// Fills builtinEncoding for codes 0 to 255 from the glyph names of the chosen charmap and returns
// whether any code got a real name. Faces without glyph names have nothing to contribute and
// return false.
bool readEncoding(FT_Face face, FontProgramInfo& info) {
    if (!FT_HAS_GLYPH_NAMES(face))
        return false;
    FT_CharMap chosen = nullptr;
    bool symbolCmap = false;
    for (int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap cm = face->charmaps[i];
        if (cm->encoding == FT_ENCODING_ADOBE_CUSTOM ||
            cm->encoding == FT_ENCODING_ADOBE_STANDARD ||
            cm->encoding == FT_ENCODING_ADOBE_EXPERT) {
            chosen = cm;
            break;
        }
        // An Adobe charmap breaks out of the loop at once. A Microsoft symbol cmap replaces an
        // earlier Mac Roman choice, while Mac Roman is taken only when nothing has been chosen
        // yet.
        if (cm->platform_id == TT_PLATFORM_MICROSOFT && cm->encoding_id == TT_MS_ID_SYMBOL_CS) {
            chosen = cm;
            symbolCmap = true;
        } else if (!chosen && cm->platform_id == TT_PLATFORM_MACINTOSH &&
                   cm->encoding_id == TT_MAC_ID_ROMAN) {
            chosen = cm;
        }
    }
    // Set_Charmap makes the choice the one that Get_Char_Index looks codes up in.
    if (!chosen || freetype().Set_Charmap(face, chosen) != 0)
        return false;
    bool any = false;
    char name[128];
    for (FT_ULong code = 0; code < 256; ++code) {
        FT_UInt gid = freetype().Get_Char_Index(face, code);
        // Symbol cmaps usually place the codes at U+F000 + code.
        if (gid == 0 && symbolCmap)
            gid = freetype().Get_Char_Index(face, 0xF000 + code);
        // Glyph index 0 means the code has no glyph; names that fail, are empty or are .notdef
        // leave the code unset.
        if (gid == 0 || freetype().Get_Glyph_Name(face, gid, name, sizeof name) != 0 || !name[0])
            continue;
        if (std::string(name) == ".notdef")
            continue;
        info.builtinEncoding[code] = name;
        any = true;
    }
    return any;
}

/// Glyph index to code point from an sfnt program's own Unicode cmap (not one
/// FreeType makes up from glyph names).
void readGlyphUnicodes(FT_Face face, FontProgramInfo& info) {
    // Prefers a (3,10) cmap when one exists; otherwise the first Unicode charmap found is used.
    if (!FT_IS_SFNT(face) || face->num_glyphs <= 0)
        return;
    FT_CharMap unicode = nullptr;
    for (int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap cm = face->charmaps[i];
        if (cm->encoding != FT_ENCODING_UNICODE)
            continue;
        // (3,10) covers the supplementary planes; else (3,1) or (0,x).
        if (!unicode ||
            (cm->platform_id == TT_PLATFORM_MICROSOFT && cm->encoding_id == TT_MS_ID_UCS_4))
            unicode = cm;
    }
    if (!unicode || freetype().Set_Charmap(face, unicode) != 0)
        return;
    std::vector<char32_t> map(static_cast<size_t>(face->num_glyphs), 0);
    bool any = false;
    FT_UInt gid = 0;
    // Codes come in increasing order, so the first code of a glyph is its lowest.
    for (FT_ULong code = freetype().Get_First_Char(face, &gid); gid != 0;
         code = freetype().Get_Next_Char(face, code, &gid)) {
        // Keeps each glyph's lowest valid code and skips 0, surrogates and anything above
        // U+10FFFF. Example: a glyph reached by U+0041 and U+FF21 keeps 0x41.
        if (gid < map.size() && map[gid] == 0 && code > 0 && code <= 0x10FFFF &&
            !(code >= 0xD800 && code <= 0xDFFF)) {
            map[gid] = static_cast<char32_t>(code);
            any = true;
        }
    }
    if (!any)
        return;
    // A CID-keyed CFF program's glyph indices are not its CIDs: index by CID.
    FT_Bool cidKeyed = 0;
    // The map is rebuilt with CIDs as indexes, growing to the highest CID plus one; CIDs above
    // 0xFFFF are skipped and the first glyph seen for a CID wins. If no glyph yields a CID, the
    // map ends empty, so readFontProgram goes on to read glyph names.
    if (freetype().Get_CID_Is_Internally_CID_Keyed(face, &cidKeyed) == 0 && cidKeyed) {
        std::vector<char32_t> byCID;
        for (size_t g = 0; g < map.size(); ++g) {
            FT_UInt cid = 0;
            if (map[g] == 0 ||
                freetype().Get_CID_From_Glyph_Index(face, static_cast<FT_UInt>(g), &cid) != 0 ||
                cid > 0xFFFF)
                continue;
            if (cid >= byCID.size())
                byCID.resize(cid + 1, 0);
            if (byCID[cid] == 0)
                byCID[cid] = map[g];
        }
        map = std::move(byCID);
    }
    info.glyphUnicodes = std::move(map);
}

/// Glyph names by glyph index, for programs without a Unicode cmap. A CID-keyed
/// program has none (its glyphs are numbered, not named).
void readGlyphNames(FT_Face face, FontProgramInfo& info) {
    // Programs beyond 65,536 glyphs are damage; subsets are far smaller.
    if (!FT_HAS_GLYPH_NAMES(face) || face->num_glyphs <= 0 || face->num_glyphs > 65536)
        return;
    // Unnamed glyphs keep an empty string, which keeps the vector indexable by glyph index; it is
    // stored only if at least one name was found.
    std::vector<std::string> names(static_cast<size_t>(face->num_glyphs));
    bool any = false;
    char name[128];
    for (FT_UInt g = 0; g < names.size(); ++g) {
        if (freetype().Get_Glyph_Name(face, g, name, sizeof name) != 0 || !name[0] ||
            std::string_view(name) == ".notdef")
            continue;
        names[g] = name;
        any = true;
    }
    if (any)
        info.glyphNames = std::move(names);
}

/// The names of the glyphs without a contour. Each glyph is loaded, so only
/// programs of a subset's size are read (a whole font's blanks have the
/// glyph list's names anyway).
void readBlankGlyphNames(FT_Face face, FontProgramInfo& info) {
    // Glyph 0 is skipped. A glyph counts as blank only when it loads unscaled as an outline with
    // zero contours; bitmap and other formats are passed over.
    if (!FT_HAS_GLYPH_NAMES(face) || face->num_glyphs <= 0 || face->num_glyphs > 8192)
        return;
    char name[128];
    for (FT_UInt g = 1; g < static_cast<FT_UInt>(face->num_glyphs); ++g) {
        if (freetype().Load_Glyph(face, g,
                                  FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP |
                                      FT_LOAD_IGNORE_TRANSFORM) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_contours != 0)
            continue;
        if (freetype().Get_Glyph_Name(face, g, name, sizeof name) == 0 && name[0] &&
            std::string_view(name) != ".notdef")
            info.blankGlyphNames.emplace_back(name);
    }
    // Sorted by name, with duplicates kept.
    std::sort(info.blankGlyphNames.begin(), info.blankGlyphNames.end());
}

/// The typographic ascender and descender in ems (see FontProgramInfo).
void readTypoMetrics(FT_Face face, FontProgramInfo& info) {
    // When units_per_EM is 0, both fields keep their defaults. Example: sTypoAscender 800 and
    // sTypoDescender -200 with 1000 units give 0.8 and -0.2.
    const double em = face->units_per_EM;
    if (!(em > 0))
        return;
    if (FT_IS_SFNT(face)) {
        const auto* os2 = static_cast<const TT_OS2*>(freetype().Get_Sfnt_Table(face, FT_SFNT_OS2));
        // The OS/2 values are used only when the table exists, its version is not 0xFFFF and the
        // ascender is above the descender; otherwise the face's own ascender and descender are
        // used under the same test.
        if (os2 && os2->version != 0xFFFF && os2->sTypoAscender > os2->sTypoDescender) {
            info.typoAscender = os2->sTypoAscender / em;
            info.typoDescender = os2->sTypoDescender / em;
            return;
        }
    }
    if (face->ascender > face->descender) {
        info.typoAscender = face->ascender / em;
        info.typoDescender = face->descender / em;
    }
}

} // namespace

// Returns none when the bytes are empty, FreeType is missing, or the library or face 0 fails to
// open. The face reads straight from `bytes`, which outlives it because the face is released
// before return.
std::optional<FontProgramInfo> readFontProgram(const std::string& bytes) {
    if (bytes.empty() || !freetype().loaded)
        return std::nullopt;
    FT_Library rawLib = nullptr;
    if (freetype().Init_FreeType(&rawLib) != 0)
        return std::nullopt;
    std::unique_ptr<FT_LibraryRec_, LibraryDeleter> lib(rawLib);
    FT_Face rawFace = nullptr;
    if (freetype().New_Memory_Face(rawLib, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                   static_cast<FT_Long>(bytes.size()), 0, &rawFace) != 0)
        return std::nullopt;
    // Declared after `lib`, so the face is destroyed before its library, as FreeType requires.
    std::unique_ptr<FT_FaceRec_, FaceDeleter> face(rawFace);

    FontProgramInfo info;
    if (const char* ps = freetype().Get_Postscript_Name(rawFace))
        info.postScriptName = ps;
    if (FT_IS_SFNT(rawFace)) {
        info.fullName = sfntName(rawFace, TT_NAME_ID_FULL_NAME);
    } else {
        PS_FontInfoRec ps;
        if (freetype().Get_PS_Font_Info(rawFace, &ps) == 0 && ps.full_name)
            info.fullName = ps.full_name;
    }
    // Fallback name built from family and style. Example: family "Foo" with style "Bold" gives
    // "Foo Bold"; style "Regular" is left off.
    if (info.fullName.empty() && rawFace->family_name) {
        info.fullName = rawFace->family_name;
        if (rawFace->style_name && std::string(rawFace->style_name) != "Regular")
            info.fullName += std::string(" ") + rawFace->style_name;
    }
    info.bold = (rawFace->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    info.italic = (rawFace->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    // Both readEncoding and readGlyphUnicodes call Set_Charmap, and each selects its own charmap,
    // so neither depends on what the other left active.
    info.hasBuiltinEncoding = readEncoding(rawFace, info);
    readGlyphUnicodes(rawFace, info);
    if (info.glyphUnicodes.empty())
        readGlyphNames(rawFace, info);
    readBlankGlyphNames(rawFace, info);
    readTypoMetrics(rawFace, info);
    return info;
}

// Returns (bold, italic) or none. On none, *needed is nonzero only when more prefix bytes could
// decide, and *neededFrom gives where the needed table starts. The range [gapFrom, gapTo) is
// treated as bytes that are absent, and it counts only when gapFrom < gapTo.
std::optional<std::pair<bool, bool>> trueTypeStyle(std::string_view prefix, size_t* needed,
                                                   size_t* neededFrom, size_t gapFrom,
                                                   size_t gapTo) {
    *needed = 0;
    if (neededFrom)
        *neededFrom = 0;
    auto u16 = [&prefix](size_t at) {
        return uint32_t(uint8_t(prefix[at])) << 8 | uint8_t(prefix[at + 1]);
    };
    auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    // The table directory: version, table count, then 16 bytes a table.
    if (prefix.size() < 12)
        return std::nullopt;
    const uint32_t version = u32(0);
    if (version != 0x00010000 && version != 0x74727565) // 1.0 or 'true'
        return std::nullopt;
    const size_t tables = u16(4);
    // More tables than any real font has: leave the judgement to FreeType.
    if (tables == 0 || tables > 64)
        return std::nullopt;
    // Each directory record takes 16 bytes. Example: 10 tables need 12 + 160 = 172 bytes.
    const size_t directoryEnd = 12 + 16 * tables;
    if (prefix.size() < directoryEnd || (gapFrom < gapTo && gapFrom < directoryEnd)) {
        *needed = directoryEnd;
        return std::nullopt;
    }
    struct Table {
        size_t offset = 0, length = 0;
        bool present = false;
    };
    Table head, os2;
    bool outlines = false;
    for (size_t i = 0; i < tables; ++i) {
        const size_t at = 12 + 16 * i;
        const std::string_view tag = prefix.substr(at, 4);
        // Each record holds the tag, a checksum, the offset at +8 and the length at +12.
        const Table t{u32(at + 8), u32(at + 12), true};
        if (tag == "head")
            head = t;
        else if (tag == "OS/2")
            os2 = t;
        else if (tag == "glyf" || tag == "CFF " || tag == "CFF2")
            outlines = true;
    }
    // FreeType cannot open a program without a whole head table (its bytes
    // are read only when its macStyle is what counts).
    if (!head.present || head.length < 54)
        return std::nullopt;
    // A table is reachable when all its bytes are in the prefix and outside the gap. Otherwise its
    // end, and optionally its start, are reported to the caller.
    auto reach = [&](const Table& t) {
        const size_t end = t.offset + t.length;
        if (prefix.size() >= end && (gapFrom >= gapTo || end <= gapFrom || t.offset >= gapTo))
            return true;
        *needed = end;
        if (neededFrom)
            *neededFrom = t.offset;
        return false;
    };
    // An OS/2 table shorter than its version's fields counts as missing.
    if (outlines && os2.present && os2.length >= 78) {
        if (!reach(os2))
            return std::nullopt;
        const uint32_t os2Version = u16(os2.offset);
        const size_t fields = os2Version >= 2 ? 96 : os2Version == 1 ? 86 : 78;
        if (os2Version != 0xFFFF && os2.length >= fields) {
            // fsSelection bit 5 is bold; bit 0 (italic) or bit 9 (oblique) count as italic.
            const uint32_t fsSelection = u16(os2.offset + 62);
            return std::make_pair((fsSelection & 32) != 0, (fsSelection & (512 | 1)) != 0);
        }
    }
    if (!reach(head))
        return std::nullopt;
    // macStyle sits 44 bytes into head: bit 0 is bold and bit 1 is italic.
    const uint32_t macStyle = u16(head.offset + 44);
    return std::make_pair((macStyle & 1) != 0, (macStyle & 2) != 0);
}

} // namespace platform
