// The floating objects of the docx exporter, on PDFs built in the test and
// read back from the written package: vertical text boxes, text paths,
// painted paths and pictures, and the VML they are written as (shape types
// defined before use, unique shape ids, text paths that readers draw, path
// text with its closes, line widths and dashes as the page shows them, one
// medium per source image with a content type every reader knows).

#include "docx/QVDocxPDFExporter.h"
#include "docx/QVDocxRunPath.h"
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
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

class QVDocxFloatingTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fixtures::makeTestFolder(
            "docx-floating-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        tmpdir_.emplace(folder_);
    }
    void TearDown() override {
        tmpdir_.reset();
    }

    /// Pages with Helvetica /F1, a 4 x 2 RGB image /Im1 and the same picture
    /// as JPEG 2000 /Im2.
    std::string pdf(const std::vector<std::string>& contents) {
        fixtures::PdfBuilder b;
        const std::string f1 = b.addStandardFont("Helvetica");
        auto image = platform::RasterImage::make(4, 2, platform::RasterImage::Format::RGB);
        for (size_t k = 0; k < image.pixels.size(); ++k)
            image.pixels[k] = static_cast<uint8_t>(k * 10);
        const std::string raw(image.pixels.begin(), image.pixels.end());
        const std::string im1 = b.addStream("<< /Type /XObject /Subtype /Image /Width 4 /Height 2 "
                                            "/ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
                                            raw);
        const auto jpx = platform::encodeImage(image, platform::ImageFileType::JPEG2000, 72, 72, 1);
        EXPECT_TRUE(jpx);
        const std::string im2 = b.addStream(
            "<< /Type /XObject /Subtype /Image /Width 4 /Height 2 /Filter /JPXDecode >>",
            jpx.value_or(""));
        for (const std::string& content : contents) {
            fixtures::PageSpec spec;
            spec.content = content;
            spec.resources =
                "<< /Font << /F1 " + f1 + " >> /XObject << /Im1 " + im1 + " /Im2 " + im2 + " >> >>";
            b.addPage(spec);
        }
        return b.writeTo(folder_ + "/in" + std::to_string(++count_) + ".pdf");
    }

    std::string convert(const std::string& path) {
        auto doc = platform::PdfDocument::open(path);
        EXPECT_TRUE(doc);
        if (!doc)
            return {};
        const std::string out = folder_ + "/out" + std::to_string(count_) + ".docx";
        QVDocxPDFExporter exporter;
        exporter.setNumberOfPagesToConvert(static_cast<int64_t>(doc->pageCount()));
        exporter.begainConvertPDF(out);
        for (size_t p = 1; p <= doc->pageCount(); ++p) {
            auto page = doc->page(p);
            EXPECT_TRUE(exporter.convertPDFPage(page.get()));
        }
        EXPECT_TRUE(exporter.endConvertPDF(*doc));
        auto check = fixtures::checkPackage(out);
        EXPECT_TRUE(check.ok()) << check.output;
        return out;
    }

    std::string part(const std::string& docx, const std::string& name) {
        auto r = fixtures::runCommand("unzip -p " + fixtures::shellQuote(docx) + " " + name);
        EXPECT_TRUE(r.ok()) << r.output;
        return r.output;
    }

    pugi::xml_node document(const std::string& docx) {
        const std::string xml = part(docx, "word/document.xml");
        EXPECT_TRUE(doc_.load_string(xml.c_str()));
        return doc_.child("w:document").child("w:body");
    }

    std::string folder_;
    std::optional<fixtures::TmpdirAt> tmpdir_;
    pugi::xml_document doc_;
    int count_ = 0;
};

std::vector<pugi::xml_node> all(pugi::xml_node root, const char* name) {
    std::vector<pugi::xml_node> out;
    for (pugi::xpath_node n : root.select_nodes((std::string(".//") + name).c_str()))
        out.push_back(n.node());
    return out;
}

std::map<std::string, std::string> styleOf(pugi::xml_node shape) {
    std::map<std::string, std::string> out;
    std::string style = shape.attribute("style").value();
    size_t from = 0;
    while (from < style.size()) {
        size_t end = style.find(';', from);
        if (end == std::string::npos)
            end = style.size();
        const std::string item = style.substr(from, end - from);
        const size_t colon = item.find(':');
        if (colon != std::string::npos)
            out[item.substr(0, colon)] = item.substr(colon + 1);
        from = end + 1;
    }
    return out;
}

TEST_F(QVDocxFloatingTest, ShapeTypesAreDefinedOnceBeforeUseAndShapeIdsAreUnique) {
    const std::string words30 =
        "BT /F1 16 Tf 0.866 0.5 -0.5 0.866 100 400 Tm (Slanted) Tj ET "
        "BT /F1 16 Tf 0.866 0.5 -0.5 0.866 151.09 429.5 Tm (words) Tj ET ";
    const std::string docx = convert(pdf({
        "q 20 0 0 10 100 600 cm /Im1 Do Q " + words30 +
            "BT /F1 12 Tf 0 -1 1 0 300 700 Tm (Down the page) Tj ET 2 w 100 100 m 200 200 l S",
        "q 20 0 0 10 100 600 cm /Im1 Do Q " + words30 +
            "BT /F1 12 Tf 0 -1 1 0 300 700 Tm (Down again) Tj ET",
    }));
    const pugi::xml_node body = document(docx);
    std::map<std::string, int> defined;
    std::set<std::string> ids;
    size_t shapes = 0;
    // Document order: every reference comes after its definition.
    for (pugi::xpath_node n : body.select_nodes(".//v:shapetype | .//v:shape")) {
        const pugi::xml_node e = n.node();
        if (std::string(e.name()) == "v:shapetype") {
            ++defined[e.attribute("id").value()];
            continue;
        }
        ++shapes;
        EXPECT_TRUE(ids.insert(e.attribute("id").value()).second)
            << "repeated id " << e.attribute("id").value();
        if (const char* type = e.attribute("type").value(); *type) {
            EXPECT_EQ(defined.count(std::string(type).substr(1)), 1u) << type << " not defined yet";
        }
    }
    EXPECT_EQ(shapes, 7u); // per page a picture, a text path, a text box; one path
    EXPECT_EQ(defined, (std::map<std::string, int>{
                           {"_x0000_t75", 1}, {"_x0000_t136", 1}, {"_x0000_t202", 1}}));
    // Text paths are drawn by every reader only when switched on and fitted.
    for (pugi::xml_node t : all(body, "v:textpath"))
        if (t.parent().name() == std::string("v:shape")) {
            EXPECT_STREQ(t.attribute("on").value(), "t");
            EXPECT_STREQ(t.attribute("fitshape").value(), "t");
            EXPECT_STREQ(t.attribute("string").value(), "Slanted words");
        }
}

