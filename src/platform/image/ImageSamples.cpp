/*
 * Turns the packed samples of an image into 8-bit gray or RGB pixels and derives related planes
 * from them. Every reader takes samples row by row through sampleAt and treats data shorter than
 * the layout as padded with zeros, so truncated streams still decode. imageFromSamples completes
 * the decode array from the colour space's defaults and hands the bytes to convertSamples, which
 * picks a single-table, per-channel-table or cached per-pixel path. scaledImageFromSamples decodes
 * one band of source rows per target row and box-averages it, so only one band of decoded pixels
 * exists at a time. The remaining functions build 1-bit, gray, colour-key alpha and
 * nearest-neighbour scaled planes.
 */
#include "platform/image/ImageSamples.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace platform {

namespace {

// Samples are packed high bits first: with 2 bits, k = 5 lies in byte 1 at shift 6 - 2 * 1 = 4.
// Any other bits value is read as 16-bit, two bytes with the high byte first; the layouts reaching
// it here are first checked to be 1, 2, 4, 8 or 16 bits.
inline uint32_t sampleAt(const uint8_t* row, size_t k, int bits) {
    switch (bits) {
    case 1:
        return (row[k >> 3] >> (7 - (k & 7))) & 1u;
    case 2:
        return (row[k >> 2] >> (6 - 2 * (k & 3))) & 3u;
    case 4:
        return (row[k >> 1] >> ((k & 1) ? 0 : 4)) & 15u;
    case 8:
        return row[k];
    default:
        return (uint32_t(row[2 * k]) << 8) | row[2 * k + 1];
    }
}

/// The data, or a zero-padded copy of it when it is shorter than the layout needs.
class PaddedData {
public:
    // Data that is long enough is borrowed, not copied, so the view must outlive this object; only
    // short data is copied into a zeroed buffer of exactly `needed` bytes.
    PaddedData(std::string_view data, size_t needed) {
        if (data.size() >= needed) {
            bytes_ = reinterpret_cast<const uint8_t*>(data.data());
        } else {
            padded_.assign(needed, 0);
            std::memcpy(padded_.data(), data.data(), data.size());
            bytes_ = padded_.data();
        }
    }
    const uint8_t* bytes() const { return bytes_; }

private:
    std::vector<uint8_t> padded_;
    const uint8_t* bytes_ = nullptr;
};

// Lab's L* is fixed at 0..100, while its a* and b* take pairs 0 and 1 of range(); ICC-based spaces
// take pair i of range(), which must hold two values per component. Every other kind decodes to
// 0..1.
std::array<double, 2> componentRange(const ImageColorSpace& space, int i) {
    const auto& r = space.range();
    switch (space.kind()) {
    case ImageColorSpace::Kind::Lab:
        if (i == 0)
            return {0, 100};
        return {r[2 * (i - 1)], r[2 * (i - 1) + 1]};
    case ImageColorSpace::Kind::ICCBased:
        return {r[2 * i], r[2 * i + 1]};
    default:
        return {0, 1};
    }
}

} // namespace

namespace {

// Accepts 1..32 components and the five sample depths; size limits are checked separately.
bool hasSampleFormat(const SampleLayout& layout) {
    const int bits = layout.bitsPerComponent;
    return layout.components >= 1 && layout.components <= 32 &&
           (bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16);
}

} // namespace

bool SampleLayout::isValid() const {
    return isAcceptableImageSize(width, height) && hasSampleFormat(*this);
}

// A layout too large to decode as one image may still be a downscaling source, as long as each
// side and the packed byte count stay within the limits.
bool SampleLayout::isScalableSource() const {
    if (isValid())
        return true;
    // Each side within the pixel limit keeps the byte count below 2^61.
    return hasSampleFormat(*this) && width > 0 && height > 0 &&
           uint64_t(width) <= kMaxImagePixels && uint64_t(height) <= kMaxImagePixels &&
           uint64_t(dataBytes()) <= kMaxImageBytes;
}

// An indexed space decodes samples straight to indices 0..2^bits - 1, e.g. 0..255 at 8 bits;
// clamping bits to 1..16 keeps the shift defined.
std::vector<double> defaultDecodeArray(const ImageColorSpace& space, int bitsPerComponent) {
    if (space.kind() == ImageColorSpace::Kind::Indexed)
        return {0, double((1u << std::clamp(bitsPerComponent, 1, 16)) - 1)};
    std::vector<double> decode;
    for (int i = 0; i < space.numberOfComponents(); ++i) {
        auto r = componentRange(space, i);
        decode.push_back(r[0]);
        decode.push_back(r[1]);
    }
    return decode;
}

