// The slide exporter end to end on PDFs built in the test: text boxes,
// freeforms and pictures of the written slides, read back with an XML
// parser. Every package also passes the package checker.

#include "pptx/QVPPTXPDFExporter.h"
#include "pptx/QVPPTXPage.h"
#include "pptx/QVPPTXWriter.h"

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/Files.h"
#include "platform/image/ImageFile.h"
#include "platform/pdf/PdfDocument.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

std::string unzip(const std::string& package, const std::string& part) {
    auto r = fixtures::runCommand("unzip -p " + fixtures::shellQuote(package) + " " +
                                  fixtures::shellQuote(part));
    EXPECT_TRUE(r.ok()) << part << ": " << r.output;
    return r.output;
}

double number(pugi::xml_node n, const char* attribute) {
    return n.attribute(attribute).as_double() / 12700.0;
}

class QVPPTXPDFExporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fixtures::makeTestFolder(
            "pptx-exporter-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        const char* home = std::getenv("HOME");
        savedHome_ = home ? std::optional<std::string>(home) : std::nullopt;
        ::setenv("HOME", folder_.c_str(), 1); // work folders and images stay in the test's folder
    }
    void TearDown() override {
        if (savedHome_)
            ::setenv("HOME", savedHome_->c_str(), 1);
        QVPPTXWriter::setClockForTesting(nullptr);
    }

    struct Page {
        std::string content;
        std::vector<double> box{0, 0, 612, 792};
    };

    /// Pages with Helvetica /F1, Helvetica-Bold /F2, Times-Italic /F3, a font
    /// /F4 whose codes A to E are the Hebrew letters alef to he, a 2 x 2
    /// RGB image /Im1 and a form /Fm1 that calls itself over and over (past
    /// the page's budget of form calls).
    std::string pdf(const std::vector<Page>& pages) {
        fixtures::PdfBuilder b;
        const std::string f1 = b.addStandardFont("Helvetica");
        const std::string f2 = b.addStandardFont("Helvetica-Bold");
        const std::string f3 = b.addStandardFont("Times-Italic");
        const std::string f4 = b.addObject(
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 65 /LastChar 69 "
            "/Widths [600 600 600 600 600] /Encoding << /Differences [65 /afii57664 /afii57665 "
            "/afii57666 /afii57667 /afii57668] >> >>");
        const std::string image = b.addStream(
            "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
            "/BitsPerComponent 8 >>",
            std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\x80\x80\x80", 12));
        std::string form = b.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] >>",
                                       "0 0 10 10 re f");
        for (int k = 0; k < 24; ++k)
            form = b.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] "
                               "/Resources << /XObject << /Fm " +
                                   form + " >> >> >>",
                               "/Fm Do /Fm Do");
        for (const Page& p : pages) {
            fixtures::PageSpec spec;
            spec.content = p.content;
            spec.mediaBox = p.box;
            spec.resources = "<< /Font << /F1 " + f1 + " /F2 " + f2 + " /F3 " + f3 + " /F4 " + f4 +
                             " >> /XObject << /Im1 " + image + " /Fm1 " + form + " >> >>";
            b.addPage(spec);
        }
        return b.writeTo(folder_ + "/in" + std::to_string(++count_) + ".pdf");
    }

    /// Converts every page; the package's path. `converted` gets each page's answer.
    std::string convert(const std::string& path, std::vector<bool>* converted = nullptr) {
        auto doc = platform::PdfDocument::open(path);
        EXPECT_TRUE(doc);
        if (!doc)
            return {};
        const std::string out = folder_ + "/out" + std::to_string(count_) + ".pptx";
        QVPPTXPDFExporter exporter;
        exporter.setNumberOfPagesToConvert(static_cast<int64_t>(doc->pageCount()));
        exporter.begainConvertPDF(out);
        const std::string work = exporter.pdfConverter()->savedWorkFolder();
        for (size_t p = 1; p <= doc->pageCount(); ++p) {
            bool ok = false;
            try {
                ok = exporter.convertPDFPage(doc->page(p).get());
            } catch (const std::exception&) {
            }
            if (converted)
                converted->push_back(ok);
        }
        EXPECT_TRUE(exporter.endConvertPDF(*doc));
        EXPECT_FALSE(platform::pathExists(work)) << "work folder left behind";
        auto check = fixtures::checkPackage(out);
        EXPECT_TRUE(check.ok()) << check.output;
        return out;
    }

    /// p:spTree of slide n.
    pugi::xml_node tree(const std::string& pptx, int n) {
        docs_.emplace_back(std::make_unique<pugi::xml_document>());
        const std::string xml = unzip(pptx, "ppt/slides/slide" + std::to_string(n) + ".xml");
        EXPECT_TRUE(
            docs_.back()->load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
        return docs_.back()->child("p:sld").child("p:cSld").child("p:spTree");
    }

    std::string folder_;
    std::optional<std::string> savedHome_;
    std::vector<std::unique_ptr<pugi::xml_document>> docs_;
    int count_ = 0;
};

/// The shapes of a slide in drawing order: "sp" (text box or freeform) or "pic".
std::vector<std::string> kinds(pugi::xml_node tree) {
    std::vector<std::string> out;
    for (pugi::xml_node c : tree.children()) {
        const std::string name = c.name();
        if (name == "p:pic")
            out.push_back("pic");
        else if (name == "p:sp")
            out.push_back(c.select_node("p:nvSpPr/p:cNvSpPr[@txBox='1']") ? "text" : "path");
    }
    return out;
}

/// The text of each paragraph of each text box.
std::vector<std::vector<std::string>> boxes(pugi::xml_node tree) {
    std::vector<std::vector<std::string>> out;
    for (auto box : tree.select_nodes("p:sp[p:nvSpPr/p:cNvSpPr/@txBox='1']")) {
        out.emplace_back();
        for (pugi::xml_node p : box.node().child("p:txBody").children("a:p")) {
            std::string text;
            for (pugi::xml_node r : p.children("a:r"))
                text += r.child("a:t").text().get();
            if (p.child("a:r"))
                out.back().push_back(text);
        }
    }
    return out;
}

TEST_F(QVPPTXPDFExporterTest, TextBoxesFollowTheLines) {
    const std::string out = convert(pdf({{
        "BT /F1 12 Tf 72 700 Td (Hello) Tj ET "
        "BT /F1 12 Tf 110 700 Td (World) Tj ET " // three space widths after "Hello"
        "BT /F1 12 Tf 72 685 Td (Second) Tj ET " // the next line, 15 pt below
        "BT /F2 12 Tf 120 685 Td (bold) Tj ET "
        "BT /F3 12 Tf 150 685 Td (italic) Tj ET "
        "BT /F1 12 Tf 400 685 Td (Column) Tj ET " // a column's gap: after a tab stop
        "BT /F1 12 Tf 60 685 Td (Left) Tj ET "    // steps left on its line: a box of its own
        "BT /F1 12 Tf 72 300 Td (Far) Tj ET "     // far below: a new box
    }}));
    pugi::xml_node t = tree(out, 1);
    using Box = std::vector<std::string>;
    // "bold" ends 1.6 Times spaces before "italic": two spaces, to the nearest.
    EXPECT_EQ(boxes(t), (std::vector<Box>{
                            {"Hello   World", "Second  bold  italic\tColumn"}, {"Left"}, {"Far"}}));
    // The column's tab stop stands where "Column" starts, from the box's edge.
    auto stops = t.select_nodes("p:sp[1]/p:txBody/a:p[2]/a:pPr/a:tabLst/a:tab");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_NEAR(number(stops.first().node(), "pos"), 400 - 72, 0.5);
    EXPECT_STREQ(stops.first().node().attribute("algn").value(), "l");
    auto first = t.select_node("p:sp[1]/p:txBody").node();
    auto second = first.select_node("a:p[2]").node();
    EXPECT_STREQ(second.select_node("a:pPr/a:lnSpc/a:spcPts").node().attribute("val").value(),
                 "1500");
    EXPECT_STREQ(second.select_node("a:pPr").node().attribute("algn").value(), "l");
    EXPECT_STREQ(second.select_node("a:r[2]/a:rPr").node().attribute("b").value(), "1");
    EXPECT_STREQ(second.select_node("a:r[3]/a:rPr").node().attribute("i").value(), "1");
    EXPECT_STREQ(second.select_node("a:r[1]/a:rPr").node().attribute("b").value(), "");
    // The box that steps left stands at its own place.
    EXPECT_NEAR(number(t.select_node("p:sp[2]/p:spPr/a:xfrm/a:off").node(), "x"), 60, 0.5);
    // The first box: the left edge of "Hello", as wide as its widest line.
    auto xfrm = t.select_node("p:sp[1]/p:spPr/a:xfrm").node();
    EXPECT_NEAR(number(xfrm.child("a:off"), "x"), 72, 0.5);
    EXPECT_GT(number(xfrm.child("a:ext"), "cx"), 100);
}

