// What the formats that place text and shapes on a page (docx, pptx) keep of
// three constructs a viewer shows otherwise than their content says: text of
// a form that lies wholly outside the form's bounding box (a figure taken
// from another document's page holds that whole page's text) and pictures
// of a form reaching past that box, paths filled
// or stroked with a pattern (no output paints one: as the pattern space's
// black default they hid the text over them; a shading's mean colour stands
// for it, a tiling pattern is left out), and a font descriptor whose
// ascent and descent span several ems (another face's box, which spread
// every line of a Word document).

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

// The text parts of a package (every slide of a presentation), or a flat file.
std::string outputText(const std::string& path, const std::string& format) {
    std::string command = "unzip -p " + fixtures::shellQuote(path);
    if (format == "docx")
        command += " word/document.xml";
    else if (format == "pptx")
        command += " 'ppt/slides/slide*.xml'";
    else
        command = "cat " + fixtures::shellQuote(path);
    auto r = fixtures::runCommand(command);
    EXPECT_TRUE(r.ok()) << r.output;
    return r.output;
}

struct FormCase {
    std::string name;
    /// The page's content and the forms' objects: each form's dictionary
    /// entries and content, the first form named /Fm0, the next /Fm1, and
    /// each form's resources naming the forms after it.
    std::string page;
    std::vector<std::pair<std::string, std::string>> forms;
    std::vector<std::string> shown, hidden;
};

std::string line(double x, double y, const std::string& text) {
    return "BT /F1 10 Tf " + std::to_string(x) + " " + std::to_string(y) + " Td (" + text +
           ") Tj ET\n";
}

TEST(PlacedAsShown, TextWhollyOutsideItsFormsBoxIsLeftOutOfPlacedFormats) {
    const std::string folder = fixtures::makeTestFolder("placed-form-box");
    const std::vector<FormCase> cases = {
        {"figure from another page",
         // A TeX paper's inclusion of part of another document's page.
         line(72, 740, "Article heading") +
             "q 1 0 0 1 40 300 cm q .95 0 0 .95 0 0 cm q 1 0 0 1 -40.641 -204.45 cm /Fm0 Do Q Q "
             "Q\n" +
             line(72, 200, "Article closing"),
         {{"/BBox [40.64 204.45 564.09 423.46]",
           line(50, 600, "Above the box") + line(50, 300, "Inside the box") +
               line(50, 100, "Below the box") + line(580, 300, "Right of the box") +
               line(540, 320, "Straddling its edge")}},
         {"Article heading", "Article closing", "Inside the box", "Straddling its edge"},
         {"Above the box", "Below the box", "Right of the box"}},
        {"nested forms with a matrix",
         // Only the common part of the two boxes shows: x 0..300, y 400..800
         // in the outer form's space, which its matrix halves.
         line(72, 740, "Page words") + "/Fm0 Do\n",
         {{"/BBox [0 0 300 800] /Matrix [0.5 0 0 0.5 100 100]", "/Fm1 Do\n"},
          {"/BBox [0 400 612 800]", line(50, 500, "In both boxes") +
                                        line(350, 500, "Only in the inner box") +
                                        line(50, 300, "Only in the outer box")}},
         {"Page words", "In both boxes"},
         {"Only in the inner box", "Only in the outer box"}},
        {"box without area",
         // A placeholder box bounds nothing: viewers differ, the text stays.
         "/Fm0 Do\n",
         {{"/BBox [0 0 0 0]", line(72, 500, "Placeholder box words")}},
         {"Placeholder box words"},
         {}},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::PdfBuilder b;
        const std::string font = b.addStandardFont("Helvetica");
        std::string next; // the form after this one, for its resources
        std::vector<std::string> refs(c.forms.size());
        for (size_t k = c.forms.size(); k-- > 0;) {
            std::string resources = "/Resources << /Font << /F1 " + font + " >>";
            if (!next.empty())
                resources += " /XObject << /Fm" + std::to_string(k + 1) + " " + next + " >>";
            resources += " >>";
            refs[k] = b.addStream("<< /Type /XObject /Subtype /Form " + c.forms[k].first + " " +
                                      resources + " >>",
                                  c.forms[k].second);
            next = refs[k];
        }
        fixtures::PageSpec page;
        page.resources = "<< /Font << /F1 " + font + " >> /XObject << /Fm0 " + refs[0] + " >> >>";
        page.content = c.page;
        b.addPage(page);
        const std::string pdf = b.writeTo(folder + "/form.pdf");
        for (const std::string format : {"docx", "pptx", "txt"}) {
            SCOPED_TRACE(format);
            platform::removeAll(folder + "/form." + format);
            auto run = fixtures::convertInFolder(kCorvala, pdf, folder, format);
            ASSERT_TRUE(run.ok()) << run.output;
            const std::string text = outputText(folder + "/form." + format, format);
            for (const std::string& words : c.shown)
                EXPECT_EQ(fixtures::occurrences(text, words), 1u) << words;
            // The flowing formats read every string, as pdftotext does.
            for (const std::string& words : c.hidden)
                EXPECT_EQ(fixtures::occurrences(text, words), format == "txt" ? 1u : 0u) << words;
        }
    }
}

