/*
 * Decodes JPEG 2000 (a JP2 file or a bare codestream) from memory into interleaved 8-bit samples,
 * and encodes a RasterImage as a lossless JP2, both through OpenJPEG. Memory is offered to
 * OpenJPEG as callback sets over MemoryInput and MemoryOutput, which must outlive the stream that
 * points at them. Codec, stream and image are held by unique_ptrs with OpenJPEG's destroy
 * functions, and the library's messages are dropped. Decoding reads the header first to bound the
 * size, decodes, moves a single alpha component last, brings each component to 8 bits at full
 * resolution, and converts YCC to RGB.
 */
#include "platform/image/Jpeg2000Codec.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <openjpeg.h>

namespace platform {

namespace {

// Read position over caller-owned bytes; `data` must stay valid while a stream using it is alive.
struct MemoryInput {
    const unsigned char* data;
    size_t size;
    size_t offset = 0;
};

// Copies at most what remains; once the offset reaches the end the call returns OPJ_SIZE_T(-1),
// which OpenJPEG takes as end of stream.
OPJ_SIZE_T readInput(void* buffer, OPJ_SIZE_T bytes, void* user) {
    auto* in = static_cast<MemoryInput*>(user);
    if (in->offset >= in->size)
        return OPJ_SIZE_T(-1);
    size_t n = std::min<size_t>(bytes, in->size - in->offset);
    std::memcpy(buffer, in->data + in->offset, n);
    in->offset += n;
    return n;
}

// Moves are clamped to the data, backwards to its start and forwards to its end, and the distance
// actually moved is returned: offset 10, skip -25 gives -10.
OPJ_OFF_T skipInput(OPJ_OFF_T bytes, void* user) {
    auto* in = static_cast<MemoryInput*>(user);
    if (bytes < 0) {
        size_t back = std::min<size_t>(size_t(-bytes), in->offset);
        in->offset -= back;
        return -OPJ_OFF_T(back);
    }
    size_t n = std::min<size_t>(size_t(bytes), in->size - in->offset);
    in->offset += n;
    return OPJ_OFF_T(n);
}

// Seeking exactly to the end is allowed; before 0 or beyond the end fails and leaves the offset
// unchanged.
OPJ_BOOL seekInput(OPJ_OFF_T to, void* user) {
    auto* in = static_cast<MemoryInput*>(user);
    if (to < 0 || size_t(to) > in->size)
        return OPJ_FALSE;
    in->offset = size_t(to);
    return OPJ_TRUE;
}

// Output that grows as needed; `offset` may sit inside it when the writer moves back.
struct MemoryOutput {
    std::string data;
    size_t offset = 0;
};

// A write after a backward move overwrites the bytes there and extends the string only by what
// goes past its end.
OPJ_SIZE_T writeOutput(void* buffer, OPJ_SIZE_T bytes, void* user) {
    auto* out = static_cast<MemoryOutput*>(user);
    if (out->offset + bytes > out->data.size())
        out->data.resize(out->offset + bytes);
    std::memcpy(out->data.data() + out->offset, buffer, bytes);
    out->offset += bytes;
    return bytes;
}

// A backward skip past the start fails with -1; a forward skip past the end pads the string with
// zero bytes.
OPJ_OFF_T skipOutput(OPJ_OFF_T bytes, void* user) {
    auto* out = static_cast<MemoryOutput*>(user);
    if (bytes < 0 && size_t(-bytes) > out->offset)
        return -1;
    out->offset = size_t(OPJ_OFF_T(out->offset) + bytes);
    if (out->offset > out->data.size())
        out->data.resize(out->offset);
    return bytes;
}

// As with skipOutput, a seek beyond the end pads with zero bytes so a later write lands at the
// requested place.
OPJ_BOOL seekOutput(OPJ_OFF_T to, void* user) {
    auto* out = static_cast<MemoryOutput*>(user);
    if (to < 0)
        return OPJ_FALSE;
    out->offset = size_t(to);
    if (out->offset > out->data.size())
        out->data.resize(out->offset);
    return OPJ_TRUE;
}

// Handler that discards every message it is given.
void quiet(const char*, void*) {}

// OpenJPEG's destroy functions for unique_ptr, so each early return in decoding and encoding
// releases what was created.
struct CodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};
using CodecPtr = std::unique_ptr<opj_codec_t, CodecDeleter>;
using StreamPtr = std::unique_ptr<opj_stream_t, StreamDeleter>;
using ImagePtr = std::unique_ptr<opj_image_t, ImageDeleter>;

// All three message levels go to `quiet`, so messages from the library are dropped whatever the
// input.
void silence(opj_codec_t* codec) {
    opj_set_info_handler(codec, quiet, nullptr);
    opj_set_warning_handler(codec, quiet, nullptr);
    opj_set_error_handler(codec, quiet, nullptr);
}

/// Component value at full-size pixel (x, y), brought to 8 bits; an index
/// keeps its value (within 0 to 255).
uint8_t componentAt(const opj_image_comp_t& comp, uint32_t x, uint32_t y, uint32_t width,
                    uint32_t height, bool index) {
    // A subsampled component is read at the proportional position, capped at its last column or
    // row: width 100, comp.w 50, x 99 gives 49.
    uint32_t cx = comp.w == width
                      ? x
                      : std::min<uint32_t>(uint32_t(uint64_t(x) * comp.w / width), comp.w - 1);
    uint32_t cy = comp.h == height
                      ? y
                      : std::min<uint32_t>(uint32_t(uint64_t(y) * comp.h / height), comp.h - 1);
    int64_t v = comp.data[size_t(cy) * comp.w + cx];
    // Precision is clamped to 1..31 so the shifts stay inside int64 and `max` is never 0.
    const uint32_t prec = std::clamp<uint32_t>(comp.prec, 1, 31);
    // Signed values are shifted by half their range: at precision 8, -128 becomes 0 and 127
    // becomes 255.
    if (comp.sgnd)
        v += int64_t(1) << (prec - 1);
    const int64_t max = (int64_t(1) << prec) - 1;
    v = std::clamp<int64_t>(v, 0, max);
    // With `index` the value is not scaled, only capped at 255, so palette indexes keep their
    // numbers.
    if (index)
        return uint8_t(std::min<int64_t>(v, 255));
    if (prec == 8)
        return uint8_t(v);
    // Other precisions are scaled with rounding: precision 12, max 4095, v 2048 gives (522240 +
    // 2047) / 4095 = 128.
    return uint8_t((v * 255 + max / 2) / max);
}

uint8_t clampByte(double v) {
    // Adds 0.5 before the truncating cast, so the clamped value rounds to nearest: 254.6 gives
    // 255, -3.2 gives 0.
    return uint8_t(std::clamp(v + 0.5, 0.0, 255.0));
}

/// Whether the header box of a JP2 file holds a palette box ('pclr',
/// ISO/IEC 15444-1, I.5.3.4).
bool hasPaletteBox(std::string_view bytes) {
    // Each box: a 4-byte length (0: to the end; 1: an 8-byte length follows),
    // a 4-byte type, the payload.
    auto next = [](std::string_view data, size_t at, std::string_view& type,
                   std::string_view& payload) -> size_t {
        // Returning 0 means stop: fewer than 8 bytes left, a truncated extended length, or a
        // length that does not fit.
        if (data.size() - at < 8)
            return 0;
        uint64_t length = 0, header = 8;
        for (size_t i = 0; i < 4; ++i)
            length = length << 8 | static_cast<unsigned char>(data[at + i]);
        // A length field of 1 means the real length is the 8 bytes after the type, and the header
        // is then 16 bytes long.
        if (length == 1) {
            if (data.size() - at < 16)
                return 0;
            length = 0;
            for (size_t i = 8; i < 16; ++i)
                length = length << 8 | static_cast<unsigned char>(data[at + i]);
            header = 16;
        } else if (length == 0) {
            length = data.size() - at;
        }
        // A length shorter than its own header, or running past the data, stops the walk.
        if (length < header || length > data.size() - at)
            return 0;
        type = data.substr(at + 4, 4);
        payload = data.substr(at + header, length - header);
        return size_t(length);
    };
    std::string_view type, payload;
    // Top-level boxes are walked by their lengths until `next` returns 0; only the first jp2h is
    // searched, its child boxes walked the same way.
    for (size_t at = 0, n; at < bytes.size() && (n = next(bytes, at, type, payload)); at += n) {
        if (type != "jp2h")
            continue;
        std::string_view inner, innerPayload;
        for (size_t k = 0, m; k < payload.size() && (m = next(payload, k, inner, innerPayload));
             k += m)
            if (inner == "pclr")
                return true;
        // The first jp2h without a palette box answers false; later jp2h boxes are not examined.
        return false;
    }
    return false;
}

} // namespace