/// The shapes of a slide in drawing order: a text box as its paragraphs'
/// text joined by "|", a freeform as "path", a picture as "pic".
std::vector<std::string> shapes(pugi::xml_node tree) {
    std::vector<std::string> out;
    for (pugi::xml_node c : tree.children()) {
        const std::string name = c.name();
        if (name == "p:pic") {
            out.push_back("pic");
        } else if (name == "p:sp" && !c.select_node("p:nvSpPr/p:cNvSpPr[@txBox='1']")) {
            out.push_back("path");
        } else if (name == "p:sp") {
            std::string text;
            for (pugi::xml_node p : c.child("p:txBody").children("a:p")) {
                if (!text.empty())
                    text += "|";
                for (pugi::xml_node r : p.children("a:r"))
                    text += r.child("a:t").text().get();
            }
            out.push_back(text);
        }
    }
    return out;
}

TEST_F(QVPPTXPDFExporterTest, ABoxGoesOnWhereItsPlaceAndStackingStayTheSame) {
    // Each text box costs a reader far more than its text: a box goes on
    // wherever its lines keep their places and what stands over them.
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> shapes;
    };
    const Case cases[] = {
        {"paths apart from the glyphs and thin lines across them go under the box; a fill "
         "over its glyphs ends it and stands over them",
         "BT /F1 12 Tf 72 700 Td (One) Tj ET "
         "0 0 1 rg 300 600 50 50 re f "
         "0 0 0 RG 0.5 w 60 703 m 200 703 l S "
         "BT /F1 12 Tf 72 685 Td (Two) Tj ET "
         "1 1 0 rg 70 682 40 12 re f "
         "BT /F1 12 Tf 72 670 Td (Three) Tj ET",
         {"path", "path", "One|Two", "path", "Three"}},
        {"a rule across the line between two strings parts them, as a cell's border",
         "BT /F1 12 Tf 72 700 Td (Cell) Tj ET 0 0 0 RG 0.5 w 95 695 m 95 712 l S "
         "BT /F1 12 Tf 98 700 Td (Next) Tj ET BT /F1 12 Tf 72 685 Td (Row) Tj ET",
         {"path", "Cell", "Next|Row"}},
        {"a fill next to the glyphs, within a point, ends the box",
         "BT /F1 12 Tf 72 700 Td (One) Tj ET 0 0 1 rg 95 690 10 30 re f "
         "BT /F1 12 Tf 72 685 Td (Two) Tj ET",
         {"One", "path", "Two"}},
        {"a fill left of a right-to-left line, where a wider face sets it, ends the box; "
         "one as far left of a line that reads left to right goes under it",
         "BT /F4 12 Tf 300 700 Td (ABCDE) Tj ET 0 0 1 rg 285 690 10 30 re f "
         "BT /F4 12 Tf 300 685 Td (EDCBA) Tj ET "
         "BT /F1 12 Tf 300 600 Td (Latin) Tj ET 0 0 1 rg 285 590 10 30 re f "
         "BT /F1 12 Tf 300 585 Td (Text) Tj ET",
         {"\u05D4\u05D3\u05D2\u05D1\u05D0", "path", "\u05D0\u05D1\u05D2\u05D3\u05D4|Latin|Text"}},
        {"a paragraph's lines left of its indented first line",
         "BT /F1 12 Tf 100 700 Td (Indented first line) Tj ET "
         "BT /F1 12 Tf 72 685 Td (the paragraph goes on) Tj ET "
         "BT /F1 12 Tf 72 670 Td (and ends.) Tj ET",
         {"Indented first line|the paragraph goes on|and ends."}},
        {"lines set tighter than their glyph boxes, and a string set a few points below "
         "and back on a line of its own; one above the line starts a box",
         "BT /F1 12 Tf 72 700 Td (Solid) Tj ET BT /F1 12 Tf 72 690 Td (lines) Tj ET "
         "BT /F1 12 Tf 72 684 Td (x) Tj ET BT /F1 12 Tf 72 688 Td (y) Tj ET",
         {"Solid|lines|x", "y"}},
        {"a column the text before it cannot reach is set after a tab stop",
         "BT /F1 12 Tf 72 700 Td (Name) Tj ET BT /F1 12 Tf 300 700 Td (Value) Tj ET "
         "BT /F1 12 Tf 72 685 Td (Other) Tj ET BT /F1 12 Tf 300 685 Td (More) Tj ET",
         {"Name\tValue|Other\tMore"}},
        {"a column close after long text, or after a line with a margin, is a box of its own",
         "BT /F1 12 Tf 72 700 Td (A rather long line of text before a gap) Tj ET "
         "BT /F1 12 Tf 314 700 Td (Near) Tj ET "
         "BT /F1 12 Tf 72 600 Td (Edge) Tj ET BT /F1 12 Tf 100 585 Td (Item) Tj ET "
         "BT /F1 12 Tf 300 585 Td (Price) Tj ET",
         {"A rather long line of text before a gap", "Near|Edge|Item", "Price"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = convert(pdf({{c.content}}));
        pugi::xml_node t = tree(out, 1);
        EXPECT_EQ(shapes(t), c.shapes);
    }
}

TEST_F(QVPPTXPDFExporterTest, ABoxThatGoesOnKeepsEachLineAtItsPlace) {
    const std::string out = convert(
        pdf({{"BT /F1 12 Tf 100 700 Td (Indented) Tj ET "
              "BT /F1 12 Tf 72 690 Td (tight) Tj ET " // 10 pt below, left of the box
              "BT /F1 12 Tf 72 675 Td (Name) Tj ET BT /F1 12 Tf 250 675 Td (Value) Tj ET"}}));
    pugi::xml_node t = tree(out, 1);
    ASSERT_EQ(shapes(t), (std::vector<std::string>{"Indented|tight|Name\tValue"}));
    // The box's edge moved to the line left of it; the first line keeps its
    // place by its margin.
    EXPECT_NEAR(number(t.select_node("p:sp/p:spPr/a:xfrm/a:off").node(), "x"), 72, 0.5);
    std::vector<double> margins, spacings;
    for (auto p : t.select_nodes("p:sp/p:txBody/a:p")) {
        margins.push_back(number(p.node().child("a:pPr"), "marL"));
        spacings.push_back(
            p.node().select_node("a:pPr/a:lnSpc/a:spcPts").node().attribute("val").as_double() /
            100);
    }
    ASSERT_EQ(margins.size(), 3u);
    EXPECT_NEAR(margins[0], 28, 0.5);
    EXPECT_NEAR(margins[1], 0, 0.01);
    EXPECT_NEAR(spacings[1], 10, 0.01);
    EXPECT_NEAR(spacings[2], 15, 0.01);
    EXPECT_NEAR(number(t.select_node("p:sp/p:txBody/a:p[3]/a:pPr/a:tabLst/a:tab").node(), "pos"),
                250 - 72, 0.5);

    // Text back on a line's baseline after a line set below it (a limit, a
    // fraction's lower part) goes on in that line; the next line steps from
    // the lowest line's baseline, 10 pt, and makes up for the larger size's
    // descent the reader keeps under it (6 % of 12 pt against 8 pt).
    const std::string back = convert(pdf({{"BT /F1 12 Tf 72 700 Td (Sum) Tj ET "
                                           "BT /F1 8 Tf 100 690 Td (limit) Tj ET "
                                           "BT /F1 12 Tf 130 700 Td (after) Tj ET "
                                           "BT /F1 12 Tf 72 680 Td (Next) Tj ET"}}));
    pugi::xml_node b = tree(back, 1);
    ASSERT_EQ(shapes(b), (std::vector<std::string>{"Sum\tafter|limit|Next"}));
    EXPECT_STREQ(b.select_node("p:sp/p:txBody/a:p[3]/a:pPr/a:lnSpc/a:spcPts")
                     .node()
                     .attribute("val")
                     .value(),
                 "1024");

    // LibreOffice sets a line whose margin passes about 607 pt at the box's
    // edge: such a line is a box of its own, in either direction.
    const std::string wide = convert(pdf({{"BT /F1 12 Tf 72 700 Td (Left) Tj ET "
                                           "BT /F1 12 Tf 700 685 Td (Right) Tj ET "
                                           "BT /F1 12 Tf 72 670 Td (Back) Tj ET",
                                           {0, 0, 1200, 800}}}));
    pugi::xml_node w = tree(wide, 1);
    EXPECT_EQ(shapes(w), (std::vector<std::string>{"Left", "Right", "Back"}));
}

TEST_F(QVPPTXPDFExporterTest, AFirstLineIsAsHighAsItsTextStandsOnThePage) {
    // The first line is the baseline's depth below the box's top edge plus
    // the 6 % descent the reader keeps under it, measured on the page: text
    // stretched to twice its height (as OCR layers fit words to a scan)
    // stands twice as high above its baseline, at the same written size.
    auto firstLine = [&](const std::string& matrix) {
        const std::string out = convert(pdf({{"BT /F1 1 Tf " + matrix + " Tm (Word) Tj ET"}}));
        pugi::xml_node t = tree(out, 1);
        pugi::xml_node p = t.select_node("p:sp/p:txBody/a:p").node();
        EXPECT_STREQ(p.select_node("a:r/a:rPr").node().attribute("sz").value(), "1200");
        return p.select_node("a:pPr/a:lnSpc/a:spcPts").node().attribute("val").as_double() / 100;
    };
    const double plain = firstLine("12 0 0 12 72 700");
    const double ascent = (plain - 0.06 * 12) / 12;
    EXPECT_GT(ascent, 0.6);
    EXPECT_NEAR(firstLine("12 0 0 24 72 700"), ascent * 24 + 0.06 * 12, 0.05);
}

TEST_F(QVPPTXPDFExporterTest, ABlankDrawnInsideTheGlyphsBeforeItIsNoSpace) {
    // A producer draws a blank from inside the "e" before it (behind a
    // ligature) and the rest of the word where the "e" ends: one word. A
    // blank inside a word's glyphs with a gap after them still parts words.
    const std::string out = convert(pdf({{"BT /F1 12 Tf 72 700 Td (de) Tj ET " // ends at 85.344
                                          "BT /F1 12 Tf 83 700 Td ( ) Tj ET "
                                          "BT /F1 12 Tf 85.4 700 Td (finir) Tj ET "
                                          "BT /F1 12 Tf 72 685 Td (de) Tj ET "
                                          "BT /F1 12 Tf 83 685 Td ( ) Tj ET "
                                          "BT /F1 12 Tf 89 685 Td (plus) Tj ET "}}));
    EXPECT_EQ(boxes(tree(out, 1)), (std::vector<std::vector<std::string>>{{"definir", "de plus"}}));
}

TEST_F(QVPPTXPDFExporterTest, LettersDrawnOutOfTheirOrderFillOneBoxAsTheLineDrawnInOrder) {
    // "TOTAL DUE" in Helvetica 12, each letter at its own Tm: in order, even
    // letters then odd ones, and word by word from the right. Each slide has
    // one box reading the line, where each letter stood in a box of its own
    // and a reader's face set them over each other. A word drawn over
    // another, and a path drawn between, keep the order things were drawn in.
    const std::string line = "TOTAL DUE";
    const double widths[] = {7.332, 9.336, 7.332, 8.004, 6.672, 3.336, 8.664, 8.664, 8.004};
    std::vector<double> xs;
    double x = 72;
    for (double w : widths) {
        xs.push_back(x);
        x += w;
    }
    auto draw = [&](const std::vector<size_t>& order) {
        std::string c = "BT /F1 12 Tf ";
        for (size_t i : order)
            if (line[i] != ' ')
                c += "1 0 0 1 " + std::to_string(xs[i]) + " 700 Tm (" + line[i] + ") Tj ";
        return c + "ET";
    };
    const std::string out = convert(
        pdf({{draw({0, 1, 2, 3, 4, 5, 6, 7, 8})},
             {draw({0, 2, 4, 6, 8, 1, 3, 5, 7})},
             {draw({6, 7, 8, 0, 1, 2, 3, 4})},
             {"BT /F1 12 Tf 114.012 700 Td (DUE) Tj ET BT /F1 12 Tf 72 700 Td (TOTAL) Tj ET "
              "BT /F1 12 Tf 74 700 Td (TOTAL) Tj ET"},
             {"BT /F1 12 Tf 114.012 700 Td (DUE) Tj ET 0 0 10 10 re f "
              "BT /F1 12 Tf 72 700 Td (TOTAL) Tj ET"}}));
    using Boxes = std::vector<std::vector<std::string>>;
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(boxes(tree(out, n)), (Boxes{{"TOTAL DUE"}}));
    }
    EXPECT_EQ(boxes(tree(out, 4)), (Boxes{{"TOTAL DUE"}, {"TOTAL"}}));
    EXPECT_EQ(boxes(tree(out, 5)), (Boxes{{"DUE"}, {"TOTAL"}}));
}

