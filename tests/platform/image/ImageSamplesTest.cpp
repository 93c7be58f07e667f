// Samples to pixels: samples given up to the conversion become the pixels in
// their own buffer wherever a pixel takes no more bytes than its samples, and
// read exactly as a copy would read them; other layouts are copied.
#include "platform/image/ImageSamples.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using platform::ImageColorSpace;
using platform::SampleLayout;

// Each case runs the same bytes through both overloads: a std::string copy, whose image is the
// reference, and a moved vector, whose pixels must match and must keep its buffer exactly when
// inPlace is set.
TEST(ImageSamples, SamplesGivenUpBecomeThePixelsInPlace) {
    const auto gray = ImageColorSpace::deviceGray();
    const auto rgb = ImageColorSpace::deviceRGB();
    const auto cmyk = ImageColorSpace::deviceCMYK();
    const auto palette =
        ImageColorSpace::indexed(rgb, 1, std::string("\x10\x20\x30\xF0\xE0\xD0", 6));
    struct Case {
        const char* name;
        std::shared_ptr<const ImageColorSpace> space;
        SampleLayout layout;
        std::vector<double> decode;
        size_t dataBytes; // fewer than the layout needs: padded with zeros
        bool inPlace;
    };
    // Byte counts follow the layout read as width, height, bits per sample and samples per pixel:
    // 5 × 3 × 3 = 45 for rgb 8, and five 4-bit samples round up to 3 bytes a row, 6 in all.
    const Case cases[] = {
        {"rgb 8", rgb, {5, 3, 8, 3}, {}, 45, true},
        {"rgb 8 inverted, short data", rgb, {5, 3, 8, 3}, {1, 0, 0, 1, 1, 0}, 20, true},
        {"rgb 16", rgb, {4, 2, 16, 3}, {}, 48, true},
        {"cmyk 8", cmyk, {3, 3, 8, 4}, {}, 36, true},
        {"gray 8", gray, {7, 2, 8, 1}, {}, 14, true},
        {"gray 16", gray, {3, 3, 16, 1}, {}, 18, true},
        {"gray 4 (packed)", gray, {5, 2, 4, 1}, {}, 6, false},
        {"indexed 8 (a sample makes three bytes)", palette, {4, 2, 8, 1}, {}, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.space);
        std::vector<uint8_t> samples(c.dataBytes);
        // Bytes step by 37 and wrap modulo 256, so neighbouring samples differ.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = uint8_t(i * 37 + 11);
        // Masking with 1 keeps every index at 0 or 1, inside the two three-byte entries of the
        // six-byte table.
        if (c.space == palette)
            for (uint8_t& v : samples)
                v &= 1;
        const std::string copy(samples.begin(), samples.end());
        auto expected = platform::imageFromSamples(copy, c.layout, *c.space, c.decode);
        ASSERT_TRUE(expected);
        // Room for the whole layout lets short data be padded without moving the buffer, so the
        // pointer taken next still names the storage the image may keep.
        samples.reserve(c.layout.dataBytes());
        const uint8_t* buffer = samples.data();
        auto image = platform::imageFromSamples(std::move(samples), c.layout, *c.space, c.decode);
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->isValid());
        EXPECT_EQ(image->format, expected->format);
        EXPECT_EQ(image->pixels, expected->pixels);
        EXPECT_EQ(image->pixels.data() == buffer, c.inPlace);
    }
}

// Samples per pixel that don't match RGB, a zero dimension and 5 bits per sample each give no
// image.
TEST(ImageSamples, SamplesGivenUpOfTheWrongShapeMakeNoImage) {
    const auto rgb = ImageColorSpace::deviceRGB();
    EXPECT_FALSE(platform::imageFromSamples(std::vector<uint8_t>(12), {2, 2, 8, 1}, *rgb, {}));
    EXPECT_FALSE(platform::imageFromSamples(std::vector<uint8_t>(12), {0, 2, 8, 3}, *rgb, {}));
    EXPECT_FALSE(platform::imageFromSamples(std::vector<uint8_t>(12), {2, 2, 5, 3}, *rgb, {}));
}

} // namespace