namespace {

/// The decode array completed from the space's default.
std::vector<double> completedDecode(const ImageColorSpace& space, int bitsPerComponent,
                                    const std::vector<double>& decodeIn) {
    // Entries that are missing from the given array, or not finite, keep their defaults, so a
    // short or damaged decode array still yields a full one of 2n entries.
    std::vector<double> decode = defaultDecodeArray(space, bitsPerComponent);
    for (size_t i = 0; i < decode.size() && i < decodeIn.size(); ++i)
        if (std::isfinite(decodeIn[i]))
            decode[i] = decodeIn[i];
    return decode;
}

/// Converts the samples (as many bytes as the layout needs) to pixels of one
/// byte (gray) or three (RGB), packed row after row from `pixels`. Each
/// pixel's samples are read before its pixel is written, so `pixels` may be
/// `source` itself when a pixel takes no more bytes than its samples.
void convertSamples(const uint8_t* source, uint8_t* pixels, const SampleLayout& layout,
                    const ImageColorSpace& space, const std::vector<double>& decode, bool gray) {
    const int n = layout.components;
    const size_t rowBytes = layout.rowBytes();
    const size_t pixelRowBytes = size_t(layout.width) * (gray ? 1 : 3);
    const double maxSample = layout.maxSample();
    const int bits = layout.bitsPerComponent;

    // Maps a sample linearly onto [lo, hi]: with decode 0..1 and 4 bits, sample 5 gives 5 / 15 ≈
    // 0.333. A decode pair given high to low inverts the image.
    auto decoded = [&](int component, uint32_t sample) {
        double lo = decode[2 * component], hi = decode[2 * component + 1];
        return lo + sample * (hi - lo) / maxSample;
    };

    // With one component there are at most 65536 possible samples (at 16 bits), so a table indexed
    // by the raw sample replaces one toRGB call per pixel.
    if (n == 1) {
        // Every possible sample converted once.
        const size_t entries = size_t(layout.maxSample()) + 1;
        std::vector<std::array<uint8_t, 3>> table(entries);
        for (size_t s = 0; s < entries; ++s) {
            double v = decoded(0, uint32_t(s));
            space.toRGB(&v, table[s].data());
        }
        for (int y = 0; y < layout.height; ++y) {
            const uint8_t* row = source + size_t(y) * rowBytes;
            uint8_t* out = pixels + size_t(y) * pixelRowBytes;
            for (int x = 0; x < layout.width; ++x) {
                const auto& rgb = table[sampleAt(row, size_t(x), bits)];
                // isGrayOutput means red, green and blue are equal, so the red channel alone is
                // kept.
                if (gray) {
                    out[x] = rgb[0];
                } else {
                    std::memcpy(out + 3 * size_t(x), rgb.data(), 3);
                }
            }
        }
        return;
    }

    // Several components: per-component tables of decoded values, and a small
    // cache of converted pixels, since pictures repeat colours and the CMYK,
    // Lab and tint conversions are not cheap.
    const bool tabled = bits <= 8;
    // Decoded-value tables are built only up to 8 bits, at most 256 entries a component; 16-bit
    // samples are decoded pixel by pixel below.
    std::vector<std::vector<double>> values(tabled ? size_t(n) : 0);
    for (int c = 0; c < n && tabled; ++c) {
        values[c].resize(size_t(layout.maxSample()) + 1);
        for (uint32_t s = 0; s <= layout.maxSample(); ++s)
            values[c][s] = decoded(c, s);
    }
    // RGB spaces convert each channel on its own: a byte table a channel, and
    // nothing to do when every table is the identity and the pixels are the
    // samples themselves.
    const ImageColorSpace* own =
        space.kind() == ImageColorSpace::Kind::ICCBased && space.base() ? space.base().get()
                                                                        : &space;
    // This path treats each output channel as depending only on its own sample, for DeviceRGB and
    // CalRGB or an ICC space whose alternate is one of them. Each table entry converts a pixel
    // whose other two channels sit at their sample-0 values and keeps only its own channel.
    if (bits == 8 && n == 3 && !gray && own->numberOfComponents() == 3 &&
        (own->kind() == ImageColorSpace::Kind::DeviceRGB ||
         own->kind() == ImageColorSpace::Kind::CalRGB)) {
        std::array<std::array<uint8_t, 256>, 3> table{};
        bool identity = true;
        for (int c = 0; c < 3; ++c) {
            for (uint32_t v = 0; v < 256; ++v) {
                double pixel[3] = {values[0][0], values[1][0], values[2][0]};
                pixel[c] = values[c][v];
                uint8_t rgb[3];
                space.toRGB(pixel, rgb);
                table[c][v] = rgb[c];
                identity = identity && rgb[c] == v;
            }
        }
        // When no channel changes and the output is the source buffer, the samples already are the
        // pixels; with separate buffers the loop below still copies them.
        if (identity && source == pixels)
            return;
        for (int y = 0; y < layout.height; ++y) {
            const uint8_t* row = source + size_t(y) * rowBytes;
            uint8_t* out = pixels + size_t(y) * pixelRowBytes;
            // At 8 bits and three components a sample row and a pixel row share the same byte
            // layout, so x steps through both together.
            for (size_t x = 0; x < pixelRowBytes; x += 3) {
                out[x] = table[0][row[x]];
                out[x + 1] = table[1][row[x + 1]];
                out[x + 2] = table[2][row[x + 2]];
            }
        }
        return;
    }
    // A direct-mapped cache: a pixel's packed samples form the key, and the top 12 bits of the
    // multiplicative hash pick one of the 4096 slots, so a collision simply overwrites the slot.
    // The all-ones initial key can never equal a key of at most 63 bits, so empty slots never
    // match.
    constexpr size_t kCacheSize = 4096;
    struct CacheEntry {
        uint64_t key = ~uint64_t(0);
        std::array<uint8_t, 3> rgb{};
    };
    std::vector<CacheEntry> cache(kCacheSize);
    // Past 63 bits the shifted key would drop the leading samples and two colours could share a
    // key, so such pixels are always converted.
    const bool cacheable = n * bits <= 63;
    std::vector<uint32_t> samples(static_cast<size_t>(n));
    std::vector<double> pixel(static_cast<size_t>(n));
    for (int y = 0; y < layout.height; ++y) {
        const uint8_t* row = source + size_t(y) * rowBytes;
        uint8_t* out = pixels + size_t(y) * pixelRowBytes;
        for (int x = 0; x < layout.width; ++x) {
            uint64_t key = 0;
            for (int c = 0; c < n; ++c) {
                samples[c] = sampleAt(row, size_t(x) * n + c, bits);
                key = (key << bits) | samples[c];
            }
            uint8_t rgb[3];
            CacheEntry* entry = cacheable ? &cache[(key * 0x9E3779B97F4A7C15ull) >> 52] : nullptr;
            if (entry && entry->key == key) {
                std::memcpy(rgb, entry->rgb.data(), 3);
            } else {
                for (int c = 0; c < n; ++c)
                    pixel[c] = tabled ? values[c][samples[c]] : decoded(c, samples[c]);
                space.toRGB(pixel.data(), rgb);
                if (entry) {
                    entry->key = key;
                    std::memcpy(entry->rgb.data(), rgb, 3);
                }
            }
            if (gray)
                out[x] = rgb[0];
            else
                std::memcpy(out + 3 * size_t(x), rgb, 3);
        }
    }
}

} // namespace

