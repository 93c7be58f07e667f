// A TrueType program's style read from its first bytes must be the style
// FreeType gives the whole program: the reader faces of the flowing formats
// take their bold and italic from it.
#include "platform/text/FontProgram.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void put16(std::string& s, size_t at, uint32_t v) {
    s[at] = char(v >> 8);
    s[at + 1] = char(v);
}
void append32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        s.push_back(char(v >> shift));
}

/// An sfnt of the given tables (zero-filled bodies of the given lengths),
/// each table after the directory in the order of the map.
std::string sfnt(uint32_t version, const std::map<std::string, std::string>& tables) {
    std::string out;
    append32(out, version);
    out += std::string(8, '\0');
    put16(out, 4, uint32_t(tables.size()));
    size_t offset = 12 + 16 * tables.size();
    std::string body;
    for (const auto& [tag, data] : tables) {
        out += tag;
        append32(out, 0);
        append32(out, uint32_t(offset + body.size()));
        append32(out, uint32_t(data.size()));
        body += data;
    }
    return out + body;
}

std::string os2(uint32_t version, size_t length, uint32_t fsSelection) {
    std::string t(length, '\0');
    put16(t, 0, version);
    put16(t, 62, fsSelection);
    return t;
}
std::string head(uint32_t macStyle) {
    std::string t(54, '\0');
    put16(t, 44, macStyle);
    return t;
}

} // namespace

TEST(TrueTypeStyle, AgreesWithFreeTypeOnInstalledFonts) {
    const char* fonts[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSerif-BoldItalic.ttf",
        "/usr/share/fonts/truetype/crosextra/Carlito-Italic.ttf",
        "/usr/share/fonts/truetype/crosextra/Caladea-Bold.ttf",
    };
    size_t checked = 0;
    for (const char* path : fonts) {
        SCOPED_TRACE(path);
        const std::string bytes = readFile(path);
        if (bytes.empty())
            continue;
        auto whole = platform::readFontProgram(bytes);
        ASSERT_TRUE(whole);
        // From a short start the tables it names are asked for, then found.
        size_t needed = 0;
        std::optional<std::pair<bool, bool>> style =
            platform::trueTypeStyle(std::string_view(bytes).substr(0, 64), &needed);
        for (int round = 0; !style && needed > 0 && round < 3; ++round)
            style = platform::trueTypeStyle(std::string_view(bytes).substr(0, needed), &needed);
        ASSERT_TRUE(style);
        EXPECT_EQ(style->first, whole->bold);
        EXPECT_EQ(style->second, whole->italic);
        ++checked;
    }
    EXPECT_GT(checked, 0u) << "no font to compare with (fonts-dejavu-core, fonts-crosextra-*)";
}

TEST(TrueTypeStyle, FollowsFreeTypesRules) {
    struct Case {
        const char* name;
        std::string program;
        std::optional<std::pair<bool, bool>> style;
    };
    const std::string glyf(4, '\0');
    const std::vector<Case> cases = {
        {"Os2Bold", sfnt(0x00010000, {{"OS/2", os2(3, 96, 32)}, {"glyf", glyf}, {"head", head(0)}}),
         std::make_pair(true, false)},
        {"Os2ItalicBit",
         sfnt(0x00010000, {{"OS/2", os2(0, 78, 1)}, {"glyf", glyf}, {"head", head(0)}}),
         std::make_pair(false, true)},
        {"Os2ObliqueBit",
         sfnt(0x74727565, {{"OS/2", os2(4, 96, 512)}, {"glyf", glyf}, {"head", head(1)}}),
         std::make_pair(false, true)},
        // An OS/2 table shorter than its version asks for counts as missing.
        {"ShortOs2FallsToMacStyle",
         sfnt(0x00010000, {{"OS/2", os2(2, 86, 32)}, {"glyf", glyf}, {"head", head(2)}}),
         std::make_pair(false, true)},
        {"NoOutlinesFallsToMacStyle",
         sfnt(0x00010000, {{"OS/2", os2(3, 96, 0)}, {"head", head(3)}}),
         std::make_pair(true, true)},
        {"NoHeadIsLeftToFreeType", sfnt(0x00010000, {{"OS/2", os2(3, 96, 32)}, {"glyf", glyf}}),
         std::nullopt},
        {"CffIsLeftToFreeType",
         sfnt(0x4F54544F, {{"OS/2", os2(3, 96, 32)}, {"CFF ", glyf}, {"head", head(0)}}),
         std::nullopt},
        {"NotAFont", std::string("%!PS-AdobeFont-1.0: Foo"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t needed = 0;
        EXPECT_EQ(platform::trueTypeStyle(c.program, &needed), c.style);
        // Cut short before the tables: none, and how far to read.
        if (c.style) {
            const std::string cut = c.program.substr(0, 12 + 16 * 3 + 1);
            EXPECT_EQ(platform::trueTypeStyle(cut, &needed), std::nullopt);
            EXPECT_GT(needed, cut.size());
            EXPECT_LE(needed, c.program.size());
        }
        // Bytes passed over (here all after the directory, filled with
        // garbage) are never read: the table wanted is named by where it
        // starts, and read alone it gives the style, or names the next.
        if (c.style) {
            const size_t tables = size_t(uint8_t(c.program[4])) << 8 | uint8_t(c.program[5]);
            const size_t directoryEnd = 12 + 16 * tables;
            std::string known = c.program;
            std::fill(known.begin() + directoryEnd, known.end(), '\xAA');
            size_t from = 0;
            EXPECT_EQ(platform::trueTypeStyle(known, &needed, &from, directoryEnd, known.size()),
                      std::nullopt);
            ASSERT_GE(from, directoryEnd);
            ASSERT_LE(needed, c.program.size());
            std::copy(c.program.begin() + from, c.program.begin() + needed, known.begin() + from);
            const size_t gapTo = from, firstNeeded = needed;
            auto style = platform::trueTypeStyle(std::string_view(known).substr(0, needed), &needed,
                                                 &from, directoryEnd, gapTo);
            if (!style) { // another table: all read up to it
                EXPECT_GT(needed, 0u);
                style = platform::trueTypeStyle(
                    std::string_view(c.program).substr(0, std::max(needed, firstNeeded)), &needed);
            }
            EXPECT_EQ(style, c.style);
        }
    }
}
