// End to end: real PDFs made by Debian tools (Ghostscript, ReportLab, cairo)
// and fixtures built here decode to their known text through
// QVPDFFontCollection and getNextChar, and the words land where pdftotext
// -bbox-layout puts them (within 0.5 pt along the baseline).

#include "fixtures/PdfBuilder.h"
#include "pdf/font/FontTestSupport.h"
#include "pdf/font/QVPDFFontCache.h"
#include "pdf/font/ReaderFontNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

namespace {

// CORVALA_SOURCE_DIR is supplied by the build, and the trailing slash lets script names be
// appended directly.
const std::string kScripts = std::string(CORVALA_SOURCE_DIR) + "/tests/pdf/font/fixtures/";

// Runs a shell command with its output discarded. A nonzero exit status records a failure, but the
// expected output path is still returned, so the caller goes on to open it.
std::string runOrFail(const std::string& command, const std::string& output) {
    int rc = std::system((command + " >/dev/null 2>&1").c_str());
    EXPECT_EQ(rc, 0) << command << " (scripts/deps installs the tools)";
    return output;
}

/// Lines of placed characters: a new line starts where a character does not
/// follow on from the one before it.
std::vector<std::string> linesOf(const std::vector<fonttest::PlacedChar>& chars) {
    // A character joins the current line while the distance from the previous character's end (x1,
    // y1) to its start (x0, y0) is at most twice the font size; at 12 pt, a jump of more than 24
    // pt starts a new line. The size is taken absolute because it can be negative.
    std::vector<std::u16string> lines;
    // The starting point of 0,0 never matters, because an empty list always opens a line for the
    // first character.
    double lastX = 0, lastY = 0;
    for (const auto& c : chars) {
        double gap = std::hypot(c.x0 - lastX, c.y0 - lastY);
        if (lines.empty() || gap > 2 * std::abs(c.fontSize))
            lines.emplace_back();
        lines.back() += c.text;
        lastX = c.x1;
        lastY = c.y1;
    }
    std::vector<std::string> out;
    for (auto& l : lines) {
        // Trailing spaces are trimmed and lines left empty are skipped, so a separator at a line's
        // end does not appear in the expected strings.
        while (!l.empty() && l.back() == u' ')
            l.pop_back();
        if (!l.empty())
            out.push_back(fonttest::utf8(l));
    }
    return out;
}

/// Every word (or, for text running right to left, every character) has a
/// pdftotext word of the same text whose box agrees along the baseline.
void expectPositionsMatch(const std::string& pdf, const std::vector<fonttest::PlacedChar>& chars) {
    // Oracle words for page 1 come from pdftotext. used marks each oracle word once it is matched,
    // so two of our words cannot claim the same box.
    auto oracle = fonttest::pdftotextWords(pdf, 1);
    ASSERT_FALSE(oracle.empty()) << "pdftotext found no words in " << pdf;
    std::vector<bool> used(oracle.size(), false);
    std::vector<fonttest::Word> items;
    for (const auto& w : fonttest::wordsOf(chars)) {
        // A word whose x1 lies left of its x0 on a flat baseline runs right to left. It is
        // replaced by its own non-space characters on that baseline whose span lies within the
        // reversed word, to match pdftotext's one word per glyph.
        if (w.x1 < w.x0 - 0.01 && std::abs(w.y1 - w.y0) < 0.01) {
            // Mirrored text: pdftotext reports each glyph as a word of its own.
            for (const auto& c : chars)
                if (!c.text.empty() && c.text != u" " && c.y0 == w.y0 && c.x0 <= w.x0 + 0.01 &&
                    c.x1 >= w.x1 - 0.01)
                    items.push_back({fonttest::utf8(c.text), c.x0, c.y0, c.x1, c.y1});
        } else {
            items.push_back(w);
        }
    }
    for (const auto& w : items) {
        // The baseline axis is x when the word spans more in x than in y, and y otherwise, for
        // rotated text. lo and hi come from min and max, so the direction of writing does not
        // matter.
        bool horizontal = std::abs(w.y1 - w.y0) < std::abs(w.x1 - w.x0);
        double lo = horizontal ? std::min(w.x0, w.x1) : std::min(w.y0, w.y1);
        double hi = horizontal ? std::max(w.x0, w.x1) : std::max(w.y0, w.y1);
        int best = -1;
        double bestError = 1e9;
        for (size_t i = 0; i < oracle.size(); ++i) {
            if (used[i] || oracle[i].text != w.text)
                continue;
            double olo = horizontal ? oracle[i].xMin : oracle[i].yMin;
            double ohi = horizontal ? oracle[i].xMax : oracle[i].yMax;
            // The error is the worse of the two end differences, and the unused same-text word
            // with the smallest error wins. Our 100..130 against pdftotext's 100.2..130.4 gives
            // 0.4, which is within the 0.5 limit.
            double error = std::max(std::abs(olo - lo), std::abs(ohi - hi));
            if (error < bestError) {
                bestError = error;
                best = static_cast<int>(i);
            }
        }
        // A word with no same-text oracle left ends the helper here, since ASSERT returns from
        // this void function.
        ASSERT_GE(best, 0) << "pdftotext has no word \"" << w.text << "\"";
        used[static_cast<size_t>(best)] = true;
        EXPECT_LE(bestError, 0.5) << "word \"" << w.text << "\" at " << lo << ".." << hi;
    }
}

// Ghostscript is told not to embed or subset, so the standard 14 fonts reach the reader by name
// alone, with no program bytes to decode or measure from.
TEST(QVPDFFontText, GhostscriptStandard14FontsNotEmbedded) {
    std::string folder = fixtures::makeTestFolder("fonts-gs");
    // Paths are single-quoted because the command is run through a shell.
    std::string pdf = runOrFail("ps2pdf -dEmbedAllFonts=false -dSubsetFonts=false '" + kScripts +
                                    "standard14.ps' '" + folder + "/standard14.pdf'",
                                folder + "/standard14.pdf");
    auto doc = platform::PdfDocument::open(pdf);
    ASSERT_TRUE(doc);
    auto chars = fonttest::placeText(*doc, 1);
    // Each expected string is one line as linesOf joins it, so a split or merged line fails here
    // even when every character decodes correctly.
    EXPECT_EQ(linesOf(chars), (std::vector<std::string>{
                                  "Helvetica \u201Cquoted\u201D text \u2013 and \u2014 dashes",
                                  "Times Roman: it\u2019s caf\u00E9 time",
                                  "Courier fixed pitch 0123",
                                  "\u2022 \u03B1\u03B2\u03B3 \u221E",
                                  "\u2701\u2702\u2703",
                              }));
    expectPositionsMatch(pdf, chars);
}

TEST(QVPDFFontText, ReportLabSubsetTrueTypeWithToUnicode) {
    std::string folder = fixtures::makeTestFolder("fonts-reportlab");
    std::string pdf = runOrFail("/usr/bin/python3 '" + kScripts + "truetype-subset.py' '" + folder +
                                    "/subset.pdf'",
                                folder + "/subset.pdf");
    auto doc = platform::PdfDocument::open(pdf);
    ASSERT_TRUE(doc);
    auto chars = fonttest::placeText(*doc, 1);
    // The fi ligature is expected as the single character U+FB01, not as f and i. The rotated and
    // mirrored lines exercise the vertical-axis and right-to-left paths of expectPositionsMatch.
    EXPECT_EQ(linesOf(chars), (std::vector<std::string>{
                                  "Hello \u201Cquoted\u201D \uFB01ne \u2014 caf\u00E9 \u20AC5",
                                  "Narrow spaced words",
                                  "Rotated line",
                                  "Mirrored",
                              }));
    expectPositionsMatch(pdf, chars);
}

TEST(QVPDFFontText, CairoSubsetTrueTypeWithWinAnsi) {
    std::string folder = fixtures::makeTestFolder("fonts-cairo");
    std::string pdf =
        runOrFail("/usr/bin/python3 '" + kScripts + "cairo-truetype.py' '" + folder + "/cairo.pdf'",
                  folder + "/cairo.pdf");
    auto doc = platform::PdfDocument::open(pdf);
    ASSERT_TRUE(doc);
    auto chars = fonttest::placeText(*doc, 1);
    EXPECT_EQ(linesOf(chars), (std::vector<std::string>{
                                  "Hello \u201Cquoted\u201D world \u2014 it\u2019s na\u00EFve",
                                  "Price: \u20AC12.50 \u2022 \u00BD off"}));
    expectPositionsMatch(pdf, chars);
}

// Each fixture is written into a test folder named after it.
std::string writeFixture(fixtures::PdfBuilder& b, const std::string& name) {
    std::string folder = fixtures::makeTestFolder("fonts-" + name);
    return b.writeTo(folder + "/" + name + ".pdf");
}

TEST(QVPDFFontText, Type3FontWithFontMatrixOfOneHundredth) {
    fixtures::PdfBuilder b;
    // Each glyph procedure declares its width and box with d1 and fills a rectangle. H is 75 units
    // wide and i is 25, in units that the FontMatrix scales by 0.01.
    std::string h = b.addStream("<< >>", "75 0 0 0 60 80 d1 0 0 60 80 re f");
    std::string i = b.addStream("<< >>", "25 0 0 0 20 80 d1 0 0 20 80 re f");
    std::string widths;
    // Widths runs from FirstChar 72 to LastChar 105, 34 entries, and only H (72) and i (105) are
    // nonzero.
    for (int c = 72; c <= 105; ++c)
        widths += c == 72 ? " 75" : c == 105 ? " 25" : " 0";
    std::string font = b.addObject(
        "<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [0 0 75 80] "
        "/CharProcs << /H " +
        h + " /i " + i +
        " >> /Encoding << /Type /Encoding /Differences "
        "[72 /H 105 /i] >> /FirstChar 72 /LastChar 105 /Widths [" +
        widths + "] /Resources << >> >>");
    fixtures::PageSpec page;
    // In the second line the TJ number -500 moves the pen 500/1000 of 12 pt, that is 6 pt, to the
    // right after H. The six placed characters are H, i, then H, i, H, i.
    page.content = "BT /F1 12 Tf 100 700 Td (Hi) Tj 0 -40 Td [(H) -500 (iHi)] TJ ET";
    page.resources = "<< /Font << /F1 " + font + " >> >>";
    b.addPage(page);
    std::string pdf = writeFixture(b, "type3");
    auto doc = platform::PdfDocument::open(pdf);
    auto chars = fonttest::placeText(*doc, 1);
    ASSERT_EQ(chars.size(), 6u);
    EXPECT_NEAR(chars[1].x0, 109.0, 1e-6); // H advances 0.75 x 12
    EXPECT_NEAR(chars[1].x1, 112.0, 1e-6); // i is 0.25 x 12 wide
    EXPECT_EQ(linesOf(chars), (std::vector<std::string>{"Hi", "HiHi"}));
    expectPositionsMatch(pdf, chars);
}

TEST(QVPDFFontText, SubsetWithSyntheticGlyphNamesAndToUnicode) {
    fixtures::PdfBuilder b;
    std::string cmap = b.addStream(
        "<< >>", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                 "1 begincodespacerange <00> <FF> endcodespacerange\n"
                 "5 beginbfchar <01> <0054> <02> <0065> <03> <0078> <04> <0074> <05> <00660069> "
                 "endbfchar\n1 beginbfrange <06> <07> <2018> endbfrange\nendcmap end end\n");
    // The glyph names carry no Unicode, so text comes from the ToUnicode map: codes 01 to 04 give
    // T, e, x, t, code 05 gives the two characters f and i, and codes 06 and 07 give U+2018 and
    // U+2019. The codes 01 02 03 04 08 05 02 06 01 04 07 therefore read "Textfie‘Tt’".
    std::string font = b.addObject(
        "<< /Type /Font /Subtype /TrueType /BaseFont /QWERTY+Synthetic /FirstChar 1 /LastChar 8 "
        "/Widths [611 556 500 333 556 222 222 278] /Encoding << /Differences [1 /g1 /g2 /g3 /g4 "
        "/g5 /g6 /g7 /glyph8] >> /ToUnicode " +
        cmap + " >>");
    fixtures::PageSpec page;
    page.content = "BT /F1 10 Tf 72 720 Td <0102030408050206010407> Tj ET";
    page.resources = "<< /Font << /F1 " + font + " >> >>";
    b.addPage(page);
    std::string pdf = writeFixture(b, "synthetic");
    auto doc = platform::PdfDocument::open(pdf);
    auto chars = fonttest::placeText(*doc, 1);
    // Code 8 has no Unicode (neither the map nor its name gives one) but still advances.
    EXPECT_EQ(linesOf(chars), (std::vector<std::string>{"Textfie\u2018Tt\u2019"}));
    // chars[4] is code 8, so chars[5] (the fi) starts after five advances at 10 pt: widths 611,
    // 556, 500, 333 and code 8's 278, each divided by 100.
    EXPECT_NEAR(chars[5].x0, 72 + (6.11 + 5.56 + 5.00 + 3.33 + 2.78), 1e-4);
    expectPositionsMatch(pdf, chars);
}

TEST(QVPDFFontText, PagesSharingAFontParseItOnce) {
    fixtures::PdfBuilder b;
    std::string font = b.addStandardFont("Helvetica");
    std::string fonts = b.addObject("<< /F1 " + font + " >>");
    // Each of the 200 pages names the same font object in a resource dictionary of its own, so
    // only the object itself can be recognised as shared.
    for (int i = 0; i < 200; ++i) {
        fixtures::PageSpec page;
        page.content = "BT /F1 12 Tf 72 700 Td (Page " + std::to_string(i + 1) + ") Tj ET";
        // Every page has its own resource dictionary naming the same font object.
        page.resources =
            "<< /Font << /F" + std::to_string(i % 3 + 1) + " " + font + " /F1 " + font + " >> >>";
        b.addPage(page);
    }
    (void)fonts;
    auto doc = platform::PdfDocument::openFromMemory(b.build(), "shared fonts");
    ASSERT_TRUE(doc);
    QVPDFFontCache cache;
    std::shared_ptr<const QVPDFFont> first;
    for (size_t p = 1; p <= 200; ++p) {
        // One cache is passed both to text placement and to each page's collection, so parses from
        // every page count toward one total.
        auto chars = fonttest::placeText(*doc, p, &cache);
        ASSERT_FALSE(chars.empty());
        auto res = doc->page(p)->dictionary().getDictionary("Resources");
        QVPDFFontCollection collection(res->getDictionary("Font"), &cache);
        if (!first)
            first = collection.fontNamed("F1");
        // Pointer equality shows that each page's collection hands back the font object first
        // obtained on page 1.
        EXPECT_EQ(collection.fontNamed("F1"), first) << "page " << p;
    }
    EXPECT_EQ(cache.parseCount(), 1u);
}

// The document's fonts share what they work out from the same name or the
// same ToUnicode bytes; fonts of one family in other styles, or with other
// maps, keep their own results: each font reads as it does alone.
TEST(QVPDFFontText, FontsOfADocumentShareOnlyWhatTheyHaveInCommon) {
    // plain maps codes 0x20 to 0x7E onto themselves; lowered does the same except that 0x41 to
    // 0x5A (A to Z) go to 0x61 onward (a to z).
    const std::string plain = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
                              "1 begincodespacerange <0000> <FFFF> endcodespacerange "
                              "1 beginbfrange <0020> <007E> <0020> endbfrange "
                              "endcmap CMapName currentdict /CMap defineresource pop end end";
    // Capitals read as small letters.
    const std::string lowered = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
                                "1 begincodespacerange <0000> <FFFF> endcodespacerange "
                                "3 beginbfrange <0020> <0040> <0020> <0041> <005A> <0061> "
                                "<005B> <007E> <005B> endbfrange endcmap CMapName currentdict "
                                "/CMap defineresource pop end end";
    fixtures::PdfBuilder b;
    // Builds a Type0 font over a CIDFontType2 descendant with Identity ordering. Its descriptor
    // takes the given extra entries, DW is 556 with code 32 at 278, and its ToUnicode stream holds
    // the given map bytes.
    const auto composite = [&](const std::string& name, const std::string& descriptorExtra,
                               const std::string& map) {
        std::string fd = b.addObject("<< /Type /FontDescriptor /FontName /" + name +
                                     " /Flags 32 /FontBBox [-500 -300 1200 1000] /Ascent 1069"
                                     " /Descent -293 /CapHeight 714 " +
                                     descriptorExtra + " >>");
        std::string cid = b.addObject(
            "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
            " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
            " /FontDescriptor " +
            fd + " /DW 556 /W [32 [278]] >>");
        return b.addObject("<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                           " /Encoding /Identity-H /DescendantFonts [" + cid +
                           "] /ToUnicode " + b.addStream("", map) + " >>");
    };
    // F1 and F2 share the plain map and the family Noto Sans but differ in weight. F3 and F4 share
    // the lowered map and name no family. F5 is a simple WinAnsi TrueType font with no map, and F6
    // is a standard font.
    const struct {
        const char* resource;
        std::string ref;
    } fonts[] = {
        {"F1", composite("AAAAAA+NotoSans-Regular",
                         "/ItalicAngle 0 /StemV 80 /FontFamily (Noto Sans)", plain)},
        {"F2", composite("BBBBBB+NotoSans-Bold", "/ItalicAngle 0 /StemV 165 /FontFamily (Noto Sans)",
                         plain)},
        {"F3", composite("CCCCCC+NotoSans-Italic", "/ItalicAngle -12 /StemV 80", lowered)},
        {"F4", composite("DDDDDD+NotoSans-Regular", "/ItalicAngle 0 /StemV 80", lowered)},
        {"F5", b.addObject("<< /Type /Font /Subtype /TrueType /BaseFont /EEEEEE+NotoSans-Regular"
                           " /FirstChar 32 /LastChar 126 /Encoding /WinAnsiEncoding /FontDescriptor " +
                           b.addObject("<< /Type /FontDescriptor /FontName "
                                       "/EEEEEE+NotoSans-Regular /Flags 32 /FontBBox [0 0 1000 "
                                       "1000] /ItalicAngle 0 /StemV 80 /Ascent 900 /Descent -200 "
                                       "/CapHeight 700 >>") +
                           " >>")},
        {"F6", b.addStandardFont("Helvetica-Bold")},
    };
    fixtures::PageSpec page;
    page.content = "BT ET";
    page.resources = "<< /Font <<";
    for (const auto& f : fonts)
        page.resources += std::string(" /") + f.resource + " " + f.ref;
    page.resources += " >> >>";
    b.addPage(page);
    auto doc = platform::PdfDocument::openFromMemory(b.build(), "shared names and maps");
    ASSERT_TRUE(doc);
    auto fontDict = doc->page(1)->dictionary().getDictionary("Resources")->getDictionary("Font");
    QVPDFFontCache cache;
    QVPDFFontCollection collection(fontDict, &cache);
    ASSERT_EQ(collection.fonts().size(), std::size(fonts));

    // Four two-byte Identity-H codes, for A, b, space and Z. The length is passed because the
    // literal holds NUL bytes, where a plain C string would end.
    const std::string twoByte("\0A\0b\0 \0Z", 8);
    std::map<std::string, std::u16string> texts;
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.resource);
        auto shared = collection.fontNamed(f.resource);
        // The same dictionary is parsed again without the cache, so each comparison below shows
        // that sharing changed nothing in how the font reads.
        auto alone = QVPDFFont::fontWithDictionary(fontDict->get(f.resource), f.resource);
        ASSERT_TRUE(shared && alone);
        EXPECT_EQ(shared->fontName(), alone->fontName());
        EXPECT_EQ(shared->fontFamilyName(), alone->fontFamilyName());
        // Composite fonts read two bytes per code and simple fonts one, so both byte strings spell
        // the same four characters.
        const std::string bytes = shared->subtype() == "Type0" ? twoByte : "Ab Z";
        texts[f.resource] = fonttest::decodeText(*shared, bytes);
        EXPECT_EQ(texts[f.resource], fonttest::decodeText(*alone, bytes));
        const ReaderFontFace a = readerFontFor(*shared), b2 = readerFontFor(*alone);
        EXPECT_EQ(a.family, b2.family);
        EXPECT_EQ(a.bold, b2.bold);
        EXPECT_EQ(a.italic, b2.italic);
    }
    EXPECT_EQ(texts["F1"], u"Ab Z");
    EXPECT_EQ(texts["F2"], u"Ab Z");
    EXPECT_EQ(texts["F3"], u"ab z");
    EXPECT_EQ(texts["F4"], u"ab z");
    EXPECT_FALSE(readerFontFor(*collection.fontNamed("F1")).bold);
    EXPECT_TRUE(readerFontFor(*collection.fontNamed("F2")).bold);
    EXPECT_TRUE(readerFontFor(*collection.fontNamed("F3")).italic);
    // Only fonts that read alike share a reader face: the same name, family
    // and descriptor flags and stems, and no program of their own.
    const auto key = [&](const char* name) { return readerFontKey(*collection.fontNamed(name)); };
    EXPECT_TRUE(key("F1") && key("F4") && key("F5"));
    EXPECT_NE(key("F1"), key("F2"));
    EXPECT_NE(key("F1"), key("F4")); // a family of its own against one from the name
    // Another kind of font of the same name and style reads alike.
    EXPECT_EQ(key("F4"), key("F5"));
    // Here the descriptor has a FontFile2 entry, and the font gets no key even though the bytes
    // are no font.
    auto embedded = fonttest::loadFont([](fixtures::PdfBuilder& builder) {
        const std::string program = builder.addStream("", "not a font program");
        return builder.addObject(
            "<< /Type /Font /Subtype /TrueType /BaseFont /NotoSans-Regular /FontDescriptor " +
            builder.addObject("<< /Type /FontDescriptor /FontName /NotoSans-Regular /Flags 32 "
                              "/FontFile2 " +
                              program + " >>") +
            " >>");
    });
    ASSERT_TRUE(embedded.font);
    EXPECT_FALSE(readerFontKey(*embedded.font));
    // One parse per map's bytes, one catalogue match per name: "Noto Sans",
    // "NotoSans-Italic", "NotoSans-Regular" and "Helvetica-Bold".
    EXPECT_EQ(cache.memo().toUnicodeParseCount(), 2u);
    EXPECT_EQ(cache.memo().familyMatchCount(), 4u);
}

