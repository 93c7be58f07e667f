// A presentation prints in LibreOffice Impress with one slide per page, the
// source's words where the page has them and its drawings and pictures over
// the same regions (tests/e2e/pptx_roundtrip.py), every word printed once
// (tests/e2e/pptx_print_words.py).

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kSource = CORVALA_SOURCE_DIR;
const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

/// Converts `pdf` to slides in `folder` with the command line.
fixtures::ProcessResult convertToSlides(const std::string& pdf, const std::string& folder) {
    return fixtures::runCommand(fixtures::shellQuote(kCorvala) + " convert -f pptx " +
                                fixtures::shellQuote(pdf) + " -o " + fixtures::shellQuote(folder));
}

/// Runs the print check `script` (under tests/e2e) on the source and its
/// slides, LibreOffice's print going into a folder of its own under
/// `folder` (beside the source, the print of "x.pptx" would take the place
/// of "x.pdf"); `more` follows them.
fixtures::ProcessResult printCheck(const std::string& script, const std::string& pdf,
                                   const std::string& pptx, const std::string& folder,
                                   const std::string& more = "") {
    const std::string prints = folder + "/print";
    return fixtures::runCommand(
        "mkdir -p " + fixtures::shellQuote(prints) + " && /usr/bin/python3 " +
        fixtures::shellQuote(kSource + "/tests/e2e/" + script) + " " + fixtures::shellQuote(pdf) +
        " " + fixtures::shellQuote(pptx) + " " + fixtures::shellQuote(prints) + more);
}

TEST(PptxConversion, PrintsWithTheSourcesWordsAndDrawingsInPlace) {
    const std::string folder = fixtures::makeTestFolder("pptx-roundtrip");
    fixtures::PdfBuilder b;
    const std::string f1 = b.addStandardFont("Helvetica");
    const std::string f2 = b.addStandardFont("Helvetica-Bold");
    const std::string image =
        b.addStream("<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                    "/BitsPerComponent 8 >>",
                    std::string("\xff\x00\x00\x00\x80\x00\x00\x00\xff\x40\x40\x40", 12));
    // A TeX title font: no space glyph, a width of almost an em for a
    // missing one (the space estimate), Times' widths for the title's letters.
    const std::pair<char, int> times[] = {
        {'-', 333}, {'C', 667}, {'I', 333}, {'L', 611}, {'S', 556}, {'T', 611}, {'d', 500},
        {'e', 444}, {'h', 500}, {'i', 278}, {'l', 278}, {'m', 778}, {'n', 500}, {'o', 500},
        {'p', 500}, {'r', 333}, {'s', 389}, {'t', 278}, {'u', 500}, {'w', 722}};
    auto timesWidth = [&](char c) {
        for (const auto& [ch, w] : times)
            if (ch == c)
                return w;
        return 500;
    };
    std::string widths;
    for (int c = 33; c <= 126; ++c)
        widths += std::to_string(timesWidth(static_cast<char>(c))) + " ";
    const std::string tex = b.addObject(
        "<< /Type /Font /Subtype /Type1 /BaseFont /CMR17 /FirstChar 33 /LastChar 126 /Widths [" +
        widths +
        "] /FontDescriptor << /Type /FontDescriptor /FontName /CMR17 /Flags 34 "
        "/FontBBox [-33 -250 945 749] /MissingWidth 950 /ItalicAngle 0 /Ascent 694 /Descent -194 "
        "/CapHeight 683 /StemV 53 >> >>");
    // Words set 0.3 em apart by the kerning of one TJ, with no space
    // between them, as TeX sets them.
    const std::string title =
        "BT /F4 20 Tf 100 700 Td [(Two-Column) -300 (Slides) -300 (with) -300 (Lorem) -300 "
        "(Ipsum)] TJ ET ";
    const std::string resources = "<< /Font << /F1 " + f1 + " /F2 " + f2 + " /F4 " + tex +
                                  " >> /XObject << /Im1 " + image + " >> >>";
    // A stroked polyline of 40 points and a stroked circle, alone on a page:
    // they must show as lines.
    std::string lines = "0 0 0.6 RG 2 w 60 300 m";
    for (int k = 1; k < 40; ++k)
        lines += " " + std::to_string(60 + 12 * k) + " " + std::to_string(k % 2 ? 330 : 300) + " l";
    lines += " S 1 0 0 RG 3 w 306 550 m";
    const double c = 0.5523 * 80;
    lines += " 386 " + std::to_string(550 + c) + " " + std::to_string(306 + c) + " 630 306 630 c";
    lines += " " + std::to_string(306 - c) + " 630 226 " + std::to_string(550 + c) + " 226 550 c";
    lines += " 226 " + std::to_string(550 - c) + " " + std::to_string(306 - c) + " 470 306 470 c";
    lines += " " + std::to_string(306 + c) + " 470 386 " + std::to_string(550 - c) + " 386 550 c S";
    const std::pair<std::string, std::vector<double>> pages[] = {
        {"BT /F2 18 Tf 72 720 Td (A slide from a page) Tj ET "
         "BT /F1 12 Tf 72 690 Td (Its first line of text) Tj 0 -16 Td (and a second one) Tj ET "
         "BT /F1 12 Tf 330 690 Td (a second column) Tj ET "
         "0.8 0.8 0.8 rg 72 400 200 120 re f "
         "q 120 0 0 90 330 420 cm /Im1 Do Q",
         {0, 0, 612, 792}},
        {"BT /F1 14 Tf 72 500 Td (A landscape page fitted) Tj ET 0 0 1 rg 400 100 300 200 re f",
         {0, 0, 842, 595}},
        {lines, {0, 0, 612, 792}},
        {"", {0, 0, 612, 792}},
        // The title's words a space apart, not glued; an indented line whose
        // second part stands three spaces on, where its spaces take it.
        {title + "BT /F1 12 Tf 72 650 Td (Items listed below) Tj ET "
                 "BT /F1 12 Tf 90 635 Td (Name) Tj ET BT /F1 12 Tf 131 635 Td (Value) Tj ET",
         {0, 0, 612, 792}},
    };
    for (const auto& [content, box] : pages) {
        fixtures::PageSpec spec;
        spec.content = content;
        spec.mediaBox = box;
        spec.resources = resources;
        b.addPage(spec);
    }
    const std::string pdf = b.writeTo(folder + "/deck.pdf");
    auto run = convertToSlides(pdf, folder);
    ASSERT_TRUE(run.ok()) << run.output;
    const std::string pptx = folder + "/deck.pptx";
    auto check = fixtures::checkPackage(pptx);
    EXPECT_TRUE(check.ok()) << check.output;
    auto printed = printCheck("pptx_roundtrip.py", pdf, pptx, folder);
    EXPECT_TRUE(printed.ok()) << printed.output;
}