TEST_F(QVDocxFloatingTest, VerticalLinesStayInOneTextBox) {
    const pugi::xml_node body = document(convert(pdf({
        // Three lines down the page, each to the left of the one before.
        "BT /F1 14 Tf 0 -1 1 0 300 700 Tm (First line) Tj ET "
        "BT /F1 14 Tf 0 -1 1 0 282 700 Tm (second line) Tj ET "
        "BT /F1 14 Tf 0 -1 1 0 264 680 Tm (third line) Tj ET "
        // Three lines up the page, each to the right.
        "BT /F1 14 Tf 0 1 -1 0 400 300 Tm (Up one) Tj ET "
        "BT /F1 14 Tf 0 1 -1 0 418 300 Tm (up two) Tj ET "
        "BT /F1 14 Tf 0 1 -1 0 436 300 Tm (up three) Tj ET",
    })));
    const auto boxes = all(body, "v:textbox");
    ASSERT_EQ(boxes.size(), 2u);
    const struct {
        const char* flow;
        std::vector<std::string> lines;
        std::vector<std::string> spacing; // twentieths of a point
        std::vector<std::string> indent;
    } expected[] = {
        {"layout-flow:vertical", {"First line", "second line", "third line"}, {"260", "360", "360"},
         {"0", "0", "400"}},
        // Running up, the first line is as high as the next: the reader
        // sets glyphs in the middle of a higher exact line there.
        {"layout-flow:vertical;mso-layout-flow-alt:bottom-to-top", {"Up one", "up two", "up three"},
         {"360", "360", "360"}, {"0", "0", "0"}},
    };
    for (size_t k = 0; k < boxes.size(); ++k) {
        SCOPED_TRACE(expected[k].flow);
        EXPECT_EQ(std::string(boxes[k].attribute("style").value()), expected[k].flow);
        const auto paragraphs = all(boxes[k], "w:p");
        ASSERT_EQ(paragraphs.size(), 3u);
        for (size_t p = 0; p < 3; ++p) {
            EXPECT_EQ(std::string(paragraphs[p].select_node(".//w:t").node().text().get()),
                      expected[k].lines[p]);
            EXPECT_EQ(std::string(paragraphs[p].child("w:pPr").child("w:spacing").attribute("w:line").value()),
                      expected[k].spacing[p]);
            EXPECT_EQ(std::string(paragraphs[p].child("w:pPr").child("w:ind").attribute("w:left").value()),
                      expected[k].indent[p]);
        }
    }
    // The 90-degree box stands left of its first line's top, the 270-degree
    // box right of it.
    auto first = styleOf(boxes[0].parent()), second = styleOf(boxes[1].parent());
    EXPECT_LT(std::stod(first["margin-left"]), 300 - 3 * 14);
    EXPECT_LE(std::stod(first["margin-left"]) + std::stod(first["width"]), 300 + 14 + 1);
    EXPECT_GE(std::stod(second["margin-left"]), 400 - 14 - 1);
}

// A line down the page whose parts stand far apart (a table's row on a
// turned page): each far part goes to a tab stop where it stands, a word
// space stays a space, and the box is as long as the line with its gaps.
TEST_F(QVDocxFloatingTest, FarPartsOfAVerticalLineStandAtTabStops) {
    const pugi::xml_node body = document(convert(pdf({
        "BT /F1 10 Tf 0 -1 1 0 300 700 Tm (Alabama) Tj ET "
        "BT /F1 10 Tf 0 -1 1 0 300 657.5 Tm (State) Tj ET "
        "BT /F1 10 Tf 0 -1 1 0 300 500 Tm (18,870) Tj ET "
        "BT /F1 10 Tf 0 -1 1 0 300 300 Tm (71,137) Tj ET",
    })));
    const auto boxes = all(body, "v:textbox");
    ASSERT_EQ(boxes.size(), 1u);
    const auto paragraphs = all(boxes[0], "w:p");
    ASSERT_EQ(paragraphs.size(), 1u);
    std::string text;
    for (pugi::xml_node n : all(paragraphs[0], "w:r"))
        for (pugi::xml_node c : n.children())
            text += std::string(c.name()) == "w:t" ? c.text().get()
                    : std::string(c.name()) == "w:tab" ? "|" : "";
    EXPECT_EQ(text, "Alabama State|18,870|71,137");
    std::vector<double> stops;
    for (pugi::xml_node t : all(paragraphs[0], "w:tabs/w:tab"))
        stops.push_back(std::stod(t.attribute("w:pos").value()) / 20);
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_NEAR(stops[0], 200, 1);
    EXPECT_NEAR(stops[1], 400, 1);
    // 400 pt to the last part, and its own length.
    EXPECT_GT(std::stod(styleOf(boxes[0].parent())["height"]), 400 + 30);
}

// A contents list with a chapter's numeral, white on a grey box, four times
// its size on its sixth line's baseline: the numeral stands in a level text
// box at its place, in front of the box, and every line of the list keeps
// its pitch (in the flow, the lines after the numeral's took a few points
// each and printed over each other).
TEST_F(QVDocxFloatingTest, ATallNumeralBesideAListStandsInALevelTextBoxInFrontOfItsBox) {
    std::string content = "0.5 g 72 629 57 48 re f 1 g BT /F1 44 Tf 76 640 Td (17) Tj ET 0 g ";
    for (int k = 0; k < 10; ++k)
        content += "BT /F1 10 Tf 160 " + std::to_string(700 - 12 * k) + " Td (Section title " +
                   std::to_string(k + 1) + ") Tj ET ";
    const pugi::xml_node body = document(convert(pdf({content})));
    const auto boxes = all(body, "v:textbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(std::string(boxes[0].attribute("style").value()).find("layout-flow"),
              std::string::npos);
    const auto texts = all(boxes[0], "w:t");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_STREQ(texts[0].text().get(), "17");
    const pugi::xml_node rPr = texts[0].parent().child("w:rPr");
    EXPECT_STREQ(rPr.child("w:sz").attribute("w:val").value(), "88");
    EXPECT_STREQ(rPr.child("w:color").attribute("w:val").value(), "FFFFFF");
    // At the numeral's glyph box: its left edge, its top an ascent above its
    // baseline (152 pt from the page's top), as high as the glyphs.
    auto box = styleOf(boxes[0].parent());
    EXPECT_NEAR(std::stod(box["margin-left"]), 76, 1);
    EXPECT_NEAR(std::stod(box["margin-top"]) + std::stod(box["height"]), 152 + 0.25 * 44, 3);
    EXPECT_GT(std::stod(box["height"]), 0.85 * 44);
    EXPECT_GT(std::stod(box["width"]), 44);
    // In front of the grey box it is painted on.
    long greyZ = 0;
    for (pugi::xml_node s : all(body, "v:shape"))
        if (std::string(s.attribute("fillcolor").value()) == "#7F7F7F")
            greyZ = std::stol(styleOf(s)["z-index"]);
    EXPECT_GT(std::stol(box["z-index"]), greyZ);
    // The list's lines, the numeral out of them, each its 12 pt below the one before.
    std::vector<std::string> lines, heights;
    for (pugi::xml_node p : body.children("w:p")) {
        std::string text;
        for (pugi::xml_node r : p.children("w:r"))
            text += r.child("w:t").text().get();
        if (text.empty() || text == " ")
            continue;
        lines.push_back(text);
        heights.push_back(p.child("w:pPr").child("w:spacing").attribute("w:line").value());
    }
    ASSERT_EQ(lines.size(), 10u);
    for (size_t k = 0; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k], "Section title " + std::to_string(k + 1));
        if (k > 0) {
            EXPECT_EQ(heights[k], "240") << k;
        }
    }
}