TEST(QVPDFFontText, CollectionSkipsWhatIsNoFont) {
    fixtures::PdfBuilder b;
    std::string good = b.addStandardFont("Times-Roman");
    // F2 is a CIDFontType2 given directly, not as a Type0 descendant, and yields no font. F3 and
    // F4 are a number and a name, not dictionaries.
    std::string cid = b.addObject("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /X >>");
    fixtures::PageSpec page;
    page.content = "BT ET";
    page.resources = "<< /Font << /F1 " + good + " /F2 " + cid + " /F3 42 /F4 /Name >> >>";
    b.addPage(page);
    auto doc = platform::PdfDocument::openFromMemory(b.build(), "collection");
    auto res = doc->page(1)->dictionary().getDictionary("Resources");
    QVPDFFontCollection collection(res->getDictionary("Font"));
    EXPECT_EQ(collection.fonts().size(), 1u);
    EXPECT_TRUE(collection.fontNamed("F1"));
    EXPECT_FALSE(collection.fontNamed("F2"));
    // A dictionary that gives no font holds its name; an entry that is no
    // dictionary is no entry.
    EXPECT_TRUE(collection.containsName("F2"));
    for (const char* absent : {"F3", "F4", "F9"}) {
        EXPECT_FALSE(collection.fontNamed(absent)) << absent;
        EXPECT_FALSE(collection.containsName(absent)) << absent;
    }
    // An absent font dictionary gives an empty collection.
    EXPECT_TRUE(QVPDFFontCollection(std::nullopt).fonts().empty());
}

} // namespace