TEST_F(QVPPTXPDFExporterTest, ColumnsDrawnRowByRowAcrossThePageStandInABoxEach) {
    // Three columns of 9.5 pt lines 10 pt apart, their baselines offset
    // (the left one's at 360.085 pt from the top, the middle's 7.6 pt and
    // the right's 5.9 pt lower), drawn in order down the page across them:
    // left, right, middle, left, ... A reader drops lines stacked side by
    // side onto one baseline by a tiny spacing; each column is a box of its
    // own, its lines 10 pt apart, its first baseline where the page has it.
    // (The left column's first line is a box by itself: the right column's
    // first line, under no line of its column, starts a box.)
    struct Column {
        double x, top;
        const char* name;
    } columns[] = {{36, 360.085, "Left"}, {222, 367.685, "Middle"}, {408, 365.985, "Right"}};
    struct Line {
        double top;
        std::string op;
    };
    std::vector<Line> lines;
    for (int k = 0; k < 4; ++k)
        for (const Column& c : columns)
            lines.push_back({c.top + 10 * k, "BT /F1 1 Tf 9.5 0 0 9.5 " + std::to_string(c.x) +
                                                 " " + std::to_string(792 - c.top - 10 * k) +
                                                 " Tm (" + c.name + " line " + std::to_string(k) +
                                                 ") Tj ET "});
    std::sort(lines.begin(), lines.end(),
              [](const Line& a, const Line& b) { return a.top < b.top; });
    std::string content;
    for (const Line& l : lines)
        content += l.op;
    const std::string out = convert(pdf({{content}}));
    pugi::xml_node t = tree(out, 1);
    ASSERT_EQ(shapes(t), (std::vector<std::string>{
                             "Left line 0", "Right line 0|Right line 1|Right line 2|Right line 3",
                             "Middle line 0|Middle line 1|Middle line 2|Middle line 3",
                             "Left line 1|Left line 2|Left line 3"}));
    struct Box {
        double x, top;
        size_t lines;
    } expected[] = {{36, 360.085, 1}, {408, 365.985, 4}, {222, 367.685, 4}, {36, 370.085, 3}};
    for (int b = 0; b < 4; ++b) {
        SCOPED_TRACE(b);
        const std::string box = "p:sp[" + std::to_string(b + 1) + "]";
        pugi::xml_node off = t.select_node((box + "/p:spPr/a:xfrm/a:off").c_str()).node();
        EXPECT_NEAR(number(off, "x"), expected[b].x, 0.01);
        std::vector<double> spacings;
        for (auto p : t.select_nodes((box + "/p:txBody/a:p").c_str())) {
            EXPECT_FALSE(p.node().child("a:pPr").attribute("marL"));
            spacings.push_back(
                p.node().select_node("a:pPr/a:lnSpc/a:spcPts").node().attribute("val").as_double() /
                100);
        }
        ASSERT_EQ(spacings.size(), expected[b].lines);
        // The reader sets the first baseline its descent (6 % of the size)
        // above the first line's foot.
        EXPECT_NEAR(number(off, "y") + spacings[0] - 0.06 * 9.5, expected[b].top, 0.02);
        for (size_t k = 1; k < spacings.size(); ++k)
            EXPECT_DOUBLE_EQ(spacings[k], 10);
    }

    // The outer columns on one baseline, the middle one's 1.7 pt lower,
    // drawn left, right, middle: each outer line's two pieces make a line
    // of the box (the right one after a tab stop), and the middle lines,
    // beside them, a box of their own, 10 pt apart (a reader left out the
    // middle lines set 1.7 pt under the outer ones).
    std::string level;
    for (int k = 0; k < 4; ++k)
        for (const auto& [x, top, name] :
             {std::tuple{36.0, 360.0, "Left"}, std::tuple{408.0, 360.0, "Right"},
              std::tuple{222.0, 361.7, "Middle"}})
            level += "BT /F1 1 Tf 9.5 0 0 9.5 " + std::to_string(x) + " " +
                     std::to_string(792 - top - 10 * k) + " Tm (" + name + " line " +
                     std::to_string(k) + ") Tj ET ";
    pugi::xml_node levelTree = tree(convert(pdf({{level}})), 1);
    EXPECT_EQ(shapes(levelTree), (std::vector<std::string>{
                                     "Left line 0\tRight line 0|Left line 1\tRight line 1|"
                                     "Left line 2\tRight line 2|Left line 3\tRight line 3",
                                     "Middle line 0|Middle line 1|Middle line 2|Middle line 3"}));
    std::vector<double> middle;
    for (auto p : levelTree.select_nodes("p:sp[2]/p:txBody/a:p/a:pPr/a:lnSpc/a:spcPts"))
        middle.push_back(p.node().attribute("val").as_double() / 100);
    EXPECT_EQ(middle.size(), 4u);
    for (size_t k = 1; k < middle.size(); ++k)
        EXPECT_DOUBLE_EQ(middle[k], 10);

    // A line set below and within the stretch of the line before it (a
    // limit) stays stacked in its box; one beside a line on another
    // baseline, far below the box's start, still starts a box.
    const std::string kept = convert(pdf({{"BT /F1 12 Tf 72 700 Td (Sum) Tj ET "
                                           "BT /F1 8 Tf 74 693 Td (k=1) Tj ET "
                                           "BT /F1 12 Tf 72 680 Td (Next) Tj ET"}}));
    EXPECT_EQ(shapes(tree(kept, 1)), (std::vector<std::string>{"Sum|k=1|Next"}));
}

