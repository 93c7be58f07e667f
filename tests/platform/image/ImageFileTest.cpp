// Encoding and decoding image files: PNG, JPEG and JPEG 2000 round trips,
// resolution, and data that is not an image, damaged, or declares a size no
// one should allocate.
#include "platform/image/Bitmap.h"
#include "platform/image/ImageFile.h"
#include "platform/image/Jpeg2000Codec.h"
#include "platform/image/JpegCodec.h"
#include "platform/image/PngCodec.h"
#include "platform/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csetjmp>
#include <png.h>

using platform::ImageFileType;
using platform::RasterImage;
using F = RasterImage::Format;

namespace {

RasterImage pattern(int w, int h, F format) {
    RasterImage image = RasterImage::make(w, h, format);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = uint8_t((i * 37 + i / 7) % 256);
    return image;
}

int maxDifference(const RasterImage& a, const RasterImage& b) {
    if (a.width != b.width || a.height != b.height || a.format != b.format)
        return -1;
    int worst = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return worst;
}

TEST(ImageFile, LosslessFormatsRoundTripEveryPixelFormat) {
    for (F format : {F::Gray, F::GrayAlpha, F::RGB, F::RGBA}) {
        for (ImageFileType type : {ImageFileType::PNG, ImageFileType::JPEG2000}) {
            SCOPED_TRACE(int(format) * 10 + int(type));
            RasterImage image = pattern(13, 7, format);
            auto bytes = platform::encodeImage(image, type, 72, 72, 1.0);
            ASSERT_TRUE(bytes);
            EXPECT_EQ(platform::imageFileTypeOfData(*bytes), type);
            auto back = platform::decodeImageData(*bytes);
            ASSERT_TRUE(back);
            EXPECT_EQ(maxDifference(*back, image), 0);
        }
    }
}

/// The image as libpng writes it with its own choice of every row's filter
/// (all five tried), as encodePng writes it otherwise: the reference bytes.
std::string referencePng(const RasterImage& image, double dpi) {
    struct Out {
        std::string bytes;
    } out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<Out*>(png_get_io_ptr(p))->bytes.append(reinterpret_cast<char*>(data),
                                                                length);
        },
        [](png_structp) {});
    const int types[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                         PNG_COLOR_TYPE_RGB_ALPHA};
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 types[image.channels() - 1], PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const auto perMetre = png_uint_32(std::lround(dpi / 0.0254));
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, image.row(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out.bytes;
}

TEST(ImageFile, PngRowFiltersAreLibpngsOwnChoice) {
    // Contents that make each filter win somewhere: blank bands (none),
    // horizontal ramps (sub), vertical stripes (up), smooth fields (average,
    // Paeth), noise, rows whose filters weigh alike (ties), and sparse marks
    // on wide blank rows (at their ends, and pairs ending on a word's edge).
    const auto drawing = [](int w, int h, F format, int kind) {
        RasterImage image = RasterImage::make(w, h, format);
        const int c = image.channels();
        uint32_t noise = 12345;
        for (int y = 0; y < h; ++y) {
            uint8_t* row = image.row(y);
            for (int x = 0; x < w; ++x) {
                for (int k = 0; k < c; ++k) {
                    noise = noise * 1103515245u + 12345u;
                    int v = 0;
                    switch (kind) {
                    case 0: // marks on a blank page
                        v = (y % 9 < 2 && x % 13 < 5) ? 40 + 20 * k : 0;
                        break;
                    case 1:
                        v = x * 3 + k;
                        break;
                    case 2:
                        v = (x % 7) * 30 + k * 11;
                        break;
                    case 3:
                        v = (x * x + y * y * 2 + k * 5) / 7;
                        break;
                    case 4:
                        v = int(noise >> 24);
                        break;
                    case 5:
                        v = ((x / 3 + y / 2) % 2) * 255;
                        break;
                    default:
                        // Pairs of like pixels ending on an eight-byte edge
                        // under a blank row, where Sub weighs as much as
                        // None only when the byte after the pair counts.
                        if (y % 3 == 1 && x % 16 >= 6 && x % 16 < 8)
                            v = 50 + y % 7;
                        else if (x == 0 || x == w - 1 || (x * 7 + y * 3) % 61 == 0)
                            v = int(noise >> 25) + 1;
                        break;
                    }
                    row[x * c + k] = uint8_t(v);
                }
            }
        }
        return image;
    };
    for (F format : {F::Gray, F::GrayAlpha, F::RGB, F::RGBA}) {
        for (int kind = 0; kind < 7; ++kind) {
            for (auto [w, h] : {std::pair{37, 23}, std::pair{1, 9}, std::pair{9, 1},
                                std::pair{2, 2}, std::pair{203, 15}}) {
                SCOPED_TRACE(::testing::Message() << int(format) << " kind " << kind << " " << w
                                                  << "x" << h);
                const RasterImage image = drawing(w, h, format, kind);
                const auto bytes = platform::encodePng(image, 96, 96);
                ASSERT_TRUE(bytes);
                EXPECT_EQ(*bytes, referencePng(image, 96));
                const auto back = platform::decodePng(*bytes);
                ASSERT_TRUE(back);
                EXPECT_EQ(maxDifference(*back, image), 0);
            }
        }
    }
}