// Fails when the layout is out of limits or its component count differs from the space's.
// Otherwise short data is zero-padded and the result is Gray when the space yields only grays, and
// RGB otherwise.
std::optional<RasterImage> imageFromSamples(std::string_view data, const SampleLayout& layout,
                                            const ImageColorSpace& space,
                                            const std::vector<double>& decodeIn) {
    if (!layout.isValid() || layout.components != space.numberOfComponents())
        return std::nullopt;
    const bool gray = space.isGrayOutput();
    RasterImage image = RasterImage::make(
        layout.width, layout.height, gray ? RasterImage::Format::Gray : RasterImage::Format::RGB);
    if (!image.isValid())
        return std::nullopt;
    PaddedData source(data, layout.dataBytes());
    convertSamples(source.bytes(), image.pixels.data(), layout, space,
                   completedDecode(space, layout.bitsPerComponent, decodeIn), gray);
    return image;
}

// Converts inside the caller's buffer when each pixel fits in its samples. At 8 bits, one
// component gives 1 byte, enough only for gray output; at 16 bits, three components give 6 bytes
// for 3 RGB bytes. Depths below 8 and every other case go to the copying overload.
std::optional<RasterImage> imageFromSamples(std::vector<uint8_t>&& data, const SampleLayout& layout,
                                            const ImageColorSpace& space,
                                            const std::vector<double>& decode) {
    if (!layout.isValid() || layout.components != space.numberOfComponents())
        return std::nullopt;
    const bool gray = space.isGrayOutput();
    const int channels = gray ? 1 : 3;
    if (layout.bitsPerComponent < 8 || channels > layout.components * (layout.bitsPerComponent / 8))
        return imageFromSamples(
            std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), layout,
            space, decode);
    // Short data reads as padded with zero bytes.
    data.resize(layout.dataBytes(), 0);
    // Each pixel row is no longer than its sample row and each pixel lies at or before its own
    // samples, so writing forward never overwrites samples still to be read.
    convertSamples(data.data(), data.data(), layout, space,
                   completedDecode(space, layout.bitsPerComponent, decode), gray);
    RasterImage image;
    image.width = layout.width;
    image.height = layout.height;
    image.format = gray ? RasterImage::Format::Gray : RasterImage::Format::RGB;
    // Cuts the buffer from the sample size down to the packed pixel size, keeping the converted
    // prefix.
    data.resize(size_t(layout.width) * size_t(layout.height) * size_t(channels));
    image.pixels = std::move(data);
    return image;
}

