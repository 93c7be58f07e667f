/*
 * Checks the font-name helpers of QVPDFFontUtilities: bold and italic detection and family cutting
 * on PostScript names, the fuzzy score, catalogue lookup, catalogue file reading, and the text
 * conversions of font names and PDF strings. Most of the weight is on FamilyNameFuzzyMatch. It is
 * run over several thousand names and compared with referenceMatch and referenceScore, which
 * rescore every name from its normalised form with no prepared keys, so the shipped catalogue's
 * keys must choose the same family and give bit-identical scores. The last test re-runs the binary
 * as a child process, because sharedCatalogue is read only once per process.
 */
#include "pdf/font/QVPDFFontUtilities.h"

#include "fixtures/PdfBuilder.h"
#include "pdf/font/BuiltinFontWidths.h"
#include "pdf/font/FontTestSupport.h"
#include "pdf/font/QVPDFFontData.h"
#include "platform/Files.h"
#include "platform/text/UnicodeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using U = QVPDFFontUtilities;

// Only some style abbreviations count as bold: "Bd" and "Blk" do, "W3" and "Md" do not. "Oblique",
// "Italic" and "Italica" count as italic, and a comma style can carry both.
TEST(QVPDFFontUtilities, BoldAndItalicFromNames) {
    const std::tuple<const char*, bool, bool> rows[] = {
        {"Arial-BoldMT", true, false},
        {"Foo-Bd", true, false},
        {"Bar-Blk", true, false},
        {"HeiseiMin-W3", false, false},
        {"Century-Md", false, false},
        {"Helvetica-Oblique", false, true},
        {"TimesNewRomanPS-ItalicMT", false, true},
        {"Italica", false, true},
        {"Arial,BoldItalic", true, true},
        {"", false, false},
    };
    for (const auto& [name, bold, italic] : rows) {
        EXPECT_EQ(U::isBoldFontName(std::string(name)), bold) << name;
        EXPECT_EQ(U::isItalicFontName(std::string(name)), italic) << name;
    }
    // An absent name is neither bold nor italic, the same as the empty string.
    EXPECT_FALSE(U::isBoldFontName(std::nullopt));
    EXPECT_FALSE(U::isItalicFontName(std::nullopt));
}

// The family is everything before the first hyphen, and a comma cuts only when there is no hyphen,
// so "A,B-C" keeps "A,B". A subset tag stays in the family, and a leading hyphen leaves an empty
// one.
TEST(QVPDFFontUtilities, FamilyNameCut) {
    const std::pair<const char*, const char*> rows[] = {{"Arial-BoldMT", "Arial"},
                                                        {"Arial,Bold", "Arial"},
                                                        {"ABCDEF+Calibri", "ABCDEF+Calibri"},
                                                        {"-Foo", ""},
                                                        {"A,B-C", "A,B"},
                                                        {"", ""}};
    for (const auto& [name, cut] : rows)
        EXPECT_EQ(U::FamilyNameCut(name), cut) << name;
}

// Each row is scored with fuzziness 0.8 and checked to 5e-5, because the expected values are
// rounded to five places. Equal names score exactly 1, and an empty abbreviation scores 0.
TEST(QVPDFFontUtilities, ScoreRows) {
    const std::tuple<const char*, const char*, double> rows[] = {
        {"Helvetica", "Helvetica", 1.0},
        {"Arial-BoldMT", "Arial", 0.73182},
        {"ArialMT", "Arial", 0.83571},
        {"Arial", "Helvetica", 0.05983},
        {"123-456", "Arial", 0.0}, // no cased letters: no score, no division by zero
        {"Arial", "", 0.0},
        {"", "", 0.0},
        {"\xC3\x89lan", "Elan", 1.0}, // the accent goes with the decomposition
    };
    for (const auto& [string, abbreviation, expected] : rows)
        EXPECT_NEAR(U::score(string, abbreviation, 0.8), expected, 5e-5)
            << string << " / " << abbreviation;
    // Without a fuzziness, "Xyz", whose letters all miss, scores exactly 0. With 0.8, "Axial"
    // against "Arial" misses only the x and still scores above 0.
    EXPECT_EQ(U::score("Arial", "Xyz", std::nullopt), 0.0);
    EXPECT_GT(U::score("Arial", "Axial", 0.8), 0.0);
}

// Three families whose faces pair a PostScript name with a full name. In the third family no
// face's full name equals the family name, so a match on that face answers with the face's full
// name instead of the family.
U::Catalogue smallCatalogue() {
    return {
        {"Arial", {{"ArialMT", "Arial"}, {"Arial-BoldMT", "Arial Bold"}}},
        {"Helvetica", {{"Helvetica", "Helvetica"}}},
        {"Hiragino Sans", {{"HiraginoSans-W3", "Hiragino Sans W3"}}},
    };
}

