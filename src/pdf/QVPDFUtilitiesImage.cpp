// Image streams to pixels and files; ARGB surfaces, image loading and writing.
#include "pdf/QVPDFUtilities.h"

#include "pdf/QVPDFPathUtilities.h"
#include "platform/Files.h"
#include "platform/Uuid.h"
#include "platform/image/CcittCodec.h"
#include "platform/image/ImageSamples.h"
#include "platform/image/ImageStreamReader.h"
#include "platform/image/Jbig2Codec.h"
#include "platform/image/Jpeg2000Codec.h"
#include "platform/image/JpegCodec.h"
#include "platform/image/PngCodec.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>

using namespace platform;
using ColorSpaceRef = QVPDFUtilities::ColorSpaceRef;

namespace {

enum class Purpose { Image, SoftMask, StencilMask };

// JBIG2 globals hold symbol dictionaries: small next to any page.
constexpr uint64_t kMaxGlobalsBytes = uint64_t(64) << 20;

PdfObject entry(const PdfObject& dict, const char* full, const char* abbreviation) {
    PdfObject v = dict.get(full);
    return v.isNull() ? dict.get(abbreviation) : v;
}

std::optional<long long> wholeNumber(const PdfObject& v) {
    auto n = v.number();
    if (!n || !std::isfinite(*n) || std::fabs(*n) > 1e12)
        return std::nullopt;
    return std::llround(*n);
}

/// What the stream holds once the generic filters and the codec are undone.
struct Samples {
    /// Kept as an image's pixels are, so that they can become them in place.
    std::vector<uint8_t> data;
    SampleLayout layout;
    ColorSpaceRef space; // none for stencil masks
    std::vector<double> decode;
    bool stencil = false;
    ImageCodec codec = ImageCodec::None;
    /// The codec's bytes, for a copy of a JPEG or JPEG 2000 as it stands.
    std::string encoded;
    std::optional<JpegInfo> jpeg;
    int colorTransform = -1;
    /// The JPEG 2000 data's own alpha, when /SMaskInData asks for it.
    std::optional<std::vector<uint8_t>> codecAlpha;
};

std::string_view bytesOf(const std::vector<uint8_t>& data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

std::vector<uint8_t> byteVector(std::string_view bytes) {
    return {bytes.begin(), bytes.end()};
}

/// 1-bit rows of srcWidth x srcHeight re-laid as width x height, cutting or
/// padding with white (1 bits: the filters' 0 is black).
std::vector<uint8_t> relayBits(const std::string& rows, int srcWidth, int srcHeight, int width,
                               int height) {
    const size_t srcRow = (size_t(srcWidth) + 7) / 8, dstRow = (size_t(width) + 7) / 8;
    if (srcWidth == width && srcHeight == height && rows.size() == srcRow * srcHeight)
        return byteVector(rows);
    std::vector<uint8_t> out(dstRow * size_t(height), 0xFF);
    for (int y = 0; y < std::min(srcHeight, height); ++y) {
        size_t n = std::min(srcRow, dstRow);
        if ((y + 1) * srcRow <= rows.size())
            std::memcpy(out.data() + size_t(y) * dstRow, rows.data() + size_t(y) * srcRow, n);
    }
    return out;
}

/// The samples of a JPEG read by readSamples with `deferJpeg`: decoded only
/// now, when its bytes cannot go out as they are.
bool decodeDeferredJpeg(Samples& s) {
    if (s.codec != ImageCodec::DCT || !s.data.empty())
        return true;
    auto decoded = decodeJpeg(s.encoded, s.colorTransform);
    if (!decoded)
        return false;
    s.layout = {decoded->width, decoded->height, 8, decoded->components};
    s.data = std::move(decoded->samples);
    return true;
}

const char* codecName(ImageCodec codec) {
    switch (codec) {
    case ImageCodec::DCT:
        return "JPEG";
    case ImageCodec::JPX:
        return "JPEG 2000";
    case ImageCodec::CCITTFax:
        return "CCITT fax";
    case ImageCodec::JBIG2:
        return "JBIG2";
    case ImageCodec::None:
        break;
    }
    return "";
}

/// Sets `*fault` (when asked for) and answers none: the way out of every
/// refusal that tells the user why.
std::nullopt_t failWith(QVPDFImageFault* fault, QVPDFImageFault::Kind kind,
                        std::string detail = {}) {
    if (fault)
        *fault = {kind, std::move(detail)};
    return std::nullopt;
}

/// `deferJpeg`: a JPEG's samples are left undecoded (its layout from its
/// header), for a caller that may copy its bytes as they are and decodes
/// them with decodeDeferredJpeg otherwise.
/// An image past the pixel limit is read only when it is to be written
/// scaled down to `bound` (within the limit) and its samples are decoded by
/// the generic filters alone (raw, fax or JBIG2 data, packed as they come):
/// the scaling then reads them band by band. `fault` says why none came.
std::optional<Samples> readSamples(const PdfObject& stream,
                                   const std::optional<PdfObject>& colorSpaces, Purpose purpose,
                                   bool deferJpeg = false,
                                   const std::optional<QVPDFImagePixelBound>& bound = {},
                                   QVPDFImageFault* fault = nullptr) {
    using Kind = QVPDFImageFault::Kind;
    if (!stream.isStream())
        return failWith(fault, Kind::DamagedData);
    const PdfObject dict = stream.streamDictionary();
    auto width = wholeNumber(entry(dict, "Width", "W"));
    auto height = wholeNumber(entry(dict, "Height", "H"));
    if (!width || !height || *width <= 0 || *height <= 0)
        return failWith(fault, Kind::NoSize);
    auto refuse = [&] { return failWith(fault, Kind::TooLarge); };
    const bool pastLimit = !isAcceptableImageSize(*width, *height);
    if (pastLimit) {
        if (uint64_t(*width) > kMaxImagePixels || uint64_t(*height) > kMaxImagePixels || !bound)
            return refuse();
        const auto [w, h] = QVPDFUtilities::pixelSizeWithinBound(int(*width), int(*height), bound);
        if (!isAcceptableImageSize(w, h))
            return refuse();
    }
    const int W = int(*width), H = int(*height);
    Samples s;
    s.stencil =
        purpose == Purpose::StencilMask ||
        (purpose == Purpose::Image && entry(dict, "ImageMask", "IM").boolean().value_or(false));
    const std::optional<long long> declaredBits =
        wholeNumber(entry(dict, "BitsPerComponent", "BPC"));
    int bits = s.stencil ? 1 : int(std::clamp<long long>(declaredBits.value_or(0), -1, 64));

    if (!s.stencil) {
        PdfObject csObject = entry(dict, "ColorSpace", "CS");
        if (!csObject.isNull()) {
            s.space = QVPDFUtilities::ColorSpaceWithPDFObject(csObject);
            if (!s.space && colorSpaces && csObject.isName())
                s.space =
                    QVPDFUtilities::ColorSpaceWithPDFObject(colorSpaces->get(*csObject.name()));
            // A colour space we cannot build gives no component count to read with.
            if (!s.space)
                return failWith(fault, Kind::ColorSpace);
        } else if (purpose == Purpose::SoftMask) {
            s.space = ImageColorSpace::deviceGray();
        }
    }

    // Raw samples are read up to the rows the geometry declares; coded data
    // up to what any sane coding of that many samples takes.
    const int components = s.space ? s.space->numberOfComponents() : 1;
    SampleLayout declared{
        W, H, (bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16) ? bits : 8,
        components};
    if (pastLimit && !declared.isScalableSource())
        return refuse();
    const uint64_t rawBytes = declared.dataBytes();
    const uint64_t codedLimit =
        std::min<uint64_t>(kMaxImageBytes, uint64_t(W) * uint64_t(H) * 4 * 2 + (uint64_t(1) << 20));
    ImageStreamBytes read =
        readImageStream(stream, rawBytes, codedLimit, declared.rowBytes(), true);
    if (read.status == ImageStreamBytes::Status::RowsTooLong)
        return failWith(fault, Kind::RowsTooLong);
    if (read.status == ImageStreamBytes::Status::Unsupported)
        return failWith(fault, Kind::Filter, read.unsupportedFilter);
    if (read.status == ImageStreamBytes::Status::TooLarge && read.codec != ImageCodec::None)
        return failWith(fault, Kind::DamagedData, codecName(read.codec));
    s.codec = read.codec;
    const auto damaged = [&] { return failWith(fault, Kind::DamagedData, codecName(read.codec)); };
    const auto mismatch = [&] { return failWith(fault, Kind::ColorSpaceMismatch); };
    const PdfObject& parms = read.codecParameters;
    // JPEG and JPEG 2000 decoders give every pixel at full size.
    if (pastLimit && (read.codec == ImageCodec::DCT || read.codec == ImageCodec::JPX))
        return refuse();

    switch (read.codec) {
    case ImageCodec::None:
        if (!s.space && !s.stencil)
            return failWith(fault, Kind::NoColorSpace);
        if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16)
            return failWith(fault, Kind::BitsPerComponent,
                            declaredBits ? std::to_string(*declaredBits) : std::string());
        s.layout = declared;
        s.data = std::move(read.samples);
        break;
    case ImageCodec::DCT: {
        if (s.stencil)
            return mismatch();
        s.jpeg = readJpegInfo(read.bytes);
        if (!s.jpeg)
            return damaged();
        const int n = s.jpeg->components;
        if (!s.space)
            s.space = n == 1   ? ImageColorSpace::deviceGray()
                      : n == 3 ? ImageColorSpace::deviceRGB()
                      : n == 4 ? ImageColorSpace::deviceCMYK()
                               : nullptr;
        if (!s.space || s.space->numberOfComponents() != n)
            return mismatch();
        s.colorTransform = int(parms.getInteger("ColorTransform").value_or(-1));
        if (deferJpeg) {
            if (!isAcceptableImageSize(s.jpeg->width, s.jpeg->height))
                return refuse();
            s.layout = {s.jpeg->width, s.jpeg->height, 8, n};
            s.encoded = std::move(read.bytes);
            bits = 8;
            break;
        }
        auto decoded = decodeJpeg(read.bytes, s.colorTransform);
        if (!decoded)
            return isAcceptableImageSize(s.jpeg->width, s.jpeg->height) ? damaged() : refuse();
        s.layout = {decoded->width, decoded->height, 8, decoded->components};
        s.data = std::move(decoded->samples);
        s.encoded = std::move(read.bytes);
        bits = 8;
        break;
    }
    case ImageCodec::JPX: {
        if (s.stencil)
            return mismatch();
        // Under an indexed colour space the PDF's palette rules: the
        // decoded component is the index, whatever palette the JP2 header
        // carries (readers apply the PDF's).
        const bool indexed = s.space && s.space->kind() == ImageColorSpace::Kind::Indexed;
        auto decoded = decodeJpeg2000(read.bytes, indexed);
        if (!decoded)
            return damaged();
        if (!s.space) {
            // Without /ColorSpace the codestream's own colour space counts.
            using CS = DecodedJpeg2000::ColorSpace;
            s.space = decoded->colorSpace == CS::Gray   ? ImageColorSpace::deviceGray()
                      : decoded->colorSpace == CS::RGB  ? ImageColorSpace::deviceRGB()
                      : decoded->colorSpace == CS::CMYK ? ImageColorSpace::deviceCMYK()
                                                        : nullptr;
        }
        const int n = decoded->colorComponents;
        if (!s.space || s.space->numberOfComponents() != n)
            return mismatch();
        const DecodedSamples& d = decoded->samples;
        const size_t count = size_t(d.width) * size_t(d.height);
        s.layout = {d.width, d.height, 8, n};
        s.data.resize(count * size_t(n));
        std::vector<uint8_t> alpha;
        if (decoded->hasAlpha)
            alpha.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* px = d.samples.data() + i * size_t(d.components);
            for (int c = 0; c < n; ++c)
                s.data[i * n + c] = px[c];
            if (decoded->hasAlpha)
                alpha[i] = px[n];
        }
        if (decoded->hasAlpha && dict.getInteger("SMaskInData").value_or(0) != 0)
            s.codecAlpha = std::move(alpha);
        s.encoded = std::move(read.bytes);
        // The codestream's samples are final: /Decode does not apply to them.
        s.decode = defaultDecodeArray(*s.space, 8);
        return s;
    }
    case ImageCodec::CCITTFax: {
        if (s.space && s.space->numberOfComponents() != 1)
            return mismatch();
        CcittParameters p;
        p.k = int(parms.getInteger("K").value_or(0));
        p.encodedByteAlign = parms.getBoolean("EncodedByteAlign").value_or(false);
        p.endOfLine = parms.getBoolean("EndOfLine").value_or(false);
        p.blackIs1 = parms.getBoolean("BlackIs1").value_or(false);
        p.columns =
            int(std::clamp<long long>(parms.getInteger("Columns").value_or(1728), 1, 1 << 20));
        p.rows = int(std::clamp<long long>(parms.getInteger("Rows").value_or(0), 0, 1 << 20));
        auto rows = decodeCcitt(read.bytes, p, H);
        if (!rows)
            return damaged();
        s.data = relayBits(*rows, p.columns, H, W, H);
        s.layout = {W, H, 1, 1};
        bits = 1;
        break;
    }
    case ImageCodec::JBIG2: {
        if (s.space && s.space->numberOfComponents() != 1)
            return mismatch();
        std::string globals;
        if (auto g = parms.getStream("JBIG2Globals"))
            globals = readStreamData(*g, kMaxGlobalsBytes).value_or("");
        auto page = decodeJbig2(read.bytes, globals);
        if (!page)
            return damaged();
        s.data = relayBits(page->rows, page->width, page->height, W, H);
        s.layout = {W, H, 1, 1};
        bits = 1;
        break;
    }
    }