TEST(ImageFile, PngCarriesTheResolutionAndJpegDropsAlpha) {
    auto png = platform::encodePng(pattern(2, 2, F::RGB), 72, 144);
    ASSERT_TRUE(png);
    // pHYs: 2835 and 5669 pixels per metre, unit metre.
    const std::string phys("pHYs\x00\x00\x0B\x13\x00\x00\x16\x25\x01", 13);
    EXPECT_NE(png->find(phys), std::string::npos);

    RasterImage smooth = RasterImage::make(16, 16, F::RGBA);
    for (size_t i = 0; i < smooth.pixels.size(); i += 4)
        smooth.pixels[i] = 200, smooth.pixels[i + 1] = 100, smooth.pixels[i + 2] = 50,
        smooth.pixels[i + 3] = 7;
    auto jpeg = platform::encodeImage(smooth, ImageFileType::JPEG, 72, 72, 0.92);
    ASSERT_TRUE(jpeg);
    auto info = platform::readJpegInfo(*jpeg);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->components, 3);
    auto back = platform::decodeImageData(*jpeg);
    ASSERT_TRUE(back);
    EXPECT_LE(maxDifference(*back, smooth.converted(F::RGB)), 2);
}

TEST(ImageFile, Jpeg2000KeepsAlphaAndBareCodestreamsAreRecognised) {
    RasterImage image = pattern(9, 5, F::GrayAlpha);
    auto jp2 = platform::encodeJpeg2000(image);
    ASSERT_TRUE(jp2);
    EXPECT_TRUE(platform::isJp2Data(*jp2));
    auto decoded = platform::decodeJpeg2000(*jp2);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->hasAlpha);
    EXPECT_EQ(decoded->colorComponents, 1);
    EXPECT_EQ(decoded->colorSpace, platform::DecodedJpeg2000::ColorSpace::Gray);
    // The codestream alone (after the JP2 boxes) decodes too; without the
    // boxes the second of two components is taken for alpha.
    size_t soc = jp2->find("\xFF\x4F\xFF\x51");
    ASSERT_NE(soc, std::string::npos);
    auto bare = platform::decodeImageData(jp2->substr(soc));
    ASSERT_TRUE(bare);
    EXPECT_EQ(maxDifference(*bare, image), 0);
}

TEST(ImageFile, BadDataIsRefusedWithoutCrashing) {
    RasterImage image = pattern(40, 30, F::RGB);
    std::string png = *platform::encodePng(image);
    std::string jpeg = *platform::encodeJpeg(image, 0.9);
    std::string jp2 = *platform::encodeJpeg2000(image);
    // A JPEG header declaring 60000 x 60000 pixels: refused before decoding.
    std::string huge = jpeg;
    size_t sof = huge.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    huge[sof + 5] = char(0xEA), huge[sof + 6] = char(0x60);
    huge[sof + 7] = char(0xEA), huge[sof + 8] = char(0x60);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "hello, not an image"},
        {"PNG cut in half", png.substr(0, png.size() / 2)},
        {"PNG signature only", png.substr(0, 8)},
        {"JPEG signature only", jpeg.substr(0, 3)},
        {"JPEG 2000 cut short", jp2.substr(0, 60)},
        {"JPEG of 60000 x 60000", huge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(platform::decodeImageData(c.bytes));
    }
    // A JPEG cut after its header still gives its rows (gray where data is missing).
    auto cut = platform::decodeJpeg(jpeg.substr(0, jpeg.size() * 2 / 3));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->width, 40);
    EXPECT_EQ(cut->height, 30);
    EXPECT_FALSE(platform::encodeImage(RasterImage{}, ImageFileType::PNG, 72, 72, 1));
}

// Damaged files of each kind: bytes changed at pseudo-random places and cut
// short. Whatever the decoders make of them, they answer without crashing.
TEST(ImageFile, DamagedDataNeverCrashes) {
    RasterImage image = pattern(24, 16, F::RGBA);
    std::vector<std::string> files = {*platform::encodePng(image),
                                      *platform::encodeJpeg(image, 0.8),
                                      *platform::encodeJpeg2000(image)};
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    int decoded = 0;
    for (const std::string& file : files) {
        for (int round = 0; round < 150; ++round) {
            std::string damaged = file;
            for (int k = 0; k < 1 + round % 4; ++k)
                damaged[next() % damaged.size()] = char(next() >> 16);
            if (round % 5 == 0)
                damaged.resize(next() % damaged.size());
            if (platform::decodeImageData(damaged))
                ++decoded;
        }
    }
    // Some damage is harmless (JPEG pixels, PNG ancillary bits); most is not.
    EXPECT_GT(decoded, 0);
}

} // namespace

namespace {

/// The colour type byte of a PNG's header and its bit depth.
std::pair<int, int> pngKind(const std::string& png) {
    return {static_cast<unsigned char>(png[25]), static_cast<unsigned char>(png[24])};
}

} // namespace

