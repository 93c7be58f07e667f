// A JPEG 2000 with a palette of its own in its header (a journal's cover and
// advert pictures), drawn under an /Indexed colour space: Word documents
// and presentations hold it in the PDF's colours, as readers show it, not
// left out for a colour space that does not fit.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/Files.h"
#include "platform/image/ImageFile.h"
#include "platform/image/Jpeg2000Codec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

TEST(PaletteImage, Jpeg2000WithItsOwnPaletteUnderAnIndexedSpaceIsPlacedInThePdfsColours) {
    const std::string folder = fixtures::makeTestFolder("e2e-jpx-palette");
    // 32 x 32 indexes, one quadrant each of 0 to 3.
    platform::RasterImage indexes =
        platform::RasterImage::make(32, 32, platform::RasterImage::Format::Gray);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            indexes.pixels[size_t(y * 32 + x)] = uint8_t((x >= 16 ? 1 : 0) + (y >= 16 ? 2 : 0));
    const auto plain = platform::encodeJpeg2000(indexes);
    ASSERT_TRUE(plain);
    // The JP2's palette differs from the PDF's: the PDF's is the one shown.
    const std::string jp2 = fixtures::jp2WithPalette(
        *plain, {{{200, 0, 0}}, {{0, 160, 0}}, {{0, 0, 220}}, {{240, 240, 0}}}, true);
    ASSERT_FALSE(jp2.empty());
    const unsigned char pdfPalette[4][3] = {
        {0, 0, 0}, {255, 0, 255}, {0, 255, 255}, {128, 128, 128}};
    fixtures::PdfBuilder b;
    b.setPreserveStreams(true);
    const std::string image =
        b.addStream("<< /Type /XObject /Subtype /Image /Width 32 /Height 32 /BitsPerComponent 8 "
                    "/Filter /JPXDecode /ColorSpace [/Indexed /DeviceRGB 3 <000000 FF00FF "
                    "00FFFF 808080>] >>",
                    jp2);
    fixtures::PageSpec page;
    page.resources = "<< /XObject << /Im1 " + image + " >> >>";
    page.content = "q 200 0 0 200 100 400 cm /Im1 Do Q";
    b.addPage(page);
    const std::string pdf = b.writeTo(folder + "/cover.pdf");

    for (const char* format : {"docx", "pptx"}) {
        SCOPED_TRACE(format);
        auto run = fixtures::convertInFolder(kCorvala, pdf, folder, format);
        ASSERT_TRUE(run.ok()) << run.output;
        EXPECT_EQ(run.output.find("left out"), std::string::npos) << run.output;
        const std::string media = folder + "/media-" + format;
        auto unzip = fixtures::runCommand("unzip -o -j -q -d " + fixtures::shellQuote(media) + " " +
                                          fixtures::shellQuote(folder + "/cover." + format) +
                                          " '*/media/*'");
        ASSERT_TRUE(unzip.ok()) << unzip.output;
        std::vector<platform::RasterImage> pictures;
        for (const auto& file : std::filesystem::directory_iterator(media))
            if (auto bytes = platform::readFile(file.path().string()))
                if (auto picture = platform::decodeImageData(*bytes))
                    pictures.push_back(picture->converted(platform::RasterImage::Format::RGB));
        ASSERT_EQ(pictures.size(), 1u);
        const platform::RasterImage& picture = pictures[0];
        ASSERT_GT(picture.width, 1);
        ASSERT_GT(picture.height, 1);
        // The middle of each quadrant.
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            const int x = picture.width * (quadrant % 2 ? 3 : 1) / 4;
            const int y = picture.height * (quadrant / 2 ? 3 : 1) / 4;
            const uint8_t* px = &picture.pixels[size_t(y * picture.width + x) * 3];
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(px[k], pdfPalette[quadrant][k]) << "quadrant " << quadrant;
        }
    }
}

} // namespace