TEST_F(QVPPTXPDFExporterTest, EachStringIsSetInItsOwnPlaceAndLook) {
    // The exporter keeps a string's geometry and run properties for the
    // next string of the same state: whatever differs must be told. The
    // same text matrix under another CTM stands elsewhere; another colour,
    // font or size, even between strings of one line, is a run of its own;
    // fonts changing back and forth keep their faces.
    const std::string out = convert(pdf({{
        "BT /F1 12 Tf 72 700 Td (Plain) Tj ET "
        "1 0 0 rg BT /F1 12 Tf 105 700 Td (red) Tj ET 0 g "
        "BT /F2 12 Tf 72 685 Td (bold) Tj /F1 12 Tf (plain) Tj /F2 12 Tf (bold) Tj ET "
        "q 1 0 0 1 0 -300 cm BT /F1 12 Tf 72 700 Td (Moved) Tj ET Q "
        "q 1 0 0 1 50 -500 cm BT /F1 24 Tf 72 700 Td (Big) Tj ET Q",
    }}));
    pugi::xml_node t = tree(out, 1);
    ASSERT_EQ(shapes(t), (std::vector<std::string>{"Plain  red|boldplainbold", "Moved", "Big"}));
    // Each run as its text, size, boldness and colour.
    auto runs = [&](const char* paragraph) {
        std::vector<std::string> out;
        for (auto r : t.select_nodes(paragraph)) {
            pugi::xml_node pr = r.node().child("a:rPr");
            out.push_back(std::string(r.node().child("a:t").text().get()) + " " +
                          pr.attribute("sz").value() + " " + pr.attribute("b").value() + " " +
                          pr.select_node("a:solidFill/a:srgbClr").node().attribute("val").value());
        }
        return out;
    };
    EXPECT_EQ(runs("p:sp[1]/p:txBody/a:p[1]/a:r"),
              (std::vector<std::string>{"Plain 1200  000000", "  red 1200  ff0000"}));
    EXPECT_EQ(runs("p:sp[1]/p:txBody/a:p[2]/a:r"),
              (std::vector<std::string>{"bold 1200 1 000000", "plain 1200  000000",
                                        "bold 1200 1 000000"}));
    EXPECT_EQ(runs("p:sp[3]/p:txBody/a:p/a:r"), (std::vector<std::string>{"Big 2400  000000"}));
    // The boxes stand where the CTM put the same text matrix.
    auto at = [&](int box, const char* axis) {
        return number(
            t.select_node(("p:sp[" + std::to_string(box) + "]/p:spPr/a:xfrm/a:off").c_str()).node(),
            axis);
    };
    EXPECT_NEAR(at(1, "x"), 72, 0.5);
    EXPECT_NEAR(at(2, "x"), 72, 0.5);
    EXPECT_NEAR(at(2, "y") - at(1, "y"), 300, 0.5);
    EXPECT_NEAR(at(3, "x"), 122, 0.5);
    EXPECT_GT(at(3, "y") - at(1, "y"), 480);
}

TEST_F(QVPPTXPDFExporterTest, AGlyphDrawnAgainOverItselfShowsOnce) {
    // Fake bold: each glyph drawn twice, the copy 0.3 pt right and 0.2 pt
    // up, each in a BT ... ET of its own; a line drawn again a fraction of a
    // point aside; a line drawn glyph by glyph and then again glyph by
    // glyph. Each shows once. A copy in a colour of its own (a shadow) and
    // a word drawn two points aside are other text.
    const double widths[] = {8.004, 6.672, 2.664, 6.672}; // "Bold" in Helvetica 12
    std::string bold;
    double x = 72;
    for (int i = 0; i < 4; ++i) {
        for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, std::pair{0.3, 0.2}})
            bold += "BT /F1 12 Tf " + std::to_string(x + dx) + " " + std::to_string(700 + dy) +
                    " Td (" + "Bold"[i] + ") Tj ET ";
        x += widths[i];
    }
    std::string twice;
    for (int pass = 0; pass < 2; ++pass) {
        x = 72;
        for (int i = 0; i < 4; ++i) {
            twice += "BT /F1 12 Tf " + std::to_string(x + 0.25 * pass) + " 700 Td (" + "Bold"[i] +
                     ") Tj ET ";
            x += widths[i];
        }
    }
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> shapes;
    } cases[] = {
        {"fake bold, glyph by glyph",
         bold + "BT /F1 12 Tf 99.348 700 Td (type) Tj ET",
         {"Bold type"}},
        {"a line drawn again",
         "BT /F1 12 Tf 72 700 Td (Bold type) Tj ET "
         "BT /F1 12 Tf 72.3 700.2 Td (Bold type) Tj ET",
         {"Bold type"}},
        {"glyph by glyph, twice", twice, {"Bold"}},
        {"a shadow in grey, and a word two points aside",
         "0.6 g BT /F1 12 Tf 72.5 699.5 Td (Shade) Tj ET 0 g BT /F1 12 Tf 72 700 Td (Shade) Tj ET "
         "BT /F1 12 Tf 72 680 Td (Wide) Tj ET BT /F1 12 Tf 74 680 Td (Wide) Tj ET",
         {"Shade", "Shade|Wide", "Wide"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shapes(tree(convert(pdf({{c.content}})), 1)), c.shapes);
    }
}