TEST(QVPDFFontUtilities, FuzzyFamilyMatch) {
    const auto catalogue = smallCatalogue();
    // The rows follow the order of the match: an exact PostScript name, then an exact family name,
    // then the best score if it is above 0.5, and otherwise the input name unchanged.
    const std::pair<const char*, const char*> rows[] = {
        {"ArialMT", "Arial"}, // exact PostScript name
        {"Arial-BoldMT", "Arial"},
        {"Helvetica", "Helvetica"},              // exact family
        {"Arial-ItalicMT", "Arial"},             // best score above 0.5
        {"HiraginoSans-W3", "Hiragino Sans W3"}, // family without a full-name face
        {"Zapfino", "Zapfino"},                  // nothing close: the name itself
        {"12345", "12345"},                      // no letters: the name itself
    };
    for (const auto& [name, family] : rows)
        EXPECT_EQ(U::FamilyNameFuzzyMatch(std::string(name), catalogue).value_or("<none>"), family)
            << name;
    // An empty or absent name gets no answer at all, while any other name checked against an empty
    // catalogue comes back as itself.
    EXPECT_FALSE(U::FamilyNameFuzzyMatch(std::string(), catalogue));
    EXPECT_FALSE(U::FamilyNameFuzzyMatch(std::nullopt, catalogue));
    EXPECT_EQ(U::FamilyNameFuzzyMatch(std::string("Foo"), U::Catalogue{}).value_or(""), "Foo");
}

TEST(QVPDFFontUtilities, ReadsTheShippedCatalogue) {
    const U::Catalogue* catalogue = U::sharedCatalogue();
    // If the resources have no catalogue, the test stops here instead of failing in every check
    // below.
    ASSERT_NE(catalogue, nullptr) << "FontBook.plist missing from the resources";
    EXPECT_GT(catalogue->size(), 20u);
    // Family names must rise strictly, so the catalogue holds no duplicates and its order is
    // fixed. The fuzzy match relies on that order to break ties.
    for (size_t i = 1; i < catalogue->size(); ++i)
        EXPECT_LT((*catalogue)[i - 1].name, (*catalogue)[i].name) << "catalogue order is fixed";
    const std::pair<const char*, const char*> rows[] = {
        {"ArialMT", "Arial"},
        {"TimesNewRomanPS-BoldMT", "Times New Roman"},
        {"DejaVuSans-Bold", "DejaVu Sans"},
        {"LiberationSerif-Italic", "Liberation Serif"},
        {"Carlito-Bold", "Carlito"},
        {"Calibri-Bold", "Calibri"},
    };
    for (const auto& [name, family] : rows)
        EXPECT_EQ(U::FamilyName(std::string(name)).value_or("<none>"), family) << name;
}

// The match as its rules read: every catalogue name normalised and scored
// from scratch, each letter's case forms asked of the Unicode tables and
// looked for in the rest of the name. The catalogue's prepared keys and the
// font name's place table must choose exactly as this does.
double referenceScore(const std::u16string& S, const std::u16string& A) {
    // An empty side scores 0 and identical strings score 1, before any letter is looked at.
    if (S.empty() || A.empty())
        return 0.0;
    if (S == A)
        return 1.0;
    // total sums the per-letter scores. fuzzies starts at 1 and grows by (1 - 0.8) for each letter
    // found in neither case, and the final result is divided by it.
    double total = 0.0, fuzzies = 1.0;
    bool startBonus = false;
    std::u16string rest = S;
    for (size_t i = 0; i < A.size(); ++i) {
        const char16_t c = A[i];
        // Both case forms are searched and the earlier hit wins. npos is the largest size_t, so a
        // form that is missing never beats one that is found.
        const size_t lower = rest.find(static_cast<char16_t>(platform::simpleLowercase(c)));
        const size_t upper = rest.find(static_cast<char16_t>(platform::simpleUppercase(c)));
        if (lower == std::u16string::npos && upper == std::u16string::npos) {
            // The float casts fix how 1 - 0.8 is rounded. The exact EXPECT_EQ comparisons of
            // scoreNormalised against this function need the same value bit for bit. A letter that
            // misses still adds 0.1 to total.
            fuzzies += static_cast<float>(1.0f - static_cast<float>(0.8));
            total += 0.1;
            continue;
        }
        const size_t p = std::min(lower, upper);
        // A hit in the letter's own case is worth 0.2, a hit in the other case 0.1. A hit at the
        // very front of the rest adds 0.6, and a hit just after a space adds 0.8.
        double charScore = rest[p] == c ? 0.2 : 0.1;
        if (p == 0) {
            charScore += 0.6;
            // Only A's first letter can set the start bonus, and only when it sits at the front of
            // S. Later letters that hit at the front get the 0.6 but no bonus.
            startBonus = startBonus || i == 0;
        } else if (rest[p - 1] == u' ') {
            charScore += 0.8;
        }
        // The search goes on after each hit, so A's letters must appear in S in order. Worked
        // example: S "Foo", A "Fo". F is found at 0, scores 0.8 and sets the bonus, leaving "oo".
        // Then o is found at 0, scores 0.8, leaving "o".
        rest = rest.substr(p + 1);
        total += charScore;
    }
    // The average letter score a is weighted by the length ratio r and averaged with itself. For
    // "Foo" and "Fo": a = 1.6/2 = 0.8, r = 2/3, result = (0.533 + 0.8)/2 ≈ 0.667. The 0.15 bonus
    // lifts it to about 0.817, which is allowed because it stays below 1.
    const double a = total / static_cast<double>(A.size());
    const double r = static_cast<double>(A.size()) / static_cast<double>(S.size());
    double result = ((a * r + a) / 2) / fuzzies;
    if (startBonus && result + 0.15 < 1)
        result += 0.15;
    return result;
}

