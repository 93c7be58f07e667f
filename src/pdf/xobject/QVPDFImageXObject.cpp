#include "pdf/xobject/QVPDFImageXObject.h"

#include "pdf/QVPDFUtilities.h"
#include "platform/image/ImageFileCache.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The quality of JPEG data that has to be encoded again (its source was lossy).
constexpr float kJpegQuality = 0.92f;

std::string hexColor(const QVPDFRGB& c) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int32_t v : {c.r, c.g, c.b}) {
        int b = std::clamp<int32_t>(v, 0, 255);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Two independent 64-bit hashes of the bytes and their length, as hex: what
// names the stored bytes of an image in a key.
std::string bytesDigest(std::string_view bytes) {
    uint64_t a = 1469598103934665603ull, b = 0x9e3779b97f4a7c15ull ^ bytes.size();
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        a = (a ^ w) * 1099511628211ull;
        a ^= a >> 29;
        b = (b + w) * 0xff51afd7ed558ccdull;
        b ^= b >> 33;
    }
    for (; i < bytes.size(); ++i) {
        a = (a ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
        b = (b + static_cast<unsigned char>(bytes[i])) * 0xc4ceb9fe1a85ec53ull;
        b ^= b >> 33;
    }
    char out[60];
    char* end = out;
    for (uint64_t v : {a, b, uint64_t(bytes.size())}) {
        end = std::to_chars(end, out + sizeof out, v, 16).ptr;
        *end++ = '.';
    }
    return std::string(out, end);
}

// Writes everything an image's pixels depend on: its dictionary's entries
// (but the length) and the bytes of its stream, and so on through the masks,
// colour spaces and functions it refers to. Objects that are copies of one
// another write the same text; false when the object is too deep or too
// large to describe.
bool describeContent(const platform::PdfObject& o, int depth, int& budget, std::string& out) {
    using platform::PdfObjectType;
    if (depth > 8 || --budget < 0)
        return false;
    switch (o.type()) {
    case PdfObjectType::Null:
        out += 'n';
        return true;
    case PdfObjectType::Boolean:
        out += o.boolean().value_or(false) ? 't' : 'f';
        return true;
    case PdfObjectType::Integer:
        out += 'i' + std::to_string(o.integer().value_or(0));
        return true;
    case PdfObjectType::Real: {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, o.number().value_or(0));
        out += 'r';
        out.append(buf, r.ptr);
        return true;
    }
    case PdfObjectType::Name:
        out += '/' + o.name().value_or("") + ' ';
        return true;
    case PdfObjectType::String: {
        const std::string v = o.string().value_or("");
        out += '(' + std::to_string(v.size()) + ':' + v + ')';
        return true;
    }
    case PdfObjectType::Array:
        out += '[';
        for (size_t k = 0; k < o.arraySize(); ++k)
            if (!describeContent(o.at(k), depth + 1, budget, out))
                return false;
        out += ']';
        return true;
    case PdfObjectType::Dictionary:
    case PdfObjectType::Stream: {
        const bool stream = o.type() == PdfObjectType::Stream;
        const platform::PdfObject dict = stream ? o.streamDictionary() : o;
        out += '<';
        for (const std::string& k : dict.keys()) {
            if (stream && k == "Length")
                continue;
            out += '/' + k + ' ';
            if (!describeContent(dict.get(k), depth + 1, budget, out))
                return false;
        }
        out += '>';
        if (stream) {
            const auto raw = o.rawStreamData();
            if (!raw)
                return false;
            out += "s" + bytesDigest(*raw);
        }
        return true;
    }
    }
    return false;
}

} // namespace

QVPDFImageXObject::QVPDFImageXObject(const platform::PdfObject& stream) : QVPDFXObject(stream) {
    (void)parse(stream);
}

bool QVPDFImageXObject::parse(const platform::PdfObject& stream) {
    return parseImage(stream, std::nullopt);
}

bool QVPDFImageXObject::parseImage(const platform::PdfObject& stream,
                                   const std::optional<platform::PdfObject>& colorSpaces) {
    imageStream_ = stream;
    colorSpaces_ = colorSpaces;
    cachedImagePath_.reset();
    return true;
}