namespace {

/// First source index of each of `target` boxes over `source` items, and the
/// end of the last: box k covers [edges[k], edges[k + 1]), never empty while
/// target <= source.
std::vector<int> boxEdges(int source, int target) {
    // The 64-bit products keep k * source from overflowing: 10 source items over 3 boxes give
    // edges 0, 3, 6, 10.
    std::vector<int> edges(size_t(target) + 1);
    for (int k = 0; k <= target; ++k)
        edges[size_t(k)] = int(uint64_t(k) * uint64_t(source) / uint64_t(target));
    return edges;
}

// Only shrinking is accepted, which keeps every box non-empty.
bool isDownscale(const SampleLayout& layout, int newWidth, int newHeight) {
    return layout.isScalableSource() && isAcceptableImageSize(newWidth, newHeight) &&
           newWidth <= layout.width && newHeight <= layout.height;
}

} // namespace

// Box-filter downscale: for each target row, the band of source rows it covers is decoded in full
// through imageFromSamples. Each source pixel is added into its target column, and each sum is
// then divided, with rounding, by the box's area.
std::optional<RasterImage> scaledImageFromSamples(std::string_view data, const SampleLayout& layout,
                                                  const ImageColorSpace& space,
                                                  const std::vector<double>& decode, int newWidth,
                                                  int newHeight) {
    if (!isDownscale(layout, newWidth, newHeight) ||
        layout.components != space.numberOfComponents())
        return std::nullopt;
    const RasterImage::Format format =
        space.isGrayOutput() ? RasterImage::Format::Gray : RasterImage::Format::RGB;
    RasterImage out = RasterImage::make(newWidth, newHeight, format);
    if (!out.isValid())
        return std::nullopt;
    const int c = out.channels();
    const std::vector<int> columns = boxEdges(layout.width, newWidth);
    const std::vector<int> rows = boxEdges(layout.height, newHeight);
    // Maps each source column to its target column once, so the summing loop needs no search.
    std::vector<int> columnOf(size_t(layout.width));
    for (int k = 0; k < newWidth; ++k)
        for (int x = columns[size_t(k)]; x < columns[size_t(k) + 1]; ++x)
            columnOf[size_t(x)] = k;
    const size_t rowBytes = layout.rowBytes();
    std::vector<uint64_t> sums(static_cast<size_t>(newWidth) * size_t(c));
    for (int ty = 0; ty < newHeight; ++ty) {
        const int y0 = rows[size_t(ty)], y1 = rows[size_t(ty) + 1];
        SampleLayout band = layout;
        band.height = y1 - y0;
        // Rows past the data's end read as zero, as for the whole image.
        const size_t start = std::min(data.size(), size_t(y0) * rowBytes);
        // The band view is clipped to the data, so a band lying wholly past the end is empty and
        // imageFromSamples pads it with zeros.
        const std::string_view bandData =
            data.substr(start, std::min(data.size() - start, size_t(band.height) * rowBytes));
        auto pixels = imageFromSamples(bandData, band, space, decode);
        // A band decoding to another format than the output's would have another channel count, so
        // it is refused.
        if (!pixels || pixels->format != format)
            return std::nullopt;
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = 0; y < band.height; ++y) {
            const uint8_t* in = pixels->row(y);
            for (int x = 0; x < layout.width; ++x)
                for (int k = 0; k < c; ++k)
                    sums[size_t(columnOf[size_t(x)]) * size_t(c) + size_t(k)] +=
                        in[size_t(x) * size_t(c) + size_t(k)];
        }
        uint8_t* o = out.row(ty);
        for (int tx = 0; tx < newWidth; ++tx) {
            // Rounding division: a sum of 10 over a box of 4 gives (10 + 2) / 4 = 3.
            const uint64_t count =
                uint64_t(columns[size_t(tx) + 1] - columns[size_t(tx)]) * uint64_t(band.height);
            for (int k = 0; k < c; ++k)
                o[size_t(tx) * size_t(c) + size_t(k)] =
                    uint8_t((sums[size_t(tx) * size_t(c) + size_t(k)] + count / 2) / count);
        }
    }
    return out;
}