TEST_F(QVPPTXPDFExporterTest, TurnedTextBoxesStandWhereTheTextIs) {
    // 20 pt text running down the page from (300, 600) and up from (400, 200).
    const std::string out =
        convert(pdf({{"BT /F1 20 Tf 0 -1 1 0 300 600 Tm (Vertical text) Tj ET "
                      "BT /F1 20 Tf 0 1 -1 0 400 200 Tm (Upward text) Tj ET"}}));
    pugi::xml_node t = tree(out, 1);
    struct Case {
        const char* rot;
        double x0, x1; // the glyphs' extent across the line, display space
        double start;  // display y where the text starts
        double direction;
    } cases[] = {{"5400000", 296, 315, 192, 1}, {"16200000", 385, 404, 592, -1}};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        auto xfrm =
            t.select_node(("p:sp[" + std::to_string(k + 1) + "]/p:spPr/a:xfrm").c_str()).node();
        EXPECT_STREQ(xfrm.attribute("rot").value(), cases[k].rot);
        const double w = number(xfrm.child("a:ext"), "cx"), h = number(xfrm.child("a:ext"), "cy");
        const double cx = number(xfrm.child("a:off"), "x") + w / 2;
        const double cy = number(xfrm.child("a:off"), "y") + h / 2;
        // The frame turns about its centre: that centre is the text's centre.
        EXPECT_GT(cx, cases[k].x0);
        EXPECT_LT(cx, cases[k].x1);
        EXPECT_NEAR(cy, cases[k].start + cases[k].direction * w / 2, 2.0);
        EXPECT_GT(w, 80);
    }
}

TEST_F(QVPPTXPDFExporterTest, PathsBecomeFreeformsInDrawingOrder) {
    const std::string out = convert(
        pdf({{"BT /F1 12 Tf 72 700 Td (Before) Tj ET "
              "q 3 0 0 3 0 0 cm 2 w 10 10 m 100 10 l S Q "    // scaled 3 each way: 6 pt
              "q 0 1 -1 0 300 0 cm 2 w 10 10 m 100 10 l S Q " // turned: still 2 pt
              "q -2 w [6 3] 0 d 10 10 m 100 10 l S Q "        // a negative width counts as its size
              "1 1 1 rg -5 -5 622 802 re f " // the page's white background: dropped
              "1 1 1 rg 2 2 608 788 re f "   // a white box inside: kept
              "1 1 1 RG -5 -5 622 802 re B " // stroked: kept
              "BT /F1 12 Tf 72 650 Td (After) Tj ET"}}));
    pugi::xml_node t = tree(out, 1);
    // The lines stand apart from "Before": they go under its box, which the
    // white box over it ends.
    EXPECT_EQ(kinds(t),
              (std::vector<std::string>{"path", "path", "path", "text", "path", "path", "text"}));
    std::vector<std::string> ids, widths;
    for (auto n : t.select_nodes("p:sp/p:nvSpPr/p:cNvPr"))
        ids.emplace_back(n.node().attribute("id").value());
    EXPECT_EQ(ids, (std::vector<std::string>{"2", "3", "4", "5", "6", "7", "8"}));
    for (auto n : t.select_nodes("p:sp/p:spPr/a:ln"))
        widths.emplace_back(n.node().attribute("w").value());
    EXPECT_EQ(widths[0], "76200");
    EXPECT_EQ(widths[1], "25400");
    EXPECT_EQ(widths[2], "25400");
    EXPECT_STREQ(t.select_node("p:sp[3]/p:spPr/a:ln/a:prstDash").node().attribute("val").value(),
                 "dash");
}

/// The picture of part `media` in the package, decoded.
platform::RasterImage picture(const std::string& pptx, const std::string& media) {
    auto image = platform::decodeImageData(unzip(pptx, "ppt/media/" + media));
    EXPECT_TRUE(image);
    return image ? image->converted(platform::RasterImage::Format::RGBA) : platform::RasterImage();
}

TEST_F(QVPPTXPDFExporterTest, PathsPaintedAlikeAreOneFreeform) {
    const std::string out = convert(pdf({{
        "0 0 0 RG 1 w 100 100 m 200 100 l S 100 120 m 200 120 l S 100 140 m 200 140 l S "
        "1 0 0 RG 100 160 m 200 160 l S "                 // another colour
        "0 0 1 rg 300 300 50 50 re f 320 320 50 50 re f " // filled and overlapping: apart
        "400 400 20 20 re f 450 400 20 20 re f"           // filled, apart from the last
    }}));
    pugi::xml_node t = tree(out, 1);
    std::vector<int> subpaths;
    for (auto shape : t.select_nodes("p:sp"))
        subpaths.push_back(
            static_cast<int>(shape.node().select_nodes(".//a:path/a:moveTo").size()));
    EXPECT_EQ(subpaths, (std::vector<int>{3, 1, 1, 3}));
    // The three lines' freeform spans them all (page y 100..140).
    auto xfrm = t.select_node("p:sp[1]/p:spPr/a:xfrm").node();
    EXPECT_NEAR(number(xfrm.child("a:off"), "x"), 100, 0.5);
    EXPECT_NEAR(number(xfrm.child("a:off"), "y"), 792 - 140, 0.5);
    EXPECT_NEAR(number(xfrm.child("a:ext"), "cx"), 100, 0.5);
    EXPECT_NEAR(number(xfrm.child("a:ext"), "cy"), 40, 0.5);
    auto red = t.select_node("p:sp[2]/p:spPr/a:ln/a:solidFill/a:srgbClr").node();
    EXPECT_STREQ(red.attribute("val").value(), "ff0000");
}

TEST_F(QVPPTXPDFExporterTest, PathsOfManyElementsArePicturesOfThePaintedPath) {
    // A stroked polyline of 40 elements in blue, 3 pt wide, and a red filled
    // polygon of 30 corners.
    std::string polyline = "0 0 1 RG 3 w 50 400 m";
    for (int k = 1; k < 40; ++k)
        polyline +=
            " " + std::to_string(50 + 10 * k) + " " + std::to_string(k % 2 ? 420 : 400) + " l";
    std::string polygon = "1 0 0 rg 300 200 m";
    for (int k = 1; k < 30; ++k)
        polygon += " " + std::to_string(300 + static_cast<int>(80 * std::sin(k * 0.2166))) + " " +
                   std::to_string(200 + static_cast<int>(80 * std::cos(k * 0.2166))) + " l";
    const std::string out = convert(pdf({{polyline + " S " + polygon + " h f"}}));
    pugi::xml_node t = tree(out, 1);
    ASSERT_EQ(kinds(t), (std::vector<std::string>{"pic", "pic"}));
    struct Case {
        const char* media;
        uint8_t r, g, b;
    } cases[] = {{"image1.png", 0, 0, 255}, {"image2.png", 255, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.media);
        platform::RasterImage image = picture(out, c.media);
        size_t painted = 0, clear = 0, other = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const uint8_t* p = image.row(y) + 4 * x;
                if (p[3] == 0)
                    ++clear;
                else if (p[3] > 200 && p[0] == c.r && p[1] == c.g && p[2] == c.b)
                    ++painted;
                else if (p[3] > 200)
                    ++other;
            }
        // Painted in the path's colour on a transparent ground, never a white blob.
        EXPECT_GT(painted, 200u);
        EXPECT_GT(clear, 200u);
        EXPECT_LT(other, painted / 4);
    }
    // The polyline's picture covers the line, 3 pt wide (x 50..440, y 372..392
    // on the slide), with room for its mitred corners.
    auto xfrm = t.select_node("p:pic[1]/p:spPr/a:xfrm").node();
    const double x = number(xfrm.child("a:off"), "x"), y = number(xfrm.child("a:off"), "y");
    EXPECT_GT(x, 50 - 10);
    EXPECT_LT(x, 50 - 1.5);
    EXPECT_GT(y, 372 - 10);
    EXPECT_LT(y, 372 - 1.5);
    EXPECT_GT(x + number(xfrm.child("a:ext"), "cx"), 440 + 1.5);
    EXPECT_GT(y + number(xfrm.child("a:ext"), "cy"), 392 + 1.5);
}