    // A fax or JBIG2 image that names no colour space is one-bit gray, as
    // readers show it; only a mask's samples are read without one.
    if (!s.space && !s.stencil && purpose == Purpose::Image)
        s.space = ImageColorSpace::deviceGray();

    if (s.stencil || !s.space) {
        s.decode = {0, 1};
        PdfObject d = entry(dict, "Decode", "D");
        if (d.arraySize() >= 2 && d.numberAt(0) && d.numberAt(1))
            s.decode = {*d.numberAt(0), *d.numberAt(1)};
    } else {
        s.decode =
            QVPDF_ImageDecodeArray(dict, s.space.get(), bits).value_or(std::vector<double>{});
        // A short array is completed from the default, pair by pair.
        std::vector<double> full = defaultDecodeArray(*s.space, bits);
        const size_t pairs = s.decode.size() & ~size_t(1);
        if (pairs < full.size()) {
            s.decode.resize(pairs);
            s.decode.insert(s.decode.end(), full.begin() + long(pairs), full.end());
        }
    }
    return s;
}

/// One alpha value per pixel of a soft or stencil mask; none when the mask
/// cannot be read.
struct AlphaPlane {
    std::vector<uint8_t> alpha;
    int width = 0, height = 0;
};

std::optional<AlphaPlane> readMask(const PdfObject& stream, Purpose purpose) {
    auto m = readSamples(stream, std::nullopt, purpose);
    if (!m)
        return std::nullopt;
    AlphaPlane plane{{}, m->layout.width, m->layout.height};
    if (m->layout.components == 1) {
        plane.alpha = graysFromSamples(bytesOf(m->data), m->layout, m->decode[0], m->decode[1]);
    } else if (auto image = imageFromSamples(std::move(m->data), m->layout, *m->space, m->decode)) {
        plane.alpha = image->converted(RasterImage::Format::Gray).pixels;
    }
    if (plane.alpha.size() != size_t(plane.width) * size_t(plane.height))
        return std::nullopt;
    // A stencil paints where its decoded sample is 0.
    if (purpose == Purpose::StencilMask)
        for (uint8_t& a : plane.alpha)
            a = uint8_t(255 - a);
    return plane;
}

