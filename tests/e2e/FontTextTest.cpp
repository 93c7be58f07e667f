// Fonts as every output writes their text: the word spacing of a composite
// font's two-byte space, and glyphs that give no Unicode.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/Files.h"
#include "platform/text/FontProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>

namespace {

// Path of the tool under test, built from the build directory that CORVALA_BINARY_DIR names; every
// convert call runs this binary.
const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

// Each output's text, one line per paragraph, line, row of cells (joined by
// " | ") or text box; RTF's control words left out.
const char* kTextOf = R"(
import sys, re, glob, html, zipfile
path = sys.argv[1]
def out(lines):
    for l in lines:
        if l.strip(): print(l)
# Files are read as written (newline=''): a carriage return stays in its line.
if path.endswith('.txt'):
    out(open(path, encoding='utf-8', newline='').read().split('\n'))
elif path.endswith('.csv'):
    for f in sorted(glob.glob(path + '/*.csv')):
        text = open(f, encoding='utf-16', newline='').read()
        out(l.replace('\t', ' | ') for l in text.split('\n'))
elif path.endswith('.html'):
    body = open(path, encoding='utf-8', newline='').read().split('<body', 1)[-1]
    out(html.unescape(re.sub(r'<[^>]+>', '', l)) for l in body.split('\n'))
elif path.endswith('.rtf'):
    body = open(path, encoding='latin-1', newline='').read()
    body = re.sub(r'\\u(-?\d+) ?', lambda m: chr(int(m.group(1)) % 65536), body)
    body = re.sub(r"\\'" r'([0-9a-f]{2})', lambda m: bytes([int(m.group(1), 16)]).decode('cp1252'), body)
    out(re.sub(r'\\[a-z]+-?\d* ?|[{}]', '', l) for l in re.split(r'\\par\b', body))
elif path.endswith('.xlsx'):
    import openpyxl
    out(' | '.join(str(c.value) for c in row if c.value is not None)
        for row in openpyxl.load_workbook(path).active.iter_rows())
elif path.endswith('.docx'):
    x = zipfile.ZipFile(path).read('word/document.xml').decode()
    out(''.join(re.findall(r'<w:t[^>]*>([^<]*)</w:t>', p))
        for p in re.findall(r'<w:p[ >].*?</w:p>', x, re.S))
else:
    z = zipfile.ZipFile(path)
    for n in sorted(n for n in z.namelist() if re.match(r'ppt/slides/slide\d+\.xml$', n)):
        x = z.read(n).decode()
        out(html.unescape(''.join(re.findall(r'<a:t>([^<]*)</a:t>', p)))
            for p in re.findall(r'<a:p>.*?</a:p>', x, re.S))
)";

// Wraps bfchar rows in a whole ToUnicode CMap with a two-byte codespace <0000> to <FFFF>. The
// count is written as the beginbfchar count, so it must equal the number of rows in bfchar; the
// first test passes letters.size() + 1 to count its extra <0003> space row.
std::string toUnicodeCMap(const std::string& bfchar, size_t count) {
    return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
           "1 begincodespacerange <0000> <FFFF> endcodespacerange\n" +
           std::to_string(count) + " beginbfchar\n" + bfchar +
           "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end\n";
}

// One conversion's result. ok is false when either the conversion or the text extraction failed.
// The log is kept even on success, so a test can check what the tool reported (the Type 3 test
// looks for "no Unicode mapping" there).
struct Converted {
    bool ok;
    std::string log;  ///< what the command printed
    std::string text; ///< the output's text by kTextOf
};

Converted convert(const std::string& folder, const std::string& pdf, const std::string& format) {
    auto run = fixtures::runCommand(fixtures::shellQuote(kCorvala) + " convert -f " + format + " " +
                                    fixtures::shellQuote(folder + "/" + pdf + ".pdf") + " -o " +
                                    fixtures::shellQuote(folder));
    // A failed conversion returns before any extraction, with empty text, so the caller's
    // assertion prints the command's own output.
    if (!run.ok())
        return {false, run.output, ""};
    // ok now reflects only the Python run, since the conversion already succeeded; text is
    // whatever the script printed, one line per paragraph, row or box.
    auto text = fixtures::runPython(kTextOf, {folder + "/" + pdf + "." + format});
    return {text.ok(), run.output, text.output};
}

// The six formats that the first three tests loop over; rtf is absent here, while the later tests
// list their own sets.
const char* const kFormats[] = {"txt", "csv", "html", "xlsx", "docx", "pptx"};

} // namespace