TEST_F(QVPPTXPDFExporterTest, ADrawingRepeatedOnPagesIsPicturedOnce) {
    // The same 40-element frame on three pages (the third in another colour,
    // the second also moved by a cm), as a book draws its page frame.
    std::string frame = "3 w 40 40 m";
    for (int k = 1; k < 40; ++k)
        frame += " " + std::to_string(40 + 13 * k) + " " + std::to_string(k % 2 ? 48 : 40) + " l";
    frame += " S";
    const std::string out = convert(pdf({{"0 0 1 RG " + frame},
                                         {"0 0 1 RG " + frame},
                                         {"1 0 0 RG " + frame},
                                         {"q 1 0 0 1 0 300 cm 0 0 1 RG " + frame + " Q"}}));
    auto boxes = [&](int slide) {
        std::vector<std::pair<std::string, std::string>> out_;
        pugi::xml_node t = tree(out, slide);
        for (auto pic : t.select_nodes("p:pic")) {
            auto xfrm = pic.node().select_node("p:spPr/a:xfrm").node();
            out_.emplace_back(xfrm.child("a:off").attribute("y").value(),
                              xfrm.child("a:ext").attribute("cx").value());
        }
        return out_;
    };
    auto media = [&](int slide) {
        return unzip(out, "ppt/slides/_rels/slide" + std::to_string(slide) + ".xml.rels");
    };
    ASSERT_FALSE(boxes(1).empty());
    EXPECT_EQ(boxes(2), boxes(1));
    EXPECT_EQ(media(2), media(1)); // the same pictures, stored once
    EXPECT_NE(media(3), media(1)); // another colour: pictures of its own
    EXPECT_NE(boxes(4), boxes(1)); // moved: placed where it now stands
    size_t red = 0;
    const std::string third = media(3);
    const size_t at = third.find("../media/");
    ASSERT_NE(at, std::string::npos);
    const platform::RasterImage other =
        picture(out, third.substr(at + 9, third.find('"', at) - at - 9));
    for (int y = 0; y < other.height; ++y)
        for (int x = 0; x < other.width; ++x) {
            const uint8_t* p = other.row(y) + 4 * x;
            red += p[3] > 200 && p[0] == 255 && p[2] == 0;
        }
    EXPECT_GT(red, 100u); // and in its own colour
}

TEST_F(QVPPTXPDFExporterTest, PathsShowOnlyWhatTheirClipLetsThrough) {
    const std::string out = convert(pdf(
        {{"q 100 100 200 200 re W n 1 0 0 rg 50 50 300 300 re f Q "        // cut to the clip
          "q 100 100 200 200 re W n 0 0 1 RG 5 w 400 500 m 500 500 l S Q " // wholly outside: gone
          "q 100 100 200 200 re W n 0 1 0 rg 150 150 50 50 re f Q"}}));    // inside: a freeform
    pugi::xml_node t = tree(out, 1);
    // A rectangle cut by a rectangle is the rectangle they have in common:
    // a red freeform over the clip's box, no picture.
    ASSERT_EQ(kinds(t), (std::vector<std::string>{"path", "path"}));
    auto xfrm = t.select_node("p:sp[1]/p:spPr/a:xfrm").node();
    EXPECT_NEAR(number(xfrm.child("a:off"), "x"), 100, 0.5);
    EXPECT_NEAR(number(xfrm.child("a:off"), "y"), 792 - 300, 0.5);
    EXPECT_NEAR(number(xfrm.child("a:ext"), "cx"), 200, 0.5);
    EXPECT_NEAR(number(xfrm.child("a:ext"), "cy"), 200, 0.5);
    EXPECT_STREQ(t.select_node("p:sp[1]/p:spPr/a:solidFill/a:srgbClr").node().attribute("val").value(),
                 "ff0000");
}

/// `count` red squares of 4 pt in rows of 30 at a pitch of 8 pt, from (100, 300)
/// up, starting at square `first`.
std::string squares(int first, int count) {
    std::string out = "1 0 0 rg ";
    for (int i = first; i < first + count; ++i)
        out += std::to_string(100 + 8 * (i % 30)) + " " + std::to_string(300 + 8 * (i / 30)) +
               " 4 4 re f\n";
    return out;
}

TEST_F(QVPPTXPDFExporterTest, ARunOfManyPathsIsOnePictureInItsPlace) {
    const std::string before = "BT /F1 12 Tf 72 740 Td (Before) Tj ET ";
    const std::string middle = "BT /F1 12 Tf 72 720 Td (Middle) Tj ET ";
    const std::string after = "BT /F1 12 Tf 72 700 Td (After) Tj ET";
    const std::string image = "q 10 0 0 10 20 20 cm /Im1 Do Q ";
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> kinds; // runs of paths as "path xN"
    };
    // Text over the squares' rows, which squares drawn after it cover.
    const std::string over = "BT /F1 12 Tf 100 389 Td (Over) Tj ET ";
    // The squares stand apart from "Before", "Middle" and "After": they go
    // under the box that holds them, and squares painted alike are freeforms
    // of up to 256 subpaths.
    const Case cases[] = {
        {"one run of 600", before + squares(0, 600) + after, {"pic", "text"}},
        {"499 stay shapes", before + squares(0, 499) + after, {"path x2", "text"}},
        {"text apart from the squares between two runs of 300",
         before + squares(0, 300) + middle + squares(300, 300),
         {"pic", "text"}},
        {"text the second run covers between two runs of 300",
         squares(0, 300) + over + squares(300, 300),
         {"path x2", "text", "path x2"}},
        {"a picture between two runs of 300",
         squares(0, 300) + image + squares(300, 300),
         {"path x2", "pic", "path x2"}},
        {"two runs of 600 around text",
         before + squares(0, 600) + middle + squares(0, 600) + after,
         {"pic", "text"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = convert(pdf({{c.content}}));
        pugi::xml_node t = tree(out, 1);
        std::vector<std::string> runs;
        for (const std::string& kind : kinds(t)) {
            if (kind == "path" && !runs.empty() && runs.back().rfind("path", 0) == 0) {
                const int n = std::stoi(runs.back().substr(6)) + 1;
                runs.back() = "path x" + std::to_string(n);
            } else {
                runs.push_back(kind == "path" ? "path x1" : kind);
            }
        }
        EXPECT_EQ(runs, c.kinds);
        if (c.kinds == std::vector<std::string>{"path x2", "text"}) {
            // Every square is there, a subpath of its own.
            EXPECT_EQ(fixtures::occurrences(unzip(out, "ppt/slides/slide1.xml"), "<a:moveTo>"),
                      499u);
        }
        if (std::string(c.name) == "one run of 600") {
            // The text before and after stays text, in its place.
            EXPECT_EQ(boxes(t), (std::vector<std::vector<std::string>>{{"Before", "After"}}));
            // Two shapes: the slide stays small.
            EXPECT_LT(unzip(out, "ppt/slides/slide1.xml").size(), 6000u);
            // The picture covers the squares (x 100..336, y 300..456 on the
            // page), with a point to spare for smoothing.
            auto xfrm = t.select_node("p:pic/p:spPr/a:xfrm").node();
            EXPECT_NEAR(number(xfrm.child("a:off"), "x"), 99, 0.6);
            EXPECT_NEAR(number(xfrm.child("a:off"), "y"), 792 - 457, 0.6);
            EXPECT_NEAR(number(xfrm.child("a:ext"), "cx"), 238, 0.6);
            EXPECT_NEAR(number(xfrm.child("a:ext"), "cy"), 158, 0.6);
            // Red squares on a transparent ground: a quarter of the box.
            platform::RasterImage image = picture(out, "image1.png");
            size_t red = 0, clear = 0;
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x) {
                    const uint8_t* p = image.row(y) + 4 * x;
                    red += p[3] > 200 && p[0] == 255 && p[1] == 0 && p[2] == 0;
                    clear += p[3] == 0;
                }
            const size_t all = size_t(image.width) * size_t(image.height);
            EXPECT_GT(red, all / 5);
            EXPECT_GT(clear, all / 2);
            EXPECT_GT(image.width, 238 * 2); // finer than a pixel per point
        }
    }
}