TEST_F(QVDocxFloatingTest, PathsAreWrittenAsThePageShowsThem) {
    struct Case {
        const char* name;
        std::string content;
        std::string path;        // the path text, twentieths of a point
        std::string weight;      // strokeweight, or empty when not stroked
        std::string dash;        // dashstyle, or empty
        std::string opacity;     // stroke or fill opacity, or empty
    };
    const Case cases[] = {
        // Each subpath's close is marked where it happens.
        {"two closed squares", "0 0 1 RG 100 100 10 10 re 200 100 10 10 re S",
         "m2000,13840l2200,13840l2200,13640l2000,13640xm4000,13840l4200,13840l4200,13640l4000,"
         "13640xe",
         "1.00pt", "", ""},
        // A line after a close starts again at the subpath's start.
        {"line after a close", "100 100 m 110 100 l 110 110 l h 120 120 l S",
         "m2000,13840l2200,13840l2200,13640xm2000,13840l2400,13440e", "1.00pt", "", ""},
        // Widths scale by the square root of the area factor: a mirrored or
        // turned page keeps them, never negative or zero.
        {"mirrored in x", "q -1 0 0 1 612 0 cm 2 w 100 100 m 200 200 l S Q", "", "2.00pt", "", ""},
        {"turned a quarter", "q 0 1 -1 0 612 0 cm 2 w 100 100 m 200 200 l S Q", "", "2.00pt", "",
         ""},
        {"scaled twice", "q 2 0 0 2 0 0 cm 1.5 w 100 100 m 200 200 l S Q", "", "3.00pt", "", ""},
        // Dashes count in line widths, fractions kept.
        {"dashed 6 3 1 3 at 2", "2 w [6 3 1 3] 0 d 100 600 m 400 600 l S", "", "2.00pt",
         "3 1.5 0.5 1.5", ""},
        {"translucent", "/GS1 gs 100 100 m 200 200 l S", "", "1.00pt", "", "32768f"},
        // A fill under a point wide is a line as thick, as translucent, never dashed.
        {"hairline fill", "/GS2 gs [2 2] 0 d 100 100 0.5 40 re f", "", "0.50pt", "", "32768f"},
        // A rule drawn as a row of small rectangles in one fill keeps its
        // gaps, across or down; pieces that overlap are one piece.
        {"hairline fill of three dashes", "100 100 5 0.5 re 110 100 5 0.5 re 120 100 5 0.5 re f",
         "m2000,13835l2100,13835m2200,13835l2300,13835m2400,13835l2500,13835e", "0.50pt", "", ""},
        {"hairline fill of two dashes down", "100 110 0.5 5 re 100 100 0.5 5 re f",
         "m2005,13540l2005,13640m2005,13740l2005,13840e", "0.50pt", "", ""},
        {"hairline fill of overlapping pieces", "100 100 10 0.5 re 108 100 10 0.5 re f",
         "m2000,13835l2360,13835e", "0.50pt", "", ""},
        // A fill closes every subpath it paints, where a reader fills none
        // left open: an arc, the last of two subpaths, both of two.
        {"filled open arc", "100 100 m 100 150 150 150 150 100 c f",
         "m2000,13840c2000,12840,3000,12840,3000,13840xe", "", "", ""},
        {"filled, the last subpath open", "100 100 m 110 100 l 110 110 l h 200 100 m 210 100 l f",
         "m2000,13840l2200,13840l2200,13640xm4000,13840l4200,13840xe", "", "", ""},
        {"filled, both subpaths open",
         "100 100 m 110 100 l 110 110 l 200 100 m 210 100 l 210 110 l f*",
         "m2000,13840l2200,13840l2200,13640xm4000,13840l4200,13840l4200,13640xe", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::PdfBuilder b;
        fixtures::PageSpec spec;
        spec.content = c.content;
        spec.resources =
            "<< /ExtGState << /GS1 << /CA 0.5 >> /GS2 << /ca 0.5 >> >> >>";
        b.addPage(spec);
        const std::string in = b.writeTo(folder_ + "/path" + std::to_string(++count_) + ".pdf");
        const auto shapes = all(document(convert(in)), "v:shape");
        ASSERT_EQ(shapes.size(), 1u);
        const pugi::xml_node s = shapes[0];
        if (!c.path.empty()) {
            EXPECT_STREQ(s.attribute("path").value(), c.path.c_str());
        }
        EXPECT_STREQ(s.attribute("strokeweight").value(), c.weight.c_str());
        EXPECT_STREQ(s.attribute("type").value(), "");
        const pugi::xml_node stroke = s.child("v:stroke");
        EXPECT_STREQ(stroke.attribute("dashstyle").value(), c.dash.c_str());
        EXPECT_STREQ(stroke.attribute("opacity").value(), c.opacity.c_str());
    }
}

TEST_F(QVDocxFloatingTest, OneMediumPerSourceImageOfAKnownType) {
    // The same raw image on three pages (once mirrored, twice as is) and a
    // JPEG 2000 image twice.
    const std::string docx = convert(pdf({
        "q 20 0 0 10 100 600 cm /Im1 Do Q q 20 0 0 10 100 500 cm /Im2 Do Q",
        "q 20 0 0 10 100 600 cm /Im1 Do Q q 20 0 0 -10 100 400 cm /Im1 Do Q",
        "q 20 0 0 10 100 600 cm /Im1 Do Q q 20 0 0 10 100 500 cm /Im2 Do Q",
    }));
    const pugi::xml_node body = document(docx);
    std::set<std::string> ids;
    for (pugi::xml_node d : all(body, "v:imagedata"))
        ids.insert(d.attribute("r:id").value());
    EXPECT_EQ(all(body, "v:imagedata").size(), 6u);
    EXPECT_EQ(ids.size(), 3u); // the image, its mirrored copy, the JPEG 2000 one as PNG
    for (pugi::xml_node s : all(body, "v:shape"))
        EXPECT_EQ(styleOf(s).count("flip"), 0u);
    const auto listing = fixtures::runCommand("unzip -Z1 " + fixtures::shellQuote(docx));
    size_t media = 0;
    for (size_t at = listing.output.find("word/media/"); at != std::string::npos;
         at = listing.output.find("word/media/", at + 1)) {
        ++media;
        const std::string name = listing.output.substr(at, listing.output.find('\n', at) - at);
        EXPECT_EQ(name.substr(name.size() - 4), ".png") << name;
    }
    EXPECT_EQ(media, 3u);
    // Default content types name only what the package holds.
    const std::string types = part(docx, "[[]Content_Types].xml");
    EXPECT_NE(types.find("Extension=\"png\" ContentType=\"image/png\""), std::string::npos);
    EXPECT_EQ(types.find("Extension=\"jpeg\""), std::string::npos);
    EXPECT_EQ(types.find("jp2"), std::string::npos);
}

// A document that stores its page picture again as a new object on every
// page: one medium, written once, that every page's picture refers to. A
// different picture, or the same bytes decoded otherwise, keeps its own.
TEST_F(QVDocxFloatingTest, APictureRepeatedOnEveryPageIsOneMedium) {
    fixtures::PdfBuilder b;
    std::string raw;
    for (int k = 0; k < 48; ++k)
        raw.push_back(static_cast<char>(k * 5));
    const std::string rgb =
        "<< /Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceRGB "
        "/BitsPerComponent 8";
    const std::vector<std::string> images = {
        b.addStream(rgb + " >>", raw), b.addStream(rgb + " >>", raw), b.addStream(rgb + " >>", raw),
        b.addStream(rgb + " >>", raw.substr(0, 47) + "x"),
        b.addStream(rgb + " /Decode [1 0 1 0 1 0] >>", raw)};
    for (const std::string& image : images) {
        fixtures::PageSpec spec;
        spec.content = "q 612 0 0 792 0 0 cm /Im Do Q";
        spec.resources = "<< /XObject << /Im " + image + " >> >>";
        b.addPage(spec);
    }
    const std::string docx =
        convert(b.writeTo(folder_ + "/in" + std::to_string(++count_) + ".pdf"));
    const pugi::xml_node body = document(docx);
    const auto pictures = all(body, "v:imagedata");
    ASSERT_EQ(pictures.size(), 5u);
    std::vector<std::string> ids;
    for (pugi::xml_node d : pictures)
        ids.push_back(d.attribute("r:id").value());
    EXPECT_EQ(ids[1], ids[0]);
    EXPECT_EQ(ids[2], ids[0]);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 3u);
    const auto listing = fixtures::runCommand("unzip -Z1 " + fixtures::shellQuote(docx));
    std::vector<std::string> media;
    for (size_t at = listing.output.find("word/media/"); at != std::string::npos;
         at = listing.output.find("word/media/", at + 1))
        media.push_back(listing.output.substr(at, listing.output.find('\n', at) - at));
    ASSERT_EQ(media.size(), 3u);
    // The shared medium shows the page's pixels.
    pugi::xml_document rels;
    ASSERT_TRUE(rels.load_string(part(docx, "word/_rels/document.xml.rels").c_str()));
    std::string target;
    for (pugi::xml_node r : rels.child("Relationships").children("Relationship"))
        if (ids[0] == r.attribute("Id").value())
            target = r.attribute("Target").value();
    ASSERT_FALSE(target.empty());
    const std::string png = part(docx, "word/" + target);
    auto shown = platform::decodeImageData(png);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->format, platform::RasterImage::Format::RGB);
    EXPECT_EQ(std::string(shown->pixels.begin(), shown->pixels.end()), raw);
}

} // namespace