bool isJp2Data(std::string_view bytes) {
    // The first 12 bytes must match the fixed signature exactly.
    static const char signature[] = "\x00\x00\x00\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A";
    return bytes.size() >= 12 && std::memcmp(bytes.data(), signature, 12) == 0;
}

bool isJ2kData(std::string_view bytes) {
    // A bare codestream is recognised by its fixed first four bytes.
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "\xFF\x4F\xFF\x51", 4) == 0;
}

std::optional<DecodedJpeg2000> decodeJpeg2000(std::string_view bytes, bool paletteIndexes) {
    OPJ_CODEC_FORMAT format;
    // Anything neither JP2 nor a codestream is refused before OpenJPEG is set up.
    if (isJp2Data(bytes))
        format = OPJ_CODEC_JP2;
    else if (isJ2kData(bytes))
        format = OPJ_CODEC_J2K;
    else
        return std::nullopt;
    MemoryInput input{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
    // An input stream (OPJ_TRUE) read in chunks through the callbacks over `input`; no free
    // function is given because `input` lives on this stack frame until return.
    StreamPtr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    CodecPtr codec(opj_create_decompress(format));
    if (!stream || !codec)
        return std::nullopt;
    opj_stream_set_user_data(stream.get(), &input, nullptr);
    // The total length tells the library where the data ends.
    opj_stream_set_user_data_length(stream.get(), bytes.size());
    opj_stream_set_read_function(stream.get(), readInput);
    opj_stream_set_skip_function(stream.get(), skipInput);
    opj_stream_set_seek_function(stream.get(), seekInput);
    silence(codec.get());
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    // Only a palette of the file's own is set aside: the flag also drops the
    // channel definitions, which say which component is alpha.
    if (paletteIndexes && format == OPJ_CODEC_JP2 && hasPaletteBox(bytes))
        parameters.flags |= OPJ_DPARAMETERS_IGNORE_PCLR_CMAP_CDEF_FLAG;
    if (!opj_setup_decoder(codec.get(), &parameters))
        return std::nullopt;
    // Non-strict mode lets OpenJPEG decode what a truncated codestream holds instead of failing on
    // it.
    opj_decoder_set_strict_mode(codec.get(), OPJ_FALSE);
    opj_image_t* raw = nullptr;
    // Only the header is read first, so size and component count are checked before decoding
    // allocates the component planes.
    if (!opj_read_header(stream.get(), codec.get(), &raw))
        return std::nullopt;
    ImagePtr image(raw);
    // The extents are differences of unsigned coordinates, taken as long long so reversed
    // coordinates give a negative size for the check rather than a huge one.
    const long long width = (long long)image->x1 - image->x0;
    const long long height = (long long)image->y1 - image->y0;
    if (!isAcceptableImageSize(width, height) || image->numcomps < 1 || image->numcomps > 32)
        return std::nullopt;
    if (!opj_decode(codec.get(), stream.get(), image.get()))
        return std::nullopt;
    opj_end_decompress(codec.get(), stream.get());

    const uint32_t n = image->numcomps;
    for (uint32_t c = 0; c < n; ++c) {
        const opj_image_comp_t& comp = image->comps[c];
        // Each component needs data and a non-zero size: componentAt indexes up to comp.w - 1 and
        // comp.h - 1.
        if (!comp.data || comp.w == 0 || comp.h == 0)
            return std::nullopt;
    }
    // Colour components first, in order; an alpha component goes last.
    std::vector<uint32_t> order;
    int alphaIndex = -1;
    // Only the first component flagged alpha is taken as alpha; any later flagged component stays
    // among the colour ones.
    for (uint32_t c = 0; c < n; ++c) {
        if (image->comps[c].alpha && alphaIndex < 0)
            alphaIndex = int(c);
        else
            order.push_back(c);
    }
    // A bare codestream says nothing of alpha: gray plus one is gray and alpha.
    if (alphaIndex < 0 && n == 2 && image->color_space != OPJ_CLRSPC_SRGB) {
        // Component 1 leaves `order`, which then holds component 0 only, and comes back last as
        // alpha, giving one colour component.
        alphaIndex = 1;
        order.pop_back();
    }
    DecodedJpeg2000 out;
    out.colorComponents = int(order.size());
    out.hasAlpha = alphaIndex >= 0;
    if (out.hasAlpha)
        order.push_back(uint32_t(alphaIndex));
    // The declared space decides; an unknown or unspecified one falls back on the colour component
    // count: 1 gray, 3 RGB, 4 CMYK, else Unspecified.
    switch (image->color_space) {
    case OPJ_CLRSPC_GRAY:
        out.colorSpace = DecodedJpeg2000::ColorSpace::Gray;
        break;
    case OPJ_CLRSPC_SRGB:
    case OPJ_CLRSPC_SYCC:
    case OPJ_CLRSPC_EYCC:
        out.colorSpace = DecodedJpeg2000::ColorSpace::RGB;
        break;
    case OPJ_CLRSPC_CMYK:
        out.colorSpace = DecodedJpeg2000::ColorSpace::CMYK;
        break;
    default:
        out.colorSpace = out.colorComponents == 1   ? DecodedJpeg2000::ColorSpace::Gray
                         : out.colorComponents == 3 ? DecodedJpeg2000::ColorSpace::RGB
                         : out.colorComponents == 4 ? DecodedJpeg2000::ColorSpace::CMYK
                                                    : DecodedJpeg2000::ColorSpace::Unspecified;
        break;
    }
    const uint32_t w = uint32_t(width), h = uint32_t(height);
    const size_t channels = order.size();
    DecodedSamples& s = out.samples;
    s.width = int(w);
    s.height = int(h);
    s.components = int(channels);
    // Interleaved output, `channels` bytes per pixel, colour components first and then alpha, in
    // the order built above.
    s.samples.resize(size_t(w) * h * channels);
    // YCC is converted only with exactly three colour components, after each is brought to 8 bits,
    // with Cb and Cr centred on 128.
    const bool ycc =
        (image->color_space == OPJ_CLRSPC_SYCC || image->color_space == OPJ_CLRSPC_EYCC) &&
        out.colorComponents == 3;
    uint8_t* dst = s.samples.data();
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x, dst += channels) {
            for (size_t c = 0; c < channels; ++c)
                dst[c] = componentAt(image->comps[order[c]], x, y, w, h, paletteIndexes);
            if (ycc) {
                double Y = dst[0], cb = dst[1] - 128.0, cr = dst[2] - 128.0;
                // Y 100, Cb 128, Cr 178: cr 50, R 100 + 70.1 rounds to 170, G 100 - 35.71 rounds
                // to 64, B stays 100; an alpha at dst[3] is untouched.
                dst[0] = clampByte(Y + 1.402 * cr);
                dst[1] = clampByte(Y - 0.344136 * cb - 0.714136 * cr);
                dst[2] = clampByte(Y + 1.772 * cb);
            }
        }
    }
    return out;
}

