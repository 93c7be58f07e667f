// Pictures the page shows only through a clip: a picture painted through
// text (rendering mode 7) shows as the text in the picture's colour in the
// Word document and on the slide, not as the picture's rectangle; a page
// background drawn a little larger than the page under a clip to the page
// box is a shape on the slide (or, white, the slide's own background), not
// a picture.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/image/JpegCodec.h"
#include "platform/image/RasterImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

std::string convert(const std::string& folder, const std::string& pdf, const std::string& format) {
    auto run = fixtures::convertInFolder(kCorvala, pdf, folder, format);
    EXPECT_TRUE(run.ok()) << run.output;
    const std::string base = pdf.substr(pdf.rfind('/') + 1);
    return folder + "/" + base.substr(0, base.size() - 4) + "." + format;
}

std::string unzipped(const std::string& package, const std::string& part) {
    auto xml = fixtures::runCommand("unzip -p " + fixtures::shellQuote(package) + " " + part);
    EXPECT_TRUE(xml.ok()) << xml.output;
    return xml.output;
}

// The package's media files (pictures), one name a line.
std::string mediaOf(const std::string& package) {
    auto list = fixtures::runCommand("unzip -Z1 " + fixtures::shellQuote(package));
    EXPECT_TRUE(list.ok()) << list.output;
    std::string media;
    for (size_t at = 0; at < list.output.size();) {
        size_t end = list.output.find('\n', at);
        if (end == std::string::npos)
            end = list.output.size();
        const std::string name = list.output.substr(at, end - at);
        if (name.find("/media/") != std::string::npos)
            media += name + "\n";
        at = end + 1;
    }
    return media;
}

size_t occurrences(const std::string& xml, const std::string& word) {
    size_t n = 0;
    for (size_t at = xml.find(word); at != std::string::npos; at = xml.find(word, at + 1))
        ++n;
    return n;
}

// The run (w:r or a:r) holding `word`: from its start tag to the word.
std::string runHolding(const std::string& xml, const std::string& tag, const std::string& word) {
    const size_t at = xml.find(word);
    if (at == std::string::npos)
        return {};
    const size_t start = xml.rfind("<" + tag + ">", at);
    const size_t withProps = xml.rfind("<" + tag + " ", at);
    const size_t from = start == std::string::npos                                   ? withProps
                        : withProps == std::string::npos || withProps < start ? start
                                                                                     : withProps;
    return from == std::string::npos ? std::string() : xml.substr(from, at - from);
}

// The first six-digit colour of a run (w:color or a:srgbClr), as red, green, blue.
std::vector<int> colourOf(const std::string& run) {
    std::smatch m;
    if (!std::regex_search(run, m, std::regex("(?:w:color w:val|srgbClr val)=\"([0-9A-Fa-f]{6})\"")))
        return {};
    const std::string hex = m[1];
    return {std::stoi(hex.substr(0, 2), nullptr, 16), std::stoi(hex.substr(2, 2), nullptr, 16),
            std::stoi(hex.substr(4, 2), nullptr, 16)};
}

// A 280 x 45 JPEG of one colour, as a DCT image XObject.
std::string addPicture(fixtures::PdfBuilder& b, uint8_t r, uint8_t g, uint8_t bl) {
    platform::RasterImage image =
        platform::RasterImage::make(280, 45, platform::RasterImage::Format::RGB);
    for (size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
        image.pixels[i] = r;
        image.pixels[i + 1] = g;
        image.pixels[i + 2] = bl;
    }
    const auto jpeg = platform::encodeJpeg(image, 0.9);
    EXPECT_TRUE(jpeg);
    b.setPreserveStreams(true);
    return b.addStream("<< /Type /XObject /Subtype /Image /Width 280 /Height 45 /ColorSpace "
                       "/DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode >>",
                       jpeg.value_or(""));
}