namespace {

// A path filled and stroked whose stroke leaves a subpath open is two
// shapes, the fill closed under the stroke left open (in painting order);
// one whose subpaths are closed, or end where they start, stays one shape.
TEST_F(QVDocxFloatingTest, AFillClosesTheSubpathsItsStrokeLeavesOpen) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> shapes; // filled, stroked and path of each, in order
    };
    const Case cases[] = {
        {"open",
         "100 100 m 110 100 l 110 110 l B",
         {"t f m2000,13840l2200,13840l2200,13640xe", "f t m2000,13840l2200,13840l2200,13640e"}},
        {"closed",
         "100 100 m 110 100 l 110 110 l h B",
         {"t t m2000,13840l2200,13840l2200,13640xe"}},
        {"ending on its start",
         "100 100 m 110 100 l 110 110 l 100 100 l B",
         {"t t m2000,13840l2200,13840l2200,13640l2000,13840xe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::PdfBuilder b;
        fixtures::PageSpec spec;
        spec.content = c.content;
        b.addPage(spec);
        const std::string in = b.writeTo(folder_ + "/fill" + std::to_string(++count_) + ".pdf");
        std::vector<std::string> shapes;
        for (pugi::xml_node s : all(document(convert(in)), "v:shape"))
            shapes.push_back(std::string(s.attribute("filled").value()) + " " +
                             s.attribute("stroked").value() + " " + s.attribute("path").value());
        EXPECT_EQ(shapes, c.shapes);
    }
}

TEST_F(QVDocxFloatingTest, PicturesAndPathsStackByPaintingOrder) {
    const pugi::xml_node body = document(convert(pdf({
        // Text, then a picture over it: the picture comes to the front.
        "BT /F1 12 Tf 100 620 Td (Under the first picture) Tj ET "
        "q 200 0 0 50 90 600 cm /Im1 Do Q "
        // A picture, then text over it: the picture stays behind.
        "q 200 0 0 50 90 400 cm /Im1 Do Q "
        "BT /F1 12 Tf 100 420 Td (Over the second picture) Tj ET "
        // A path under a later picture stays behind, one alone comes forward.
        "0 0 1 rg 300 200 50 50 re f q 100 0 0 100 280 180 cm /Im1 Do Q "
        "1 0 0 rg 450 200 50 50 re f",
    })));
    std::vector<long> z;
    std::string kinds;
    for (pugi::xml_node s : all(body, "v:shape")) {
        z.push_back(std::stol(styleOf(s)["z-index"]));
        kinds += s.child("v:imagedata") ? 'P' : 'S';
    }
    // Written as they stack, since a reader may stack them by document
    // order: those behind the text first, each side in painting order.
    ASSERT_EQ(z.size(), 5u);
    EXPECT_EQ(kinds, "PSPPS");
    EXPECT_LT(z[0], 0); // second picture, text over it
    EXPECT_LT(z[1], 0); // blue square under the third picture
    EXPECT_GT(z[2], 0); // first picture, nothing painted over it
    EXPECT_GT(z[3], 0); // third picture
    EXPECT_GT(z[4], 0); // red square alone
    EXPECT_TRUE(std::is_sorted(z.begin(), z.end()));
}

// Text boxes and shapes in front of the text stack as the page paints them,
// whatever their kind: turned lines over a white box painted before them (a
// text box exported from Word) stand above the box, and a fill painted over
// a text box later covers it.
TEST_F(QVDocxFloatingTest, TextBoxesAndShapesStackAsPainted) {
    std::string content = "1 g 72 590.4 83.95 129.6 re f 0 g ";
    for (const char* x : {"90.3", "110.3", "130.3"})
        content += std::string("q 72 590.4 83.95 129.6 re W n BT /F1 14 Tf 0 1 -1 0 ") + x +
                   " 600 Tm (Turned) Tj ET Q ";
    content += "BT /F1 12 Tf 0 1 -1 0 400 300 Tm (Covered) Tj ET 0 0 1 rg 380 290 30 80 re f";
    const pugi::xml_node body = document(convert(pdf({content})));
    // Each floating object as written: a shape, a text box or a group.
    std::vector<long> z;
    std::string kinds;
    for (pugi::xml_node pict : all(body, "w:pict"))
        for (pugi::xml_node s : pict.children()) {
            const std::string name = s.name();
            if (name != "v:shape" && name != "v:group")
                continue;
            z.push_back(std::stol("0" + styleOf(s)["z-index"]));
            kinds += name == "v:group" ? 'G' : s.child("v:textbox") ? 'T' : 'S';
        }
    // The white box, the turned lines' box, the covered word's box, the fill:
    // the two fills are no group, which would stack them together.
    EXPECT_EQ(kinds, "STTS");
    for (long v : z)
        EXPECT_GT(v, 0);
    EXPECT_TRUE(std::is_sorted(z.begin(), z.end())) << ::testing::PrintToString(z);
    EXPECT_EQ(std::adjacent_find(z.begin(), z.end()), z.end()) << "one stacking order each";
}

// A box filled over text that is then drawn again over itself (read once)
// lies under that text, as the page shows it; a box filled over text drawn
// only before it hides it (a redaction) and comes to the front.
TEST_F(QVDocxFloatingTest, AFillBetweenTwoCopiesOfItsTextStaysBehindIt) {
    const std::string docx = convert(pdf({
        "BT /F1 12 Tf 100 620 Td (Circulation and metabolism) Tj ET "
        "0.7 0.9 0.9 rg 90 600 300 40 re f "
        "0 g BT /F1 12 Tf 100 620 Td (Circulation and metabolism) Tj ET "
        "BT /F1 12 Tf 100 420 Td (Hidden by a box) Tj ET "
        "0 g 90 400 300 40 re f",
    }));
    const pugi::xml_node body = document(docx);
    std::vector<long> z;
    for (pugi::xml_node s : all(body, "v:shape"))
        z.push_back(std::stol(styleOf(s)["z-index"]));
    ASSERT_EQ(z.size(), 2u);
    EXPECT_LT(z[0], 0); // the cyan box under its text
    EXPECT_GT(z[1], 0); // the black box over text drawn before it
    // The text under the cyan box is read once.
    EXPECT_EQ(fixtures::occurrences(part(docx, "word/document.xml"), "Circulation"), 1u);
}

} // namespace