TEST(PptxConversion, LinesOfOneBoxPrintOnTheirBaselines) {
    // Lines of several sizes, an indented first line, a limit set below its
    // line and the text after it, and a column after a tab stop: one text box
    // whose every line LibreOffice prints where the page has it.
    const std::string folder = fixtures::makeTestFolder("pptx-baselines");
    fixtures::PdfBuilder b;
    const std::string f1 = b.addStandardFont("Helvetica");
    fixtures::PageSpec spec;
    spec.content = "BT /F1 24 Tf 72 700 Td (Heading Large) Tj ET "
                   "BT /F1 8 Tf 72 684 Td (small print line) Tj ET "
                   "BT /F1 12 Tf 72 673 Td (Body text line one) Tj ET "
                   "BT /F1 12 Tf 72 659 Td (Body text line two) Tj ET "
                   "BT /F1 18 Tf 72 637 Td (Middle heading) Tj ET "
                   "BT /F1 10 Tf 100 623 Td (Indented first line) Tj ET "
                   "BT /F1 10 Tf 72 611 Td (goes on at the margin) Tj ET "
                   "BT /F1 12 Tf 72 590 Td (Sum) Tj ET BT /F1 8 Tf 100 580 Td (limit) Tj ET "
                   "BT /F1 12 Tf 140 590 Td (after) Tj ET "
                   "BT /F1 12 Tf 72 566 Td (Name) Tj ET BT /F1 12 Tf 300 566 Td (Value) Tj ET";
    spec.resources = "<< /Font << /F1 " + f1 + " >> >>";
    b.addPage(spec);
    const std::string pdf = b.writeTo(folder + "/lines.pdf");
    auto run = convertToSlides(pdf, folder);
    ASSERT_TRUE(run.ok()) << run.output;
    const std::string pptx = folder + "/lines.pptx";
    auto boxes = fixtures::runCommand("unzip -p " + fixtures::shellQuote(pptx) +
                                      " ppt/slides/slide1.xml | grep -o 'txBox=\"1\"' | wc -l");
    EXPECT_EQ(boxes.output, "1\n");
    auto printed = printCheck("pptx_baselines.py", pdf, pptx, folder, " 0.5 1.5");
    EXPECT_TRUE(printed.ok()) << printed.output;
}