bool QVPDFImageXObject::isImageMask() const {
    platform::PdfObject dict = imageStream_.streamDictionary();
    platform::PdfObject flag = dict.get("ImageMask");
    if (flag.isNull())
        flag = dict.get("IM");
    return flag.boolean().value_or(false);
}

std::optional<QVPDFImagePixelBound>
QVPDFImageXObject::pixelBoundForCTM(const platform::AffineTransform& ctm) {
    // The image's columns run along the unit square's x side, its rows along y.
    const double width = std::hypot(ctm.a, ctm.b), height = std::hypot(ctm.c, ctm.d);
    if (!std::isfinite(width) || !std::isfinite(height) || !(width > 0) || !(height > 0))
        return std::nullopt;
    auto pixels = [](double points) {
        // Past a million pixels a side no image is acceptable anyway.
        const double n = std::ceil(points * (kPictureDotsPerInch / 72));
        return n < 1 ? 1 : n > double(1 << 20) ? (1 << 20) : int(n);
    };
    return QVPDFImagePixelBound{pixels(width), pixels(height)};
}

void QVPDFImageXObject::extractForPainting(
    const std::shared_ptr<platform::PdfDocumentImpl>& document, const QVPDFRGB& fillColor,
    const std::optional<QVPDFImagePixelBound>& bound) {
    auto cache = platform::ImageFileCache::forDocument(document);
    if (!cache)
        return;
    const bool stencil = isImageMask();
    platform::PdfObject dict = imageStream_.streamDictionary();
    // The user's word on an image left out, with the size the dictionary
    // declares: read only then.
    auto leftOutFor = [&dict](const std::string& reason) {
        auto entry = [&dict](const char* full, const char* abbreviation) {
            platform::PdfObject v = dict.get(full);
            return (v.isNull() ? dict.get(abbreviation) : v).integer().value_or(0);
        };
        return LeftOut{entry("Width", "W"), entry("Height", "H"), reason};
    };
    leftOut_.reset();
    // Only an object of the file has an identity to share; inline images are
    // written at each painting.
    std::string key, contentKey;
    if (platform::PdfObjectId id = imageStream_.objectId(); id.isIndirect()) {
        std::string painting;
        if (stencil)
            painting += " " + hexColor(fillColor);
        // A painting that scales the image has a file of its own for that
        // size; others share the file at the image's own size.
        const int width = int(dict.getInteger("Width").value_or(0));
        const int height = int(dict.getInteger("Height").value_or(0));
        const auto [w, h] = QVPDFUtilities::pixelSizeWithinBound(width, height, bound);
        if (w != width || h != height)
            painting += " " + std::to_string(w) + "x" + std::to_string(h);
        key = std::to_string(id.number) + " " + std::to_string(id.generation) + painting;
        if (const std::optional<std::string>* known = cache->find(key)) {
            cachedImagePath_ = *known;
            if (const std::string* why = cache->leftOutReason(key))
                leftOut_ = leftOutFor(*why);
            return;
        }
        // Files that store the same image as a new object on every page share
        // the file of its first copy: its bytes, dictionary, masks and colour
        // spaces are the same, and so are the pixels.
        int budget = 2000;
        std::string content;
        if (describeContent(imageStream_, 0, budget, content)) {
            contentKey = "=" + content + painting;
            if (const std::optional<std::string>* known = cache->find(contentKey)) {
                cache->alias(key, *known);
                cachedImagePath_ = *known;
                if (const std::string* why = cache->leftOutReason(contentKey)) {
                    cache->markLeftOut(key, *why);
                    leftOut_ = leftOutFor(*why);
                }
                return;
            }
        }
    } else if (stencil == false && cachedImagePath_) {
        return;
    }
    std::optional<std::string> path;
    QVPDFImageFault fault{QVPDFImageFault::Kind::NotWritten, {}};
    if (auto folder = cache->folder())
        if (auto written = QVPDFUtilities::extractPDFStream(imageStream_, colorSpaces_, *folder,
                                                            kJpegQuality, fillColor, bound, &fault))
            path = written->path;
    if (!key.empty())
        cache->store(key, path);
    if (!contentKey.empty())
        cache->alias(contentKey, path);
    if (!path) {
        leftOut_ = leftOutFor(fault.reason());
        for (const std::string* k : {&key, &contentKey})
            if (!k->empty())
                cache->markLeftOut(*k, leftOut_->reason);
    }
    cachedImagePath_ = path;
}