std::string referenceMatch(const std::string& n, const U::Catalogue& catalogue) {
    // Exact matches are checked first, in catalogue order. A family name equal to n answers
    // itself. A PostScript name equal to n answers with its family name when isHaveFullName holds
    // for that family, and with the face's full name otherwise.
    for (const auto& family : catalogue) {
        if (family.name == n)
            return family.name;
        for (const auto& face : family.faces)
            if (face.postScriptName == n)
                return U::isHaveFullName(family.faces, family.name) ? family.name : face.fullName;
    }
    const std::u16string S = U::normalisedForScore(n);
    std::string best;
    double bestScore = 0.0;
    for (const auto& family : catalogue) {
        double s = referenceScore(S, U::normalisedForScore(family.name));
        // Only a strictly higher score replaces the best. On a tie the earlier family or face
        // wins, and within a family the family name is tried before its faces.
        if (s > bestScore) {
            best = family.name;
            bestScore = s;
        }
        const bool hasFull = U::isHaveFullName(family.faces, family.name);
        for (const auto& face : family.faces) {
            s = referenceScore(S, U::normalisedForScore(face.postScriptName));
            if (s > bestScore) {
                best = hasFull ? family.name : face.fullName;
                bestScore = s;
            }
        }
    }
    // A best score of 0.5 or less counts as no match, and the input name itself is returned.
    return bestScore > 0.5 ? best : n;
}

// Font names of every kind the shipped catalogue meets: its own names and
// their variants (subset prefixes, style suffixes, changed case, cut), the
// names of multilingual exports, names in other scripts (cased letters the
// place table leaves out, a capital whose lower case is ASCII), names too
// long for the table, and seeded random names.
std::vector<std::string> namesToMatch(const U::Catalogue& catalogue) {
    std::vector<std::string> names = {
        "NotoSans-Regular", "NotoSansArmenian-Regular", "NotoSansGeorgian-Bold",
        "NotoSansDevanagari-Regular", "NotoSansHebrew", "NotoSansThai-Regular",
        "NotoSansCJKsc-Light", "SegoeWP-Light", "SegoeWP-Semibold", "Noto Sans Armenian",
        "Segoe WP Light", "ABCDEF+NotoSansCJKjp-Regular", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD"
        "\xCE\xB9\xCE\xBA\xCE\xAC-Bold", "\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB"
        "\xD0\xB8\xD1\x86\xD0\xB0", "\xC3\x89l\xC3\xA9phant-Italic", "Stra\xC3\x9F" "e",
        "\xC4\xB0stanbul Sans", "\xE2\x84\xAA" "elvin", "\xC5\xBF" "ans", "Arial\xE2\x84\xAA",
        "12345", "-", "a", "A", "  ", std::string(300, 'x') + "Arial", std::string(254, 'A'),
        "Arial" + std::string(260, ' ') + "Bold",
    };
    // Each family name, PostScript name and full name seeds ten variants: the name itself, with a
    // subset tag, with an encoding suffix, with a comma style, all lower case, all upper case,
    // without spaces, its first half, its last two thirds, and reversed.
    for (const auto& family : catalogue) {
        std::vector<std::string> seeds = {family.name};
        for (const auto& face : family.faces) {
            seeds.push_back(face.postScriptName);
            seeds.push_back(face.fullName);
        }
        for (const std::string& seed : seeds) {
            std::string lower = seed, upper = seed, squeezed;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            for (char c : seed)
                if (c != ' ')
                    squeezed += c;
            names.insert(names.end(),
                         {seed, "ABCDEF+" + seed, seed + "-Identity-H", seed + ",Bold", lower, upper,
                          squeezed, seed.substr(0, seed.size() / 2), seed.substr(seed.size() / 3),
                          std::string(seed.rbegin(), seed.rend())});
        }
    }
    // The fixed seed gives the same 1500 random names on every run, so a failure can be
    // reproduced. Each name is 1 to 32 characters long. Space and hyphen appear twice in the
    // alphabet, so they are drawn twice as often as each other character.
    std::mt19937 random(77);
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ  --+,0123";
    for (int i = 0; i < 1500; ++i) {
        std::string name;
        const size_t length = 1 + random() % 32;
        for (size_t k = 0; k < length; ++k)
            name += letters[random() % letters.size()];
        names.push_back(name);
    }
    return names;
}

