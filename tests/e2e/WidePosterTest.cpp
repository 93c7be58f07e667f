// Posters wider than a word processor's page, converted to Word documents and
// printed by LibreOffice: each must print on one page with all of its words
// where they stood, the page scaled as a whole when a reader cannot hold it.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/NumberFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";
const std::string kSource = CORVALA_SOURCE_DIR;

std::string number(double v) { return platform::formatFixed(v, 2); }

std::string show(double size, double x, double y, const std::string& text) {
    return "BT /F1 " + number(size) + " Tf " + number(x) + " " + number(y) + " Td (" + text +
           ") Tj ET\n";
}

struct Poster {
    double widthInches, heightInches;
    int columns; // of boxes side by side: 1 to 4
};

/// A dark poster: a title over one to four columns of dark boxes with white
/// 20 pt text: a narrow box on the left, and right of it one wide box, or a
/// wide box across the top with one to three boxes below it.
fixtures::PageSpec posterPage(const Poster& p, const std::string& font) {
    static const char* words[] = {"the",   "results", "of",    "method", "show", "that",
                                  "model", "holds",   "every", "sample", "data", "study"};
    size_t next = 0;
    const double W = p.widthInches * 72, H = p.heightInches * 72, m = 0.02 * W;
    std::string c = "0.02 0.05 0.1 rg 0 0 " + number(W) + " " + number(H) + " re f\n1 1 1 rg\n" +
                    show(72, m, H - 100, "A conference poster");
    auto box = [&](double x, double top, double w, double bottom, const std::string& title) {
        c += "0.06 0.12 0.2 rg " + number(x) + " " + number(bottom) + " " + number(w) + " " +
             number(top - bottom) + " re f 1 1 1 rg\n" + show(36, x + 20, top - 50, title);
        const size_t perLine = static_cast<size_t>((w - 40) / 62);
        for (double y = top - 100; y > std::max(bottom + 30, top - 100 - 8 * 24); y -= 24) {
            std::string line;
            for (size_t k = 0; k < perLine; ++k, next = (next + 5) % 12)
                line += (k ? " " : "") + std::string(words[next]);
            c += show(20, x + 20, y, line);
        }
    };
    const double top = H - 160, bottom = 60;
    if (p.columns == 1) {
        box(m, top, W - 2 * m, bottom, "Introduction");
    } else {
        const double lw = 0.22 * W, rx = m + lw + 30, rw = W - m - rx;
        box(m, top, lw, bottom, "Introduction");
        if (p.columns == 2) {
            box(rx, top, rw, bottom, "Results");
        } else {
            const double mid = bottom + (top - bottom) * 0.55;
            box(rx, top, rw, mid + 15, "Results");
            const int k = p.columns - 1;
            const double bw = (rw - 30 * (k - 1)) / k;
            for (int i = 0; i < k; ++i)
                box(rx + i * (bw + 30), mid - 15, bw, bottom, "Part " + std::to_string(i + 1));
        }
    }
    fixtures::PageSpec page;
    page.content = c;
    page.mediaBox = {0, 0, W, H};
    page.resources = "<< /Font << /F1 " + font + " >> >>";
    return page;
}