bool isDecodePair(const std::vector<double>& decode, size_t component, bool inverted) {
    if (decode.size() < 2 * component + 2)
        return !inverted;
    double lo = decode[2 * component], hi = decode[2 * component + 1];
    return inverted ? (lo == 1 && hi == 0) : (lo == 0 && hi == 1);
}

/// True when a reader of JPEG files sees the same picture in the bytes as the
/// PDF shows: the colour space is the JPEG's plain gray, RGB or CMYK, the
/// decode array is the identity (for Adobe CMYK, which JPEG readers invert,
/// the inverting one), and the colour transform is the one readers assume.
bool jpegShowsTheSame(const Samples& s) {
    if (!s.jpeg || !s.space)
        return false;
    const int n = s.jpeg->components;
    const auto model = s.space->model();
    const bool adobe = s.jpeg->adobeMarker;
    bool inverted = false;
    int assumedTransform = 0;
    if (n == 1 && model == ImageColorSpace::Model::Monochrome) {
        assumedTransform = s.colorTransform;
    } else if (n == 3 && model == ImageColorSpace::Model::RGB) {
        assumedTransform = adobe ? (s.jpeg->adobeTransform != 0 ? 1 : 0) : 1;
    } else if (n == 4 && model == ImageColorSpace::Model::CMYK) {
        inverted = adobe;
        assumedTransform = adobe && s.jpeg->adobeTransform == 2 ? 1 : 0;
    } else {
        return false;
    }
    if (s.colorTransform != -1 && s.colorTransform != assumedTransform)
        return false;
    for (int c = 0; c < n; ++c)
        if (!isDecodePair(s.decode, size_t(c), inverted))
            return false;
    return true;
}

