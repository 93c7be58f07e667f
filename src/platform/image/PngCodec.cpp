#include "platform/image/PngCodec.h"
#include "platform/image/SparseDeflate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <png.h>
#include <zlib.h>

namespace platform {

namespace {

// libpng reports fatal errors through longjmp; everything the jump crosses is
// plain C, and what the C++ side owns lives in heap objects made before setjmp.
void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

struct WriteState {
    std::string out;
};

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    state->out.append(reinterpret_cast<const char*>(data), length);
}

void pngFlush(png_structp) {}

struct ReadState {
    const unsigned char* data;
    size_t size;
    size_t offset;
};

void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    if (state->size - state->offset < length)
        png_error(png, "truncated");
    std::memcpy(out, state->data + state->offset, length);
    state->offset += length;
}

png_uint_32 pixelsPerMetre(double dpi) {
    if (!(dpi > 0) || dpi > 1e6)
        dpi = 72;
    return png_uint_32(std::lround(dpi / 0.0254));
}

// A filtered byte's weight in libpng's choice of a row's filter: its
// distance from zero, read as a signed byte.
inline size_t filterWeight(unsigned v) {
    v &= 0xff;
    return v < 128 ? v : 256 - v;
}

/// Spans of a row, as [begin, end) byte offsets in order and apart, outside
/// which every filter gives zero: there the row and the row above are zero,
/// and so are both a pixel to the left (all that Sub, Average and Paeth read).
/// Drawings made pictures are mostly blank, and their blank stretches then
/// cost a scan of eight bytes at a time instead of five weighings per byte.
void nonBlankSpans(const uint8_t* row, const uint8_t* prev, size_t length, size_t bpp,
                   std::vector<std::pair<size_t, size_t>>& spans) {
    spans.clear();
    for (size_t i = 0; i < length;) {
        const size_t n = std::min<size_t>(8, length - i);
        uint64_t a = 0, b = 0;
        if (n == 8) { // a fixed size the compiler reads as one load
            std::memcpy(&a, row + i, 8);
            std::memcpy(&b, prev + i, 8);
        } else {
            std::memcpy(&a, row + i, n);
            std::memcpy(&b, prev + i, n);
        }
        if ((a | b) == 0) {
            i += n;
            continue;
        }
        const size_t end = std::min(length, i + n + bpp);
        if (!spans.empty() && spans.back().second >= i)
            spans.back().second = end;
        else
            spans.emplace_back(i, end);
        i += n;
    }
}

/// The filter libpng's adaptive choice gives a row after the first: the one
/// whose filtered bytes weigh least, in the order None, Sub, Up, Average,
/// Paeth, the first of equal weights. Found here and set for the row alone,
/// libpng filters the row once instead of trying all five; the bytes written
/// are the same. Only the row's non-blank spans are weighed (the rest weighs
/// nothing under every filter), and a filter's sum stops once it weighs more
/// than the best so far; as in libpng, nothing is tried after a filter that
/// weighs nothing.
int rowFilter(const uint8_t* row, const uint8_t* prev, size_t length, size_t bpp,
              std::vector<std::pair<size_t, size_t>>& spans) {
    nonBlankSpans(row, prev, length, bpp, spans);
    size_t least = 0;
    for (const auto& [begin, end] : spans)
        for (size_t i = begin; i < end; ++i)
            least += filterWeight(row[i]);
    int filter = PNG_FILTER_NONE;
    const size_t first = std::min(bpp, length);
    // Each filter: the weight of its first pixel's bytes, then of the rest.
    const auto trial = [&](int candidate, auto head, auto body) {
        if (least == 0)
            return;
        size_t sum = 0;
        for (const auto& [begin, end] : spans) {
            size_t i = begin;
            for (; i < std::min(end, first); ++i)
                sum += filterWeight(head(i));
            for (; i < end && sum <= least; ++i)
                sum += filterWeight(body(i));
            if (sum > least)
                return;
        }
        if (sum < least) {
            least = sum;
            filter = candidate;
        }
    };
    trial(
        PNG_FILTER_SUB, [&](size_t i) { return unsigned(row[i]); },
        [&](size_t i) { return unsigned(row[i] - row[i - bpp]); });
    trial(
        PNG_FILTER_UP, [&](size_t i) { return unsigned(row[i] - prev[i]); },
        [&](size_t i) { return unsigned(row[i] - prev[i]); });
    trial(
        PNG_FILTER_AVG, [&](size_t i) { return unsigned(row[i] - (prev[i] >> 1)); },
        [&](size_t i) { return unsigned(row[i] - ((row[i - bpp] + prev[i]) >> 1)); });
    trial(
        PNG_FILTER_PAETH, [&](size_t i) { return unsigned(row[i] - prev[i]); },
        [&](size_t i) {
            const int a = row[i - bpp], b = prev[i], c = prev[i - bpp];
            const int p = b - c, q = a - c;
            const int pa = std::abs(p), pb = std::abs(q), pc = std::abs(p + q);
            const int predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc) ? b : c;
            return unsigned(row[i] - predicted);
        });
    return filter;
}

