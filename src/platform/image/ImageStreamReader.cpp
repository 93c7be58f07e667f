/*
 * Decodes a PDF image stream's filter chain through qpdf. readImageStream reads /Filter and
 * /DecodeParms (or their inline abbreviations) and expands abbreviated names. It sets aside a
 * trailing image codec with its parameters and refuses any other filter outside the generic five.
 * With no generic filter left, the stored bytes are piped as they are; otherwise they are copied
 * into a new stream of a scratch document carrying only the generic filters and copied parameters,
 * and that stream is decoded. Both paths write through pipeInto, whose sinks stop at the byte
 * limit and set the status; readStreamData is readImageStream kept to codec-free streams.
 */
#include "platform/image/ImageStreamReader.h"

#include "platform/pdf/QpdfAccess.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {

using A = PdfObjectAccess;

/// Full filter name for the names and the inline-image abbreviations.
std::string fullFilterName(const std::string& name) {
    // Only inline-image abbreviations are mapped; a full name, or any name not listed, comes back
    // unchanged, so every later check compares full names.
    if (name == "/AHx")
        return "/ASCIIHexDecode";
    if (name == "/A85")
        return "/ASCII85Decode";
    if (name == "/LZW")
        return "/LZWDecode";
    if (name == "/Fl")
        return "/FlateDecode";
    if (name == "/RL")
        return "/RunLengthDecode";
    if (name == "/CCF")
        return "/CCITTFaxDecode";
    if (name == "/DCT")
        return "/DCTDecode";
    return name;
}

// Only the last filter of the chain is passed here; a codec found earlier in the chain is later
// met by isGenericFilter and reported as Unsupported.
ImageCodec codecOf(const std::string& fullName) {
    if (fullName == "/DCTDecode")
        return ImageCodec::DCT;
    if (fullName == "/JPXDecode")
        return ImageCodec::JPX;
    if (fullName == "/CCITTFaxDecode")
        return ImageCodec::CCITTFax;
    if (fullName == "/JBIG2Decode")
        return ImageCodec::JBIG2;
    return ImageCodec::None;
}

// These five are the only filters left in the scratch stream for qpdf to undo; any other name
// still present once the codec is taken off stops the read.
bool isGenericFilter(const std::string& fullName) {
    return fullName == "/FlateDecode" || fullName == "/LZWDecode" || fullName == "/ASCII85Decode" ||
           fullName == "/ASCIIHexDecode" || fullName == "/RunLengthDecode";
}

/// A direct copy of a /DecodeParms dictionary with its scalar entries (all
/// the generic filters read), so it can live in another document.
QPDFObjectHandle copyParameters(QPDFObjectHandle parms) {
    // Arrays, strings and dictionaries inside the parameters are dropped, and a real is rewritten
    // with 6 decimal places; a non-dictionary input gives an empty dictionary.
    QPDFObjectHandle out = QPDFObjectHandle::newDictionary();
    if (!parms.isDictionary())
        return out;
    for (const std::string& key : parms.getKeys()) {
        QPDFObjectHandle v = parms.getKey(key);
        if (v.isInteger())
            out.replaceKey(key, QPDFObjectHandle::newInteger(v.getIntValue()));
        else if (v.isReal())
            out.replaceKey(key, QPDFObjectHandle::newReal(v.getNumericValue(), 6));
        else if (v.isBool())
            out.replaceKey(key, QPDFObjectHandle::newBool(v.getBoolValue()));
        else if (v.isName())
            out.replaceKey(key, QPDFObjectHandle::newName(v.getName()));
    }
    return out;
}

QPDFObjectHandle entry(QPDFObjectHandle dict, const char* full, const char* abbreviation) {
    // The full key wins; the abbreviation is looked up only when the full key is absent or null,
    // so a dictionary with both uses the full one.
    QPDFObjectHandle v = dict.getKey(full);
    if (v.isNull())
        v = dict.getKey(abbreviation);
    return v;
}

/// LimitedSink's counterpart for samples: the bytes go to a vector whose
/// room for the declared size is made once, up front.
class SampleSink : public Pipeline {
public:
    explicit SampleSink(uint64_t limit) : Pipeline("image samples", nullptr), limit_(limit) {
        // Reserving the whole limit up front means the vector is not reallocated while qpdf writes
        // into it, as long as the data stays within the limit.
        bytes_.reserve(size_t(limit));
    }
    void write(unsigned char const* data, size_t len) override {
        // A write after the refusal throws again, so a caller that swallows the first exception
        // still cannot add bytes.
        if (exceeded_)
            throw std::length_error("stream data limit");
        // On an overflowing write the part that still fits is kept, so `bytes_` ends holding
        // exactly `limit_` bytes, and the throw makes qpdf stop. Example: limit 100, 90 held, 30
        // offered: 10 are appended, then the exception.
        if (uint64_t(bytes_.size()) + len > limit_) {
            bytes_.insert(bytes_.end(), data, data + size_t(limit_ - bytes_.size()));
            exceeded_ = true;
            throw std::length_error("stream data limit");
        }
        bytes_.insert(bytes_.end(), data, data + len);
    }
    // Nothing is buffered here, so finishing has nothing to flush.
    void finish() override {}
    bool exceeded() const { return exceeded_; }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    uint64_t limit_;
    bool exceeded_ = false;
    std::vector<uint8_t> bytes_;
};