/// JPEG bytes without what follows their end marker when that is only white
/// space (inline image data runs up to the space before EI).
std::string trimmedJpeg(std::string bytes) {
    size_t end = bytes.size();
    while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\n' || bytes[end - 1] == '\r' ||
                       bytes[end - 1] == '\t' || bytes[end - 1] == '\f' || bytes[end - 1] == '\0'))
        --end;
    if (end >= 2 && bytes[end - 2] == '\xFF' && bytes[end - 1] == '\xD9')
        bytes.resize(end);
    return bytes;
}

struct Decoded {
    std::optional<RasterImage> image;
    /// Set instead of `image` for a picture of two colours: its packed 1-bit
    /// rows (width x height) and the colours of the samples 0 and 1.
    std::optional<std::string> bilevel;
    std::array<uint8_t, 4> colour0{}, colour1{};
    /// Set instead of `image` when the stream's own bytes are the file.
    std::optional<ImageFileType> copiedType;
    std::string copied;
    /// JPEG data decoded without a mask: written as JPEG again.
    bool lossySource = false;
    int width = 0, height = 0;
};

std::pair<int, int> targetSize(int width, int height,
                               const std::optional<QVPDFImagePixelBound>& bound) {
    return QVPDFUtilities::pixelSizeWithinBound(width, height, bound);
}