TEST(FontText, WordSpacingLeavesTheTwoByteSpaceOfACompositeFontAsWide) {
    // An Identity-H CIDFontType2 whose space glyph is <0003> (226/1000), a
    // word spacing of 2.253 under a text matrix of 10, and the rest of the
    // line placed by a text matrix of its own: were the word spacing added
    // to each <0003>, the line's end would run 90 pt over the next words.
    const std::string folder = fixtures::makeTestFolder("e2e-two-byte-word-spacing");
    // Each test writes its own PDF into its own folder, so the outputs of different tests never
    // meet.
    fixtures::PdfBuilder b;
    // Two runs drawn by separate Tm operators, so the gap between "DES" and "ASSURANCES" comes
    // only from where the first run ends.
    const std::string first = "CAISSE REGLE VOS PRESTATIONS DES", second = "ASSURANCES MALADIE";
    // A sorted set of the distinct non-space characters; its order gives each letter a stable CID.
    std::set<char> letters(first.begin(), first.end());
    letters.insert(second.begin(), second.end());
    letters.erase(' ');
    // Space is CID 3, the font's narrow glyph; each letter is 4 plus its rank in the set. Every
    // letter is an uppercase ASCII letter and 'A' is among them, so 'A' is the smallest and gets
    // CID 4.
    auto cidOf = [&](char c) {
        return c == ' '
                   ? 3u
                   : 4u + static_cast<unsigned>(std::distance(letters.begin(), letters.find(c)));
    };
    // Writes a string as an Identity-H hex string of four hex digits per character, so " " becomes
    // "0003" and 'A' becomes "0004".
    auto codes = [&](const std::string& s) {
        std::string hex = "<";
        for (char c : s) {
            // Four hex digits plus the terminator.
            char h[5];
            std::snprintf(h, sizeof h, "%04X", cidOf(c));
            hex += h;
        }
        return hex + ">";
    };
    // The space row comes first, so <0003> reads as U+0020; each letter row maps its CID back to
    // the letter's ASCII code.
    std::string bfchar = "<0003> <0020>\n";
    for (char c : letters) {
        char line[32];
        // A row such as "<0004> <0041>\n" is 14 characters, well within the buffer.
        std::snprintf(line, sizeof line, "<%04X> <%04X>\n", cidOf(c), unsigned(c));
        bfchar += line;
    }
    // /W gives only CID 3 a width (226); every other CID takes /DW 580. No font program is
    // embedded, so placement rests on these widths alone.
    const std::string descendant = b.addObject(
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Calibri /CIDSystemInfo << "
        "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
        b.addObject("<< /Type /FontDescriptor /FontName /ABCDEF+Calibri /Flags 32 /FontBBox "
                    "[-503 -250 1240 750] /ItalicAngle 0 /Ascent 750 /Descent -250 /CapHeight "
                    "632 /StemV 80 >>") +
        " /DW 580 /W [3 [226]] /CIDToGIDMap /Identity >>");
    // With Identity-H each two-byte code is its CID; the ToUnicode count is letters.size() + 1 for
    // the space row.
    const std::string font =
        b.addObject("<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Calibri /Encoding "
                    "/Identity-H /DescendantFonts [" +
                    descendant + "] /ToUnicode " +
                    b.addStream("", toUnicodeCMap(bfchar, letters.size() + 1)) + " >>");
    fixtures::PageSpec page;
    // Font size 1 under a Tm of about 10 gives 10 pt text. Tw applies only to the one-byte code
    // 32, never to <0003>. The first run has 28 letters at 0.580 and 4 spaces at 0.226, which is
    // 17.144 em, or about 171.8 pt. Tc adds -0.0025 × 10.02 × 32 ≈ -0.8 pt, so the run ends near
    // 371.5 and leaves about 4.4 pt before 375.9. Adding Tw to each space would add 4 × 22.6 ≈ 90
    // pt.
    page.content = "BT /F1 1 Tf -0.0025 Tc 2.253 Tw 10.0203 0 0 10.0211 200.55 577.50 Tm " +
                   codes(first) + " Tj 10.0203 0 0 10.0211 375.9 577.50 Tm " + codes(second) +
                   " Tj ET";
    page.resources = "<< /Font << /F1 " + font + " >> >>";
    b.addPage(page);
    b.writeTo(folder + "/spaced.pdf");

    // The words in their order, one blank apart, or a cell or column apart.
    const std::regex line("PRESTATIONS DES( | \\| |  +)ASSURANCES MALADIE");
    for (const char* format : kFormats) {
        // Tags every failure below with the format that produced it.
        SCOPED_TRACE(format);
        const Converted out = convert(folder, "spaced", format);
        // ASSERT returns from the whole test body, so one failed conversion skips the formats
        // after it.
        ASSERT_TRUE(out.ok) << out.log << out.text;
        EXPECT_TRUE(std::regex_search(out.text, line)) << out.text;
    }
}