TEST(PptxConversion, ColumnsSetSideBySideAndFakeBoldPrintEveryWordOnce) {
    // Three columns of 9.5 pt lines 10 pt apart, their baselines offset, drawn
    // in order down the page across them (left, right, middle, ...): every
    // word prints, on its baseline; so do they where the outer columns share
    // their baselines and the middle one's stand 1.7 pt lower (the outer
    // lines' pieces make one line of the box, the middle lines stood between
    // them, set closer than a reader's descent, and did not print). A
    // heading and a label made bold by drawing each glyph again 0.3 pt right
    // and 0.2 pt up print once.
    const std::string folder = fixtures::makeTestFolder("pptx-columns-bold");
    const char* words[] = {"file",  "the",   "return", "if",    "your",  "income", "was",
                           "more",  "than",  "amount", "shown", "for",   "filing", "status",
                           "enter", "total", "of",     "lines", "above", "attach", "schedules"};
    unsigned seed = 60;
    auto line = [&] {
        std::string text;
        for (int w = 0; w < 5; ++w) {
            seed = seed * 1103515245u + 12345u;
            text += std::string(w ? " " : "") + words[(seed >> 16) % std::size(words)];
        }
        return text;
    };
    // Columns at x 36, 222 and 408 whose first lines stand at `tops`, drawn
    // line by line down the page, across the columns from the left where
    // lines stand level.
    auto interleaved = [&](const std::vector<double>& tops) {
        const double xs[] = {36, 222, 408};
        std::vector<std::pair<double, std::string>> lines;
        for (int k = 0; k < 40; ++k)
            for (size_t c = 0; c < tops.size(); ++c)
                lines.push_back({tops[c] + 10 * k, "BT /F1 1 Tf 9.5 0 0 9.5 " +
                                                       std::to_string(xs[c]) + " " +
                                                       std::to_string(792 - tops[c] - 10 * k) +
                                                       " Tm (" + line() + ") Tj ET\n"});
        std::stable_sort(lines.begin(), lines.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string content;
        for (const auto& l : lines)
            content += l.second;
        return content;
    };
    auto bold = [&](const std::string& text, double x, double y, double size) {
        std::string out;
        for (char c : text) {
            if (c != ' ')
                for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, std::pair{0.3, 0.2}})
                    out += "BT /F1 " + std::to_string(size) + " Tf " + std::to_string(x + dx) +
                           " " + std::to_string(y + dy) + " Td (" + c + ") Tj ET\n";
            x += fixtures::helveticaAdvance(c) * size / 1000;
        }
        return out;
    };
    const std::string fakeBold = bold("Notice of Assessment", 72, 700, 18) +
                                 "BT /F1 11 Tf 72 676 Td (This line is drawn once.) Tj ET\n" +
                                 bold("Amount due:", 72, 656, 11) +
                                 "BT /F1 11 Tf 150 656 Td (1,250.00) Tj ET\n";
    for (const auto& [name, content] :
         {std::pair{"columns", interleaved({360.085, 367.685, 365.985})},
          std::pair{"outer-level", interleaved({360, 361.7, 360})}, std::pair{"bold", fakeBold}}) {
        SCOPED_TRACE(name);
        fixtures::PdfBuilder b;
        fixtures::PageSpec spec;
        spec.content = content;
        spec.resources = "<< /Font << /F1 " + b.addStandardFont("Helvetica") + " >> >>";
        b.addPage(spec);
        const std::string pdf = b.writeTo(folder + "/" + name + ".pdf");
        auto run = convertToSlides(pdf, folder);
        ASSERT_TRUE(run.ok()) << run.output;
        const std::string pptx = folder + "/" + name + ".pptx";
        auto printed = printCheck("pptx_print_words.py", pdf, pptx, folder);
        EXPECT_TRUE(printed.ok()) << printed.output;
        // pdftotext reads the source's overprinted glyphs one by one: the
        // columns' words only are compared by place.
        if (std::string(name) != "bold") {
            auto placed = printCheck("pptx_baselines.py", pdf, pptx, folder, " 0.5 1.5");
            EXPECT_TRUE(placed.ok()) << placed.output;
        }
    }
}

} // namespace