// Posters 20 to 46 in wide with one to four columns of boxes, a portrait one
// 48 in tall, and a wide page with its text to the left: each prints on one page with its words where they stood
// (scaled as a whole to Word's largest page, 22 in, where its text reaches
// past 22.75 in). Columns over 32767 twips wide (from a poster about 32 in
// wide) lost their text or spilled it onto further pages, and indents and
// tab stops past 32767 twips printed at the left edge.
TEST(WidePoster, EveryWidthPrintsOnOnePageWithAllItsWords) {
    const std::string folder = fixtures::makeTestFolder("e2e-wide-poster");
    fixtures::PdfBuilder b;
    const std::string font = b.addStandardFont("Helvetica");
    std::vector<Poster> posters;
    for (double width : {20.0, 30.0, 32.0, 36.0, 40.0, 45.0, 46.0})
        for (int columns = 1; columns <= 4; ++columns)
            posters.push_back({width, width * 0.76, columns});
    posters.push_back({36, 48, 3});
    for (const Poster& p : posters)
        b.addPage(posterPage(p, font));
    // A page 40 in wide whose two columns of text keep to its left half: it
    // stays as it is, its second column (reaching the page's right edge)
    // too wide for a section's column.
    fixtures::PageSpec left;
    left.mediaBox = {0, 0, 2880, 864};
    left.resources = "<< /Font << /F1 " + font + " >> >>";
    for (int column = 0; column < 2; ++column)
        for (int k = 0; k < 12; ++k)
            left.content += show(10, 72 + 700 * column, 780 - 14 * k,
                                 "column " + std::to_string(column + 1) + " line " +
                                     std::to_string(k + 1) + " of the text kept to the left");
    b.addPage(left);
    const std::string pdf = b.writeTo(folder + "/posters.pdf");
    auto run = fixtures::runCommand(fixtures::shellQuote(kCorvala) + " convert -f docx " +
                                    fixtures::shellQuote(pdf) + " -o " +
                                    fixtures::shellQuote(folder));
    ASSERT_TRUE(run.ok()) << run.output;
    const std::string docx = folder + "/posters.docx";
    // No page side over 65535 twips and no column, indent or tab stop past
    // the 32767 LibreOffice holds.
    auto sizes = fixtures::runPython(R"py(
import re, sys, zipfile
xml = zipfile.ZipFile(sys.argv[1]).read("word/document.xml").decode()
pages = [int(v) for size in re.findall(r'<w:pgSz w:w="(\d+)" w:h="(\d+)"', xml) for v in size]
across = [int(v) for v in re.findall(r'<w:(?:col w:w|ind w:firstLine="-?\d+" w:left|tab w:val="\w+" w:pos)="(\d+)"', xml)]
print(max(pages), max(across))
sys.exit(0 if max(pages) <= 65535 and max(across) <= 32767 else 1)
)py",
                                     {docx});
    EXPECT_TRUE(sizes.ok()) << sizes.output;
    // Pages, their sizes and words as the source's.
    auto printed = fixtures::runCommand(
        "/usr/bin/python3 " + fixtures::shellQuote(kSource + "/tests/e2e/docx_roundtrip.py") + " " +
        fixtures::shellQuote(pdf) + " " + fixtures::shellQuote(docx) + " " +
        fixtures::shellQuote(folder));
    EXPECT_TRUE(printed.ok()) << printed.output;
    // Every word in its place on its page: along its line as docx_print
    // allows (font sizes are kept to the half point, so a scaled line's
    // words drift a little along it); up or down by 10 pt at the scale the
    // page prints at, less than half the lines' pitch (the first line under
    // a box's title stands up to 6 pt high: a reader sets a baseline at four
    // fifths of an exact line height).
    auto placed = fixtures::runPython(R"py(
import sys
sys.path.insert(0, sys.argv[1])
import docx_print
factors = [docx_print.page_scale(s, p) or 1 for s, p in
           zip(docx_print.pages(sys.argv[2]), docx_print.pages(sys.argv[3]))]
src = docx_print.scaled_words(docx_print.placed_words(sys.argv[2]), factors)
out = docx_print.placed_words(sys.argv[3])
bad = 0
for k, words in enumerate(src):
    tol = 10 * (factors[k] if k < len(factors) else 1)
    printed = out[k] if k < len(out) else []
    missing = sum(1 for t, x, y, n in words
                  if not any(a == t and abs(y - py) <= tol and
                             abs(x - px) <= docx_print.ABSOLUTE + docx_print.RELATIVE * n
                             for a, px, py, _ in printed))
    if missing:
        bad += 1
        print("page", k + 1, ":", missing, "of", len(words), "words not in their place")
sys.exit(1 if bad else 0)
)py",
                                      {kSource + "/tests/e2e", pdf, folder + "/printed/posters.pdf"});
    EXPECT_TRUE(placed.ok()) << placed.output;
}

} // namespace