namespace {

// A reader lays out every floating object against its page's text, and a
// plotted surface of thousands of small paths takes it minutes. Paths painted
// one after another on the same side of the text are one group of shapes,
// each member in page coordinates and in painting order; a picture or text
// stacked between two paths, or paths on different sides of the text, keep
// them in separate objects so the stacking stays as painted.
TEST_F(QVDocxFloatingTest, ManyPathsOnOnePageAreAFewGroupsStackedAsPainted) {
    struct Case {
        const char* name;
        std::string content;
        size_t floating;          // w:pict elements of the document
        std::vector<size_t> sizes; // shapes of each group, in document order
        // The first group's first shape, the first path painted (twentieths of a point).
        const char* firstOrigin = "2000,9640";
    };
    // 20 x 15 cells of a plotted surface, each filled and outlined on its own.
    std::string surface;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 15; ++j)
            surface += "0." + std::to_string(i % 10) + " 0.3 0.2 rg " + std::to_string(100 + i * 10) +
                       " " + std::to_string(300 + j * 10) + " 10 10 re B ";
    // 150 separate strokes of a curve.
    std::string curve;
    for (int k = 0; k < 150; ++k)
        curve += std::to_string(100 + k * 0.5) + " " + std::to_string(100 + (k % 37)) + " m " +
                 std::to_string(100.5 + k * 0.5) + " " + std::to_string(100 + ((k + 1) % 37)) +
                 " l S ";
    // Text painted after the surface over its first cell, and text painted
    // before the curve over it.
    const std::string over = "BT /F1 12 Tf 102 302 Td (Text over the surface) Tj ET ";
    const std::string under = "BT /F1 12 Tf 100 98 Td (Text under the curve) Tj ET ";
    const Case cases[] = {
        {"a surface", surface, 1, {300}},
        {"a surface and a curve", surface + curve, 1, {450}},
        // Text painted after the surface keeps it behind, the cells away
        // from the text with it; the curve away from all text as well.
        {"text over the surface", surface + over + curve, 1, {450}},
        // The curve painted over text comes in front of it.
        {"text over the surface, the curve over text", surface + over + under + curve, 2,
         {300, 150}},
        // A picture painted between them over the curve stacks between them;
        // one away from the curve lets it join the surface.
        {"a picture between", surface + "q 200 0 0 30 100 100 cm /Im1 Do Q " + curve, 3,
         {300, 150}},
        {"a picture beside", surface + "q 20 0 0 10 100 600 cm /Im1 Do Q " + curve, 2, {450}},
        // Paths alternating with text painted over some of them: one group
        // behind the text, one in front.
        {"paths between lines", [] {
             std::string c;
             for (int k = 0; k < 30; ++k) {
                 const std::string y = std::to_string(700 - k * 20);
                 c += "100 " + y + " m 300 " + y + " l S ";
                 c += "BT /F1 10 Tf 100 " + std::to_string(700 - k * 20 - 2) + " Td (Row " +
                      std::to_string(k) + ") Tj ET ";
                 c += "100 " + std::to_string(700 - k * 20 - 1) + " m 300 " +
                      std::to_string(700 - k * 20 - 1) + " l S ";
             }
             return c;
         }(),
         2, {30, 30}, "2000,1840"},
        // A single path is a shape of its own, as before.
        {"one path", "100 100 m 200 200 l S", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pugi::xml_node body = document(convert(pdf({c.content})));
        EXPECT_EQ(all(body, "w:pict").size(), c.floating);
        // Groups of paths; a picture that a later group covers stands in a
        // group of its own, so that LibreOffice stacks the two as written.
        std::vector<pugi::xml_node> groups;
        size_t pictureGroups = 0;
        for (const pugi::xml_node& group : all(body, "v:group"))
            if (all(group, "v:imagedata").empty())
                groups.push_back(group);
            else
                ++pictureGroups;
        EXPECT_EQ(pictureGroups, std::string(c.name) == "a picture between" ? 1u : 0u);
        ASSERT_EQ(groups.size(), c.sizes.size());
        long previousZ = 0;
        for (size_t g = 0; g < groups.size(); ++g) {
            const pugi::xml_node group = groups[g];
            EXPECT_EQ(all(group, "v:shape").size(), c.sizes[g]);
            // Group coordinates are the page's in twentieths of a point: the
            // group's box in points times 20 is its coordinate space.
            auto style = styleOf(group);
            const double left = std::stod(style["margin-left"]);
            const double top = std::stod(style["margin-top"]);
            const double width = std::stod(style["width"]);
            const double height = std::stod(style["height"]);
            EXPECT_EQ(std::string(group.attribute("coordorigin").value()),
                      std::to_string(std::lround(left * 20)) + "," +
                          std::to_string(std::lround(top * 20)));
            EXPECT_EQ(std::string(group.attribute("coordsize").value()),
                      std::to_string(std::lround(width * 20)) + "," +
                          std::to_string(std::lround(height * 20)));
            EXPECT_EQ(style["mso-position-vertical-relative"], "page");
            // Every member lies inside the group, with no stacking of its own.
            for (pugi::xml_node s : all(group, "v:shape")) {
                auto own = styleOf(s);
                EXPECT_EQ(own.count("z-index"), 0u);
                EXPECT_GE(std::stod(own["left"]), left * 20 - 0.5);
                EXPECT_GE(std::stod(own["top"]), top * 20 - 0.5);
                EXPECT_LE(std::stod(own["left"]) + std::stod(own["width"]),
                          (left + width) * 20 + 0.5);
                EXPECT_LE(std::stod(own["top"]) + std::stod(own["height"]),
                          (top + height) * 20 + 0.5);
            }
            const long z = std::stol(style["z-index"]);
            if (g > 0 && std::string(c.name) == "a picture between") {
                // Both in front, the picture's order between theirs.
                const auto pictures = all(body, "v:imagedata");
                ASSERT_EQ(pictures.size(), 1u);
                // Its stacking order is its group's.
                pugi::xml_node holder = pictures[0].parent();
                if (std::string(holder.parent().name()) == "v:group")
                    holder = holder.parent();
                const long pictureZ = std::stol(styleOf(holder)["z-index"]);
                EXPECT_LT(previousZ, pictureZ);
                EXPECT_LT(pictureZ, z);
            }
            if (std::string(c.name).rfind("text over the surface", 0) == 0) {
                EXPECT_EQ(z < 0, g == 0);
            }
            previousZ = z;
        }
        // Shapes keep their painting order: the first member is the first cell.
        if (!groups.empty()) {
            const pugi::xml_node first = groups[0].child("v:shape");
            EXPECT_STREQ(first.attribute("coordorigin").value(), c.firstOrigin);
        }
    }
}

} // namespace