TEST(QVPDFFontUtilities, TheMatchChoosesAsScoringEveryNameFromScratchDoes) {
    const U::Catalogue* catalogue = U::sharedCatalogue();
    ASSERT_NE(catalogue, nullptr);
    const std::vector<std::string> names = namesToMatch(*catalogue);
    // More than 5000 names shows that the catalogue's variants were added alongside the fixed and
    // random names.
    ASSERT_GT(names.size(), 5000u);
    for (const std::string& name : names)
        EXPECT_EQ(U::FamilyNameFuzzyMatch(name, *catalogue).value_or("<none>"),
                  referenceMatch(name, *catalogue))
            << name;
    // A catalogue built in code, without prepared keys, chooses the same.
    U::Catalogue plain;
    // plain copies only the names and faces and leaves each family's prepared key unset. The match
    // must then build its keys itself and still choose the same family; checking every seventh
    // name is enough for that.
    for (const auto& family : *catalogue) {
        plain.push_back({family.name, {}});
        for (const auto& face : family.faces)
            plain.back().faces.push_back({face.postScriptName, face.fullName});
    }
    for (size_t i = 0; i < names.size(); i += 7)
        EXPECT_EQ(U::FamilyNameFuzzyMatch(names[i], plain), U::FamilyNameFuzzyMatch(names[i], *catalogue))
            << names[i];
    // Scores themselves agree to the last bit, the public scorer's too.
    for (size_t i = 0; i < names.size(); i += 5) {
        const std::u16string S = U::normalisedForScore(names[i]);
        for (const auto& family : *catalogue) {
            const std::u16string A = U::normalisedForScore(family.name);
            EXPECT_EQ(U::scoreNormalised(S, A, 0.8), referenceScore(S, A)) << names[i];
            EXPECT_EQ(U::scoreNormalised(S, family.key, 0.8), referenceScore(S, A)) << names[i];
        }
    }
}

TEST(QVPDFFontUtilities, CatalogueFilesThatAreNotPropertyLists) {
    std::string folder = fixtures::makeTestFolder("fontbook");
    std::string bad = folder + "/bad.plist";
    platform::writeFileAtomically(bad, "<html>no plist</html>");
    // readCatalogue answers nothing for a file that is not a property list and nothing for a
    // missing file.
    EXPECT_FALSE(U::readCatalogue(bad));
    EXPECT_FALSE(U::readCatalogue(folder + "/missing.plist"));
    std::string good = folder + "/good.plist";
    platform::writeFileAtomically(
        good, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Fam</key><dict>"
              "<key>Regular</key><dict><key>PostScript name</key><string>Fam-Regular</string>"
              "<key>Full name</key><string>Fam Regular</string></dict></dict>"
              "<key>Broken</key><string>not a dict</string></dict></plist>");
    // In a valid list, an entry whose value is not a dictionary is dropped and its sibling family
    // is kept, so one family remains.
    auto catalogue = U::readCatalogue(good);
    ASSERT_TRUE(catalogue);
    ASSERT_EQ(catalogue->size(), 1u);
    EXPECT_EQ((*catalogue)[0].faces.at(0).postScriptName, "Fam-Regular");
    EXPECT_EQ((*catalogue)[0].faces.at(0).fullName, "Fam Regular");
}