/// The packed rows of 1-bit one-component samples at width x height: the
/// samples themselves (padded to their rows with zero samples) at their own
/// size, else scaled down with `inkSample` as the value to keep.
std::string bitsAtSize(const std::vector<uint8_t>& data, const SampleLayout& layout, int inkSample,
                       int width, int height) {
    if (width == layout.width && height == layout.height) {
        std::string bits(bytesOf(data).substr(0, layout.dataBytes()));
        bits.resize(layout.dataBytes(), '\0');
        return bits;
    }
    return scaledBitsFromSamples(bytesOf(data), layout, inkSample, width, height);
}

std::optional<Decoded> decodeStream(const PdfObject& stream,
                                    const std::optional<PdfObject>& colorSpaces,
                                    const QVPDFRGB& stencilColor, bool allowCopy,
                                    const std::optional<QVPDFImagePixelBound>& bound = {},
                                    QVPDFImageFault* fault = nullptr) {
    using Kind = QVPDFImageFault::Kind;
    auto s = readSamples(stream, colorSpaces, Purpose::Image, allowCopy, bound, fault);
    if (!s)
        return std::nullopt;
    Decoded out;
    out.width = s->layout.width;
    out.height = s->layout.height;
    // A file of two colours is written with one bit a pixel; a picture
    // wanted as pixels (allowCopy false) gets them.
    const bool bilevelFile = allowCopy && s->layout.components == 1 &&
                             s->layout.bitsPerComponent == 1 && s->layout.isScalableSource();
    const auto [targetWidth, targetHeight] = targetSize(s->layout.width, s->layout.height, bound);
    if (s->stencil && bilevelFile) {
        // The two samples' levels through the decode pair: the paint's alpha.
        const std::vector<uint8_t> levels =
            graysFromSamples(std::string_view("\x40", 1), {2, 1, 1, 1}, s->decode[0], s->decode[1]);
        if (levels.size() != 2)
            return failWith(fault, Kind::DamagedData);
        auto channel = [](int32_t v) { return uint8_t(std::clamp<int32_t>(v, 0, 255)); };
        const uint8_t r = channel(stencilColor.r), g = channel(stencilColor.g),
                      b = channel(stencilColor.b);
        out.colour0 = {r, g, b, uint8_t(255 - levels[0])};
        out.colour1 = {r, g, b, uint8_t(255 - levels[1])};
        const int ink = out.colour1[3] > out.colour0[3] ? 1 : 0;
        out.bilevel = bitsAtSize(s->data, s->layout, ink, targetWidth, targetHeight);
        out.width = targetWidth;
        out.height = targetHeight;
        return out;
    }
    if (s->stencil) {
        std::vector<uint8_t> levels =
            graysFromSamples(bytesOf(s->data), s->layout, s->decode[0], s->decode[1]);
        RasterImage image =
            RasterImage::make(s->layout.width, s->layout.height, RasterImage::Format::RGBA);
        if (!image.isValid() || levels.size() * 4 != image.pixels.size())
            return failWith(fault, Kind::DamagedData);
        auto channel = [](int32_t v) { return uint8_t(std::clamp<int32_t>(v, 0, 255)); };
        for (size_t i = 0; i < levels.size(); ++i) {
            image.pixels[4 * i] = channel(stencilColor.r);
            image.pixels[4 * i + 1] = channel(stencilColor.g);
            image.pixels[4 * i + 2] = channel(stencilColor.b);
            image.pixels[4 * i + 3] = uint8_t(255 - levels[i]);
        }
        out.image = std::move(image);
        return out;
    }

    if (!s->space)
        return failWith(fault, Kind::NoColorSpace);
    const PdfObject dict = stream.streamDictionary();
    std::optional<AlphaPlane> mask;
    PdfObject maskEntry = dict.get("Mask");
    std::optional<std::vector<long long>> colorKey;
    if (s->codecAlpha) {
        mask = AlphaPlane{std::move(*s->codecAlpha), s->layout.width, s->layout.height};
    } else if (auto smask = dict.getStream("SMask")) {
        mask = readMask(*smask, Purpose::SoftMask);
    } else if (maskEntry.isStream()) {
        mask = readMask(maskEntry, Purpose::StencilMask);
    } else if (maskEntry.isArray() && s->codec != ImageCodec::JPX) {
        std::vector<long long> ranges;
        // Two numbers per component, 32 components at most.
        for (size_t i = 0; i < maskEntry.arraySize() && i < 64; ++i)
            ranges.push_back(wholeNumber(maskEntry.at(i)).value_or(-1));
        colorKey = std::move(ranges);
    }
    // A mask opaque everywhere hides nothing: the image is written as if it
    // had none, a JPEG as its own bytes rather than as pixels with alpha
    // (print drivers give every photo such a mask).
    if (mask &&
        std::all_of(mask->alpha.begin(), mask->alpha.end(), [](uint8_t a) { return a == 255; }))
        mask.reset();
    const bool masked = mask || colorKey;

    if (allowCopy && !masked) {
        if (s->codec == ImageCodec::DCT && jpegShowsTheSame(*s)) {
            out.copiedType = ImageFileType::JPEG;
            out.copied = trimmedJpeg(std::move(s->encoded));
            return out;
        }
        if (s->codec == ImageCodec::JPX && isJp2Data(s->encoded) &&
            (s->space->model() == ImageColorSpace::Model::Monochrome ||
             s->space->model() == ImageColorSpace::Model::RGB) &&
            s->space->kind() != ImageColorSpace::Kind::Indexed) {
            out.copiedType = ImageFileType::JPEG2000;
            out.copied = std::move(s->encoded);
            return out;
        }
    }

    if (!decodeDeferredJpeg(*s))
        return failWith(fault, Kind::DamagedData, codecName(ImageCodec::DCT));
    const int width = s->layout.width, height = s->layout.height;
    out.width = width;
    out.height = height;
    if (bilevelFile && !masked) {
        // The colours of the samples 0 and 1; the darker is the ink that
        // scaling keeps.
        auto pair =
            imageFromSamples(std::string_view("\x40", 1), {2, 1, 1, 1}, *s->space, s->decode);
        if (pair && pair->isValid()) {
            const int c = pair->channels();
            for (int k = 0; k < 3; ++k) {
                out.colour0[size_t(k)] = pair->pixels[size_t(c == 1 ? 0 : k)];
                out.colour1[size_t(k)] = pair->pixels[size_t(c + (c == 1 ? 0 : k))];
            }
            out.colour0[3] = out.colour1[3] = 255;
            auto lightness = [](const std::array<uint8_t, 4>& v) { return v[0] + v[1] + v[2]; };
            const int ink = lightness(out.colour1) < lightness(out.colour0) ? 1 : 0;
            const auto [w, h] = targetSize(width, height, bound);
            out.bilevel = bitsAtSize(s->data, s->layout, ink, w, h);
            out.width = w;
            out.height = h;
            return out;
        }
    }
    // The picture's size: the larger of image and mask, within the bound.
    int fullWidth = width, fullHeight = height;
    if (mask) {
        fullWidth = std::max(fullWidth, mask->width);
        fullHeight = std::max(fullHeight, mask->height);
    }
    const auto [pictureWidth, pictureHeight] = targetSize(fullWidth, fullHeight, bound);
    // The image's own samples are converted at no more than that size.
    const int imageWidth = std::min(width, pictureWidth),
              imageHeight = std::min(height, pictureHeight);
    if (colorKey) {
        if (auto alpha = colorKeyAlpha(bytesOf(s->data), s->layout, *colorKey))
            mask = AlphaPlane{std::move(*alpha), width, height};
    }
    // The samples at full size become the pixels where they lie; scaled, they
    // are done with once read. Either way what follows holds the picture once
    // with and once without alpha, and no more, at any time.
    auto image = imageWidth == width && imageHeight == height
                     ? imageFromSamples(std::move(s->data), s->layout, *s->space, s->decode)
                     : scaledImageFromSamples(bytesOf(s->data), s->layout, *s->space, s->decode,
                                              imageWidth, imageHeight);
    std::vector<uint8_t>().swap(s->data);
    if (!image)
        return failWith(fault, Kind::DamagedData, codecName(s->codec));
    if (mask) {
        // Image and mask are both stretched over the picture's size; what
        // has that size already is taken as it is, not copied.
        if (isAcceptableImageSize(pictureWidth, pictureHeight)) {
            if (image->width != pictureWidth || image->height != pictureHeight)
                image = scaleImageNearest(*image, pictureWidth, pictureHeight);
            if (mask->width != pictureWidth || mask->height != pictureHeight)
                mask->alpha = scalePlaneNearest(mask->alpha, mask->width, mask->height,
                                                pictureWidth, pictureHeight);
            image = image->withAlpha(mask->alpha);
        }
        mask.reset();
    } else if (s->codec == ImageCodec::DCT) {
        out.lossySource = true;
    }
    out.width = image->width;
    out.height = image->height;
    out.image = std::move(image);
    return out;
}

} // namespace