TEST(FontText, TextNoFontMeansYieldsToTheFontsOwnNamesAndNoOutputHoldsIt) {
    // An embedded Identity-H TrueType program whose /ToUnicode sends every
    // glyph to U+FFFF, though the program's own cmap names each; a simple
    // font whose map gives noncharacters, a lone surrogate and a period
    // followed by a carriage return.
    const std::string ttfPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // A fixed system path; the assertion names the package that provides the file when it is
    // missing.
    auto ttf = platform::readFile(ttfPath);
    ASSERT_TRUE(ttf) << ttfPath << " (fonts-dejavu-core)";
    // glyphUnicodes is indexed by glyph id; the loop below relies on that to turn a character into
    // a glyph number.
    auto program = platform::readFontProgram(*ttf);
    ASSERT_TRUE(program && !program->glyphUnicodes.empty());
    const std::string folder = fixtures::makeTestFolder("e2e-untrusted-unicode");
    fixtures::PdfBuilder b;

    // 25 characters, repeats included; count ends at 25 and matches the number of bfrange rows.
    const std::string line = "Reading the unmapped line";
    std::string codes = "<", ranges;
    size_t count = 0;
    // The glyph id is the first index whose Unicode is the character. find returns end for a
    // character the font lacks, making gid equal to size, which ASSERT_LT rejects.
    for (char c : line) {
        const auto& u = program->glyphUnicodes;
        const size_t gid =
            static_cast<size_t>(std::find(u.begin(), u.end(), char32_t(c)) - u.begin());
        ASSERT_LT(gid, u.size()) << c;
        char hex[40];
        // Four hex digits per glyph; with /CIDToGIDMap /Identity, the CID shown is the glyph id
        // itself.
        std::snprintf(hex, sizeof hex, "%04zX", gid);
        codes += hex;
        // A one-code range per character that maps the glyph to <ffff>. A repeated letter repeats
        // its row, and count keeps pace with that.
        std::snprintf(hex, sizeof hex, "<%04zX> <%04zX> <ffff>\n", gid, gid);
        ranges += hex;
        ++count;
    }
    codes += ">";
    // The whole TrueType file is embedded as FontFile2. With no /W, every glyph advances /DW 600.
    const std::string descendant = b.addObject(
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ArialUnicodeMS /CIDSystemInfo << "
        "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
        b.addObject("<< /Type /FontDescriptor /FontName /ArialUnicodeMS /Flags 32 /FontBBox "
                    "[-1021 -463 1793 1232] /ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight "
                    "729 /StemV 80 /FontFile2 " +
                    b.addStream("", *ttf) + " >>") +
        " /DW 600 /CIDToGIDMap /Identity >>");
    // The bfrange count written into the map is count, the same number as the rows in ranges.
    const std::string composite = b.addObject(
        "<< /Type /Font /Subtype /Type0 /BaseFont /ArialUnicodeMS /Encoding /Identity-H "
        "/DescendantFonts [" +
        descendant + "] /ToUnicode " +
        b.addStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                        "1 begincodespacerange <0000> <FFFF> endcodespacerange\n" +
                            std::to_string(count) + " beginbfrange\n" + ranges +
                            "endbfrange endcmap CMapName currentdict /CMap defineresource pop "
                            "end end\n") +
        " >>");
    // Each uppercase code maps to U+FFFF. Its two hex digits come from the nibble table: 'A' (65)
    // gives "41".
    std::string bfchar;
    for (int c = 'A'; c <= 'Z'; ++c)
        bfchar += "<" + std::string{"0123456789ABCDEF"[c >> 4], "0123456789ABCDEF"[c & 15]} +
                  "> <FFFF>\n";
    // Each lowercase code maps to U+FDD0, another noncharacter.
    for (int c = 'a'; c <= 'z'; ++c)
        bfchar += "<" + std::string{"0123456789ABCDEF"[c >> 4], "0123456789ABCDEF"[c & 15]} +
                  "> <FDD0>\n";
    // The space maps to a lone high surrogate, and the period to two UTF-16 units: a period, then
    // a carriage return. That makes 26 + 26 + 2 = 54 rows, the count written below.
    bfchar += "<20> <D800>\n<2E> <002E000D>\n";
    // A non-embedded simple font with WinAnsiEncoding. The assertions still require "Simple Font
    // Line." in every output, and the regex forbids the carriage return that the map attaches to
    // the period.
    const std::string simple = b.addObject(
        "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /Encoding /WinAnsiEncoding "
        "/ToUnicode " +
        b.addStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                        "1 begincodespacerange <00> <FF> endcodespacerange\n54 beginbfchar\n" +
                            bfchar +
                            "endbfchar endcmap CMapName currentdict /CMap defineresource pop "
                            "end end\n") +
        " >>");
    fixtures::PageSpec page;
    // The composite line at y 700 and the simple line at 650, each in its own text object.
    page.content =
        "BT /U 12 Tf 72 700 Td " + codes + " Tj ET BT /S 12 Tf 72 650 Td (Simple Font Line.) Tj ET";
    page.resources = "<< /Font << /U " + composite + " /S " + simple + " >> >>";
    b.addPage(page);
    b.writeTo(folder + "/untrusted.pdf");

    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        const Converted out = convert(folder, "untrusted", format);
        ASSERT_TRUE(out.ok) << out.log << out.text;
        // Both lines must come out readable, even though neither ToUnicode map gives usable text.
        EXPECT_NE(out.text.find(line), std::string::npos) << out.text;
        EXPECT_NE(out.text.find("Simple Font Line."), std::string::npos) << out.text;
        // No noncharacter (EF BF BE/BF, EF B7 90..AF) and no control but the line feed.
        const std::regex unreadable(
            "\xEF\xBF[\xBE\xBF]|\xEF\xB7[\x90-\xAF]|[\\x01-\\x09\\x0B-\\x1F]");
        // The regex runs on the UTF-8 bytes. Tab and carriage return fall inside \x0B-\x1F and
        // \x01-\x09, so only the line feed between lines is allowed.
        EXPECT_FALSE(std::regex_search(out.text, unreadable)) << out.text;
    }
}

