// Image streams to pixels: sample depths, colour spaces, decode arrays and
// masks, each compared exactly with the pixels they must give.
#include "pdf/ImageTestSupport.h"

#include "pdf/QVPDFUtilities.h"
#include "platform/image/Jpeg2000Codec.h"
#include "platform/image/JpegCodec.h"

#include <gtest/gtest.h>

using platform::RasterImage;
using F = RasterImage::Format;
using namespace imagetest;

namespace {

// One table-driven decode case. make adds the image stream to a PdfBuilder and returns the text
// the builder hands back for it, which other cases splice into dictionaries to point at a stream.
// expected is compared channel by channel, and tolerance is the largest difference allowed.
// stencilColor is the fill passed to the decoder for /ImageMask images.
struct PixelCase {
    const char* name;
    std::function<std::string(fixtures::PdfBuilder&)> make;
    RasterImage expected;
    // Zero means the pixels must match exactly; only the two DCT cases, whose JPEG coding is
    // lossy, allow 2.
    int tolerance = 0;
    // Value-initialised, so a stencil case that gives no colour paints in 0, 0, 0, as the "stencil
    // with Decode [1 0]" case expects.
    QVPDFRGB stencilColor{};
};

// The entries are inserted verbatim, so each case supplies every key itself, including ones the
// decoder must reject.
std::string dict(const std::string& entries) {
    return "<< /Type /XObject /Subtype /Image " + entries + " >>";
}

// Built fresh on each call; the JPEG cases encode their data at run time, so the test depends on
// the platform encoder as well as the decoder.
std::vector<PixelCase> pixelCases() {
    std::vector<PixelCase> cases;
    // Gray at each depth; rows of 10 one-bit samples take two bytes each.
    cases.push_back({"gray 1 bpc, padded rows",
                     stream(dict("/Width 10 /Height 2 /BitsPerComponent 1 /ColorSpace /DeviceGray"),
                            bytes({0b10110011, 0b01000000, 0b00001111, 0b11111111})),
                     image(10, 2, F::Gray, {255, 0, 255, 255, 0,   0,   255, 255, 0,   255,
                                            0,   0, 0,   0,   255, 255, 255, 255, 255, 255})});
    // 0b00011011 holds samples 0, 1, 2, 3, scaled by 255 / 3 to 0, 85, 170, 255. The fifth sample
    // is the top two bits of 0b10000000, which is 2, giving 170; the rest of that byte is row
    // padding.
    cases.push_back({"gray 2 bpc",
                     stream(dict("/Width 5 /Height 1 /BitsPerComponent 2 /ColorSpace /DeviceGray"),
                            bytes({0b00011011, 0b10000000})),
                     image(5, 1, F::Gray, {0, 85, 170, 255, 170})});
    // 0x05 holds samples 0 and 5, and 0xF0 holds 15 followed by padding. Scaling by 255 / 15 = 17
    // gives 0, 85, 255.
    cases.push_back({"gray 4 bpc",
                     stream(dict("/Width 3 /Height 1 /BitsPerComponent 4 /ColorSpace /DeviceGray"),
                            bytes({0x05, 0xF0})),
                     image(3, 1, F::Gray, {0, 85, 255})});
    // /G is accepted for DeviceGray, and 8-bit samples pass through unchanged.
    cases.push_back({"gray 8 bpc",
                     stream(dict("/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /G"),
                            bytes({0, 1, 128, 255})),
                     image(2, 2, F::Gray, {0, 1, 128, 255})});
    // 16-bit samples are reduced to 8 bits: 0x0000, 0x8080 and 0xFFFF give 0, 128 and 255.
    cases.push_back({"gray 16 bpc",
                     stream(dict("/Width 3 /Height 1 /BitsPerComponent 16 /ColorSpace /DeviceGray"),
                            bytes({0, 0, 0x80, 0x80, 0xFF, 0xFF})),
                     image(3, 1, F::Gray, {0, 128, 255})});
    cases.push_back({"RGB 8 bpc",
                     stream(dict("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB"),
                            bytes({255, 0, 0, 10, 20, 30})),
                     image(2, 1, F::RGB, {255, 0, 0, 10, 20, 30})});
    // Each 16-bit component is reduced on its own, so the one pixel gives 255, 128, 0.
    cases.push_back({"RGB 16 bpc",
                     stream(dict("/Width 1 /Height 1 /BitsPerComponent 16 /ColorSpace /DeviceRGB"),
                            bytes({0xFF, 0xFF, 0x80, 0x80, 0, 0})),
                     image(1, 1, F::RGB, {255, 128, 0})});
    // The printed-ink corners of the interpreter's CMYK conversion.
    cases.push_back({"CMYK",
                     stream(dict("/Width 3 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceCMYK"),
                            bytes({0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255})),
                     image(3, 1, F::RGB, {255, 255, 255, 0, 172, 239, 35, 31, 32})});
    // The 1-bit indexes 0, 1, 0 pick table entries 0, 1, 0, so the first and third pixels are the
    // same colour.
    cases.push_back({"Indexed hival 1 over RGB, 1 bpc",
                     stream(dict("/Width 3 /Height 1 /BitsPerComponent 1 "
                                 "/ColorSpace [/Indexed /DeviceRGB 1 <FF0000 00FF00>]"),
                            bytes({0b01000000})),
                     image(3, 1, F::RGB, {255, 0, 0, 0, 255, 0, 255, 0, 0})});
    // Entry k of the stream table is 16 * k. Byte 0x1F gives indexes 1 and 15, hence 16 and 240.
    // The output stays Gray because the base is gray, and /I and /G are the short names the
    // decoder must accept.
    cases.push_back({"Indexed hival 15 over gray, 4 bpc, table as a stream",
                     [](fixtures::PdfBuilder& b) {
                         std::string table;
                         for (int i = 0; i < 16; ++i)
                             table.push_back(char(i * 16));
                         std::string lookup = b.addStream("<< >>", table);
                         return b.addStream(dict("/Width 2 /Height 1 /BitsPerComponent 4 "
                                                 "/ColorSpace [/I /G 15 " +
                                                 lookup + "]"),
                                            bytes({0x1F}));
                     },
                     image(2, 1, F::Gray, {16, 240})});
    // Entry i is (i, 255 - i, 7), so sample 3 gives 3, 252, 7. Sample 255 reaches the last entry,
    // giving 255, 0, 7.
    cases.push_back({"Indexed hival 255, 8 bpc",
                     [](fixtures::PdfBuilder& b) {
                         std::string table;
                         for (int i = 0; i < 256; ++i)
                             table += {char(i), char(255 - i), char(7)};
                         std::string lookup = b.addStream("<< >>", table);
                         return b.addStream(dict("/Width 2 /Height 1 /BitsPerComponent 8 "
                                                 "/ColorSpace [/Indexed /DeviceRGB 255 " +
                                                 lookup + "]"),
                                            bytes({3, 255}));
                     },
                     image(2, 1, F::RGB, {3, 252, 7, 255, 0, 7})});
    // Entries beyond a short table are black, never bytes past its end.
    cases.push_back({"Indexed with a short table",
                     stream(dict("/Width 3 /Height 1 /BitsPerComponent 8 "
                                 "/ColorSpace [/Indexed /DeviceRGB 3 <FFFFFF 0000>]"),
                            bytes({0, 1, 3})),
                     image(3, 1, F::RGB, {255, 255, 255, 0, 0, 0, 0, 0, 0})});
    // L = sample, a and b = sample - 128 by the decode array; white point 1 1 1.
    cases.push_back({"Lab",
                     stream(dict("/Width 3 /Height 1 /BitsPerComponent 8 "
                                 "/ColorSpace [/Lab << /WhitePoint [1 1 1] >>] "
                                 "/Decode [0 255 -128 127 -128 127]"),
                            bytes({100, 128, 128, 50, 128, 128, 0, 128, 128})),
                     image(3, 1, F::RGB, {255, 255, 255, 109, 109, 109, 0, 0, 0})});
    // The profile stream holds no usable profile, yet the expected pixels are those of DeviceGray,
    // DeviceRGB and DeviceCMYK for /N 1, 3 and 4. The N 4 case is CMYK black and gives the same
    // RGB as the CMYK case.
    for (int n : {1, 3, 4}) {
        std::string data = n == 1   ? bytes({200})
                           : n == 3 ? bytes({1, 2, 3})
                                    : bytes({0, 0, 0, 255});
        RasterImage expected = n == 1   ? image(1, 1, F::Gray, {200})
                               : n == 3 ? image(1, 1, F::RGB, {1, 2, 3})
                                        : image(1, 1, F::RGB, {35, 31, 32});
        cases.push_back({n == 1   ? "ICCBased N 1"
                         : n == 3 ? "ICCBased N 3"
                                  : "ICCBased N 4",
                         [n, data](fixtures::PdfBuilder& b) {
                             std::string icc =
                                 b.addStream("<< /N " + std::to_string(n) + " >>", "not a profile");
                             return b.addStream(dict("/Width 1 /Height 1 /BitsPerComponent 8 "
                                                     "/ColorSpace [/ICCBased " +
                                                     icc + "]"),
                                                data);
                         },
                         expected});
    }
    // A type 2 function gives C0 + t * (C1 - C0). Tint 0 yields CMYK 0 0 0 0, which is white, and
    // tint 1 (sample 255) yields pure cyan, the same RGB as the cyan pixel of the CMYK case.
    cases.push_back({"Separation through its tint transform",
                     stream(dict("/Width 3 /Height 1 /BitsPerComponent 8 /ColorSpace "
                                 "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
                                 "/C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >>]"),
                            bytes({0, 255, 0})),
                     image(3, 1, F::RGB, {255, 255, 255, 0, 172, 239, 255, 255, 255})});
    // The type 4 program starts with the two tints on its stack and pushes 0, leaving three
    // outputs a, b, 0. So samples (255, 0) give RGB 255, 0, 0 and samples (0, 255) give 0, 255, 0.
    cases.push_back({"DeviceN with a named alternate",
                     [](fixtures::PdfBuilder& b) {
                         std::string fn = b.addStream(
                             "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] >>",
                             "{ 0 }");
                         return b.addStream(dict("/Width 2 /Height 1 /BitsPerComponent 8 "
                                                 "/ColorSpace [/DeviceN [/A /B] /DeviceRGB " +
                                                 fn + "]"),
                                            bytes({255, 0, 0, 255}));
                     },
                     image(2, 1, F::RGB, {255, 0, 0, 0, 255, 0})});
    // With Decode [1 0], bit 1 maps to 0 and bit 0 to 255, so 1010 gives 0, 255, 0, 255.
    cases.push_back({"Decode [1 0] inverts one-bit gray",
                     stream(dict("/Width 4 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray "
                                 "/Decode [1 0]"),
                            bytes({0b10100000})),
                     image(4, 1, F::Gray, {0, 255, 0, 255})});
    // A 2 x 1 image under a 4 x 2 soft mask: both over 4 x 2, nearest sample.
    cases.push_back(
        {"SMask at another resolution",
         [](fixtures::PdfBuilder& b) {
             // The mask is added first so that its text can be put in the image's /SMask entry.
             // The output takes the mask's 4 x 2 size: image columns 0 and 1 both sample red,
             // columns 2 and 3 both sample blue, and alpha is the mask bytes row by row.
             std::string smask =
                 b.addStream(dict("/Width 4 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray"),
                             bytes({0, 64, 128, 255, 255, 255, 0, 0}));
             return b.addStream(dict("/Width 2 /Height 1 /BitsPerComponent 8 "
                                     "/ColorSpace /DeviceRGB /SMask " +
                                     smask),
                                bytes({255, 0, 0, 0, 0, 255}));
         },
         image(4, 2, F::RGBA, {255, 0, 0, 0,   255, 0, 0, 64,  0, 0, 255, 128, 0, 0, 255, 255,
                               255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 0,   0, 0, 255, 0})});
    // A pixel is keyed out only when every component lies in its [min max] pair. White 255, 255,
    // 255 gets alpha 0; the second pixel's blue of 0 falls outside 250 to 255, so it stays opaque.
    cases.push_back({"colour-key Mask makes white transparent",
                     stream(dict("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                                 "/Mask [250 255 250 255 250 255]"),
                            bytes({255, 255, 255, 255, 255, 0})),
                     image(2, 1, F::RGBA, {255, 255, 255, 0, 255, 255, 0, 255})});
    // The stencil bits 0, 1 hide the second pixel. A gray base gives GrayAlpha, so the result is
    // 10 opaque followed by 20 with alpha 0.
    cases.push_back({"explicit Mask stream (a stencil: 1 hides)",
                     [](fixtures::PdfBuilder& b) {
                         std::string mask = b.addStream(dict("/Width 2 /Height 1 /ImageMask true"),
                                                        bytes({0b01000000}));
                         return b.addStream(dict("/Width 2 /Height 1 /BitsPerComponent 8 "
                                                 "/ColorSpace /DeviceGray /Mask " +
                                                 mask),
                                            bytes({10, 20}));
                     },
                     image(2, 1, F::GrayAlpha, {10, 255, 20, 0})});
    // A stencil has no colour space or bits per component. Bits 0, 1, 0 paint pixels one and three
    // in stencilColor, fully opaque, and leave pixel two transparent.
    cases.push_back({"stencil ImageMask painted in the fill colour",
                     stream(dict("/Width 3 /Height 1 /ImageMask true"), bytes({0b01000000})),
                     image(3, 1, F::RGBA, {10, 20, 30, 255, 10, 20, 30, 0, 10, 20, 30, 255}), 0,
                     QVPDFRGB{10, 20, 30}});
    // Decode [1 0] flips the stencil, so bit 0 is now transparent and bit 1 is painted, in the
    // default black.
    cases.push_back(
        {"stencil with Decode [1 0]",
         stream(dict("/Width 2 /Height 1 /ImageMask true /Decode [1 0]"), bytes({0b01000000})),
         image(2, 1, F::RGBA, {0, 0, 0, 0, 0, 0, 0, 255})});
    // Rows the data does not reach read as zero samples.
    cases.push_back(
        {"data shorter than its rows",
         stream(dict("/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray"), bytes({9})),
         image(2, 2, F::Gray, {9, 0, 0, 0})});
    {
        // A flat colour keeps JPEG loss within the tolerance of 2 given below.
        RasterImage rgb = image(8, 8, F::RGB, std::vector<uint8_t>(8 * 8 * 3, 0));
        // The comma expression sets all three channels of one pixel on each step.
        for (size_t i = 0; i < rgb.pixels.size(); i += 3)
            rgb.pixels[i] = 200, rgb.pixels[i + 1] = 100, rgb.pixels[i + 2] = 50;
        // Encoded at quality 0.95; both DCT cases use these same bytes.
        std::string jpeg = *platform::encodeJpeg(rgb, 0.95);
        cases.push_back(
            {"DCT RGB",
             stream(dict("/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                         "/Filter /DCTDecode"),
                    jpeg),
             rgb, 2});
        // Flate in front of DCT: the generic filter is undone, the codec kept.
        cases.push_back(
            {"Flate then DCT",
             stream(dict("/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                         "/Filter [/FlateDecode /DCTDecode]"),
                    fixtures::flateEncode(jpeg)),
             rgb, 2});
    }
    return cases;
}

// Each case gets its own PDF holding one image named Im0. It is decoded with no extra colour-space
// resources and with the case's stencil colour.
TEST(QVPDFUtilitiesImage, SamplesColourSpacesAndMasksGiveTheExpectedPixels) {
    for (const PixelCase& c : pixelCases()) {
        SCOPED_TRACE(c.name);
        ImagePdf pdf = makeImagePdf({{"Im0", c.make}});
        ASSERT_TRUE(pdf.document);
        auto decoded =
            QVPDFUtilities::decodePDFImage(pdf.image("Im0"), std::nullopt, c.stencilColor);
        ASSERT_TRUE(decoded);
        // Any negative result fails here, and the decoded size and format are printed to show what
        // came back.
        int diff = maxDifference(*decoded, c.expected);
        EXPECT_GE(diff, 0) << decoded->width << "x" << decoded->height << " format "
                           << int(decoded->format);
        EXPECT_LE(diff, c.tolerance);
        // On a mismatch every decoded byte is dumped, so it can be compared with the expected
        // table.
        if (diff > c.tolerance) {
            std::string got;
            for (uint8_t v : decoded->pixels)
                got += std::to_string(v) + " ";
            ADD_FAILURE() << "pixels: " << got;
        }
    }
}

// An image whose colour space cannot be built, or whose geometry is absurd,
// is skipped: never read as RGB past its data.
// Each is skipped with the cause the user is told after "is left out: ".
TEST(QVPDFUtilitiesImage, UnknowableImagesAreSkipped) {
    // reason must equal fault.reason() exactly, which is the text the user sees after "is left
    // out: ".
    struct Case {
        const char* name;
        std::string dict;
        std::string data;
        const char* reason;
    } cases[] = {
        {"unknown colour-space name",
         dict("/Width 4 /Height 1 /BitsPerComponent 8 /ColorSpace /CS0"), bytes({1, 2, 3, 4}),
         "a colour space that cannot be read"},
        {"no colour space", dict("/Width 4 /Height 1 /BitsPerComponent 8"), bytes({1, 2, 3, 4}),
         "no colour space"},
        {"ICC with 2 components and no alternate", "", "", "a colour space that cannot be read"},
        {"100000 x 100000", dict("/Width 100000 /Height 100000 /BitsPerComponent 8 /ColorSpace /G"),
         bytes({1}), "too large"},
        {"negative width", dict("/Width -3 /Height 1 /BitsPerComponent 8 /ColorSpace /G"),
         bytes({1}), "no valid width and height"},
        {"no height", dict("/Width 3 /BitsPerComponent 8 /ColorSpace /G"), bytes({1}),
         "no valid width and height"},
        {"bits per component 3", dict("/Width 1 /Height 1 /BitsPerComponent 3 /ColorSpace /G"),
         bytes({1}), "3 bits per component (only 1, 2, 4, 8 or 16 are read)"},
        {"no bits per component", dict("/Width 1 /Height 1 /ColorSpace /G"), bytes({1}),
         "no bits per component"},
        {"unknown filter",
         dict("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /G /Filter /NoSuchDecode"),
         bytes({1}), "data in the unsupported encoding /NoSuchDecode"},
        {"damaged JPEG",
         dict("/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
              "/Filter /DCTDecode"),
         "\xFF\xD8\xFF garbage", "damaged JPEG data"},
        {"damaged JPEG 2000",
         dict("/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
              "/Filter /JPXDecode"),
         "garbage", "damaged JPEG 2000 data"},
        {"damaged JBIG2",
         dict("/Width 8 /Height 8 /BitsPerComponent 1 /ColorSpace /DeviceGray "
              "/Filter /JBIG2Decode"),
         "garbage", "damaged JBIG2 data"},
        {"predictor rows wider than the image",
         dict("/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter "
              "/FlateDecode /DecodeParms << /Predictor 15 /Colors 3 /Columns 700000000 >>"),
         fixtures::flateEncode(std::string(8 * 25, '\0')),
         "damaged data (its decode parameters declare rows wider than the image)"},
        {"JPEG of three components in a gray space",
         dict("/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceGray "
              "/Filter /DCTDecode"),
         *platform::encodeJpeg(
             image(8, 8, platform::RasterImage::Format::RGB, std::vector<uint8_t>(8 * 8 * 3, 90)),
             0.9),
         "a colour space that does not fit its data"},
    };
    // Each case builds its own single-image PDF and expects the decode to fail with its own
    // reason.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty dict selects the ICC N 2 case, whose profile stream must first be added to the
        // builder so that its text can be put into /ColorSpace.
        auto make =
            c.dict.empty()
                ? std::function<std::string(fixtures::PdfBuilder&)>([](fixtures::PdfBuilder& b) {
                      std::string icc = b.addStream("<< /N 2 >>", "x");
                      return b.addStream(dict("/Width 1 /Height 1 /BitsPerComponent 8 "
                                              "/ColorSpace [/ICCBased " +
                                              icc + "]"),
                                         bytes({1, 2}));
                  })
                : stream(c.dict, c.data);
        ImagePdf pdf = makeImagePdf({{"Im0", make}});
        QVPDFImageFault fault;
        // A failed decode returns an empty result and fills fault; the stencil colour plays no
        // part in these cases.
        EXPECT_FALSE(QVPDFUtilities::decodePDFImage(pdf.image("Im0"), std::nullopt, {}, &fault));
        EXPECT_EQ(fault.reason(), c.reason);
    }
}

// A name that is not a device space is resolved in the /ColorSpace resources
// handed in (inline images name their spaces that way).
TEST(QVPDFUtilitiesImage, ColourSpaceNamesResolveInTheResources) {
    // On its own, /CS0 is the unknown-name failure of the previous test; here it must be resolved
    // through the dictionary handed in.
    ImagePdf pdf = makeImagePdf(
        {{"Im0",
          stream(dict("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /CS0"), bytes({1}))}});
    fixtures::PdfBuilder b;
    // The page's own resources hold no /ColorSpace; build one in another file.
    fixtures::PageSpec page;
    page.resources = "<< /ColorSpace << /CS0 [/Indexed /DeviceRGB 1 <000000 0A141E>] >> >>";
    b.addPage(page);
    auto other = platform::PdfDocument::openFromMemory(b.build(), "cs");
    // The path runs from page 1's /Resources to its /ColorSpace dictionary, which holds /CS0.
    auto colorSpaces =
        other->page(1)->dictionary().getDictionary("Resources")->getDictionary("ColorSpace");
    // Sample 1 picks the table's second entry, which the expected pixel gives as 10, 20, 30.
    auto decoded = QVPDFUtilities::decodePDFImage(pdf.image("Im0"), colorSpaces);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(maxDifference(*decoded, image(1, 1, F::RGB, {10, 20, 30})), 0);
}

// A JPEG 2000 whose header carries a palette of its own, drawn under an
// /Indexed colour space: the PDF's space rules, its one component being the
// index into the PDF's lookup table (a journal's pictures that were left out
// because the JP2 palette gave them three or four components). Without
// /ColorSpace the JP2's own palette gives the colours.
TEST(QVPDFUtilitiesImage, Jpeg2000WithItsOwnPaletteUnderAnIndexedSpaceTakesThePdfsPalette) {
    // 32 x 32 indexes, one quadrant each of 0 to 3.
    std::vector<uint8_t> indexes(32 * 32);
    // The index is 1 for the right half plus 2 for the bottom half: top-left 0, top-right 1,
    // bottom-left 2, bottom-right 3.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            indexes[size_t(y * 32 + x)] = uint8_t((x >= 16 ? 1 : 0) + (y >= 16 ? 2 : 0));
    // A one-component JPEG 2000 of the raw indexes, used on its own and as the base that the
    // palette boxes are added to.
    const auto plain = platform::encodeJpeg2000(image(32, 32, F::Gray, indexes));
    ASSERT_TRUE(plain);
    const std::vector<std::array<unsigned char, 3>> own = {
        {{200, 0, 0}}, {{0, 160, 0}}, {{0, 0, 220}}, {{240, 240, 0}}};
    const std::string inside = fixtures::jp2WithPalette(*plain, own);
    // Going by the case names, true places the component mapping after the header rather than
    // inside it.
    const std::string after = fixtures::jp2WithPalette(*plain, own, true);
    ASSERT_FALSE(inside.empty());
    ASSERT_FALSE(after.empty());
    // Expands the index grid through a palette into the RGB picture that a case expects.
    auto picture = [&](const std::vector<std::array<unsigned char, 3>>& palette) {
        std::vector<uint8_t> rgb;
        for (uint8_t i : indexes)
            rgb.insert(rgb.end(), palette[i].begin(), palette[i].end());
        return image(32, 32, F::RGB, rgb);
    };
    // The colours the expected picture takes when the PDF's otherSpace table must win over the
    // JP2's own palette.
    const std::vector<std::array<unsigned char, 3>> pdfs = {
        {{0, 0, 0}}, {{255, 0, 255}}, {{0, 255, 255}}, {{128, 128, 128}}};
    const std::string sameSpace = "[/Indexed /DeviceRGB 3 <C80000 00A000 0000DC F0F000>]";
    const std::string otherSpace = "[/Indexed /DeviceRGB 3 <000000 FF00FF 00FFFF 808080>]";
    // An empty colorSpace leaves /ColorSpace out of the dictionary, so the JP2's own palette must
    // supply the colours.
    const struct {
        const char* name;
        std::string data, colorSpace;
        RasterImage expected;
    } cases[] = {
        {"no palette of its own", *plain, sameSpace, picture(own)},
        {"palette and mapping in the header", inside, sameSpace, picture(own)},
        {"the mapping after the header", after, sameSpace, picture(own)},
        {"the PDF's palette, not the JP2's", inside, otherSpace, picture(pdfs)},
        {"the JP2's palette without /ColorSpace", inside, "", picture(own)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePdf pdf = makeImagePdf(
            {{"Im0", stream(dict("/Width 32 /Height 32 /BitsPerComponent 8 /Filter /JPXDecode" +
                                 (c.colorSpace.empty() ? "" : " /ColorSpace " + c.colorSpace)),
                            c.data)}});
        QVPDFImageFault fault;
        auto decoded = QVPDFUtilities::decodePDFImage(pdf.image("Im0"), std::nullopt, {}, &fault);
        ASSERT_TRUE(decoded) << fault.reason();
        // An exact match is required: an index decoded one off would pick a wrong palette colour.
        EXPECT_EQ(maxDifference(*decoded, c.expected), 0);
    }
}

} // namespace