std::string QVPDFImageFault::reason() const {
    switch (kind) {
    case Kind::TooLarge:
        return "too large";
    case Kind::NoSize:
        return "no valid width and height";
    case Kind::BitsPerComponent:
        return detail.empty() ? "no bits per component"
                              : detail + " bits per component (only 1, 2, 4, 8 or 16 are read)";
    case Kind::NoColorSpace:
        return "no colour space";
    case Kind::ColorSpace:
        return "a colour space that cannot be read";
    case Kind::ColorSpaceMismatch:
        return "a colour space that does not fit its data";
    case Kind::Filter: {
        // The name as the file spells it, kept to plain printable ASCII.
        std::string name;
        for (char c : detail.substr(0, 40))
            name += c > ' ' && c < 127 ? c : '?';
        return name.empty() ? "data in an unsupported encoding"
                            : "data in the unsupported encoding /" + name;
    }
    case Kind::DamagedData:
        return detail.empty() ? "damaged data" : "damaged " + detail + " data";
    case Kind::RowsTooLong:
        return "damaged data (its decode parameters declare rows wider than the image)";
    case Kind::NotWritten:
        return "its file could not be written";
    }
    return "damaged data";
}

std::pair<int, int>
QVPDFUtilities::pixelSizeWithinBound(int width, int height,
                                     const std::optional<QVPDFImagePixelBound>& bound) {
    if (!bound)
        return {width, height};
    // Closer to the bound than a quarter the image keeps its own pixels:
    // resampling would cost more in looks than it saves.
    auto axis = [](int source, int limit) {
        return limit >= 1 && double(source) > 1.25 * double(limit) ? limit : source;
    };
    return {axis(width, bound->width), axis(height, bound->height)};
}

