// Scans and photos with far more pixels than their drawn size shows go into
// Word documents and presentations at 300 dpi of that size, and a two-colour
// scan as a 1-bit PNG, read from the packages themselves. A scan past the
// pixel limit is kept the same way; an image still too large to decode is
// left out with a warning, as is one that cannot be decoded, with its cause.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "pdf/QVPDFUtilities.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

// Extracts every media part into the folder (argv[2]) and prints, per PNG,
// its file name, width, height, bit depth and colour type.
const char* kMediaScript = R"(
import os, struct, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for name in z.namelist():
        if '/media/' not in name:
            continue
        data = z.read(name)
        path = os.path.join(sys.argv[2], os.path.basename(name))
        with open(path, 'wb') as f:
            f.write(data)
        if data[:8] == b'\x89PNG\r\n\x1a\n':
            w, h, depth, kind = struct.unpack('>IIBB', data[16:26])
            print(path, w, h, depth, kind)
        else:
            print(path, 0, 0, 0, -1)
)";

struct Media {
    std::string path;
    int width = 0, height = 0, bitDepth = 0, colourType = -1;
};

TEST(LargeImage, ScansAndPhotosAreKeptAtTheirDrawnSizeAndScansStayOneBit) {
    const std::string folder = fixtures::makeTestFolder("large-image");
    // A 1,600 x 1,200 scan: black left half, white right half. Drawn 96 x 72
    // points, which shows 400 x 300 pixels at 300 dpi.
    const int scanWidth = 1600, scanHeight = 1200;
    std::string scan(size_t(scanWidth / 8) * scanHeight, '\0');
    for (int y = 0; y < scanHeight; ++y)
        for (int x = scanWidth / 2; x < scanWidth; x += 8)
            scan[size_t(y) * (scanWidth / 8) + size_t(x / 8)] = char(0xFF);
    // A 600 x 450 photo of grey steps, drawn 36 x 27 points: 150 x 113 pixels.
    std::string photo;
    for (int y = 0; y < 450; ++y)
        for (int x = 0; x < 600; ++x)
            photo.append(3, char(x * 255 / 599));
    fixtures::PdfBuilder b;
    const std::string scanRef =
        b.addStream("<< /Type /XObject /Subtype /Image /Width 1600 /Height 1200 "
                    "/BitsPerComponent 1 /ColorSpace /DeviceGray >>",
                    scan);
    const std::string photoRef =
        b.addStream("<< /Type /XObject /Subtype /Image /Width 600 /Height 450 "
                    "/BitsPerComponent 8 /ColorSpace /DeviceRGB >>",
                    photo);
    fixtures::PageSpec page;
    page.resources = "<< /XObject << /Scan " + scanRef + " /Photo " + photoRef + " >> >>";
    page.content = "q 96 0 0 72 72 600 cm /Scan Do Q q 36 0 0 27 300 600 cm /Photo Do Q";
    b.addPage(page);
    const std::string pdf = b.writeTo(folder + "/scan.pdf");

    for (const char* format : {"docx", "pptx"}) {
        SCOPED_TRACE(format);
        const std::string out = folder + "/" + format;
        ASSERT_TRUE(platform::createDirectories(out + "/media"));
        auto run = fixtures::convertInFolder(kCorvala, pdf, out, format);
        ASSERT_TRUE(run.ok()) << run.output;
        const std::string package = out + "/scan." + format;
        auto check = fixtures::checkPackage(package);
        EXPECT_TRUE(check.ok()) << check.output;
        auto listed = fixtures::runPython(kMediaScript, {package, out + "/media"});
        ASSERT_TRUE(listed.ok()) << listed.output;
        std::istringstream lines(listed.output);
        std::vector<Media> media;
        Media m;
        while (lines >> m.path >> m.width >> m.height >> m.bitDepth >> m.colourType)
            media.push_back(m);
        ASSERT_EQ(media.size(), 2u) << listed.output;
        const Media* bilevel = media[0].bitDepth == 1 ? &media[0] : &media[1];
        const Media* colour = bilevel == &media[0] ? &media[1] : &media[0];

        EXPECT_EQ(bilevel->bitDepth, 1);
        EXPECT_EQ(bilevel->colourType, 0); // grey
        EXPECT_EQ(bilevel->width, 400);
        EXPECT_EQ(bilevel->height, 300);
        auto scanned = QVPDFUtilities::cgImageWithContentsOfFile(bilevel->path);
        ASSERT_TRUE(scanned && scanned->isGray());
        int wrong = 0;
        for (int y = 0; y < scanned->height; ++y)
            for (int x = 0; x < scanned->width; ++x)
                wrong += scanned->row(y)[size_t(x) * size_t(scanned->channels())] !=
                         (x < scanned->width / 2 ? 0 : 255);
        EXPECT_EQ(wrong, 0);

        EXPECT_EQ(colour->bitDepth, 8);
        EXPECT_LE(colour->width, 150);
        EXPECT_LE(colour->height, 113);
        EXPECT_GE(colour->width, 100);
        auto shown = QVPDFUtilities::cgImageWithContentsOfFile(colour->path);
        ASSERT_TRUE(shown && shown->width == colour->width);
        // The grey steps still rise from black on the left to white on the right.
        const uint8_t* row = shown->row(shown->height / 2);
        const size_t c = size_t(shown->channels());
        EXPECT_LE(row[0], 4);
        EXPECT_GE(row[(size_t(shown->width) - 1) * c], 251);
        for (int x = 1; x < shown->width; ++x)
            EXPECT_GE(row[size_t(x) * c], row[size_t(x - 1) * c]);
    }
}