namespace {

// A drawing of thousands of paths is one picture in their place and stacking:
// a reader redraws every shape of a group each time it lays the page out.
TEST_F(QVDocxFloatingTest, ADrawingOfThousandsOfPathsIsOnePicture) {
    // 3,000 strokes filling 300 x 200 points from (100, 400), then text over the first.
    std::string content = "0 0 1 RG 0.5 w ";
    for (int k = 0; k < 3000; ++k) {
        const int x = 100 + (k % 60) * 5, y = 400 + (k / 60) * 4;
        content += std::to_string(x) + " " + std::to_string(y) + " m " + std::to_string(x + 5) +
                   " " + std::to_string(y + 4) + " l S ";
    }
    content += "BT /F1 12 Tf 100 398 Td (Text over the drawing) Tj ET";
    const std::string docx = convert(pdf({content}));
    const pugi::xml_node body = document(docx);
    EXPECT_EQ(all(body, "w:pict").size(), 1u);
    EXPECT_EQ(all(body, "v:group").size(), 0u);
    const auto pictures = all(body, "v:imagedata");
    ASSERT_EQ(pictures.size(), 1u);
    auto style = styleOf(pictures[0].parent());
    // Behind the text painted over it; the box of the strokes, half a line wider.
    EXPECT_LT(std::stol(style["z-index"]), 0);
    EXPECT_NEAR(std::stod(style["margin-left"]), 99.75, 0.01);
    EXPECT_NEAR(std::stod(style["margin-top"]), 792 - 600 - 0.25, 0.01);
    EXPECT_NEAR(std::stod(style["width"]), 300.5, 0.01);
    EXPECT_NEAR(std::stod(style["height"]), 200.5, 0.01);
    // The picture is a medium of the package at 200 dots per inch.
    const std::string png = part(docx, "word/media/drawing1.png");
    ASSERT_GT(png.size(), 24u);
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(be32(16), static_cast<uint32_t>(std::ceil(300.5 * 200 / 72)));
    EXPECT_EQ(be32(20), static_cast<uint32_t>(std::ceil(200.5 * 200 / 72)));
    // The text is still text.
    EXPECT_NE(part(docx, "word/document.xml").find("Text over the drawing"), std::string::npos);
}

// A drawing painted again on another page (a frame, a letterhead) is one
// medium, drawn and stored once; a drawing that differs in one path's paint
// or shape has its own.
TEST_F(QVDocxFloatingTest, ADrawingRepeatedOnEveryPageIsOneMedium) {
    auto drawing = [](const std::string& change) {
        std::string content = "0 0 1 RG 0.5 w ";
        for (int k = 0; k < 600; ++k) {
            const int x = 100 + (k % 60) * 5, y = 400 + (k / 60) * 4;
            if (k == 300)
                content += change;
            content += std::to_string(x) + " " + std::to_string(y) + " m " + std::to_string(x + 5) +
                       " " + std::to_string(y + 4) + " l S ";
        }
        return content;
    };
    const std::string docx = convert(pdf({drawing(""), drawing(""), drawing("1 0 0 RG "),
                                          drawing("100 400 m 400 440 l S "), drawing("")}));
    const pugi::xml_node body = document(docx);
    const auto pictures = all(body, "v:imagedata");
    ASSERT_EQ(pictures.size(), 5u);
    std::vector<std::string> ids;
    for (pugi::xml_node d : pictures)
        ids.push_back(d.attribute("r:id").value());
    EXPECT_EQ(ids[1], ids[0]);
    EXPECT_EQ(ids[4], ids[0]);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 3u);
    // Each page's picture stands where its drawing does.
    for (pugi::xml_node d : pictures) {
        auto style = styleOf(d.parent());
        EXPECT_NEAR(std::stod(style["margin-left"]), 99.75, 0.01);
        EXPECT_NEAR(std::stod(style["width"]), 300.5, 0.01);
    }
    const auto listing = fixtures::runCommand("unzip -Z1 " + fixtures::shellQuote(docx));
    size_t media = 0;
    for (size_t at = listing.output.find("word/media/"); at != std::string::npos;
         at = listing.output.find("word/media/", at + 1))
        ++media;
    EXPECT_EQ(media, 3u);
}

} // namespace