std::optional<RasterImage>
QVPDFUtilities::decodePDFImage(const PdfObject& stream, const std::optional<PdfObject>& colorSpaces,
                               const QVPDFRGB& stencilColor, QVPDFImageFault* fault) {
    auto decoded = decodeStream(stream, colorSpaces, stencilColor, false, {}, fault);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded->image);
}

std::optional<QVPDFExtractedImage> QVPDFUtilities::extractPDFStream(
    const PdfObject& stream, const std::optional<PdfObject>& colorSpaces, const std::string& folder,
    float jpegQuality, const QVPDFRGB& stencilColor,
    const std::optional<QVPDFImagePixelBound>& bound, QVPDFImageFault* fault) {
    auto decoded = decodeStream(stream, colorSpaces, stencilColor, true, bound, fault);
    if (!decoded)
        return std::nullopt;
    const auto notWritten = [fault] { return failWith(fault, QVPDFImageFault::Kind::NotWritten); };
    if (!createDirectories(folder))
        return notWritten();
    QVPDFExtractedImage result;
    result.width = decoded->width;
    result.height = decoded->height;
    if (decoded->copiedType) {
        result.type = *decoded->copiedType;
        result.copiedEncodedData = true;
    } else {
        result.type = decoded->lossySource ? ImageFileType::JPEG : ImageFileType::PNG;
    }
    std::optional<std::string> encoded;
    if (!decoded->copiedType) {
        encoded = decoded->bilevel
                      ? encodePngBilevel(*decoded->bilevel, decoded->width, decoded->height,
                                         decoded->colour0, decoded->colour1)
                      : encodeImage(*decoded->image, result.type, 72, 72, jpegQuality);
        if (!encoded) {
            std::cerr << "Couldn't write image to file!\n";
            return notWritten();
        }
    }
    const std::string& bytes = decoded->copiedType ? decoded->copied : *encoded;
    // The extension is that of the bytes actually written. A scratch file of
    // this run alone, under a new unique name: written straight, not through a
    // temporary name (a page of thousands of inline images made thousands).
    std::string path = appendPathComponent(folder, "IMG_" + newUUIDString() + "." +
                                                       extensionForImageFileType(result.type));
    if (!writeNewFile(path, bytes)) {
        if (errno != EEXIST)
            return notWritten();
        auto other = QVPDFPathUtilities::getNewPathby(path);
        if (!other || !writeFileInPlace(*other, bytes))
            return notWritten();
        path = *other;
    }
    result.path = std::move(path);
    return result;
}