// A Letter page turned by /Rotate 270 holding one 20,000 x 20,000 1-bit scan
// (more samples than the pixel limit): white, with a black block over rows
// 1/8 to 1/4 and columns 1/8 to 1/2, so 3/64 of the page is ink. As a gray
// image and as a stencil mask painted black, the picture is kept at 300 dpi
// of the page with its ink where it was; a JPEG of that size, which only
// decodes whole, is left out and the user is told so.
TEST(LargeImage, ScansPastThePixelLimitAreKeptAtTheWrittenSizeOrToldLeftOut) {
    const std::string folder = fixtures::makeTestFolder("huge-scan");
    const int n = 20000;
    const size_t rowBytes = n / 8;
    std::string samples(rowBytes * n, char(0xFF));
    for (int y = n / 8; y < n / 4; ++y)
        std::fill_n(samples.begin() + long(size_t(y) * rowBytes + rowBytes / 8),
                    rowBytes / 2 - rowBytes / 8, '\0');
    const std::string packed = fixtures::flateEncode(samples);
    samples.clear();
    samples.shrink_to_fit();

    struct Case {
        const char* name;
        std::string dictionary;
        std::string data;
        bool kept;
    };
    const std::string size = "/Width 20000 /Height 20000 ";
    const Case cases[] = {
        {"gray",
         "<< /Type /XObject /Subtype /Image " + size +
             "/BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /FlateDecode >>",
         packed, true},
        {"mask",
         "<< /Type /XObject /Subtype /Image " + size +
             "/ImageMask true /BitsPerComponent 1 /Filter /FlateDecode >>",
         packed, true},
        {"jpeg",
         "<< /Type /XObject /Subtype /Image " + size +
             "/BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /DCTDecode >>",
         std::string("\xFF\xD8\xFF\xD9", 4), false},
    };
    for (const Case& c : cases) {
        fixtures::PdfBuilder b;
        b.setPreserveStreams(true);
        const std::string image = b.addStream(c.dictionary, c.data);
        fixtures::PageSpec page;
        page.rotate = 270;
        page.resources = "<< /XObject << /Im1 " + image + " >> >>";
        page.content = "0 g q 612 0 0 792 0 0 cm /Im1 Do Q";
        b.addPage(page);
        const std::string pdf = b.writeTo(folder + "/" + c.name + ".pdf");
        for (const char* format : {"docx", "pptx"}) {
            SCOPED_TRACE(std::string(c.name) + " " + format);
            const std::string out = folder + "/" + c.name + "-" + format;
            ASSERT_TRUE(platform::createDirectories(out + "/media"));
            auto run = fixtures::runCommand(fixtures::shellQuote(kCorvala) + " convert -f " +
                                            format + " " + fixtures::shellQuote(pdf) + " -o " +
                                            fixtures::shellQuote(out) + " 2>&1");
            ASSERT_TRUE(run.ok()) << run.output;
            const std::string told = "page 1: a 20000 \xC3\x97 20000 image is left out: too large";
            EXPECT_EQ(run.output.find(told) != std::string::npos, !c.kept) << run.output;
            const std::string package = out + "/" + c.name + "." + format;
            auto listed = fixtures::runPython(kMediaScript, {package, out + "/media"});
            ASSERT_TRUE(listed.ok()) << listed.output;
            std::istringstream lines(listed.output);
            std::vector<Media> media;
            Media m;
            while (lines >> m.path >> m.width >> m.height >> m.bitDepth >> m.colourType)
                media.push_back(m);
            if (!c.kept) {
                EXPECT_TRUE(media.empty()) << listed.output;
                continue;
            }
            ASSERT_EQ(media.size(), 1u) << listed.output;
            auto shown = QVPDFUtilities::cgImageWithContentsOfFile(media[0].path);
            ASSERT_TRUE(shown && shown->isValid());
            // 300 dpi of the 612 x 792 page, whichever way its pixels stand.
            EXPECT_EQ(std::min(shown->width, shown->height), 2550);
            EXPECT_NEAR(std::max(shown->width, shown->height), 3300, 1);
            // Ink is dark and opaque: a solid block 3/8 of the short side
            // by 1/8 of the long one, an eighth of each from an edge.
            const size_t ch = size_t(shown->channels());
            auto inked = [&](int x, int y) {
                const uint8_t* px = shown->row(y) + size_t(x) * ch;
                const bool opaque = !shown->hasAlpha() || px[ch - 1] > 127;
                return opaque && px[0] < 128;
            };
            long long ink = 0;
            int x0 = shown->width, y0 = shown->height, x1 = -1, y1 = -1;
            for (int y = 0; y < shown->height; ++y)
                for (int x = 0; x < shown->width; ++x)
                    if (inked(x, y)) {
                        ++ink;
                        x0 = std::min(x0, x), x1 = std::max(x1, x);
                        y0 = std::min(y0, y), y1 = std::max(y1, y);
                    }
            ASSERT_GT(ink, 0);
            const long long box = (long long)(x1 - x0 + 1) * (y1 - y0 + 1);
            EXPECT_GE(ink, box * 99 / 100);
            const bool wide = shown->width > shown->height;
            struct Axis {
                int from, to, length;
            };
            const Axis horizontal{x0, x1, shown->width}, vertical{y0, y1, shown->height};
            const Axis& shortAxis = wide ? vertical : horizontal;
            const Axis& longAxis = wide ? horizontal : vertical;
            auto margin = [](const Axis& a) { return std::min(a.from, a.length - 1 - a.to); };
            EXPECT_NEAR(shortAxis.to - shortAxis.from + 1, 2550 * 3 / 8, 3);
            EXPECT_NEAR(margin(shortAxis), 2550 / 8, 3);
            EXPECT_NEAR(longAxis.to - longAxis.from + 1, 3300 / 8, 3);
            EXPECT_NEAR(margin(longAxis), 3300 / 8, 3);
        }
    }
}