TEST_F(QVPPTXPDFExporterTest, ARunOfManyPathsRepeatedOnPagesIsPicturedOnceAndOnlyWhereAlike) {
    // A page frame of 600 squares on each page; pages differing from the
    // first in one thing only: the colour, the place, the last square.
    std::string lastBigger = squares(0, 599) + "332 456 5 5 re f\n";
    std::string blue = squares(0, 600);
    blue.replace(0, 8, "0 0 1 rg");
    const std::string out = convert(pdf({{squares(0, 600)},
                                         {squares(0, 600)},
                                         {blue},
                                         {"q 1 0 0 1 0 100 cm " + squares(0, 600) + " Q"},
                                         {lastBigger},
                                         {squares(0, 600)}}));
    auto placed = [&](int slide) {
        pugi::xml_node t = tree(out, slide);
        auto xfrm = t.select_node("p:pic/p:spPr/a:xfrm").node();
        auto embed = t.select_node("p:pic/p:blipFill/a:blip").node().attribute("r:embed");
        const std::string rels =
            unzip(out, "ppt/slides/_rels/slide" + std::to_string(slide) + ".xml.rels");
        const std::string id = std::string("Id=\"") + embed.value() + "\"";
        const size_t at = rels.find("../media/", rels.find(id));
        return std::vector<std::string>{
            xfrm.child("a:off").attribute("x").value(), xfrm.child("a:off").attribute("y").value(),
            xfrm.child("a:ext").attribute("cx").value(),
            xfrm.child("a:ext").attribute("cy").value(),
            at == std::string::npos ? "" : rels.substr(at + 9, rels.find('"', at) - at - 9)};
    };
    const std::vector<std::string> first = placed(1);
    ASSERT_FALSE(first.back().empty());
    EXPECT_EQ(placed(2), first);
    EXPECT_EQ(placed(6), first);
    EXPECT_NE(placed(3).back(), first.back()); // another colour: a picture of its own
    EXPECT_NE(placed(4)[1], first[1]);         // moved: placed where it now stands
    EXPECT_NE(placed(5), first);               // one square of 600 differs
    size_t bluePixels = 0;
    const platform::RasterImage image = picture(out, placed(3).back());
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.row(y) + 4 * x;
            bluePixels += p[3] > 200 && p[0] == 0 && p[2] == 255;
        }
    EXPECT_GT(bluePixels, size_t(image.width) * image.height / 5);
}

TEST_F(QVPPTXPDFExporterTest, EachPathIsCutByItsOwnClip) {
    // Clip states that share their first clip and differ in the second, as
    // paths clipped inside q ... Q draw them, alone and in a run.
    const std::string out = convert(pdf({
        {"q 0 0 300 300 re W n "
         "q 0 0 100 100 re W n 1 0 0 rg 50 50 100 100 re f Q "
         "q 200 200 50 50 re W n 0 0 1 rg 150 150 200 200 re f Q "
         "q 0 0 100 100 re W n 0 1 0 rg 60 60 100 100 re f Q Q"},
        // A run of squares whose clip ends inside the eleventh column: 550 show.
        {"q 0 0 182 792 re W n " + squares(0, 1500) + "Q"},
    }));
    pugi::xml_node one = tree(out, 1);
    // Rectangles cut by rectangles: each the rectangle it has in common with
    // every clip of its own state, a freeform.
    ASSERT_EQ(kinds(one), (std::vector<std::string>{"path", "path", "path"}));
    auto frameOf = [&](pugi::xml_node t, const std::string& kind, int k) {
        auto xfrm = t.select_node(("p:" + kind + "[" + std::to_string(k) + "]/p:spPr/a:xfrm").c_str())
                        .node();
        return std::vector<double>{
            number(xfrm.child("a:off"), "x"), number(xfrm.child("a:off"), "y"),
            number(xfrm.child("a:ext"), "cx"), number(xfrm.child("a:ext"), "cy")};
    };
    auto frame = [&](pugi::xml_node t, int k) { return frameOf(t, "pic", k); };
    const std::vector<std::vector<double>> expected = {
        {50, 792 - 100, 50, 50}, {200, 792 - 250, 50, 50}, {60, 792 - 100, 40, 40}};
    for (int k = 1; k <= 3; ++k)
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(frameOf(one, "sp", k)[i], expected[size_t(k - 1)][i], 0.6) << k << " " << i;
    // The run's picture ends at the clip, which cuts the eleventh column
    // (x 180..184: each square there cut to 180..182 before it is drawn, the
    // picture's edge pixels to spare) and leaves out the columns after it.
    pugi::xml_node two = tree(out, 2);
    ASSERT_EQ(kinds(two), (std::vector<std::string>{"pic"}));
    const std::vector<double> run = frame(two, 1);
    EXPECT_NEAR(run[0], 99, 0.6);
    EXPECT_NEAR(run[0] + run[2], 182, 1.5);
}

// A clip rectangle along the image's edges crops the picture in the slide
// (the medium is the image's own); a clip of another shape cuts a PNG.
TEST_F(QVPPTXPDFExporterTest, ImagesShareOneMediaPartAndClipsCropOrCutThem) {
    const std::string out = convert(pdf({
        {"q 100 0 0 100 50 600 cm /Im1 Do Q q 100 0 0 100 200 600 cm /Im1 Do Q "
         "q 300 300 50 50 re W n 200 0 0 200 250 250 cm /Im1 Do Q " // cropped by the clip
         "q 700 700 10 10 re W n 100 0 0 100 50 50 cm /Im1 Do Q "   // clipped away
         "q 300 300 m 350 300 l 325 350 l h W n 200 0 0 200 250 250 cm /Im1 Do Q"}, // cut
        {"q 100 0 0 100 50 600 cm /Im1 Do Q"},
    }));
    pugi::xml_node one = tree(out, 1), two = tree(out, 2);
    EXPECT_EQ(kinds(one), (std::vector<std::string>{"pic", "pic", "pic", "pic"}));
    EXPECT_EQ(kinds(two), (std::vector<std::string>{"pic"}));
    auto embed = [](pugi::xml_node t, int k) {
        return std::string(
            t.select_node(("p:pic[" + std::to_string(k) + "]/p:blipFill/a:blip").c_str())
                .node()
                .attribute("r:embed")
                .value());
    };
    EXPECT_EQ(embed(one, 1), "rId2");
    EXPECT_EQ(embed(one, 2), "rId2");
    EXPECT_EQ(embed(one, 3), "rId2");
    EXPECT_EQ(embed(one, 4), "rId3");
    EXPECT_EQ(embed(two, 1), "rId2");
    const std::string rels = unzip(out, "ppt/slides/_rels/slide2.xml.rels");
    EXPECT_NE(rels.find("../media/image1.png"), std::string::npos) << rels;
    // The cropped picture stands over the clip box, showing the image's
    // second quarter across and its third quarter down (rows from the top).
    auto cropped = one.select_node("p:pic[3]/p:spPr/a:xfrm").node();
    EXPECT_NEAR(number(cropped.child("a:off"), "x"), 300, 0.01);
    EXPECT_NEAR(number(cropped.child("a:off"), "y"), 792 - 350, 0.01);
    EXPECT_NEAR(number(cropped.child("a:ext"), "cx"), 50, 0.01);
    EXPECT_NEAR(number(cropped.child("a:ext"), "cy"), 50, 0.01);
    auto source = one.select_node("p:pic[3]/p:blipFill/a:srcRect").node();
    EXPECT_STREQ(source.attribute("l").value(), "25000");
    EXPECT_STREQ(source.attribute("t").value(), "50000");
    EXPECT_STREQ(source.attribute("r").value(), "50000");
    EXPECT_STREQ(source.attribute("b").value(), "25000");
    // A picture shown whole names no crop.
    EXPECT_FALSE(one.select_node("p:pic[1]/p:blipFill/a:srcRect").node().first_attribute());
    // The cut stands over the triangle's box, upright.
    auto cut = one.select_node("p:pic[4]/p:spPr/a:xfrm").node();
    EXPECT_NEAR(number(cut.child("a:off"), "x"), 300, 0.01);
    EXPECT_NEAR(number(cut.child("a:off"), "y"), 792 - 350, 0.01);
    EXPECT_NEAR(number(cut.child("a:ext"), "cx"), 50, 0.01);
    platform::RasterImage pixels = picture(out, "image2.png");
    EXPECT_GE(pixels.width, 50);
    EXPECT_NEAR(double(pixels.width) / pixels.height, 1.0, 0.05);
    auto list = fixtures::runCommand("unzip -l " + fixtures::shellQuote(out) + " 'ppt/media/*'");
    EXPECT_NE(list.output.find("2 files"), std::string::npos) << list.output;
}