// Downscales a 1-bit, one-component image into packed 1-bit rows without going through a colour
// space. A target pixel takes the ink value when at least a third of its box is ink, and the other
// value otherwise.
std::string scaledBitsFromSamples(std::string_view data, const SampleLayout& layout, int inkSample,
                                  int newWidth, int newHeight) {
    if (!isDownscale(layout, newWidth, newHeight) || layout.components != 1 ||
        layout.bitsPerComponent != 1)
        return {};
    const std::vector<int> columns = boxEdges(layout.width, newWidth);
    const std::vector<int> rows = boxEdges(layout.height, newHeight);
    std::vector<int> columnOf(size_t(layout.width));
    for (int k = 0; k < newWidth; ++k)
        for (int x = columns[size_t(k)]; x < columns[size_t(k) + 1]; ++x)
            columnOf[size_t(x)] = k;
    const size_t rowBytes = layout.rowBytes(), outRowBytes = (size_t(newWidth) + 7) / 8;
    // Missing rows are zero samples, as imageFromSamples reads them.
    const uint8_t ink = inkSample ? 1 : 0;
    std::string out(outRowBytes * size_t(newHeight), '\0');
    std::vector<uint32_t> onBits(static_cast<size_t>(newWidth));
    for (int ty = 0; ty < newHeight; ++ty) {
        const int y0 = rows[size_t(ty)], y1 = rows[size_t(ty) + 1];
        std::fill(onBits.begin(), onBits.end(), 0);
        for (int y = y0; y < y1; ++y) {
            const size_t at = size_t(y) * rowBytes;
            if (at >= data.size())
                break;
            const auto* row = reinterpret_cast<const uint8_t*>(data.data() + at);
            const size_t have = std::min(rowBytes, data.size() - at);
            for (size_t b = 0; b < have; ++b) {
                // Zero bytes are skipped, since they hold no on bits; bits past the width in a
                // row's last byte are ignored.
                if (row[b] == 0)
                    continue;
                for (int bit = 0; bit < 8; ++bit) {
                    const size_t x = b * 8 + size_t(bit);
                    if (x < size_t(layout.width) && (row[b] >> (7 - bit)) & 1)
                        ++onBits[size_t(columnOf[x])];
                }
            }
        }
        uint8_t* o = reinterpret_cast<uint8_t*>(out.data()) + size_t(ty) * outRowBytes;
        for (int tx = 0; tx < newWidth; ++tx) {
            const uint64_t area =
                uint64_t(columns[size_t(tx) + 1] - columns[size_t(tx)]) * uint64_t(y1 - y0);
            // With inkSample 0, a 2x2 box holding one zero bit gives inkCount 1, and 3 < 4, so the
            // output bit is 1; two zero bits give 6 >= 4, so the output bit stays 0. Thin ink
            // lines therefore survive the shrink.
            const uint64_t inkCount = ink ? onBits[size_t(tx)] : area - onBits[size_t(tx)];
            const bool inked = 3 * inkCount >= area;
            if (inked ? ink == 1 : ink == 0)
                o[tx >> 3] = uint8_t(o[tx >> 3] | (0x80 >> (tx & 7)));
        }
    }
    return out;
}