TEST(FontText, AGlyphWithoutTextLeavesItsAdvanceAsAGap) {
    // An embedded Type 1C subset whose /Differences names code 2 "g3" (no
    // glyph-list name: a subset's blank, 226/1000) and whose /ToUnicode
    // covers only <28> to <90>: the words it parts read apart, within a
    // string and across the strings of a TJ.
    auto otf = platform::readFile("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf");
    ASSERT_TRUE(otf) << "fonts-urw-base35";
    const std::string folder = fixtures::makeTestFolder("e2e-glyph-without-text");
    fixtures::PdfBuilder b;
    const std::string heading = "Overview of the Technology Acceptance Model:";
    // Distinct non-space characters; each gets one bfchar row mapping its code to the same Unicode
    // value.
    std::set<char> letters(heading.begin(), heading.end());
    letters.erase(' ');
    std::string bfchar, codes = "<", widths;
    for (char c : letters) {
        char row[24];
        // A row like "<4F> <004F>\n"; every letter and the colon lie within <28> to <90>.
        std::snprintf(row, sizeof row, "<%02X> <%04X>\n", unsigned(c), unsigned(c));
        bfchar += row;
    }
    // The space is drawn as code 2, outside the map's codespace and without a row, so it has no
    // text of its own; every other character is drawn by its ASCII code. The buffer holds two
    // digits and the terminator.
    for (char c : heading) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", c == ' ' ? 2u : unsigned(c));
        codes += hex;
    }
    codes += ">";
    // Codes 2 through 122, 121 entries: code 2 advances 226 and every other code 556. At 14 pt,
    // code 2 moves 0.226 × 14 ≈ 3.16 pt.
    for (int code = 2; code <= 122; ++code)
        widths += code == 2 ? "226 " : "556 ";
    // A Type1 font whose program is the CFF taken from the OpenType file, embedded as
    // FontFile3/Type1C. /Differences renames only code 2; other codes keep the base encoding.
    const std::string font = b.addObject(
        "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Calibri /FirstChar 2 /LastChar 122 "
        "/Widths [" +
        widths + "] /Encoding << /Type /Encoding /Differences [2 /g3] >> /FontDescriptor " +
        b.addObject("<< /Type /FontDescriptor /FontName /ABCDEF+Calibri /Flags 4 /FontBBox "
                    "[-200 -300 1000 1000] /ItalicAngle 0 /Ascent 750 /Descent -250 /CapHeight "
                    "632 /StemV 80 /FontFile3 " +
                    b.addStream("<< /Subtype /Type1C >>", fixtures::cffProgramOf(*otf)) + " >>") +
        " /ToUnicode " +
        b.addStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                        "1 begincodespacerange <28> <90> endcodespacerange\n" +
                            std::to_string(letters.size()) + " beginbfchar\n" + bfchar +
                            "endbfchar endcmap CMapName currentdict /CMap defineresource pop "
                            "end end\n") +
        " >>");
    fixtures::PageSpec page;
    // Three strings whose second and third start with code 2. TJ numbers are thousandths of an em:
    // -20 moves right 0.28 pt and 30 moves left 0.42 pt. The gaps are therefore about 3.16 + 0.28
    // = 3.44 pt and 3.16 - 0.42 = 2.74 pt, and only the glyph's advance separates the words.
    page.content = "BT /F1 14 Tf 72 700 Td " + codes +
                   " Tj ET BT /F1 14 Tf 72 670 Td [<4F76657276696577> -20 <026F66> 30 <02746865>] "
                   "TJ ET";
    page.resources = "<< /Font << /F1 " + font + " >> >>";
    b.addPage(page);
    b.writeTo(folder + "/gaps.pdf");

    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        const Converted out = convert(folder, "gaps", format);
        ASSERT_TRUE(out.ok) << out.log << out.text;
        EXPECT_NE(out.text.find(heading), std::string::npos) << out.text;
        EXPECT_NE(out.text.find("Overview of the"), std::string::npos) << out.text;
    }
}