TEST(TextClip, PictureThroughTextShowsAsTheTextInItsColour) {
    struct Case {
        const char* name;
        const char* content;
        const char* word;
        uint8_t r, g, b;     // the picture's colour
        int red, green, blue; // the colour the word is written in
    };
    const std::vector<Case> cases = {
        {"a headline shown, then filled with a dark picture through its clip",
         "BT /F1 30 Tf 0 g 75 700 Td (Cats want choice) Tj ET "
         "q BT 7 Tr /F1 30 Tf 75 700 Td (Cats want choice) Tj ET "
         "q 280 0 0 45 70 690 cm /Im1 Do Q Q "
         "BT /F2 12 Tf 72 640 Td (Body line under the headline.) Tj ET",
         "Cats want choice", 40, 30, 60, 0, 0, 0},
        {"text drawn only as a clip with a magenta picture through it",
         "q BT 7 Tr /F1 30 Tf 75 700 Td (Pure Magenta) Tj ET "
         "q 280 0 0 45 70 690 cm /Im1 Do Q Q "
         "BT /F2 12 Tf 72 640 Td (Body line under the headline.) Tj ET",
         "Pure Magenta", 255, 0, 255, 255, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = fixtures::makeTestFolder("e2e-text-clip");
        fixtures::PdfBuilder b;
        const std::string bold = b.addStandardFont("Helvetica-Bold");
        const std::string plain = b.addStandardFont("Helvetica");
        const std::string im = addPicture(b, c.r, c.g, c.b);
        fixtures::PageSpec page;
        page.content = c.content;
        page.resources = "<< /Font << /F1 " + bold + " /F2 " + plain + " >> /XObject << /Im1 " +
                         im + " >> >>";
        b.addPage(page);
        const std::string pdf = b.writeTo(folder + "/clip.pdf");

        auto near = [&](const std::vector<int>& got) {
            ASSERT_EQ(got.size(), 3u);
            EXPECT_NEAR(got[0], c.red, 8);
            EXPECT_NEAR(got[1], c.green, 8);
            EXPECT_NEAR(got[2], c.blue, 8);
        };
        const std::string docx = convert(folder, pdf, "docx");
        EXPECT_EQ(mediaOf(docx), "");
        const std::string document = unzipped(docx, "word/document.xml");
        // Once, printed: neither a hidden copy nor a box over it.
        EXPECT_EQ(occurrences(document, c.word), 1u) << document;
        const std::string run = runHolding(document, "w:r", c.word);
        EXPECT_EQ(run.find("<w:vanish/>"), std::string::npos) << run;
        near(colourOf(run));

        const std::string pptx = convert(folder, pdf, "pptx");
        EXPECT_EQ(mediaOf(pptx), "");
        const std::string slide = unzipped(pptx, "ppt/slides/slide1.xml");
        EXPECT_EQ(occurrences(slide, c.word), 1u) << slide;
        const std::string slideRun = runHolding(slide, "a:r", c.word);
        EXPECT_EQ(slideRun.find("<a:noFill/>"), std::string::npos) << slideRun;
        near(colourOf(slideRun));
    }
}

// A band of a picture's rows: the rows whose middles fall between `low`
// and `high` on a page 792 points high that the picture covers, in `colour`
// (three or four components).
struct Band {
    double low, high;
    std::vector<uint8_t> colour;
};

// The samples of a `w` x `h` picture, white (or no ink) but for its bands.
std::string bandedSamples(int w, int h, size_t components, const std::vector<Band>& bands) {
    std::string samples(size_t(w) * size_t(h) * components, components == 3 ? '\xFF' : '\0');
    for (int y = 0; y < h; ++y) {
        const double middle = 792 * (1 - (y + 0.5) / h);
        for (const Band& band : bands)
            if (band.low <= middle && middle <= band.high)
                for (int x = 0; x < w; ++x)
                    for (size_t c = 0; c < components; ++c)
                        samples[(size_t(y) * w + x) * components + c] =
                            static_cast<char>(band.colour[c]);
    }
    return samples;
}

// A raw RGB or CMYK picture of its bands.
std::string addBandedPicture(fixtures::PdfBuilder& b, int w, int h, size_t components,
                             const std::vector<Band>& bands) {
    return b.addStream("<< /Type /XObject /Subtype /Image /Width " + std::to_string(w) +
                           " /Height " + std::to_string(h) + " /ColorSpace " +
                           (components == 3 ? "/DeviceRGB" : "/DeviceCMYK") +
                           " /BitsPerComponent 8 >>",
                       bandedSamples(w, h, components, bands), true);
}

// The same as a CMYK JPEG, as a layout program writes it (Adobe's inverted
// samples, which the /Decode array turns back); written by PIL.
std::string addBandedCmykJpeg(fixtures::PdfBuilder& b, const std::string& folder, int w, int h,
                              const std::vector<Band>& bands) {
    const std::string raw = folder + "/bands.cmyk", jpeg = folder + "/bands.jpg";
    {
        std::ofstream out(raw, std::ios::binary);
        out << bandedSamples(w, h, 4, bands);
    }
    auto made =
        fixtures::runCommand("/usr/bin/python3 -c 'import sys; from PIL import Image; "
                             "Image.frombytes(\"CMYK\", (int(sys.argv[3]), int(sys.argv[4])), "
                             "open(sys.argv[1], \"rb\").read()).save(sys.argv[2], quality=95)' " +
                             fixtures::shellQuote(raw) + " " + fixtures::shellQuote(jpeg) + " " +
                             std::to_string(w) + " " + std::to_string(h));
    EXPECT_TRUE(made.ok()) << made.output;
    std::ifstream in(jpeg, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    b.setPreserveStreams(true);
    return b.addStream("<< /Type /XObject /Subtype /Image /Width " + std::to_string(w) +
                           " /Height " + std::to_string(h) +
                           " /ColorSpace /DeviceCMYK /BitsPerComponent 8 /Decode [1 0 1 0 1 0 1 "
                           "0] /Filter /DCTDecode >>",
                       bytes);
}

// Text drawn only as a clip through a picture as large as the page, white
// but for a coloured band behind each line (an OCR tool's colour test page):
// each line takes the colour under it, not the whole picture's near-white
// mean. The CMYK bands are read as pdftoppm prints them.
TEST(TextClip, TextThroughAPageSizePictureTakesTheColourUnderIt) {
    const std::string magentaLine = "q BT 7 Tr /F1 24 Tf 70 706 Td (Pure Magenta) Tj ET "
                                    "q 612 0 0 792 0 0 cm /P Do Q Q ";
    const std::string cyanLine = "q BT 7 Tr /F1 24 Tf 70 606 Td (Pure Cyan) Tj ET "
                                 "q 612 0 0 792 0 0 cm /P Do Q Q ";
    const std::vector<uint8_t> magenta{236, 0, 140}, cyan{0, 160, 227};
    const std::vector<uint8_t> cmykMagenta{19, 255, 115, 0}, cmykCyan{255, 95, 28, 0};
    const std::vector<Band> rgbBands{{695, 730, magenta}, {595, 630, cyan}};
    const std::vector<Band> cmykBands{{695, 730, cmykMagenta}, {595, 630, cmykCyan}};
    enum class Kind { RGB, CMYK, CmykJpeg };
    struct Case {
        const char* name;
        std::string content;
        Kind kind;
        int w, h;
        std::vector<Band> bands;
        std::vector<int> magentaColour, cyanColour; // empty: no such line
    };
    const std::vector<Case> cases = {
        {"two lines, each through the page-size picture",
         magentaLine + cyanLine,
         Kind::RGB,
         153,
         198,
         rgbBands,
         {236, 0, 140},
         {0, 160, 227}},
        {"both lines in one clip",
         "q BT 7 Tr /F1 24 Tf 70 706 Td (Pure Magenta) Tj 0 -100 Td (Pure Cyan) Tj ET "
         "q 612 0 0 792 0 0 cm /P Do Q Q ",
         Kind::RGB,
         153,
         198,
         rgbBands,
         {236, 0, 140},
         {0, 160, 227}},
        {"a square picture stretched to the page",
         magentaLine + cyanLine,
         Kind::RGB,
         300,
         300,
         rgbBands,
         {236, 0, 140},
         {0, 160, 227}},
        {"a plain CMYK picture",
         magentaLine + cyanLine,
         Kind::CMYK,
         153,
         198,
         cmykBands,
         {222, 15, 94},
         {17, 126, 189}},
        {"a CMYK JPEG",
         magentaLine + cyanLine,
         Kind::CmykJpeg,
         153,
         198,
         cmykBands,
         {222, 15, 94},
         {17, 126, 189}},
        {"a page-size picture of one colour",
         magentaLine,
         Kind::RGB,
         20,
         20,
         {{0, 792, magenta}},
         {236, 0, 140},
         {}},
        {"a picture of the line's own size",
         "q BT 7 Tr /F1 24 Tf 70 706 Td (Pure Magenta) Tj ET q 180 0 0 30 68 700 cm /P Do Q Q ",
         Kind::RGB,
         60,
         10,
         {{0, 792, magenta}},
         {236, 0, 140},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = fixtures::makeTestFolder("e2e-text-clip-bands");
        fixtures::PdfBuilder b;
        const std::string bold = b.addStandardFont("Helvetica-Bold");
        const std::string plain = b.addStandardFont("Helvetica");
        const std::string picture =
            c.kind == Kind::CmykJpeg
                ? addBandedCmykJpeg(b, folder, c.w, c.h, c.bands)
                : addBandedPicture(b, c.w, c.h, c.kind == Kind::RGB ? 3 : 4, c.bands);
        fixtures::PageSpec page;
        page.content = c.content + "BT /F2 12 Tf 0 g 72 400 Td (Body line.) Tj ET";
        page.resources = "<< /Font << /F1 " + bold + " /F2 " + plain + " >> /XObject << /P " +
                         picture + " >> >>";
        b.addPage(page);
        const std::string pdf = b.writeTo(folder + "/bands.pdf");

        const std::string document = unzipped(convert(folder, pdf, "docx"), "word/document.xml");
        const std::string slide = unzipped(convert(folder, pdf, "pptx"), "ppt/slides/slide1.xml");
        for (const auto& [word, colour] :
             {std::pair{"Pure Magenta", c.magentaColour}, std::pair{"Pure Cyan", c.cyanColour}}) {
            if (colour.empty())
                continue;
            SCOPED_TRACE(word);
            for (const std::vector<int>& got : {colourOf(runHolding(document, "w:r", word)),
                                                colourOf(runHolding(slide, "a:r", word))}) {
                ASSERT_EQ(got.size(), 3u) << document << slide;
                for (size_t i = 0; i < 3; ++i)
                    EXPECT_NEAR(got[i], colour[i], 10) << i;
            }
        }
    }
}

// A magazine cover shows its headline, paints a light piece of its photo
// over the headline's right half under a rectangle clip, then draws the
// headline again as a text clip with a dark picture through it: the page
// shows the whole headline on top. The light picture then stands under the
// headline: behind the text in the Word document, before the headline's box
// on the slide. Painted before the headline, or not followed by the clip
// copy, it stays where the page paints it.
TEST(TextClip, PicturePaintedBetweenAHeadlineAndItsClipCopyStaysUnderIt) {
    const std::string headline = "BT /F1 24 Tf 0 g 60 700 Td (Cats with urinary conditions) Tj ET ";
    const std::string light = "q 250 690 200 45 re W n q 200 0 0 45 250 690 cm /L Do Q Q ";
    const std::string clipCopy =
        "q 250 690 200 45 re W n q BT 7 Tr /F1 24 Tf 60 700 Td (Cats with urinary conditions) Tj "
        "ET q 400 0 0 45 55 690 cm /D Do Q Q Q ";
    struct Case {
        const char* name;
        std::string content;
        int picturesOnTop; // -1: no picture at all
    };
    const std::vector<Case> cases = {
        {"headline, light picture, clip copy", headline + light + clipCopy, 0},
        {"headline and clip copy alone", headline + clipCopy, -1},
        {"light picture before the headline", light + headline + clipCopy, 0},
        {"light picture over the headline, no clip copy", headline + light, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = fixtures::makeTestFolder("e2e-text-clip-between");
        fixtures::PdfBuilder b;
        const std::string bold = b.addStandardFont("Helvetica-Bold");
        const std::string lightPicture = addPicture(b, 235, 225, 205);
        const std::string darkPicture = addPicture(b, 40, 30, 60);
        fixtures::PageSpec page;
        page.content = c.content + "BT /F1 12 Tf 72 400 Td (Body line.) Tj ET";
        page.resources = "<< /Font << /F1 " + bold + " >> /XObject << /L " + lightPicture + " /D " +
                         darkPicture + " >> >>";
        b.addPage(page);
        const std::string pdf = b.writeTo(folder + "/cover.pdf");

        const std::string docx = convert(folder, pdf, "docx");
        const std::string document = unzipped(docx, "word/document.xml");
        EXPECT_EQ(occurrences(document, "Cats with urinary conditions"), 1u) << document;
        std::smatch z;
        const bool picture =
            std::regex_search(document, z, std::regex("<v:shape [^>]*z-index:(-?[0-9]+)"));
        EXPECT_EQ(picture, c.picturesOnTop >= 0) << document;
        if (picture) {
            EXPECT_EQ(std::stol(z[1]) > 0, c.picturesOnTop == 1) << z[0];
        }

        const std::string slide = unzipped(convert(folder, pdf, "pptx"), "ppt/slides/slide1.xml");
        EXPECT_EQ(occurrences(slide, "Cats with urinary conditions"), 1u) << slide;
        const size_t at = slide.find("<p:pic>");
        EXPECT_EQ(at != std::string::npos, c.picturesOnTop >= 0) << slide;
        if (at != std::string::npos) {
            EXPECT_EQ(at > slide.find("Cats with urinary conditions"), c.picturesOnTop == 1);
        }
    }
}

// A clip nothing is painted through keeps its text hidden, as before, and a
// picture drawn after the clip ends is a picture.
TEST(TextClip, ClipTextWithNothingThroughItStaysHidden) {
    const std::string folder = fixtures::makeTestFolder("e2e-text-clip-hidden");
    fixtures::PdfBuilder b;
    const std::string bold = b.addStandardFont("Helvetica-Bold");
    const std::string im = addPicture(b, 255, 0, 255);
    fixtures::PageSpec page;
    page.content = "q BT 7 Tr /F1 30 Tf 75 700 Td (Clipped only) Tj ET Q "
                   "q 280 0 0 45 70 500 cm /Im1 Do Q";
    page.resources = "<< /Font << /F1 " + bold + " >> /XObject << /Im1 " + im + " >> >>";
    b.addPage(page);
    const std::string pdf = b.writeTo(folder + "/hidden.pdf");
    const std::string docx = convert(folder, pdf, "docx");
    EXPECT_NE(mediaOf(docx), "");
    const std::string document = unzipped(docx, "word/document.xml");
    EXPECT_NE(runHolding(document, "w:r", "Clipped only").find("<w:vanish/>"), std::string::npos)
        << document;
}

// A page background drawn 0.7 point past each edge of the page under a clip
// to the page box, then body text: no picture on the slide. White, it is the
// slide's own background and left out; in a colour it is a shape cut to the
// page box.
TEST(TextClip, PageBackgroundUnderAPageClipIsNoPicture) {
    struct Case {
        const char* name;
        const char* paint;
        const char* colour; // the shape's fill; empty: no shape
    };
    const std::vector<Case> cases = {
        {"white", "1 g", ""},
        {"cream", "0.95 0.93 0.85 rg", "f2edd8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = fixtures::makeTestFolder("e2e-page-clip");
        fixtures::PdfBuilder b;
        const std::string font = b.addStandardFont("Helvetica");
        fixtures::PageSpec page;
        page.mediaBox = {0, 0, 595.28, 841.89};
        page.content = std::string("q 0 0 595.28 841.89 re W n ") + c.paint +
                       " -0.7 -0.7 596.68 843.29 re f Q 0 g ";
        for (int i = 0; i < 30; ++i)
            page.content += "BT /F1 11 Tf 72 " + std::to_string(780 - 24 * i) +
                            " Td (A line of body text, set in Helvetica.) Tj ET ";
        page.resources = "<< /Font << /F1 " + font + " >> >>";
        b.addPage(page);
        const std::string pdf = b.writeTo(folder + "/background.pdf");
        const std::string pptx = convert(folder, pdf, "pptx");
        EXPECT_EQ(mediaOf(pptx), "");
        const std::string slide = unzipped(pptx, "ppt/slides/slide1.xml");
        EXPECT_EQ(slide.find("<p:pic>"), std::string::npos);
        EXPECT_EQ(occurrences(slide, "A line of body text"), 30u);
        if (*c.colour) {
            // One shape of that fill, as large as the slide (the page box).
            const size_t fill = slide.find("srgbClr val=\"" + std::string(c.colour) + "\"");
            ASSERT_NE(fill, std::string::npos) << slide;
            const size_t ext = slide.rfind("<a:ext ", fill);
            ASSERT_NE(ext, std::string::npos);
            const std::string presentation = unzipped(pptx, "ppt/presentation.xml");
            const size_t sz = presentation.find("<p:sldSz ");
            ASSERT_NE(sz, std::string::npos);
            auto number = [](const std::string& xml, size_t from, const std::string& key) {
                const size_t at = xml.find(key + "=\"", from);
                return at == std::string::npos ? -1.0 : std::atof(xml.c_str() + at + key.size() + 2);
            };
            // Within a hundredth of a point (127 EMU).
            EXPECT_NEAR(number(slide, ext, "cx"), number(presentation, sz, "cx"), 127);
            EXPECT_NEAR(number(slide, ext, "cy"), number(presentation, sz, "cy"), 127);
        }
    }
}

} // namespace