std::unique_ptr<Bitmap> QVPDFUtilities::CreateARGBBitmapContextSize(Size size) {
    double w = std::trunc(size.width), h = std::trunc(size.height);
    std::unique_ptr<Bitmap> bitmap;
    if (std::isfinite(w) && std::isfinite(h) && w >= 1 && h >= 1 && w <= 1e9 && h <= 1e9)
        bitmap = Bitmap::create(int(w), int(h));
    if (!bitmap)
        std::cerr << "Context not created!";
    return bitmap;
}

std::unique_ptr<Bitmap> QVPDFUtilities::CreateARGBBitmapContextFromImage(const RasterImage& image) {
    return CreateARGBBitmapContextSize({double(image.width), double(image.height)});
}

std::optional<RasterImage> QVPDFUtilities::maskCGImage(const RasterImage& image,
                                                       const RasterImage* mask,
                                                       const AffineTransform& transform) {
    if (!image.isValid())
        return std::nullopt;
    int w = image.width, h = image.height;
    if (mask && mask->isValid()) {
        w = std::max(w, mask->width);
        h = std::max(h, mask->height);
    }
    auto bitmap = CreateARGBBitmapContextSize({double(w), double(h)});
    if (!bitmap)
        return std::nullopt;
    const Rect all{{0, 0}, {double(w), double(h)}};
    bitmap->concatTransform(transform);
    if (mask && mask->isValid())
        bitmap->clipToMask(all, *mask);
    bitmap->drawImage(all, image);
    return bitmap->image();
}

RasterImage QVPDFUtilities::ConvertToARGBImageIfNeed(const RasterImage& image) {
    return image;
}

std::optional<RasterImage> QVPDFUtilities::cgImageWithContentsOfFile(const std::string& path) {
    return loadImageFile(path);
}

bool QVPDF_WriteImageToURL(const RasterImage* image, const std::string& path, ImageFileType type,
                           Size resolution, float quality) {
    if (!image || !image->isValid() || path.empty()) {
        std::cerr << "Couldn't create image destination!\n";
        return false;
    }
    // Callers reserve a new name in the scratch area for the file: written
    // straight, not through a temporary name.
    auto bytes = encodeImage(*image, type, resolution.width, resolution.height, quality);
    if (!bytes || !writeFileInPlace(path, *bytes)) {
        std::cerr << "Couldn't write image to file!\n";
        return false;
    }
    return true;
}