// A statement's unnamed Type 3 font whose glyphs stand 150 units to the em
// under a matrix of 0.01 (shown at 25 under a text matrix of 0.24: 6 points
// by the matrix, 9 as the glyphs show): every format that writes sizes sets
// the text at the 9 points the page shows.
TEST(FontText, Type3TextDrawnLargerThanItsMatrixSaysKeepsItsShownSize) {
    const std::string folder = fixtures::makeTestFolder("e2e-type3-shown-size");
    fixtures::PdfBuilder b;
    // DejaVu Sans's advances at 150 units to the em.
    const std::map<char, int> advances = {{'I', 44}, {'T', 92}, {'a', 92}, {'e', 92}, {'f', 53},
                                          {'n', 95}, {'r', 62}, {'s', 78}, {'t', 59}};
    // One glyph procedure serves every character; it fills a rectangle of 80 × 108 glyph units.
    // Advances come from /Widths.
    const std::string glyph = b.addStream("<< >>", "92 0 0 0 80 108 d1 0 0 80 108 re f");
    std::string widths, procs;
    // Codes 'I' (73) through 't' (116), 44 widths, matching FirstChar and LastChar. A character
    // without an advance gets width 0 and no CharProc. Glyph names are the characters themselves
    // (/T, /a), which WinAnsiEncoding gives for those codes.
    for (char c = 'I'; c <= 't'; ++c) {
        const auto a = advances.find(c);
        widths += " " + std::to_string(a == advances.end() ? 0 : a->second);
        if (a != advances.end())
            procs += std::string(" /") + c + " " + glyph;
    }
    const std::string font = b.addObject(
        "<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [0 0 152 116] "
        "/Encoding /WinAnsiEncoding /FirstChar 73 /LastChar 116 /Widths [" +
        widths + "] /CharProcs <<" + procs + " >> /Resources << >> >>");
    fixtures::PageSpec page;
    // 'T' advances 92 × 0.01 × 25 × 0.24 = 5.52 pt, which is 92/150 of 9 pt. The two lines lie 14
    // pt apart, room for 9 pt text.
    page.content = "BT /T3_0 25 Tf 0.24 0 0 0.24 130 700 Tm (Transfer) Tj ET "
                   "BT /T3_0 25 Tf 0.24 0 0 0.24 130 686 Tm (Interest) Tj ET";
    page.resources = "<< /Font << /T3_0 " + font + " >> >>";
    b.addPage(page);
    b.writeTo(folder + "/statement.pdf");

    // size is a regex whose first group is the first size number the part writes. perPoint turns
    // it into points: docx writes half-points (18 for 9 pt), pptx hundredths (900), xlsx points
    // (9).
    struct Size {
        const char* format;
        const char* part;
        const char* size; // the first size the part gives
        double perPoint;
    } sizes[] = {
        {"docx", "word/document.xml", "<w:sz w:val=\"(\\d+)\"", 2},
        {"pptx", "ppt/slides/slide1.xml", " sz=\"(\\d+)\"", 100},
        {"xlsx", "xl/sharedStrings.xml", "<sz val=\"(\\d+)\"", 1},
    };
    // Only the three formats that write a font size are checked.
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.format);
        const Converted out = convert(folder, "statement", s.format);
        ASSERT_TRUE(out.ok) << out.log << out.text;
        EXPECT_NE(out.text.find("Transfer"), std::string::npos) << out.text;
        // unzip -p prints the named part to standard output.
        auto xml = fixtures::runCommand(
            "unzip -p " + fixtures::shellQuote(folder + "/statement." + s.format) + " " + s.part);
        ASSERT_TRUE(xml.ok()) << xml.output;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(xml.output, m, std::regex(s.size))) << xml.output;
        // A tolerance of 0.5 passes 9 pt and fails the 6 pt the font matrix alone gives.
        EXPECT_NEAR(std::stod(m[1]) / s.perPoint, 9, 0.5) << m[0];
    }
}