TEST_F(QVPPTXPDFExporterTest, SlidesTakeTheFirstPagesSizeAndAFailedPageLeavesNoSlide) {
    std::vector<bool> converted;
    const std::string out =
        convert(pdf({{"BT /F1 12 Tf 72 700 Td (One) Tj ET"},
                     {"BT /F1 12 Tf 72 700 Td (Broken) Tj ET /Fm1 Do"}, // past the page's budget
                     {"BT /F1 12 Tf 72 500 Td (Three) Tj ET", {0, 0, 842, 595}}}),
                &converted);
    EXPECT_EQ(converted, (std::vector<bool>{true, false, true}));
    pugi::xml_document pres;
    ASSERT_TRUE(pres.load_string(unzip(out, "ppt/presentation.xml").c_str()));
    auto size = pres.select_node("p:presentation/p:sldSz").node();
    EXPECT_STREQ(size.attribute("cx").value(), "7772400");
    EXPECT_STREQ(size.attribute("cy").value(), "10058400");
    EXPECT_EQ(pres.select_nodes("p:presentation/p:sldIdLst/p:sldId").size(), 2u);
    EXPECT_NE(unzip(out, "docProps/app.xml").find("<Slides>2</Slides>"), std::string::npos);
    // The landscape page, scaled uniformly into the portrait slide and centred.
    pugi::xml_node t = tree(out, 2);
    EXPECT_EQ(boxes(t), (std::vector<std::vector<std::string>>{{"Three"}}));
    const double s = 612.0 / 842.0, top = (792 - 595 * s) / 2;
    auto off = t.select_node("p:sp/p:spPr/a:xfrm/a:off").node();
    EXPECT_NEAR(number(off, "x"), 72 * s, 0.5);
    EXPECT_NEAR(number(off, "y"), top + 95 * s - 12 * s, 3);
    EXPECT_STREQ(t.select_node("p:sp/p:txBody/a:p/a:r/a:rPr").node().attribute("sz").value(),
                 "850");

    // A page smaller than a slide may be: the smallest slide.
    const std::string tiny = convert(pdf({{"", {0, 0, 20, 20}}}));
    ASSERT_TRUE(pres.load_string(unzip(tiny, "ppt/presentation.xml").c_str()));
    EXPECT_STREQ(pres.select_node("p:presentation/p:sldSz").node().attribute("cx").value(),
                 "914400");
}

TEST_F(QVPPTXPDFExporterTest, PackagingFailuresAndCancelLeaveNothing) {
    const std::string in = pdf({{"BT /F1 12 Tf 72 700 Td (Text) Tj ET"}});
    auto doc = platform::PdfDocument::open(in);
    ASSERT_TRUE(doc);
    platform::createDirectories(folder_ + "/afolder");
    for (const std::string& out : {folder_ + "/missing/out.pptx", folder_ + "/afolder"}) {
        SCOPED_TRACE(out);
        QVPPTXPDFExporter exporter;
        exporter.setNumberOfPagesToConvert(1);
        exporter.begainConvertPDF(out);
        const std::string work = exporter.pdfConverter()->savedWorkFolder();
        EXPECT_TRUE(exporter.convertPDFPage(doc->page(1).get()));
        EXPECT_THROW(exporter.endConvertPDF(*doc), std::runtime_error);
        EXPECT_FALSE(platform::pathExists(folder_ + "/missing"));
        EXPECT_TRUE(platform::isDirectory(folder_ + "/afolder"));
        exporter.cleanConvertPDF();
        EXPECT_FALSE(platform::pathExists(work));
    }
    QVPPTXPDFExporter cancelled;
    cancelled.setNumberOfPagesToConvert(2);
    cancelled.begainConvertPDF(folder_ + "/cancelled.pptx");
    const std::string work = cancelled.pdfConverter()->savedWorkFolder();
    EXPECT_TRUE(cancelled.convertPDFPage(doc->page(1).get()));
    EXPECT_FALSE(cancelled.convertPDFPage(nullptr));
    EXPECT_EQ(cancelled.pdfConverter()->completedSlides(), 1u);
    cancelled.cleanConvertPDF();
    EXPECT_FALSE(platform::pathExists(work));
    EXPECT_FALSE(platform::pathExists(folder_ + "/cancelled.pptx"));
}

TEST_F(QVPPTXPDFExporterTest, WriterMediaAndDates) {
    // An image that is neither PNG nor JPEG goes in as PNG; a page begun but
    // never ended takes no slide.
    platform::RasterImage pixels =
        platform::RasterImage::make(4, 3, platform::RasterImage::Format::RGB);
    auto jp2 = platform::encodeImage(pixels, platform::ImageFileType::JPEG2000, 72, 72, 1);
    ASSERT_TRUE(jp2);
    ASSERT_TRUE(platform::writeFileAtomically(folder_ + "/a.jp2", *jp2));
    // The last second of 2025 in UTC: a week-based year would say 2026.
    QVPPTXWriter::setClockForTesting([] { return 1767225599LL; });
    const std::string out = folder_ + "/writer.pptx";
    {
        QVPPTXWriter writer(out, 3);
        writer.begainWriteDocument();
        writer.begainWritePage({612, 792});
        EXPECT_EQ(writer.collectImageWithPath(folder_ + "/a.jp2"), "rId2");
        EXPECT_EQ(writer.collectImageWithPath(folder_ + "/a.jp2"), "rId2");
        EXPECT_EQ(writer.collectImageWithPath(folder_ + "/not-there.img"), std::nullopt);
        writer.begainWritePage({612, 792}); // the first never ended
        writer.endWritePage();
        EXPECT_EQ(writer.completedSlides(), 1u);
        ASSERT_TRUE(writer.packetPPTXFile()) << writer.failureReason();
    }
    auto check = fixtures::checkPackage(out);
    EXPECT_TRUE(check.ok()) << check.output;
    const std::string core = unzip(out, "docProps/core.xml");
    EXPECT_NE(core.find(">2025-12-31T23:59:59Z<"), std::string::npos) << core;
    // The medium of the slide that never ended is not in the package.
    auto list = fixtures::runCommand("unzip -l " + fixtures::shellQuote(out));
    EXPECT_EQ(list.output.find("ppt/media"), std::string::npos) << list.output;
    {
        QVPPTXWriter writer(folder_ + "/png.pptx", 1);
        writer.begainWriteDocument();
        writer.begainWritePage({612, 792});
        EXPECT_EQ(writer.collectImageWithPath(folder_ + "/a.jp2"), "rId2");
        writer.endWritePage();
        ASSERT_TRUE(writer.packetPPTXFile()) << writer.failureReason();
    }
    EXPECT_EQ(unzip(folder_ + "/png.pptx", "ppt/media/image1.png").substr(1, 3), "PNG");

    // With no clock injected, a pinned build date dates the package (outputs
    // of the same input compare byte for byte); a malformed one is ignored.
    QVPPTXWriter::setClockForTesting(nullptr);
    const char* saved = std::getenv("SOURCE_DATE_EPOCH");
    const std::optional<std::string> savedEpoch =
        saved ? std::optional<std::string>(saved) : std::nullopt;
    for (const auto& [epoch, date] : std::vector<std::pair<std::string, std::string>>{
             {"1700000000", ">2023-11-14T22:13:20Z<"}, {"-5", ""}, {"soon", ""}}) {
        SCOPED_TRACE(epoch);
        ::setenv("SOURCE_DATE_EPOCH", epoch.c_str(), 1);
        const std::string pinned = folder_ + "/pinned.pptx";
        QVPPTXWriter writer(pinned, 1);
        writer.begainWriteDocument();
        writer.begainWritePage({612, 792});
        writer.endWritePage();
        ASSERT_TRUE(writer.packetPPTXFile()) << writer.failureReason();
        const std::string pinnedCore = unzip(pinned, "docProps/core.xml");
        if (date.empty())
            EXPECT_EQ(pinnedCore.find(">1969-"), std::string::npos) << pinnedCore;
        else
            EXPECT_NE(pinnedCore.find(date), std::string::npos) << pinnedCore;
    }
    if (savedEpoch)
        ::setenv("SOURCE_DATE_EPOCH", savedEpoch->c_str(), 1);
    else
        ::unsetenv("SOURCE_DATE_EPOCH");
}

} // namespace