TEST(ImageFile, CompactPngKeepsEveryPixelInTheSmallestForm) {
    // Colour type: 3 palette, 0 grey, 4 grey + alpha, 2 RGB, 6 RGBA.
    auto fill = [](F format, int colours, bool grey, bool opaque) {
        RasterImage image = RasterImage::make(37, 11, format);
        const int c = image.channels();
        for (size_t p = 0; p * c < image.pixels.size(); ++p) {
            const int v = int((p * 7919) % size_t(colours));
            uint8_t* px = image.pixels.data() + p * c;
            px[0] = uint8_t(v);
            if (c >= 3)
                px[1] = grey ? uint8_t(v) : uint8_t(v / 2), px[2] = grey ? uint8_t(v) : uint8_t(255 - v);
            if (image.hasAlpha())
                px[c - 1] = opaque ? 255 : v < 256 ? uint8_t(200 - v % 3) : 100;
        }
        return image;
    };
    struct Case {
        const char* name;
        RasterImage image;
        int colourType, bitDepth;
    } cases[] = {
        {"two colours", fill(F::RGBA, 2, false, false), 3, 1},
        {"four colours", fill(F::RGB, 4, false, true), 3, 2},
        {"sixteen", fill(F::RGBA, 16, false, false), 3, 4},
        {"256 with alpha", fill(F::RGBA, 256, false, false), 3, 8},
        {"grey of many levels, opaque", fill(F::GrayAlpha, 256, true, true), 3, 8},
        {"RGB in grey of 256+ levels", [&] {
             RasterImage i = fill(F::RGB, 256, true, true);
             i.pixels[0] = 1, i.pixels[1] = 1, i.pixels[2] = 1; // still grey, 256 levels
             return i;
         }(), 3, 8},
        {"grey with alpha, past 256", fill(F::RGBA, 300, true, false), 4, 8},
        {"colour past 256, opaque", fill(F::RGBA, 300, false, true), 2, 8},
        {"colour past 256 with alpha", fill(F::RGBA, 300, false, false), 6, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto png = platform::encodePngCompact(c.image, 72, 144);
        ASSERT_TRUE(png);
        EXPECT_EQ(pngKind(*png), std::make_pair(c.colourType, c.bitDepth));
        const std::string phys("pHYs\x00\x00\x0B\x13\x00\x00\x16\x25\x01", 13);
        EXPECT_NE(png->find(phys), std::string::npos);
        auto back = platform::decodePng(*png);
        ASSERT_TRUE(back);
        EXPECT_EQ(maxDifference(back->converted(F::RGBA), c.image.converted(F::RGBA)), 0);
    }
    EXPECT_FALSE(platform::encodePngCompact(RasterImage()));
}

// A drawing made a picture, as the writers render one: mostly blank, with
// anti-aliased curves in colours and a half-transparent fill, so that its edge
// pixels carry thousands of colours with alpha between 0 and 255; and the
// same drawing in greys (grey with alpha) and in two flat colours
// without anti-aliasing (a palette). Each decodes to exactly the pixels drawn.
TEST(ImageFile, CompactPngOfRenderedDrawingsKeepsEveryPixel) {
    auto drawing = [](int kind) {
        auto bitmap = platform::Bitmap::create(620, 410);
        platform::Path curve;
        curve.moveTo({20, 30});
        curve.curveTo({200, 400}, {400, -100}, {600, 380});
        platform::Path box;
        box.addRect({{100, 100}, {150.5, 80.25}});
        platform::Bitmap::StrokeStyle thin;
        thin.width = 1.3;
        if (kind == 0) {
            bitmap->strokePath(curve, thin, {230, 85, 13, 255});
            bitmap->fillPath(box, false, {30, 60, 200, 128});
            thin.dashes = {4, 3};
            bitmap->strokePath(box, thin, {0, 128, 0, 200});
        } else if (kind == 1) {
            bitmap->strokePath(curve, thin, {0, 0, 0, 255});
            bitmap->fillPath(box, false, {120, 120, 120, 90});
            bitmap->strokePath(box, thin, {200, 200, 200, 255});
        } else {
            bitmap->fillRect({{10, 10}, {50, 50}}, 200, 20, 20);
            bitmap->fillRect({{300, 200}, {100, 30}}, 20, 20, 200, 255);
        }
        return bitmap->image();
    };
    const std::pair<int, int> kinds[] = {{6, 8}, {4, 8}, {3, 2}}; // RGBA, grey + alpha, palette
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        const RasterImage image = drawing(kind);
        ASSERT_TRUE(image.isValid());
        auto png = platform::encodePngCompact(image, 200, 200);
        ASSERT_TRUE(png);
        EXPECT_EQ(pngKind(*png), kinds[kind]);
        auto back = platform::decodePng(*png);
        ASSERT_TRUE(back);
        EXPECT_EQ(maxDifference(back->converted(F::RGBA), image), 0);
        // Smaller than the general encoder's RGBA file of the same pixels.
        EXPECT_LT(png->size(), platform::encodePng(image, 200, 200)->size());
    }
}