std::optional<std::string> encodeJpeg2000(const RasterImage& image) {
    // An image that fails isValid gives none before any OpenJPEG object is made.
    if (!image.isValid())
        return std::nullopt;
    const int channels = image.channels();
    // One full-resolution unsigned 8-bit component per image channel, with no subsampling.
    std::vector<opj_image_cmptparm_t> parms(static_cast<size_t>(channels));
    for (auto& p : parms) {
        std::memset(&p, 0, sizeof p);
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(image.width);
        p.h = OPJ_UINT32(image.height);
        p.prec = 8;
        p.sgnd = 0;
    }
    ImagePtr out(opj_image_create(OPJ_UINT32(channels), parms.data(),
                                  image.isGray() ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
    if (!out)
        return std::nullopt;
    // The image area is set to the image's own size with its origin at 0.
    out->x0 = out->y0 = 0;
    out->x1 = OPJ_UINT32(image.width);
    out->y1 = OPJ_UINT32(image.height);
    const size_t count = size_t(image.width) * size_t(image.height);
    // Interleaved pixels are split into planes: channel c of pixel i sits at i * channels + c.
    for (int c = 0; c < channels; ++c) {
        OPJ_INT32* data = out->comps[c].data;
        for (size_t i = 0; i < count; ++i)
            data[i] = image.pixels[i * channels + c];
    }
    // The last channel is flagged as alpha so the written file records which component it is.
    if (image.hasAlpha())
        out->comps[channels - 1].alpha = 1;

    CodecPtr codec(opj_create_compress(OPJ_CODEC_JP2));
    if (!codec)
        return std::nullopt;
    silence(codec.get());
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    // A single quality layer with rate 0 under rate allocation, which sets no compression target.
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0; // lossless
    parameters.cp_disto_alloc = 1;
    // Fewer resolution levels for tiny images, which cannot be split five times.
    int levels = 6;
    // Six levels means five splits; each level is dropped while a side would shrink below one
    // pixel: a 20x3 image ends with 2 levels.
    while (levels > 1 && ((image.width >> (levels - 1)) < 1 || (image.height >> (levels - 1)) < 1))
        --levels;
    parameters.numresolution = levels;
    if (!opj_setup_encoder(codec.get(), &parameters, out.get()))
        return std::nullopt;
    MemoryOutput output;
    // An output stream (OPJ_FALSE) whose write, skip and seek callbacks work on `output`.
    StreamPtr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
    if (!stream)
        return std::nullopt;
    opj_stream_set_user_data(stream.get(), &output, nullptr);
    opj_stream_set_write_function(stream.get(), writeOutput);
    opj_stream_set_skip_function(stream.get(), skipOutput);
    opj_stream_set_seek_function(stream.get(), seekOutput);
    // Any failing stage gives none, and the partial output goes with `output`.
    if (!opj_start_compress(codec.get(), out.get(), stream.get()) ||
        !opj_encode(codec.get(), stream.get()) || !opj_end_compress(codec.get(), stream.get()))
        return std::nullopt;
    // The stream, which points at `output`, is destroyed before the data is moved out, so nothing
    // refers to `output` once it is emptied.
    stream.reset();
    return std::move(output.data);
}

} // namespace platform