/// Pipes the stream's data into a sink of the limit: `pipe` runs qpdf's
/// reading into it and answers whether the data was read whole.
template <class Pipe> void pipeInto(ImageStreamBytes& out, bool samples, uint64_t limit,
                                    uint64_t expected, Pipe pipe) {
    // The bytes are moved out whatever happened, so a failed read still hands over its partial
    // data. TooLarge overrides any status; Damaged only replaces Ok, so an earlier status is kept.
    auto run = [&](auto& sink, auto& bytes) {
        const bool ok = pipe(sink);
        bytes = std::move(sink.bytes());
        if (sink.exceeded())
            out.status = ImageStreamBytes::Status::TooLarge;
        else if (!ok && out.status == ImageStreamBytes::Status::Ok)
            out.status = ImageStreamBytes::Status::Damaged;
    };
    if (samples) {
        // Samples go to a vector sized once by the limit; other data goes to LimitedSink, reserved
        // only when the stream's /Length gives a positive size.
        SampleSink sink(limit);
        run(sink, out.samples);
    } else {
        LimitedSink sink(limit);
        if (expected > 0)
            sink.reserve(expected);
        run(sink, out.bytes);
    }
}

} // namespace

ImageStreamBytes readImageStream(const PdfObject& stream, uint64_t maxBytes, uint64_t maxCodecBytes,
                                 uint64_t sampleRowBytes, bool samplesAsPixels) {
    ImageStreamBytes out;
    // Anything but a stream is Unsupported before any qpdf call.
    if (!stream.isStream()) {
        out.status = ImageStreamBytes::Status::Unsupported;
        return out;
    }
    // Any exception from qpdf while reading the dictionary or the data ends in the outer catch as
    // Damaged.
    try {
        QPDFObjectHandle h = A::handle(stream);
        QPDFObjectHandle dict = h.getDict();
        QPDFObjectHandle filter = entry(dict, "/Filter", "/F");
        QPDFObjectHandle parms = entry(dict, "/DecodeParms", "/DP");
        std::vector<std::string> filters;
        std::vector<QPDFObjectHandle> parameters;
        if (filter.isName()) {
            filters.push_back(fullFilterName(filter.getName()));
            // A single filter takes its parameters directly, or their first item when they are
            // given as an array.
            parameters.push_back(parms.isArray() ? parms.getArrayItem(0) : parms);
        } else if (filter.isArray()) {
            // With a filter array, parameters are matched by position; when /DecodeParms is not an
            // array each filter gets null, so a lone dictionary beside an array of filters is
            // ignored.
            for (int i = 0; i < filter.getArrayNItems(); ++i) {
                QPDFObjectHandle f = filter.getArrayItem(i);
                // A non-name item makes the chain unreadable; unsupportedFilter stays empty since
                // there is no name to report.
                if (!f.isName()) {
                    out.status = ImageStreamBytes::Status::Unsupported;
                    return out;
                }
                filters.push_back(fullFilterName(f.getName()));
                parameters.push_back(parms.isArray() ? parms.getArrayItem(i)
                                                     : QPDFObjectHandle::newNull());
            }
        } else if (!filter.isNull()) {
            out.status = ImageStreamBytes::Status::Unsupported;
            return out;
        }
        // A codec is recognised only in last place; it is removed from both lists so the rest can
        // be undone, and its parameters are kept only when they are a dictionary.
        if (!filters.empty() && codecOf(filters.back()) != ImageCodec::None) {
            out.codec = codecOf(filters.back());
            QPDFObjectHandle p = parameters.back();
            out.codecParameters = p.isDictionary() ? A::wrap(p) : PdfObject();
            filters.pop_back();
            parameters.pop_back();
        }
        // With a codec left the output is still compressed image data, so the codec limit applies
        // to it.
        if (out.codec != ImageCodec::None)
            maxBytes = maxCodecBytes;
        // The first filter outside the generic five is reported by name without its slash, e.g.
        // "/JBIG2Decode" ahead of "/FlateDecode" gives "JBIG2Decode".
        for (const std::string& f : filters)
            if (!isGenericFilter(f)) {
                out.status = ImageStreamBytes::Status::Unsupported;
                out.unsupportedFilter = f.substr(1);
                return out;
            }

        // Samples land in `samples` only when nothing remains to decode after qpdf; with a codec
        // left, the bytes are codec data and go to `bytes`.
        const bool samples = samplesAsPixels && out.codec == ImageCodec::None;
        if (filters.empty()) {
            // The raw bytes straight into the result: a JPEG passed through is
            // copied once, not through qpdf's growing buffer and its copy.
            QPDFObjectHandle length = dict.getKey("/Length");
            // A missing, non-integer or non-positive /Length gives 0, which skips the reserve in
            // pipeInto.
            const uint64_t expected =
                length.isInteger() && length.getIntValue() > 0 ? uint64_t(length.getIntValue()) : 0;
            pipeInto(out, samples, maxBytes, expected, [&h](Pipeline& sink) {
                try {
                    // With qpdf_dl_none the stored bytes are piped unfiltered, which, with no
                    // generic filter, is already the wanted data: plain samples or codec data.
                    return h.pipeStreamData(&sink, nullptr, 0, qpdf_dl_none, false, false);
                } catch (const std::exception&) {
                    // The sink's refusal, or a read failure, passed on by qpdf.
                    return false;
                }
            });
            return out;
        }
        // The check reads the stored bytes of a stream with a predictor: they
        // are taken from it, not read twice.
        std::shared_ptr<Buffer> raw;
        // The sample row length is handed over only when no codec is left; with a codec the row
        // bound is UINT64_MAX. A false answer ends the read as RowsTooLong before anything is
        // decoded; the call may fill `raw` with the stored bytes.
        if (!predictorRowsFit(h, maxBytes,
                              out.codec == ImageCodec::None ? sampleRowBytes : UINT64_MAX, &raw)) {
            out.status = ImageStreamBytes::Status::RowsTooLong;
            return out;
        }
        // When the check did not supply the stored bytes they are read here; a null buffer is
        // treated as empty data.
        if (!raw)
            raw = h.getRawStreamData();
        const size_t rawSize = raw ? raw->getSize() : 0;
        const char* rawBytes = raw ? reinterpret_cast<const char*>(raw->getBuffer()) : "";
        // A stream of our own with only the generic filters, in a scratch
        // document, so the source document is left untouched.
        std::unique_ptr<QPDF> scratch = makeQuietQPDF();
        // The scratch QPDF gets an empty document to own the new stream; its dictionary then
        // carries only the generic filters, with parameters at the same positions as `filters`.
        scratch->emptyPDF();
        QPDFObjectHandle copy = scratch->newStream(std::string(rawBytes, rawSize));
        QPDFObjectHandle names = QPDFObjectHandle::newArray();
        QPDFObjectHandle parmArray = QPDFObjectHandle::newArray();
        for (size_t i = 0; i < filters.size(); ++i) {
            names.appendItem(QPDFObjectHandle::newName(filters[i]));
            // A non-dictionary parameter becomes null at its position so the following filters
            // keep their own parameters aligned.
            parmArray.appendItem(parameters[i].isDictionary() ? copyParameters(parameters[i])
                                                              : QPDFObjectHandle::newNull());
        }
        copy.getDict().replaceKey("/Filter", names);
        copy.getDict().replaceKey("/DecodeParms", parmArray);
        bool attempted = false;
        // `attempted` is qpdf's report that it tried the filters; qpdf_dl_specialized is the
        // decode level that covers all five generic filters, RunLength included.
        pipeInto(out, samples, maxBytes, 0, [&copy, &attempted](Pipeline& sink) {
            try {
                return copy.pipeStreamData(&sink, &attempted, 0, qpdf_dl_specialized, true, false);
            } catch (const std::exception&) {
                // The sink's refusal, or a filter's failure, passed on by qpdf.
                attempted = true;
                return false;
            }
        });
        // If qpdf did not even attempt the filters the read is Unsupported; TooLarge is kept
        // because the limit is then why reading stopped.
        if (!attempted && out.status != ImageStreamBytes::Status::TooLarge)
            out.status = ImageStreamBytes::Status::Unsupported;
        return out;
    } catch (const std::exception&) {
        out.status = ImageStreamBytes::Status::Damaged;
        return out;
    }
}

std::optional<std::string> readStreamData(const PdfObject& stream, uint64_t maxBytes) {
    // With a codec limit of 0, a stream whose last filter is a codec stops at its first byte;
    // either way a codec, or any status but Ok, gives none.
    ImageStreamBytes data = readImageStream(stream, maxBytes, 0);
    if (data.status != ImageStreamBytes::Status::Ok || data.codec != ImageCodec::None)
        return std::nullopt;
    return std::move(data.bytes);
}

} // namespace platform