// Images that cannot be decoded are left out of the Word document and the
// slides, and the user is told why, once per page and cause: on standard
// error, and in --json as page warnings.
TEST(LargeImage, ImagesThatCannotBeDecodedAreToldOncePerPageAndCause) {
    const std::string folder = fixtures::makeTestFolder("undecodable-images");
    fixtures::PdfBuilder b;
    b.setPreserveStreams(true);
    auto image = [&](const std::string& entries, const std::string& data) {
        return b.addStream("<< /Type /XObject /Subtype /Image " + entries + " >>", data);
    };
    const std::string size = "/Width 64 /Height 48 /BitsPerComponent 8 ";
    const std::string jpeg1 = image(size + "/ColorSpace /DeviceRGB /Filter /DCTDecode", "junk");
    const std::string jpeg2 = image(size + "/ColorSpace /DeviceRGB /Filter /DCTDecode", "junk2");
    const std::string fax =
        image("/Width 64 /Height 48 /BitsPerComponent 1 /Filter /FooDecode", "junk");
    const std::string noSpace = image(size, std::string(64 * 48, '\x80'));
    const std::string noWidth =
        image("/Width 0 /Height 48 /BitsPerComponent 8 /ColorSpace /G", std::string(48, '\x80'));
    fixtures::PageSpec page;
    // The first JPEG is painted twice: one image all the same.
    page.resources = "<< /XObject << /J1 " + jpeg1 + " /J2 " + jpeg2 + " /F " + fax + " /N " +
                     noSpace + " >> >>";
    page.content = "q 64 0 0 48 72 600 cm /J1 Do Q q 64 0 0 48 72 500 cm /J1 Do Q "
                   "q 64 0 0 48 200 600 cm /J2 Do Q q 64 0 0 48 72 400 cm /F Do Q "
                   "q 64 0 0 48 72 300 cm /N Do Q";
    b.addPage(page);
    page.resources = "<< /XObject << /W " + noWidth + " >> >>";
    page.content = "q 64 0 0 48 72 600 cm /W Do Q";
    b.addPage(page);
    const std::string pdf = b.writeTo(folder + "/broken.pdf");
    const std::vector<std::string> told = {
        "page 1: 2 images are left out: damaged JPEG data",
        "page 1: a 64 \xC3\x97 48 image is left out: data in the unsupported encoding /FooDecode",
        "page 1: a 64 \xC3\x97 48 image is left out: no colour space",
        "page 2: an image is left out: no valid width and height",
    };
    for (const char* format : {"docx", "pptx"}) {
        SCOPED_TRACE(format);
        const std::string out = folder + "/" + format;
        ASSERT_TRUE(platform::createDirectories(out));
        auto run =
            fixtures::runCommand(fixtures::shellQuote(kCorvala) + " convert -f " + format + " " +
                                 fixtures::shellQuote(pdf) + " -o " + fixtures::shellQuote(out));
        ASSERT_TRUE(run.ok()) << run.output;
        for (const std::string& line : told)
            EXPECT_EQ(fixtures::occurrences(run.output, line), 1u) << line << "\n" << run.output;
        EXPECT_EQ(fixtures::occurrences(run.output, "left out"), told.size()) << run.output;
        auto json = fixtures::runCommand(fixtures::shellQuote(kCorvala) + " convert --json -f " +
                                         format + " " + fixtures::shellQuote(pdf) + " -o " +
                                         fixtures::shellQuote(out));
        ASSERT_TRUE(json.ok()) << json.output;
        EXPECT_EQ(fixtures::occurrences(json.output,
                                        "\"event\":\"page-warning\",\"file\":" + std::string("\"") +
                                            pdf +
                                            "\",\"page\":1,\"warning\":\"page 1: 2 "
                                            "images are left out: damaged JPEG data\"}"),
                  1u)
            << json.output;
    }
}

} // namespace