namespace {

// A scan on a page turned by quarter turns, with its invisible text layer:
// the picture is written upright over the page, its pixels turned, since a
// reader may leave a turned VML picture out.
TEST_F(QVDocxFloatingTest, AScanOnATurnedPageIsAnUprightPicture) {
    for (int rotate : {90, 180, 270}) {
        SCOPED_TRACE(rotate);
        fixtures::PdfBuilder b;
        const std::string f1 = b.addStandardFont("Helvetica");
        auto image = platform::RasterImage::make(6, 8, platform::RasterImage::Format::RGB);
        for (size_t k = 0; k < image.pixels.size(); ++k)
            image.pixels[k] = static_cast<uint8_t>(k * 5);
        const std::string im = b.addStream("<< /Type /XObject /Subtype /Image /Width 6 /Height 8 "
                                           "/ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
                                           std::string(image.pixels.begin(), image.pixels.end()));
        fixtures::PageSpec spec;
        spec.rotate = rotate;
        spec.content = "q 612 0 0 792 0 0 cm /Im1 Do Q "
                       "BT 3 Tr /F1 12 Tf 72 700 Td (The text layer of the scan) Tj ET";
        spec.resources = "<< /Font << /F1 " + f1 + " >> /XObject << /Im1 " + im + " >> >>";
        b.addPage(spec);
        const pugi::xml_node body =
            document(convert(b.writeTo(folder_ + "/turned" + std::to_string(rotate) + ".pdf")));
        const auto pictures = all(body, "v:imagedata");
        ASSERT_EQ(pictures.size(), 1u);
        auto style = styleOf(pictures[0].parent());
        EXPECT_EQ(style.count("rotation"), 0u);
        EXPECT_EQ(style.count("flip"), 0u);
        const bool across = rotate == 180;
        EXPECT_EQ(style["margin-left"], "0.00pt");
        EXPECT_EQ(style["margin-top"], "0.00pt");
        EXPECT_EQ(style["width"], across ? "612.00pt" : "792.00pt");
        EXPECT_EQ(style["height"], across ? "792.00pt" : "612.00pt");
    }
}

} // namespace