// Forces a single component, so the data is read as one-component samples. Each sample maps
// linearly from dmin to dmax, is clamped to 0..1 (NaN gives 0) and is rounded to a byte; e.g. 1
// bit with dmin 1 and dmax 0 gives 255 and 0.
std::vector<uint8_t> graysFromSamples(std::string_view data, const SampleLayout& layout,
                                      double dmin, double dmax) {
    SampleLayout one = layout;
    one.components = 1;
    if (!one.isValid())
        return {};
    PaddedData source(data, one.dataBytes());
    std::vector<uint8_t> table(size_t(one.maxSample()) + 1);
    for (size_t s = 0; s < table.size(); ++s) {
        double v = dmin + double(s) * (dmax - dmin) / one.maxSample();
        v = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
        table[s] = uint8_t(v * 255.0 + 0.5);
    }
    std::vector<uint8_t> out(size_t(one.width) * size_t(one.height));
    const size_t rowBytes = one.rowBytes();
    for (int y = 0; y < one.height; ++y) {
        const uint8_t* row = source.bytes() + size_t(y) * rowBytes;
        uint8_t* o = out.data() + size_t(y) * one.width;
        for (int x = 0; x < one.width; ++x)
            o[x] = table[sampleAt(row, size_t(x), one.bitsPerComponent)];
    }
    return out;
}

// A pixel becomes transparent (alpha 0) only when every component's raw, undecoded sample lies
// within its min..max pair in `ranges`; all other pixels stay at 255.
std::optional<std::vector<uint8_t>> colorKeyAlpha(std::string_view data, const SampleLayout& layout,
                                                  const std::vector<long long>& ranges) {
    const int n = layout.components;
    if (!layout.isValid() || ranges.size() != size_t(2 * n))
        return std::nullopt;
    PaddedData source(data, layout.dataBytes());
    std::vector<uint8_t> alpha(size_t(layout.width) * size_t(layout.height), 255);
    const size_t rowBytes = layout.rowBytes();
    for (int y = 0; y < layout.height; ++y) {
        const uint8_t* row = source.bytes() + size_t(y) * rowBytes;
        uint8_t* a = alpha.data() + size_t(y) * layout.width;
        for (int x = 0; x < layout.width; ++x) {
            bool inside = true;
            for (int c = 0; c < n && inside; ++c) {
                long long s = sampleAt(row, size_t(x) * n + c, layout.bitsPerComponent);
                inside = s >= ranges[2 * c] && s <= ranges[2 * c + 1];
            }
            if (inside)
                a[x] = 0;
        }
    }
    return alpha;
}

// Each target pixel takes the source pixel under its centre, (2x + 1) * width / (2 * newWidth);
// e.g. width 4 to 2 picks columns 1 and 3. An unchanged size returns the plane before any check.
std::vector<uint8_t> scalePlaneNearest(const std::vector<uint8_t>& plane, int width, int height,
                                       int newWidth, int newHeight) {
    if (width == newWidth && height == newHeight)
        return plane;
    if (width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0 ||
        plane.size() < size_t(width) * size_t(height))
        return {};
    std::vector<size_t> columns(static_cast<size_t>(newWidth));
    for (int x = 0; x < newWidth; ++x)
        columns[x] = size_t((2 * uint64_t(x) + 1) * uint64_t(width) / (2 * uint64_t(newWidth)));
    std::vector<uint8_t> out(size_t(newWidth) * size_t(newHeight));
    for (int y = 0; y < newHeight; ++y) {
        size_t sy = size_t((2 * uint64_t(y) + 1) * uint64_t(height) / (2 * uint64_t(newHeight)));
        const uint8_t* src = plane.data() + sy * size_t(width);
        uint8_t* dst = out.data() + size_t(y) * newWidth;
        for (int x = 0; x < newWidth; ++x)
            dst[x] = src[columns[x]];
    }
    return out;
}

// Uses the same centre sampling as scalePlaneNearest for rows and columns. When either image is
// invalid, the newly made output is returned without being filled.
RasterImage scaleImageNearest(const RasterImage& image, int newWidth, int newHeight) {
    if (image.width == newWidth && image.height == newHeight)
        return image;
    RasterImage out = RasterImage::make(newWidth, newHeight, image.format);
    if (!out.isValid() || !image.isValid())
        return out;
    const int c = image.channels();
    for (int y = 0; y < newHeight; ++y) {
        int sy = int((2 * uint64_t(y) + 1) * uint64_t(image.height) / (2 * uint64_t(newHeight)));
        const uint8_t* src = image.row(sy);
        uint8_t* dst = out.row(y);
        for (int x = 0; x < newWidth; ++x) {
            size_t sx =
                size_t((2 * uint64_t(x) + 1) * uint64_t(image.width) / (2 * uint64_t(newWidth)));
            std::memcpy(dst + size_t(x) * c, src + sx * c, size_t(c));
        }
    }
    return out;
}

} // namespace platform