// Type 3 fonts of browser prints and office exports that give their text in
// other ways than a /ToUnicode map: digits whose map gives <0000> (or
// nothing), each drawn in a span whose /ActualText is the digit, and glyphs
// named by their code in decimal. Every format reads the figures and the
// accented letters, and no glyph is told as without Unicode.
TEST(FontText, Type3DigitsGivenByActualTextAndDecimalGlyphNamesRead) {
    const std::string folder = fixtures::makeTestFolder("e2e-type3-text-sources");
    fixtures::PdfBuilder b;
    // Every glyph of both fonts below draws the same 500 × 700 rectangle.
    const std::string glyph = b.addStream("<< >>", "556 0 0 0 500 700 d1 0 0 500 700 re f");
    // Digits 0-9 at <84>-<8D>, named g13A-g13J; the comma at <2C>. The map
    // gives the digits nothing, or leaves the odd ones out.
    std::string digitNames, digitProcs, digitWidths, zeroRows;
    // Digit d is code 0x84 + d and glyph g13 followed by 'A' + d. Only even digits get a map row,
    // each to <0000>; odd digits get none. Five rows plus the comma row make the "6 beginbfchar"
    // below.
    for (int d = 0; d < 10; ++d) {
        const std::string name = std::string("g13") + char('A' + d);
        digitNames += " /" + name;
        digitProcs += " /" + name + " " + glyph;
        digitWidths += " 556";
        if (d % 2 == 0) {
            char row[24];
            std::snprintf(row, sizeof row, "<%02X> <0000>\n", 0x84 + d);
            zeroRows += row;
        }
    }
    // Codes 45 through 131 get width 0. With 278 for the comma and ten digit widths, that is 98
    // entries, codes 44 through 141.
    std::string gapWidths;
    for (int code = 45; code < 0x84; ++code)
        gapWidths += " 0";
    // /Differences puts /comma at 44 and the ten digit names at 132 onward, matching the codes the
    // map and the spans use.
    const std::string digits = b.addObject(
        "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 556 700] "
        "/Resources << >> /Encoding << /Differences [44 /comma 132" +
        digitNames + "] >> /CharProcs << /comma " + glyph + digitProcs +
        " >> /FirstChar 44 /LastChar 141 /Widths [278" + gapWidths + digitWidths + "] /ToUnicode " +
        b.addStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                        "1 begincodespacerange <00> <FF> endcodespacerange\n"
                        "6 beginbfchar\n" +
                            zeroRows +
                            "<2C> <002C>\nendbfchar endcmap CMapName currentdict /CMap "
                            "defineresource pop end end\n") +
        " >>");
    // Draws each digit inside a /Span whose /ActualText is that digit, and the comma plainly as
    // <2C>, which the map reads. '4' becomes "/Span <</ActualText (4)>> BDC <88> Tj EMC ", 42
    // characters within the 48-byte buffer.
    auto figure = [](const std::string& text) {
        std::string ops;
        for (char c : text) {
            char code[48];
            if (c == ',')
                std::snprintf(code, sizeof code, "<2C> Tj ");
            else
                std::snprintf(code, sizeof code, "/Span <</ActualText (%c)>> BDC <%02X> Tj EMC ", c,
                              0x84 + (c - '0'));
            ops += code;
        }
        return ops;
    };
    // Letters by their codes: a-z and the accented vowels of Italian.
    std::string letterNames = "97", letterProcs, letterWidths;
    const int accented[] = {224, 232, 233, 236, 242, 249};
    for (int c = 97; c <= 122; ++c) {
        letterNames += " /" + std::to_string(c);
        letterProcs += " /" + std::to_string(c) + " " + glyph;
    }
    for (int c : accented) {
        letterNames += " " + std::to_string(c) + " /" + std::to_string(c);
        letterProcs += " /" + std::to_string(c) + " " + glyph;
    }
    // 224 widths for codes 32 through 255: 278 for the space, 556 for the rest.
    for (int c = 32; c <= 255; ++c)
        letterWidths += c == 32 ? " 278" : " 556";
    // This font has no /ToUnicode; its text can come only from the decimal glyph names. The space
    // procedure sets a width and draws nothing.
    const std::string letters = b.addObject(
        "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 556 700] "
        "/Resources << >> /Encoding << /Differences [32 /space " +
        letterNames + "] >> /CharProcs << /space " + b.addStream("<< >>", "278 0 0 0 0 0 d1") +
        letterProcs + " >> /FirstChar 32 /LastChar 255 /Widths [" + letterWidths + "] >>");
    fixtures::PageSpec page;
    // A Helvetica label, two figures in the digit font at x 200 and 300, and a line of codes in
    // the letter font 40 pt lower.
    page.content = "BT /H 10 Tf 72 700 Td (Free Cash Flow) Tj ET BT /D 10 Tf 200 700 Td " +
                   figure("14,918,000") + "ET BT /D 10 Tf 300 700 Td " + figure("6,682,000") +
                   "ET BT /L 10 Tf 72 660 Td <" +
                   "736F63696574E02063616666E8207065726368E9207075F220636F73EC> Tj ET";
    page.resources = "<< /Font << /H " + b.addStandardFont("Helvetica") + " /D " + digits + " /L " +
                     letters + " >> >>";
    b.addPage(page);
    b.writeTo(folder + "/type3.pdf");

    for (const char* format : {"txt", "csv", "html", "rtf", "xlsx", "docx", "pptx"}) {
        SCOPED_TRACE(format);
        const Converted out = convert(folder, "type3", format);
        ASSERT_TRUE(out.ok) << out.log << out.text;
        // The sheet writes a figure as a number cell, and kTextOf prints its value without commas,
        // so the commas are removed from the expected text.
        const bool sheet = std::string(format) == "xlsx";
        for (const char* figure : {"14,918,000", "6,682,000"}) {
            std::string value = figure;
            if (sheet) // a cell of the number itself
                value.erase(std::remove(value.begin(), value.end(), ','), value.end());
            EXPECT_NE(out.text.find(value), std::string::npos) << value << "\n" << out.text;
        }
        EXPECT_NE(out.text.find("societ\xC3\xA0 caff\xC3\xA8 perch\xC3\xA9 pu\xC3\xB2 "
                                "cos\xC3\xAC"),
                  std::string::npos)
            << out.text;
        // Every glyph here has a text source, so the log must not report a missing mapping.
        EXPECT_EQ(out.log.find("no Unicode mapping"), std::string::npos) << out.log;
    }
}