bool encodeInto(const RasterImage& image, double dpiX, double dpiY, WriteState* state) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    int colorType = PNG_COLOR_TYPE_RGB;
    switch (image.format) {
    case RasterImage::Format::Gray:
        colorType = PNG_COLOR_TYPE_GRAY;
        break;
    case RasterImage::Format::GrayAlpha:
        colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
        break;
    case RasterImage::Format::RGB:
        colorType = PNG_COLOR_TYPE_RGB;
        break;
    case RasterImage::Format::RGBA:
        colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        break;
    }
    png_set_write_fn(png, state, pngWrite, pngFlush);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, pixelsPerMetre(dpiX), pixelsPerMetre(dpiY), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // The first row is filtered by libpng's own choice among all filters,
    // which sets up the buffers every filter needs; each later row gets its
    // choice made here (a one-pixel-wide or -high image is left to libpng).
    const size_t bpp = size_t(image.channels());
    const size_t length = size_t(image.width) * bpp;
    const bool chooseRows = image.width > 1 && image.height > 1;
    std::vector<std::pair<size_t, size_t>> spans;
    for (int y = 0; y < image.height; ++y) {
        if (chooseRows && y > 0)
            png_set_filter(png, PNG_FILTER_TYPE_BASE,
                           rowFilter(image.row(y), image.row(y - 1), length, bpp, spans));
        png_write_row(png, const_cast<png_bytep>(image.row(y)));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// What encodePngCompact writes: the rows in their final PNG form, each after
// its filter byte (always None: drawings are flat colour and edges, which the
// row-above and pixel-before filters help less than they cost).
struct CompactRows {
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha; // empty when every entry is opaque
    size_t rowBytes = 0;                // without the filter byte
    size_t pixelBytes = 1;              // bytes of a whole pixel, at least one
    std::vector<uint8_t> data;
};

uint32_t pixelKey(const uint8_t* p, int channels) {
    switch (channels) {
    case 1:
        return 0xff000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[0]) << 8) | p[0];
    case 2:
        return (uint32_t(p[1]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[0]) << 8) | p[0];
    case 3:
        return 0xff000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    default:
        return (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
}

// A small open-addressing set of up to 256 colours with their palette index.
class ColourTable {
public:
    ColourTable() { keys_.fill(kEmpty); }
    /// The colour's index, added when new; -1 past 256 colours.
    int indexOf(uint32_t key) {
        if (key == lastKey_)
            return lastIndex_;
        size_t h = (key * 2654435761u) >> 23; // 9 bits: 512 slots
        while (keys_[h] != kEmpty && keys_[h] != key)
            h = (h + 1) & 511;
        if (keys_[h] == kEmpty) {
            if (colours_.size() == 256)
                return -1;
            keys_[h] = key;
            index_[h] = uint8_t(colours_.size());
            colours_.push_back(key);
        }
        lastKey_ = key;
        lastIndex_ = index_[h];
        return lastIndex_;
    }
    const std::vector<uint32_t>& colours() const { return colours_; }

private:
    // 0x00ffffff with alpha 0 never comes from pixelKey's grey or opaque
    // forms, and a transparent white is looked up like any other key.
    static constexpr uint32_t kEmpty = 0x00fffffeu;
    std::array<uint32_t, 512> keys_;
    std::array<uint8_t, 512> index_{};
    std::vector<uint32_t> colours_;
    uint32_t lastKey_ = kEmpty;
    int lastIndex_ = 0;
};

CompactRows compactRows(const RasterImage& image) {
    CompactRows out;
    const int c = image.channels();
    const size_t pixels = size_t(image.width) * size_t(image.height);
    ColourTable table;
    bool paletted = true, grey = true, opaque = true;
    // Every entry is set while the image can still be a palette.
    const auto indices = std::make_unique_for_overwrite<uint8_t[]>(pixels);
    const uint8_t* data = image.pixels.data();
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = data + i * c;
        // A drawing is mostly blank: two blank pixels at a time.
        if (c == 4 && i + 1 < pixels) {
            uint64_t two;
            std::memcpy(&two, p, 8);
            if (two == 0) {
                opaque = false;
                if (paletted) {
                    const int index = table.indexOf(0);
                    if (index < 0)
                        paletted = false;
                    else
                        indices[i] = indices[i + 1] = uint8_t(index);
                }
                if (!paletted && !grey)
                    break;
                ++i;
                continue;
            }
        }
        const uint32_t key = pixelKey(p, c);
        if (paletted) {
            const int index = key == 0x00fffffeu ? -1 : table.indexOf(key);
            if (index < 0)
                paletted = false;
            else
                indices[i] = uint8_t(index);
        }
        if (c >= 3 && (p[0] != p[1] || p[1] != p[2]))
            grey = false;
        if ((key >> 24) != 0xff)
            opaque = false;
        if (!paletted && !grey && !opaque)
            break;
    }
    if (paletted) {
        const size_t n = table.colours().size();
        out.colorType = PNG_COLOR_TYPE_PALETTE;
        out.bitDepth = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
        for (uint32_t key : table.colours()) {
            out.palette.push_back({png_byte(key >> 16), png_byte(key >> 8), png_byte(key)});
            out.paletteAlpha.push_back(png_byte(key >> 24));
        }
        if (opaque)
            out.paletteAlpha.clear();
        const int perByte = 8 / out.bitDepth;
        out.rowBytes = (size_t(image.width) + perByte - 1) / perByte;
        out.data.assign((out.rowBytes + 1) * size_t(image.height), 0);
        for (int y = 0; y < image.height; ++y) {
            const uint8_t* in = indices.get() + size_t(y) * size_t(image.width);
            uint8_t* row = out.data.data() + size_t(y) * (out.rowBytes + 1) + 1;
            if (perByte == 1) {
                std::memcpy(row, in, size_t(image.width));
                continue;
            }
            for (int x = 0; x < image.width; ++x)
                row[x / perByte] |= uint8_t(in[x] << (8 - out.bitDepth * (x % perByte + 1)));
        }
        return out;
    }
    const int channels = (grey ? 1 : 3) + (opaque ? 0 : 1);
    out.colorType = grey ? (opaque ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_GRAY_ALPHA)
                         : (opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA);
    out.pixelBytes = size_t(channels);
    out.rowBytes = size_t(image.width) * size_t(channels);
    if (channels == c) { // the same form: each row as it stands
        out.data.reserve((out.rowBytes + 1) * size_t(image.height));
        for (int y = 0; y < image.height; ++y) {
            out.data.push_back(0);
            out.data.insert(out.data.end(), image.row(y), image.row(y) + out.rowBytes);
        }
        return out;
    }
    out.data.assign((out.rowBytes + 1) * size_t(image.height), 0);
    const bool srcGrey = c <= 2;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* p = image.row(y);
        uint8_t* o = out.data.data() + size_t(y) * (out.rowBytes + 1) + 1;
        for (int x = 0; x < image.width; ++x, p += c) {
            if (grey) {
                *o++ = p[0];
            } else {
                *o++ = p[0];
                *o++ = srcGrey ? p[0] : p[1];
                *o++ = srcGrey ? p[0] : p[2];
            }
            if (!opaque)
                *o++ = p[c - 1];
        }
    }
    return out;
}