// The boxes (display points: left, top, width, height) of the pictures a
// slide or a Word document places, in the order written.
std::vector<std::array<double, 4>> pictureBoxes(const std::string& path,
                                                const std::string& format) {
    const std::string xml = outputText(path, format);
    std::vector<std::array<double, 4>> out;
    if (format == "pptx") {
        static const std::regex pic("<p:pic>[^]*?<a:off x=\"(-?[0-9]+)\" y=\"(-?[0-9]+)\"/>\\s*"
                                    "<a:ext cx=\"([0-9]+)\" cy=\"([0-9]+)\"/>");
        for (auto m = std::sregex_iterator(xml.begin(), xml.end(), pic);
             m != std::sregex_iterator(); ++m)
            out.push_back({std::stod((*m)[1].str()) / 12700, std::stod((*m)[2].str()) / 12700,
                           std::stod((*m)[3].str()) / 12700, std::stod((*m)[4].str()) / 12700});
    } else {
        static const std::regex pic("margin-left:(-?[0-9.]+)pt;margin-top:(-?[0-9.]+)pt;width:([0-9."
                                    "]+)pt;height:([0-9.]+)pt;[^\"]*\">\\s*<v:imagedata");
        for (auto m = std::sregex_iterator(xml.begin(), xml.end(), pic);
             m != std::sregex_iterator(); ++m)
            out.push_back({std::stod((*m)[1].str()), std::stod((*m)[2].str()),
                           std::stod((*m)[3].str()), std::stod((*m)[4].str())});
    }
    return out;
}

TEST(PlacedAsShown, PictureOfAFormIsCutAtTheFormsBox) {
    const std::string folder = fixtures::makeTestFolder("placed-form-picture");
    // A page showing a crop of another page through a form, as a paper shows
    // a figure: the box [55 485 300 575] moved to the origin by the form's
    // matrix and drawn 2.25 times at (22, 270), so it covers x 22..573.25 and
    // y 319.5..522 from the top. A picture over the page's top stands under it.
    struct Case {
        std::string name;
        std::string banner; ///< the banner picture's matrix in the form
        bool nested;        ///< the crop form drawn by a form showing its lower 25 units
        std::optional<std::array<double, 4>> shown;
    };
    const std::vector<Case> cases = {
        {"wholly outside the box", "514.8 0 0 112.5 48 607.5", false, std::nullopt},
        {"reaching past its top right corner", "200 0 0 40 150 550", false,
         std::array<double, 4>{235.75, 319.5, 337.5, 56.25}},
        {"inside the box", "100 0 0 20 150 500", false,
         std::array<double, 4>{235.75, 443.25, 225, 45}},
        {"cut by the outer of two nested boxes", "200 0 0 40 60 490", true,
         std::array<double, 4>{33.25, 465.75, 450, 45}},
        {"wholly outside the outer of two nested boxes", "200 0 0 40 60 520", true, std::nullopt},
    };
    auto pixels = [](int w, int h, const std::string& rgb) {
        std::string data;
        for (int k = 0; k < w * h; ++k)
            data += rgb;
        return data;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::PdfBuilder b;
        const std::string font = b.addStandardFont("Helvetica");
        const std::string banner = b.addStream(
            "<< /Type /XObject /Subtype /Image /Width 40 /Height 10 /ColorSpace /DeviceRGB "
            "/BitsPerComponent 8 >>",
            pixels(40, 10, "\xC8\x1E\x1E"));
        const std::string flag = b.addStream(
            "<< /Type /XObject /Subtype /Image /Width 30 /Height 20 /ColorSpace /DeviceRGB "
            "/BitsPerComponent 8 >>",
            pixels(30, 20, "\x1E\x3C\xC8"));
        const std::string crop = b.addStream(
            "<< /Type /XObject /Subtype /Form /BBox [55 485 300 575] /Matrix [1 0 0 1 -55 -485] "
            "/Resources << /Font << /F1 " +
                font + " >> /XObject << /Cal " + banner + " >> >> >>",
            line(60, 550, "Crop line one") + "q " + c.banner + " cm /Cal Do Q\n");
        const std::string drawn =
            c.nested ? b.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 600 25] "
                                   "/Resources << /XObject << /Crop " +
                                       crop + " >> >> >>",
                                   "/Crop Do\n")
                     : crop;
        fixtures::PageSpec page;
        page.resources = "<< /Font << /F1 " + font + " >> /XObject << /Flag " + flag +
                         " /Crop " + drawn + " >> >>";
        page.content = "q 560 0 0 180 26 600 cm /Flag Do Q\n"
                       "q 1 0 0 1 22 270 cm 2.25 0 0 2.25 0 0 cm /Crop Do Q\n";
        b.addPage(page);
        const std::string pdf = b.writeTo(folder + "/crop.pdf");
        for (const std::string format : {"docx", "pptx"}) {
            SCOPED_TRACE(format);
            platform::removeAll(folder + "/crop." + format);
            auto run = fixtures::convertInFolder(kCorvala, pdf, folder, format);
            ASSERT_TRUE(run.ok()) << run.output;
            const auto boxes = pictureBoxes(folder + "/crop." + format, format);
            ASSERT_EQ(boxes.size(), c.shown ? 2u : 1u);
            // The page's own picture stays whole.
            EXPECT_NEAR(boxes[0][0], 26, 0.5);
            EXPECT_NEAR(boxes[0][1], 12, 0.5);
            EXPECT_NEAR(boxes[0][2], 560, 0.5);
            EXPECT_NEAR(boxes[0][3], 180, 0.5);
            for (size_t k = 0; c.shown && k < 4; ++k)
                EXPECT_NEAR(boxes[1][k], (*c.shown)[k], 0.5) << k;
        }
    }
}