TEST(QVPDFFontUtilities, TextConversions) {
    EXPECT_EQ(U::validUTF8("caf\xC3\xA9"), "caf\xC3\xA9");
    // Each byte that is not valid UTF-8 is read as one Latin-1 character. The three bytes of an
    // encoded surrogate are treated the same way, giving six bytes of output.
    EXPECT_EQ(U::validUTF8("caf\xE9"), "caf\xC3\xA9"); // a stray byte read as Latin-1
    EXPECT_EQ(U::validUTF8("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xC2\x80"); // no encoded surrogates
    // A string that opens with the FE FF byte order mark is read as big-endian UTF-16. The
    // explicit length of 6 keeps the embedded zero byte, which a C string would end at.
    EXPECT_EQ(U::textStringToUTF8(std::string("\xFE\xFF\x00"
                                              "A\x20\xAC",
                                              6)),
              "A\xE2\x82\xAC");
    // Without that mark the bytes are PDFDocEncoding, where 0x80 is the bullet.
    EXPECT_EQ(U::textStringToUTF8("Fam\x80"), "Fam\xE2\x80\xA2"); // PDFDocEncoding bullet
    // Printable ASCII bytes are taken as they are: the glyph list must give
    // each of PDFDocEncoding's names for them that same code.
    for (int b = 0x20; b < 0x7F; ++b) {
        const char* glyph = fontdata::kPDFDocEncoding[b];
        ASSERT_NE(glyph, nullptr) << b;
        EXPECT_EQ(BuiltinFontWidths::unicodeForGlyphName(glyph), std::u16string(1, char16_t(b)))
            << glyph;
    }
    // A code point outside the BMP round-trips: four UTF-8 bytes become a surrogate pair of two
    // UTF-16 units, and back.
    EXPECT_EQ(U::utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(U::utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
}

// Names of CJK fonts in their legacy character sets become the names they
// spell; Latin names with a stray byte stay Latin.
TEST(QVPDFFontUtilities, FontNamesInLegacyCJKSetsAreDecoded) {
    const struct {
        const char* bytes;
        const char* utf8;
    } cases[] = {
        {"\xCB\xCE\xCC\xE5", "宋体"},                                // GBK
        {"ABCDEF+\xBA\xDA\xCC\xE5", "ABCDEF+黑体"},                   // GBK after a subset tag
        {"\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", "ＭＳ 明朝"},     // Shift-JIS
        {"\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9", "新細明體"},           // Big5
        {"Fr\xFCtiger", "Fr\xC3\xBCtiger"},                           // Latin-1, one stray byte
        {"Caf\xE9-Bold", "Caf\xC3\xA9-Bold"},
        {"Arial", "Arial"},
        {"\xE5\xAE\x8B\xE4\xBD\x93", "宋体"},                        // UTF-8 already
    };
    // Each row's bytes must convert to the UTF-8 beside it. A subset tag is carried through, and
    // input that is already valid UTF-8 is left as it is.
    for (const auto& c : cases) {
        EXPECT_EQ(U::fontNameToUTF8(c.bytes), c.utf8) << c.utf8;
    }
}

// The catalogue is read once per process, so its absence is checked in a child
// process of this test binary started without resources.
TEST(QVPDFFontUtilities, WithoutACatalogueTheDescriptorFamilyOrTheCutNameServes) {
    // In the parent, the binary re-runs itself through the shell. The child marker is set, the
    // resources path points nowhere, and --gtest_filter limits the run to this test. A zero status
    // means every check in the child passed. Reading /proc/self/exe ties this to Linux.
    if (!std::getenv("CORVALA_FONTBOOK_CHILD")) {
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string cmd =
            "CORVALA_FONTBOOK_CHILD=1 CORVALA_RESOURCES=/nonexistent '" + self +
            "' --gtest_filter=" +
            "QVPDFFontUtilities.WithoutACatalogueTheDescriptorFamilyOrTheCutNameServes"
            " >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return;
    }
    // In the child no catalogue loads, so FamilyName finds nothing. A font's family then comes
    // from its descriptor's /FontFamily, or else from its base name with the subset tag and style
    // suffix cut off.
    EXPECT_EQ(U::sharedCatalogue(), nullptr);
    EXPECT_FALSE(U::FamilyName(std::string("ArialMT")));
    auto cut = fonttest::loadFontSource(
        "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Garamond-BoldItalic >>");
    EXPECT_EQ(cut.font->fontFamilyName().value_or(""), "Garamond");
    auto family = fonttest::loadFontSource(
        "<< /Type /Font /Subtype /TrueType /BaseFont /GaramondPro-Bold /FontDescriptor << "
        "/FontFamily (Garamond Premier) >> >>");
    EXPECT_EQ(family.font->fontFamilyName().value_or(""), "Garamond Premier");
}

} // namespace