// A /ToUnicode entry that maps a code to <0000> or to nothing (<>), written
// for the whitespace markers of a code listing, gives that code no text, and
// the font's encoding does not stand in for it; a code the map lacks still
// reads by the encoding. The same for a standard font and a Type 3 font.
TEST(FontText, ACodeMappedToZeroOrNothingGivesNoTextAndACodeLeftOutFallsBack) {
    const std::string folder = fixtures::makeTestFolder("e2e-tounicode-zero");
    fixtures::PdfBuilder b;
    // One range that maps each printable ASCII code, <20> through <7E>, to itself.
    const std::string identity = "1 beginbfrange <20> <7E> <0020> endbfrange\n";
    // The first three maps add rows after the range that give H (<48>) and $ (<24>) <0000> or
    // nothing. The absent map splits its ranges around <24> and <48>, leaving those two codes
    // without any entry. Only that map expects the markers to read.
    const struct {
        const char* label;
        std::string map;
        bool markersRead; // "H" and "$" read as letters
    } maps[] = {
        {"bfchar", identity + "2 beginbfchar <48> <0000> <24> <0000> endbfchar", false},
        {"bfrange", identity + "2 beginbfrange <48> <48> <0000> <24> <24> <0000> endbfrange",
         false},
        {"empty", identity + "2 beginbfchar <48> <> <24> <> endbfchar", false},
        {"absent", "3 beginbfrange <20> <23> <0020> <25> <47> <0025> <49> <7E> <0049> endbfrange",
         true},
    };
    // One filled glyph for all 95 codes, 32 through 126, each named g plus its code.
    const std::string glyph = b.addStream("<< >>", "500 0 0 0 500 700 d1 0 0 500 700 re f");
    std::string names, procs, widths;
    for (int c = 32; c < 127; ++c) {
        names += " /g" + std::to_string(c);
        procs += " /g" + std::to_string(c) + " " + glyph;
        widths += " 500";
    }
    std::string content, fonts;
    double y = 700;
    for (const auto& m : maps) {
        // One ToUnicode stream per map, shared by that map's standard and Type 3 font. m.map has
        // no final newline, so the text after it begins with one.
        const std::string toUnicode = b.addStream(
            "", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                "1 begincodespacerange <00> <FF> endcodespacerange\n" +
                    m.map + "\nendcmap CMapName currentdict /CMap defineresource pop end end\n");
        // A non-embedded Helvetica with WinAnsiEncoding, whose text comes from the map or, failing
        // it, from the encoding.
        const std::string standard =
            b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                        "/WinAnsiEncoding /ToUnicode " +
                        toUnicode + " >>");
        const std::string type3 = b.addObject(
            "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 500 "
            "700] /Resources << >> /Encoding << /Differences [32" +
            names + "] >> /CharProcs <<" + procs + " >> /FirstChar 32 /LastChar 126 /Widths [" +
            widths + "] /ToUnicode " + toUnicode + " >>");
        // Two lines per map, standard then Type 3, under names like "bfcharone" and "bfcharthree";
        // y falls 40 pt per line, from 700 to 420 across the eight lines.
        for (const auto& [kind, font] : {std::pair{"one", standard}, std::pair{"three", type3}}) {
            const std::string name = std::string(m.label) + kind;
            fonts += " /" + name + " " + font;
            // H and $ bracket "unknown", and "Delimiter" anchors the search for each line. No
            // other character in the line is H or $.
            content += "BT /" + name + " 10 Tf 72 " + std::to_string(y) +
                       " Td (Hunknown$Delimiter) Tj ET\n";
            y -= 40;
        }
    }
    fixtures::PageSpec page;
    page.content = content;
    page.resources = "<< /Font << " + fonts + " >> >>";
    b.addPage(page);
    b.writeTo(folder + "/markers.pdf");

    // csv and pptx are not checked here.
    for (const char* format : {"txt", "html", "rtf", "docx", "xlsx"}) {
        SCOPED_TRACE(format);
        const Converted out = convert(folder, "markers", format);
        ASSERT_TRUE(out.ok) << out.log << out.text;
        // The lines in the page's order, one per map and font.
        std::vector<std::string> lines;
        // Takes the whole line around each "Delimiter". On the first line rfind gives npos, and
        // npos + 1 wraps to 0; a missing final newline makes substr run to the end.
        for (size_t at = out.text.find("Delimiter"); at != std::string::npos;
             at = out.text.find("Delimiter", at + 1)) {
            const size_t start = out.text.rfind('\n', at) + 1;
            lines.push_back(out.text.substr(start, out.text.find('\n', at) - start));
        }
        // Four maps times two fonts. Because each map adds its standard line and then its Type 3
        // line, line i belongs to map i / 2.
        ASSERT_EQ(lines.size(), std::size(maps) * 2) << out.text;
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(maps[i / 2].label);
            const std::string& line = lines[i];
            EXPECT_NE(line.find("unknown"), std::string::npos) << out.text;
            // An H or $ in the line can come only from the marker codes, so each must appear
            // exactly when the map leaves those codes out.
            EXPECT_EQ(line.find('H') != std::string::npos, maps[i / 2].markersRead) << line;
            EXPECT_EQ(line.find('$') != std::string::npos, maps[i / 2].markersRead) << line;
        }
    }
}