TEST(PlacedAsShown, PatternPaintIsItsMeanColourOrLeftOutNotBlack) {
    const std::string folder = fixtures::makeTestFolder("placed-pattern");
    fixtures::PdfBuilder b;
    const std::string font = b.addStandardFont("Helvetica");
    // A light coloured tiling pattern, and an uncoloured one used through a
    // pattern space over DeviceRGB.
    const std::string coloured =
        b.addStream("<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 8 8] "
                    "/XStep 8 /YStep 8 /Resources << >> >>",
                    "0.85 0.9 1 rg 0 0 8 8 re f 0.8 0.85 0.95 rg 0 0 4 4 re f");
    const std::string uncoloured =
        b.addStream("<< /Type /Pattern /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 6 6] "
                    "/XStep 6 /YStep 6 /Resources << >> >>",
                    "0 0 m 6 6 l S");
    // A shading pattern from (1, 0.8, 0.6) to (0.6, 0.8, 1): its mean is #CCCCCC.
    const std::string shading =
        b.addObject("<< /Type /Pattern /PatternType 2 /Shading << /ShadingType 2 /ColorSpace "
                    "/DeviceRGB /Coords [50 0 350 0] /Function << /FunctionType 2 /Domain [0 1] "
                    "/C0 [1 0.8 0.6] /C1 [0.6 0.8 1] /N 1 >> >> >>");
    fixtures::PageSpec page;
    page.resources = "<< /Font << /F1 " + font + " >> /Pattern << /P19 " + coloured + " /P2 " +
                     uncoloured + " /Sh1 " + shading +
                     " >> /ColorSpace << /CsP [/Pattern /DeviceRGB] >> >>";
    page.content = "/Pattern cs /P19 scn 50 680 500 40 re f\n"
                   "0 0 0.3 rg BT /F1 14 Tf 60 695 Td (Headline over a light pattern) Tj ET\n"
                   "/Pattern CS /P19 SCN 4 w 50 600 m 550 600 l S\n"
                   "/CsP cs 0.2 0.6 0.2 /P2 scn 50 500 200 40 re f\n"
                   // A plain fill beside them stays as it is.
                   "1 0 0 rg 300 500 100 40 re f\n"
                   "/Pattern cs /Sh1 scn 50 300 300 60 re f\n"
                   // Text in a pattern colour keeps its colour rule: it is there.
                   "/Pattern cs /P19 scn BT /F1 12 Tf 60 450 Td (Patterned words) Tj ET\n";
    b.addPage(page);
    const std::string pdf = b.writeTo(folder + "/pattern.pdf");
    for (const std::string format : {"docx", "pptx"}) {
        SCOPED_TRACE(format);
        auto run = fixtures::convertInFolder(kCorvala, pdf, folder, format);
        ASSERT_TRUE(run.ok()) << run.output;
        auto check = fixtures::checkPackage(folder + "/pattern." + format);
        EXPECT_TRUE(check.ok()) << check.output;
        std::string xml = outputText(folder + "/pattern." + format, format);
        std::transform(xml.begin(), xml.end(), xml.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        EXPECT_EQ(fixtures::occurrences(xml, "headline over a light pattern"), 1u);
        EXPECT_EQ(fixtures::occurrences(xml, "patterned words"), 1u);
        if (format == "docx") {
            // Two shapes: the red fill and the shading's; no black fill or stroke.
            EXPECT_EQ(fixtures::occurrences(xml, "<v:shape "), 2u) << xml;
            EXPECT_EQ(fixtures::occurrences(xml, "fillcolor=\"#ff0000\""), 1u);
            EXPECT_EQ(fixtures::occurrences(xml, "fillcolor=\"#cccccc\""), 1u);
            EXPECT_EQ(fixtures::occurrences(xml, "color=\"#000000\""), 0u);
        } else {
            EXPECT_EQ(fixtures::occurrences(xml, "<p:sp>"), 4u) << xml; // two texts, two fills
            EXPECT_EQ(fixtures::occurrences(xml, "<a:srgbclr val=\"ff0000\""), 1u);
            EXPECT_EQ(fixtures::occurrences(xml, "<a:srgbclr val=\"cccccc\""), 1u);
            // Black stands only for the patterned words' colour.
            EXPECT_EQ(fixtures::occurrences(xml, "<a:srgbclr val=\"000000\""), 1u);
        }
    }
}

// Every w:line value of document.xml.
std::vector<int> lineValues(const std::string& xml) {
    std::vector<int> out;
    static const std::regex value("w:line=\"([0-9]+)\"");
    for (auto m = std::sregex_iterator(xml.begin(), xml.end(), value); m != std::sregex_iterator();
         ++m)
        out.push_back(std::stoi((*m)[1].str()));
    return out;
}

TEST(PlacedAsShown, RunawayAscentAndDescentDoNotSpreadWordLines) {
    const std::string folder = fixtures::makeTestFolder("placed-runaway-metrics");
    // A ruled table of 12 rows and 30 lines of body text in a non-embedded
    // TrueType Cambria: once with the Cambria Math family's box, once with
    // Cambria's own ascent and descent.
    std::string content;
    double y = 760;
    for (int r = 0; r < 12; ++r, y -= 15) {
        content += "BT /F1 10 Tf 60 " + std::to_string(y) + " Td (Row " + std::to_string(r) +
                   " label) Tj 200 0 Td (" + std::to_string(r * 3) + ".5) Tj ET\n";
        content +=
            "0.5 w 55 " + std::to_string(y - 4) + " m 500 " + std::to_string(y - 4) + " l S\n";
    }
    y -= 20;
    for (int l = 0; l < 30; ++l, y -= 12.5)
        content += "BT /F1 10 Tf 60 " + std::to_string(y) + " Td (Body line " + std::to_string(l) +
                   " of the running text, set at ten points.) Tj ET\n";
    std::vector<std::vector<int>> lines;
    for (const std::string metrics : {"/Ascent 3117 /Descent -2463", "/Ascent 950 /Descent -222"}) {
        fixtures::PdfBuilder b;
        const std::string fd = b.addObject(
            "<< /Type /FontDescriptor /FontName /Cambria /Flags 32 /FontBBox [-1475 -2463 2868 "
            "3117] /ItalicAngle 0 " +
            metrics + " /CapHeight 667 /StemV 80 >>");
        const std::string font = b.addObject("<< /Type /Font /Subtype /TrueType /BaseFont /Cambria "
                                             "/Encoding /WinAnsiEncoding /FontDescriptor " +
                                             fd + " >>");
        fixtures::PageSpec page;
        page.resources = "<< /Font << /F1 " + font + " >> >>";
        page.content = content;
        b.addPage(page);
        const std::string pdf = b.writeTo(folder + "/cambria.pdf");
        platform::removeAll(folder + "/cambria.docx");
        auto run = fixtures::convertInFolder(kCorvala, pdf, folder, "docx");
        ASSERT_TRUE(run.ok()) << run.output;
        lines.push_back(lineValues(outputText(folder + "/cambria.docx", "docx")));
        ASSERT_FALSE(lines.back().empty());
    }
    // Rows 15 points and body lines 12.5 points apart take 240 to 300 twips
    // in both; the runaway box made every line 410 twips (and the print two
    // pages). Only a section's first line, holding the page's top, takes more.
    auto tall = [](const std::vector<int>& v) {
        return std::count_if(v.begin(), v.end(), [](int x) { return x > 320; });
    };
    EXPECT_EQ(tall(lines[0]), tall(lines[1]));
    EXPECT_NEAR(static_cast<double>(lines[0].size()), static_cast<double>(lines[1].size()), 2);
}

} // namespace