namespace {

// A shape paints all of its path: a path the page's clip or the page's edge
// cuts is written as far as they let it show, its fill and its stroke apart
// (the fill's cut edges are no lines of the page), and one the clip hides
// not at all. A drawing program's white frame with a hole, painted through a
// clip, otherwise whitened the charts beside it.
TEST_F(QVDocxFloatingTest, PathsAreCutToWhatTheClipAndThePageShow) {
    struct Shape {
        double left, top, width, height;
        bool filled, stroked;
        size_t subpaths;
    };
    struct Case {
        const char* name;
        std::string content;
        std::vector<Shape> shapes;
    };
    const Case cases[] = {
        {"even-odd frame through a clip",
         "q 100 100 200 100 re W n 1 g 50 50 400 400 re 110 110 180 80 re f* Q",
         {{100, 592, 200, 100, true, false, 2}}},
        {"filled and stroked past the left edge",
         "0 0 1 RG 0.9 g -50 100 100 100 re B",
         {{0, 592, 50, 100, true, false, 1}, {0, 592, 50, 100, false, true, 1}}},
        {"curve cut by a clip",
         "q 0 0 306 792 re W n 0.5 g 206 400 m 206 455 261 500 306 500 c 361 500 406 455 406 400 "
         "c h f Q",
         {{206, 292, 100, 100, true, false, 1}}},
        {"hidden by its clip", "q 0 0 10 10 re W n 0.5 g 100 100 50 50 re f Q", {}},
        {"inside its clip",
         "q 0 0 612 792 re W n 0.5 g 100 100 50 50 re f Q",
         {{100, 642, 50, 50, true, false, 1}}},
        // Each clip state cuts its own paths: a clip within a clip, a second
        // one beside it within the same outer clip, then the outer one again.
        {"clips within a clip in turn",
         "0.5 g q 0 0 306 792 re W n q 0 0 100 792 re W n 50 100 100 50 re f Q "
         "q 200 0 100 792 re W n 150 200 100 50 re f Q 250 300 100 50 re f Q "
         "q 0 0 500 500 re W n q 400 0 100 792 re W n 350 400 100 50 re f Q Q",
         {{50, 642, 50, 50, true, false, 1},
          {200, 542, 50, 50, true, false, 1},
          {250, 442, 56, 50, true, false, 1},
          {400, 342, 50, 50, true, false, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::PdfBuilder b;
        fixtures::PageSpec spec;
        spec.content = c.content;
        b.addPage(spec);
        const auto shapes =
            all(document(convert(b.writeTo(folder_ + "/cut" + std::to_string(++count_) + ".pdf"))),
                "v:shape");
        ASSERT_EQ(shapes.size(), c.shapes.size());
        for (size_t k = 0; k < shapes.size(); ++k) {
            const Shape& want = c.shapes[k];
            // A shape of its own is placed in points, a member of a group in
            // the group's twentieths of a point.
            auto style = styleOf(shapes[k]);
            const bool member = style.count("margin-left") == 0;
            auto points = [&](const char* own, const char* inGroup) {
                return member ? std::stod(style[inGroup]) / 20 : std::stod(style[own]);
            };
            EXPECT_NEAR(points("margin-left", "left"), want.left, 0.5);
            EXPECT_NEAR(points("margin-top", "top"), want.top, 0.5);
            EXPECT_NEAR(points("width", "width"), want.width, 1.01);
            EXPECT_NEAR(points("height", "height"), want.height, 1.01);
            EXPECT_STREQ(shapes[k].attribute("filled").value(), want.filled ? "t" : "f");
            EXPECT_STREQ(shapes[k].attribute("stroked").value(), want.stroked ? "t" : "f");
            const std::string path = shapes[k].attribute("path").value();
            EXPECT_EQ(static_cast<size_t>(std::count(path.begin(), path.end(), 'm')), want.subpaths)
                << path;
        }
    }
}

// LibreOffice draws a group of shapes behind the text over every picture
// behind the text that it covers, whatever their stacking orders (a chart
// with its labels painted over it printed without its bars, under the
// poster's background). Such paths are written one by one.
TEST_F(QVDocxFloatingTest, PathsBehindTheTextUnderAPictureAreNoGroup) {
    const std::string paths = "0.9 g 0 0 612 792 re f 0.8 g 0 0 612 100 re f "
                              "q 200 0 0 100 100 300 cm /Im1 Do Q ";
    for (const bool labelled : {true, false}) {
        SCOPED_TRACE(labelled ? "text over the picture" : "nothing over the picture");
        const pugi::xml_node body = document(convert(
            pdf({paths +
                 (labelled ? "0 g BT /F1 12 Tf 110 320 Td (Label over the picture) Tj ET" : "")})));
        const auto pictures = all(body, "v:imagedata");
        ASSERT_EQ(pictures.size(), 1u);
        const long pictureZ = std::stol(styleOf(pictures[0].parent())["z-index"]);
        if (!labelled) {
            // The picture in front: the paths behind it stay one group.
            EXPECT_GT(pictureZ, 0);
            EXPECT_EQ(all(body, "v:group").size(), 1u);
            continue;
        }
        EXPECT_LT(pictureZ, 0);
        EXPECT_EQ(all(body, "v:group").size(), 0u);
        const auto shapes = all(body, "v:shape");
        ASSERT_EQ(shapes.size(), 3u);
        for (pugi::xml_node s : shapes) {
            if (s.child("v:imagedata"))
                continue;
            const long z = std::stol(styleOf(s)["z-index"]);
            EXPECT_LT(z, pictureZ);
        }
    }
}

} // namespace

namespace {

bool insideFloatingText(pugi::xml_node n) {
    for (; n; n = n.parent())
        if (std::string(n.name()) == "v:textbox" || std::string(n.name()) == "v:textpath")
            return true;
    return false;
}

// A sign turned by a right angle whose turned image is a sign of its own (a
// form's "▶" drawn as ZapfDingbats' "▲" turned clockwise) is that sign, level
// and at its size: in a vertical text box the reader kept it upright ("▲"),
// and a text path stretched it to its frame. Letters, words and signs with no
// turned form stay in their text boxes.
TEST_F(QVDocxFloatingTest, ATurnedSignIsTheSignItShowsSetLevel) {
    const struct {
        const char* name;
        const char* matrix; // of the text, with the font size in it
        const char* code;   // in ZapfDingbats' own encoding
        const char* shown;
        const char* sz; // half-points
    } cases[] = {
        {"a76 a quarter clockwise", "0 -10 10 0 100 700", "s", "\u25B6", "20"},
        {"a76 a half turn", "-11 0 0 -11 150 700", "s", "\u25BC", "22"},
        {"a76 three quarters", "0 12 -12 0 200 700", "s", "\u25C0", "24"},
        {"a77 a quarter clockwise", "0 -13 13 0 250 700", "t", "\u25C0", "26"},
        {"a71 a half turn", "-14 0 0 -14 300 700", "l", "\u25CF", "28"},
        {"a73 a quarter clockwise", "0 -15 15 0 350 700", "n", "\u25A0", "30"},
        {"a78 three quarters", "0 16 -16 0 400 700", "u", "\u25C6", "32"},
        {"a12 a quarter clockwise", "0 -17 17 0 450 700", "+", "\u261F", "34"},
        {"a11 a half turn", "-18 0 0 -18 500 700", "*", "\u261A", "36"},
        {"a81 a half turn", "-19 0 0 -19 550 700", "w", "\u25D6", "38"},
    };
    std::string content;
    for (const auto& c : cases)
        content += std::string("BT /ZD 1 Tf ") + c.matrix + " Tm (" + c.code + ") Tj ET ";
    // Text that stays turned: a word, a lone letter, a sign with no turned
    // form (a20, the check mark), and a turned word followed on its line by
    // a sign, which ends that word's box.
    content += "BT /F1 12 Tf 0 -1 1 0 100 400 Tm (Turned words) Tj ET "
               "BT /F1 12 Tf 0 1 -1 0 200 300 Tm (A) Tj ET "
               "BT /ZD 12 Tf 0 -1 1 0 300 400 Tm (4) Tj ET "
               "BT /F1 12 Tf 0 -1 1 0 400 400 Tm (Attach) Tj /ZD 12 Tf (s) Tj ET";

    fixtures::PdfBuilder b;
    const std::string f1 = b.addStandardFont("Helvetica");
    const std::string zd = b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
    fixtures::PageSpec spec;
    spec.content = content;
    spec.resources = "<< /Font << /F1 " + f1 + " /ZD " + zd + " >> >>";
    b.addPage(spec);
    const pugi::xml_node body = document(convert(b.writeTo(folder_ + "/signs.pdf")));

    std::multiset<std::pair<std::string, std::string>> level; // text, size
    for (pugi::xml_node t : all(body, "w:t"))
        if (!insideFloatingText(t) && *t.text().get())
            level.insert({t.text().get(),
                          t.parent().child("w:rPr").child("w:sz").attribute("w:val").value()});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(level.count({c.shown, c.sz}), 1u);
    }
    EXPECT_EQ(level.count({"\u25B6", "24"}), 1u); // the sign after "Attach"
    EXPECT_EQ(level.size(), std::size(cases) + 1);
    EXPECT_TRUE(all(body, "v:textpath").empty());

    std::map<std::string, std::string> turned; // text, flow
    for (pugi::xml_node box : all(body, "v:textbox")) {
        std::string text;
        for (pugi::xml_node t : all(box, "w:t"))
            text += t.text().get();
        turned[text] = box.attribute("style").value();
    }
    const std::map<std::string, std::string> expected = {
        {"Turned words", "layout-flow:vertical"},
        {"A", "layout-flow:vertical;mso-layout-flow-alt:bottom-to-top"},
        {"\u2714", "layout-flow:vertical"},
        {"Attach", "layout-flow:vertical"},
    };
    EXPECT_EQ(turned, expected);
}

} // namespace