void appendBigEndian(std::string& out, uint32_t v) {
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(bytes, 4);
}

void appendChunk(std::string& out, const char* type, std::string_view data) {
    appendBigEndian(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.append(type, 4);
    out.append(data);
    const auto* typed = reinterpret_cast<const Bytef*>(out.data() + start);
    appendBigEndian(out, uint32_t(crc32_z(crc32(0, nullptr, 0), typed, data.size() + 4)));
}

// The file around the rows, written here rather than by libpng so that the
// image data can be packed by sparseDeflate.
std::string compactPng(const CompactRows& rows, int width, int height, double dpiX, double dpiY) {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    appendBigEndian(header, uint32_t(width));
    appendBigEndian(header, uint32_t(height));
    header += char(rows.bitDepth);
    header += char(rows.colorType);
    header.append(3, '\0'); // deflate, adaptive filtering, not interlaced
    appendChunk(out, "IHDR", header);
    if (!rows.palette.empty()) {
        std::string palette;
        for (const png_color& c : rows.palette) {
            palette += char(c.red);
            palette += char(c.green);
            palette += char(c.blue);
        }
        appendChunk(out, "PLTE", palette);
    }
    if (!rows.paletteAlpha.empty())
        appendChunk(out, "tRNS",
                    std::string_view(reinterpret_cast<const char*>(rows.paletteAlpha.data()),
                                     rows.paletteAlpha.size()));
    std::string phys;
    appendBigEndian(phys, pixelsPerMetre(dpiX));
    appendBigEndian(phys, pixelsPerMetre(dpiY));
    phys += char(1); // per metre
    appendChunk(out, "pHYs", phys);
    const std::string packed = sparseDeflate(
        std::string_view(reinterpret_cast<const char*>(rows.data.data()), rows.data.size()),
        rows.pixelBytes, rows.rowBytes + 1);
    // Readers take any IDAT size; a few large ones keep the overhead nil.
    constexpr size_t kIdat = size_t(1) << 20;
    for (size_t at = 0; at < packed.size(); at += kIdat)
        appendChunk(out, "IDAT", std::string_view(packed).substr(at, kIdat));
    appendChunk(out, "IEND", {});
    return out;
}

bool encodeBilevelInto(std::string_view rows, int width, int height,
                       const std::array<uint8_t, 4>& colour0, const std::array<uint8_t, 4>& colour1,
                       double dpiX, double dpiY, WriteState* state) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    using Colour = std::array<uint8_t, 4>;
    const Colour black{0, 0, 0, 255}, white{255, 255, 255, 255};
    const bool grey =
        (colour0 == black && colour1 == white) || (colour0 == white && colour1 == black);
    png_set_write_fn(png, state, pngWrite, pngFlush);
    // Filters do nothing for samples below a byte.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 1,
                 grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[2] = {{colour0[0], colour0[1], colour0[2]},
                            {colour1[0], colour1[1], colour1[2]}};
    png_byte alpha[2] = {colour0[3], colour1[3]};
    if (!grey) {
        png_set_PLTE(png, info, palette, 2);
        if (colour0[3] != 255 || colour1[3] != 255)
            png_set_tRNS(png, info, alpha, 2, nullptr);
    }
    png_set_pHYs(png, info, pixelsPerMetre(dpiX), pixelsPerMetre(dpiY), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // Grey 1-bit PNG shows 0 as black: white-on-0 data is written inverted.
    if (grey && colour0 == white)
        png_set_invert_mono(png);
    const size_t rowBytes = (size_t(width) + 7) / 8;
    for (int y = 0; y < height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(rows.data() + size_t(y) * rowBytes));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

struct DecodeState {
    RasterImage image;
    std::vector<png_bytep> rows;
};

bool decodeInto(const ReadState& source, DecodeState* out) {
    RasterImage* image = &out->image;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    ReadState state = source;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &state, pngRead);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    if (!isAcceptableImageSize(width, height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_expand(png); // palette to RGB, gray below 8 bits to 8, tRNS to alpha
    png_set_scale_16(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    int colorType = png_get_color_type(png, info);
    RasterImage::Format format = RasterImage::Format::RGB;
    if (colorType == PNG_COLOR_TYPE_GRAY)
        format = RasterImage::Format::Gray;
    else if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        format = RasterImage::Format::GrayAlpha;
    else if (colorType == PNG_COLOR_TYPE_RGB_ALPHA)
        format = RasterImage::Format::RGBA;
    *image = RasterImage::make(int(width), int(height), format);
    if (!image->isValid() || png_get_rowbytes(png, info) != image->rowBytes()) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    out->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        out->rows[y] = image->row(int(y));
    png_read_image(png, out->rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

bool isPngData(std::string_view bytes) {
    return bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
}

std::optional<std::string> encodePng(const RasterImage& image, double dpiX, double dpiY) {
    if (!image.isValid())
        return std::nullopt;
    auto state = std::make_unique<WriteState>();
    if (!encodeInto(image, dpiX, dpiY, state.get()))
        return std::nullopt;
    return std::move(state->out);
}

std::optional<std::string> encodePngCompact(const RasterImage& image, double dpiX, double dpiY) {
    if (!image.isValid())
        return std::nullopt;
    return compactPng(compactRows(image), image.width, image.height, dpiX, dpiY);
}

std::optional<std::string> encodePngBilevel(std::string_view rows, int width, int height,
                                            const std::array<uint8_t, 4>& colour0,
                                            const std::array<uint8_t, 4>& colour1, double dpiX,
                                            double dpiY) {
    if (!isAcceptableImageSize(width, height) ||
        rows.size() < (size_t(width) + 7) / 8 * size_t(height))
        return std::nullopt;
    auto state = std::make_unique<WriteState>();
    if (!encodeBilevelInto(rows, width, height, colour0, colour1, dpiX, dpiY, state.get()))
        return std::nullopt;
    return std::move(state->out);
}

std::optional<RasterImage> decodePng(std::string_view bytes) {
    if (!isPngData(bytes))
        return std::nullopt;
    auto state = std::make_unique<DecodeState>();
    ReadState source{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
    if (!decodeInto(source, state.get()))
        return std::nullopt;
    return std::move(state->image);
}

} // namespace platform
