#include "platform/pdf/PdfObject.h"

#include "platform/NumberFormat.h"
#include "platform/pdf/QpdfAccess.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include <zlib.h>

namespace platform {

static_assert(sizeof(QPDFObjectHandle) <= 16 && alignof(QPDFObjectHandle) <= 8,
              "PdfObject storage too small for a qpdf handle");

using A = PdfObjectAccess;

namespace {

/// The dictionary's value for the key (with its slash), a plain null where
/// it has none or a null. qpdf answers a key a dictionary lacks with a null
/// that describes where it was looked for, at several times the cost of the
/// look-up, and most keys asked for are optional and absent.
QPDFObjectHandle entryOf(QPDFObjectHandle dict, const std::string& key) {
    return dict.hasKey(key) ? dict.getKey(key) : QPDFObjectHandle::newNull();
}

uint64_t saturatedProduct(uint64_t a, uint64_t b) {
    uint64_t out;
    return __builtin_mul_overflow(a, b, &out) ? UINT64_MAX : out;
}

/// The bytes of one predictor row that `parms` declares; none without a
/// predictor, or with values the decoder refuses by itself (not integers,
/// not positive).
std::optional<uint64_t> predictorRowBytes(QPDFObjectHandle parms) {
    if (!parms.isDictionary())
        return std::nullopt;
    QPDFObjectHandle predictor = parms.getKey("/Predictor");
    if (!predictor.isInteger() || predictor.getIntValue() < 2)
        return std::nullopt;
    uint64_t bits = 1;
    for (const auto& [key, fallback] : {std::pair<const char*, long long>{"/Columns", 1},
                                        {"/Colors", 1},
                                        {"/BitsPerComponent", 8}}) {
        QPDFObjectHandle v = parms.getKey(key);
        const long long n = v.isNull() ? fallback : v.isInteger() ? v.getIntValue() : 0;
        if (n <= 0)
            return std::nullopt;
        bits = saturatedProduct(bits, uint64_t(n));
    }
    return bits == UINT64_MAX ? bits : bits / 8 + (bits % 8 != 0);
}

/// How many times its input a generic filter's output can be at most:
/// deflate's limit is 1032 to 1; an LZW code of 9 bits gives at most a
/// 4096-byte string; a run-length pair gives 128 bytes. The ASCII filters
/// shrink their input.
uint64_t inflateRatio(const std::string& filter) {
    if (filter == "/FlateDecode" || filter == "/Fl")
        return 1032;
    if (filter == "/LZWDecode" || filter == "/LZW")
        return 4096;
    if (filter == "/RunLengthDecode" || filter == "/RL")
        return 64;
    return 1;
}

} // namespace

bool predictorRowsFit(QPDFObjectHandle stream, uint64_t maxBytes, uint64_t maxRowBytes,
                      std::shared_ptr<Buffer>* raw) {
    if (!stream.isStream())
        return true;
    QPDFObjectHandle dict = stream.getDict();
    QPDFObjectHandle filter = entryOf(dict, "/Filter");
    if (filter.isNull())
        filter = entryOf(dict, "/F");
    QPDFObjectHandle parms = entryOf(dict, "/DecodeParms");
    if (parms.isNull())
        parms = entryOf(dict, "/DP");
    std::vector<std::pair<std::string, QPDFObjectHandle>> filters;
    if (filter.isName()) {
        filters.emplace_back(filter.getName(), parms.isArray() ? parms.getArrayItem(0) : parms);
    } else if (filter.isArray()) {
        for (int i = 0; i < filter.getArrayNItems(); ++i) {
            QPDFObjectHandle f = filter.getArrayItem(i);
            filters.emplace_back(f.isName() ? f.getName() : std::string(),
                                 parms.isArray() ? parms.getArrayItem(i)
                                                 : QPDFObjectHandle::newNull());
        }
    }
    uint64_t ratio = 1;
    std::optional<uint64_t> stored; // read only for a stream with a predictor
    for (const auto& [name, decodeParms] : filters) {
        ratio = saturatedProduct(ratio, inflateRatio(name));
        const bool predicted =
            name == "/FlateDecode" || name == "/Fl" || name == "/LZWDecode" || name == "/LZW";
        const std::optional<uint64_t> row =
            predicted ? predictorRowBytes(decodeParms) : std::nullopt;
        if (!row)
            continue;
        if (*row > maxRowBytes || *row > maxBytes)
            return false;
        if (!stored) {
            std::shared_ptr<Buffer> bytes = stream.getRawStreamData();
            stored = bytes ? uint64_t(bytes->getSize()) : 0;
            if (raw)
                *raw = std::move(bytes);
        }
        if (*row > saturatedProduct(*stored, ratio))
            return false;
    }
    return true;
}

PdfObject::PdfObject() { new (storage_) QPDFObjectHandle(); }
PdfObject::~PdfObject() { A::handle(*this).~QPDFObjectHandle(); }
PdfObject::PdfObject(const PdfObject& o) { new (storage_) QPDFObjectHandle(A::handle(o)); }
PdfObject::PdfObject(PdfObject&& o) noexcept {
    new (storage_) QPDFObjectHandle(std::move(A::handle(o)));
}
PdfObject& PdfObject::operator=(const PdfObject& o) {
    A::handle(*this) = A::handle(o);
    return *this;
}
PdfObject& PdfObject::operator=(PdfObject&& o) noexcept {
    A::handle(*this) = std::move(A::handle(o));
    return *this;
}

PdfObject PdfObject::makeNull() { return A::wrap(QPDFObjectHandle::newNull()); }
PdfObject PdfObject::makeBoolean(bool v) { return A::wrap(QPDFObjectHandle::newBool(v)); }
PdfObject PdfObject::makeInteger(long long v) { return A::wrap(QPDFObjectHandle::newInteger(v)); }
PdfObject PdfObject::makeReal(double v) {
    return A::wrap(QPDFObjectHandle::newReal(formatShortest(v)));
}
PdfObject PdfObject::makeName(const std::string& n) {
    return A::wrap(QPDFObjectHandle::newName("/" + n));
}
PdfObject PdfObject::makeString(const std::string& b) {
    return A::wrap(QPDFObjectHandle::newString(b));
}
PdfObject PdfObject::makeDictionary(const std::vector<std::pair<std::string, PdfObject>>& entries) {
    QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
    for (const auto& [key, value] : entries)
        if (A::handle(value).isInitialized())
            d.replaceKey("/" + key, A::handle(value));
    return A::wrap(d);
}

PdfObject PdfObject::makeArray(const std::vector<PdfObject>& items) {
    QPDFObjectHandle a = QPDFObjectHandle::newArray();
    for (const PdfObject& item : items)
        if (A::handle(item).isInitialized())
            a.appendItem(A::handle(item));
    return A::wrap(a);
}

PdfObjectType PdfObject::type() const {
    try {
        QPDFObjectHandle& h = A::handle(*this);
        if (!h.isInitialized())
            return PdfObjectType::Null;
        switch (h.getTypeCode()) {
        case ::ot_boolean:
            return PdfObjectType::Boolean;
        case ::ot_integer:
            return PdfObjectType::Integer;
        case ::ot_real:
            return PdfObjectType::Real;
        case ::ot_name:
            return PdfObjectType::Name;
        case ::ot_string:
            return PdfObjectType::String;
        case ::ot_array:
            return PdfObjectType::Array;
        case ::ot_dictionary:
            return PdfObjectType::Dictionary;
        case ::ot_stream:
            return PdfObjectType::Stream;
        default:
            return PdfObjectType::Null;
        }
    } catch (const std::exception&) {
        return PdfObjectType::Null;
    }
}

bool PdfObject::isNumber() const {
    auto t = type();
    return t == PdfObjectType::Integer || t == PdfObjectType::Real;
}

PdfObjectId PdfObject::objectId() const {
    QPDFObjectHandle& h = A::handle(*this);
    if (!h.isInitialized())
        return {};
    QPDFObjGen og = h.getObjGen();
    return {og.getObj(), og.getGen()};
}

std::optional<bool> PdfObject::boolean() const {
    if (type() != PdfObjectType::Boolean)
        return std::nullopt;
    return A::handle(*this).getBoolValue();
}

std::optional<long long> PdfObject::integer() const {
    if (type() != PdfObjectType::Integer)
        return std::nullopt;
    return A::handle(*this).getIntValue();
}

std::optional<double> PdfObject::number() const {
    switch (type()) {
    case PdfObjectType::Integer:
        return static_cast<double>(A::handle(*this).getIntValue());
    case PdfObjectType::Real: {
        // qpdf keeps the text of a real; read it without the C locale.
        auto v = parseDouble(A::handle(*this).getRealValue());
        return v ? *v : 0.0;
    }
    default:
        return std::nullopt;
    }
}

std::optional<std::string> PdfObject::name() const {
    if (type() != PdfObjectType::Name)
        return std::nullopt;
    std::string n = A::handle(*this).getName();
    if (!n.empty() && n.front() == '/')
        n.erase(0, 1);
    return n;
}

std::optional<std::string> PdfObject::string() const {
    if (type() != PdfObjectType::String)
        return std::nullopt;
    return A::handle(*this).getStringValue();
}

size_t PdfObject::arraySize() const {
    if (type() != PdfObjectType::Array)
        return 0;
    int n = A::handle(*this).getArrayNItems();
    return n < 0 ? 0 : static_cast<size_t>(n);
}

PdfObject PdfObject::at(size_t index) const {
    if (index >= arraySize())
        return PdfObject();
    try {
        return A::wrap(A::handle(*this).getArrayItem(static_cast<int>(index)));
    } catch (const std::exception&) {
        return PdfObject();
    }
}

std::vector<PdfObject> PdfObject::arrayItems() const {
    std::vector<PdfObject> out;
    if (type() != PdfObjectType::Array)
        return out;
    try {
        const std::vector<QPDFObjectHandle> items = A::handle(*this).getArrayAsVector();
        out.reserve(items.size());
        for (const QPDFObjectHandle& item : items)
            out.push_back(A::wrap(item));
    } catch (const std::exception&) {
        out.clear();
    }
    return out;
}

namespace {
QPDFObjectHandle dictOf(const QPDFObjectHandle& h) {
    QPDFObjectHandle copy = h;
    if (copy.isStream())
        return copy.getDict();
    return copy;
}
} // namespace

bool PdfObject::hasKey(const std::string& key) const {
    auto t = type();
    if (t != PdfObjectType::Dictionary && t != PdfObjectType::Stream)
        return false;
    try {
        return dictOf(A::handle(*this)).hasKey("/" + key);
    } catch (const std::exception&) {
        return false;
    }
}

PdfObject PdfObject::get(const std::string& key) const {
    auto t = type();
    if (t != PdfObjectType::Dictionary && t != PdfObjectType::Stream)
        return PdfObject();
    try {
        QPDFObjectHandle v = dictOf(A::handle(*this)).getKey("/" + key);
        return A::wrap(v);
    } catch (const std::exception&) {
        return PdfObject();
    }
}

PdfObject PdfObject::valueOf(const std::string& key) const {
    auto t = type();
    if (t != PdfObjectType::Dictionary && t != PdfObjectType::Stream)
        return PdfObject();
    try {
        QPDFObjectHandle dict = dictOf(A::handle(*this));
        const std::string k = "/" + key;
        return dict.hasKey(k) ? A::wrap(dict.getKey(k)) : PdfObject();
    } catch (const std::exception&) {
        return PdfObject();
    }
}

std::vector<std::pair<std::string, PdfObject>> PdfObject::entries() const {
    std::vector<std::pair<std::string, PdfObject>> out;
    auto t = type();
    if (t != PdfObjectType::Dictionary && t != PdfObjectType::Stream)
        return out;
    try {
        for (const auto& [k, v] : dictOf(A::handle(*this)).getDictAsMap())
            out.emplace_back(!k.empty() && k.front() == '/' ? k.substr(1) : k, A::wrap(v));
    } catch (const std::exception&) {
    }
    return out;
}

std::vector<std::string> PdfObject::keys() const {
    std::vector<std::string> out;
    auto t = type();
    if (t != PdfObjectType::Dictionary && t != PdfObjectType::Stream)
        return out;
    try {
        for (const std::string& k : dictOf(A::handle(*this)).getKeys())
            out.push_back(!k.empty() && k.front() == '/' ? k.substr(1) : k);
    } catch (const std::exception&) {
    }
    return out;
}

std::optional<PdfObject> PdfObject::getDictionary(const std::string& key) const {
    PdfObject v = valueOf(key);
    if (!v.isDictionary())
        return std::nullopt;
    return v;
}

std::optional<PdfObject> PdfObject::getArray(const std::string& key) const {
    PdfObject v = valueOf(key);
    if (!v.isArray())
        return std::nullopt;
    return v;
}

std::optional<PdfObject> PdfObject::getStream(const std::string& key) const {
    PdfObject v = valueOf(key);
    if (!v.isStream())
        return std::nullopt;
    return v;
}

void PdfObject::forEachEntry(
    const std::function<void(const std::string&, const PdfObject&)>& fn) const {
    for (const std::string& k : keys())
        fn(k, get(k));
}

PdfObject PdfObject::streamDictionary() const {
    if (type() != PdfObjectType::Stream)
        return PdfObject();
    try {
        QPDFObjectHandle h = A::handle(*this);
        return A::wrap(h.getDict());
    } catch (const std::exception&) {
        return PdfObject();
    }
}

bool PdfObject::predictorRowsFit(uint64_t maxBytes) const {
    if (type() != PdfObjectType::Stream)
        return true;
    try {
        return platform::predictorRowsFit(A::handle(*this), maxBytes);
    } catch (const std::exception&) {
        return true; // unreadable: decoding tells
    }
}

std::optional<std::string> PdfObject::streamData() const {
    return streamData(kMaxDecodedStreamBytes, nullptr);
}

namespace {
// Decodes the stream into `sink` as far as its limit, the predictor rows
// checked against the whole stream's limit first (a row is set up whole before
// any byte comes out). False when nothing usable came: the filters cannot be
// undone, or the rows cannot fit; a sink that ran full counts as usable.
// `failed` (when given) tells that the filters broke off at damage.
bool pipeLimited(QPDFObjectHandle h, uint64_t rowLimit, LimitedSink& sink,
                 bool* failed = nullptr) {
    try {
        if (!platform::predictorRowsFit(h, rowLimit))
            return false;
        // As qpdf's getStreamData: what a damaged filter decoded before the
        // damage is kept; a stream whose filters cannot be undone gives none.
        bool filtered = false;
        const bool whole = h.pipeStreamData(&sink, &filtered, 0, qpdf_dl_all, false, false);
        // qpdf answers a failure with "not filtered", as it does a filter it
        // does not know (whose raw bytes it then passes on whole).
        if (failed)
            *failed = !whole && !sink.exceeded();
        return filtered || sink.exceeded();
    } catch (const std::exception&) {
        // The sink's refusal passed on by qpdf, or a failure to read the stream.
        if (failed)
            *failed = !sink.exceeded();
        return sink.exceeded();
    }
}

// Whether the stream's one filter is Flate without a predictor: data that
// inflate alone gives back.
bool isPlainFlate(QPDFObjectHandle h) {
    QPDFObjectHandle dict = h.getDict();
    QPDFObjectHandle filter = entryOf(dict, "/Filter");
    QPDFObjectHandle parms = entryOf(dict, "/DecodeParms");
    if (filter.isArray() && filter.getArrayNItems() == 1) {
        filter = filter.getArrayItem(0);
        if (parms.isArray())
            parms = parms.getArrayNItems() > 0 ? parms.getArrayItem(0)
                                               : QPDFObjectHandle::newNull();
    }
    if (!filter.isName() || (filter.getName() != "/FlateDecode" && filter.getName() != "/Fl"))
        return false;
    return !predictorRowBytes(parms);
}

// Inflates `raw` into `sink` up to the first damage, as a reader does for a
// page whose compressed content breaks off: qpdf keeps nothing of the buffer
// it was filling when inflate failed. The checksum after the data is not
// read, so data whole up to it is whole. True when the data ended as deflate
// ends; false at damage or when the sink ran full.
bool inflateUpToDamage(const std::string& raw, LimitedSink& sink) {
    size_t start = 0;
    // The two-byte header (deflate, a window of at most 32 KB, no preset
    // dictionary); a stream without one is taken as bare deflate data.
    if (raw.size() >= 2) {
        const unsigned cmf = static_cast<unsigned char>(raw[0]);
        const unsigned flg = static_cast<unsigned char>(raw[1]);
        if ((cmf & 0x0f) == 8 && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0 && !(flg & 0x20))
            start = 2;
    }
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        return false;
    unsigned char out[16384];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data() + start));
    z.avail_in = static_cast<uInt>(raw.size() - start);
    int rc = Z_OK;
    try {
        do {
            z.next_out = out;
            z.avail_out = sizeof out;
            rc = inflate(&z, Z_NO_FLUSH);
            const size_t got = sizeof out - z.avail_out;
            if (got > 0 && rc != Z_NEED_DICT && rc != Z_MEM_ERROR)
                sink.write(out, got);
        } while (rc == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
    } catch (const std::length_error&) {
        rc = Z_BUF_ERROR; // the sink ran full
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}
} // namespace

std::optional<std::string> PdfObject::streamData(uint64_t maxBytes, bool* exceeded) const {
    if (exceeded)
        *exceeded = false;
    if (type() != PdfObjectType::Stream)
        return std::nullopt;
    LimitedSink sink(maxBytes);
    if (!pipeLimited(A::handle(*this), maxBytes, sink))
        return std::nullopt;
    if (sink.exceeded()) {
        if (exceeded)
            *exceeded = true;
        return std::nullopt;
    }
    return std::move(sink.bytes());
}

std::optional<std::string> PdfObject::streamData(uint64_t maxBytes, bool* exceeded,
                                                bool* damaged) const {
    if (!damaged)
        return streamData(maxBytes, exceeded);
    *damaged = false;
    if (exceeded)
        *exceeded = false;
    if (type() != PdfObjectType::Stream)
        return std::nullopt;
    LimitedSink sink(maxBytes);
    bool failed = false;
    if (!pipeLimited(A::handle(*this), maxBytes, sink, &failed) && !failed)
        return std::nullopt;
    std::string* data = &sink.bytes();
    bool full = sink.exceeded();
    LimitedSink own(maxBytes);
    if (failed) {
        try {
            // qpdf hands on its decoded data in large pieces and drops the
            // piece the damage broke into: inflated here, what precedes the
            // damage is kept whole.
            QPDFObjectHandle h = A::handle(*this);
            std::optional<std::string> raw;
            if (isPlainFlate(h))
                raw = rawStreamData();
            if (raw) {
                const bool whole = inflateUpToDamage(*raw, own);
                if (own.exceeded() || own.bytes().size() > data->size() || whole) {
                    data = &own.bytes();
                    full = own.exceeded();
                    // Whole up to a bad checksum: nothing is lost.
                    failed = !whole;
                }
            }
        } catch (const std::exception&) {
        }
        *damaged = failed;
    }
    if (full) {
        if (exceeded)
            *exceeded = true;
        return std::nullopt;
    }
    return std::move(*data);
}

namespace {
// Undoes ASCIIHexDecode as qpdf's decoder does (blanks skipped, ">" ends the
// data, a last lone digit is the high half of a byte, any other character is
// damage, which gives nothing), up to a limit, past which it refuses more. qpdf's
// decoder passes every byte on by itself, which costs several times the
// decoding: a whole font program in hex (as a JavaScript writer embeds one)
// made a one-line page cost what its text did twice over.
class HexPrefixSink : public Pipeline {
public:
    /// The first `skip` bytes are only counted, and stand as zeros.
    HexPrefixSink(uint64_t limit, uint64_t skip)
        : Pipeline("hex prefix", nullptr), limit_(limit),
          skipDigits_(2 * std::min(skip, limit)), skipTotal_(skipDigits_) {}
    void write(unsigned char const* data, size_t len) override {
        size_t i = 0;
        while (i < len && !ended_ && skipDigits_ > 0) {
            // Eight digits at a time, as all but the words across a line
            // break are.
            while (skipDigits_ >= 8 && i + 8 <= len && eightDigits(data + i)) {
                i += 8;
                skipDigits_ -= 8;
            }
            if (skipDigits_ == 0) {
                settleSkip();
                break;
            }
            if (i == len)
                break;
            const uint8_t v = kHex[data[i++]];
            if (v < 16) {
                if (--skipDigits_ == 0)
                    settleSkip();
            } else if (v == kEnd) {
                end();
            } else if (v == kDamage) {
                damaged_ = ended_ = true;
            }
        }
        while (i < len && !ended_) {
            // Two digits in a row, as almost all are (in locals: the bytes
            // written could alias the members).
            if (high_ < 0) {
                char* out = bytes_.data();
                size_t size = size_;
                const size_t room = bytes_.size();
                while (i + 1 < len && size < room) {
                    const uint8_t a = kHex[data[i]], b = kHex[data[i + 1]];
                    if ((a | b) >= 16)
                        break;
                    out[size++] = static_cast<char>(a << 4 | b);
                    i += 2;
                }
                size_ = size;
            }
            if (i == len)
                break;
            const uint8_t v = kHex[data[i++]];
            if (v == kBlank)
                continue;
            if (v == kEnd) {
                end();
            } else if (v == kDamage) {
                damaged_ = ended_ = true;
            } else if (high_ < 0) {
                high_ = v;
            } else {
                put(static_cast<char>(high_ << 4 | v));
                high_ = -1;
            }
        }
        if (ended_)
            throw std::length_error("hex prefix complete");
    }
    void finish() override {}
    // The data ended without ">".
    void end() {
        if (skipDigits_ > 0)
            settleSkip();
        if (high_ >= 0 && !ended_)
            put(static_cast<char>(high_ << 4));
        high_ = -1;
        ended_ = true;
    }
    bool exceeded() const { return exceeded_; }
    bool damaged() const { return damaged_; }
    std::string& bytes() {
        bytes_.resize(size_);
        return bytes_;
    }

private:
    static constexpr uint8_t kBlank = 16, kEnd = 17, kDamage = 18;
    static constexpr std::array<uint8_t, 256> kHex = [] {
        std::array<uint8_t, 256> t{};
        for (auto& v : t) // not fill(): files including qpdf compile as C++17 in the fuzz build
            v = kDamage;
        for (int c = 0; c < 10; ++c)
            t['0' + c] = static_cast<uint8_t>(c);
        for (int c = 0; c < 6; ++c)
            t['A' + c] = t['a' + c] = static_cast<uint8_t>(10 + c);
        for (unsigned char c : {' ', '\f', '\v', '\t', '\r', '\n'})
            t[c] = kBlank;
        t['>'] = kEnd;
        return t;
    }();

    // Whether the eight bytes are all hex digits (each below 0x80 and in
    // 0-9, A-F or a-f), tested in one word.
    static bool eightDigits(const unsigned char* p) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        constexpr uint64_t ones = 0x0101010101010101ULL, high = 0x8080808080808080ULL;
        // Each byte below 0x80: adding 0x80 - c sets its high bit exactly
        // when it is at least c, and carries into no other byte.
        auto atLeast = [&](uint64_t x, unsigned c) { return (x + (0x80 - c) * ones) & high; };
        const uint64_t folded = w | 0x20 * ones; // A-F as a-f
        const uint64_t digit = atLeast(w, '0') & ~atLeast(w, '9' + 1);
        const uint64_t letter = atLeast(folded, 'a') & ~atLeast(folded, 'f' + 1);
        return (w & high) == 0 && (digit | letter) == high;
    }
    // The skipped bytes (a lone last digit makes one) stand as zeros.
    void settleSkip() {
        const uint64_t digits = skipTotal_ - skipDigits_;
        skipDigits_ = 0;
        size_ = static_cast<size_t>((digits + 1) / 2);
        if (bytes_.size() < size_)
            bytes_.resize(size_);
    }

    void put(char byte) {
        if (size_ == bytes_.size()) {
            if (size_ >= limit_) {
                exceeded_ = ended_ = true;
                return;
            }
            // Room in steps, up to the limit (a stream's length can lie).
            bytes_.resize(static_cast<size_t>(std::min<uint64_t>(limit_, 2 * size_ + 4096)));
        }
        bytes_[size_++] = byte;
    }

    uint64_t limit_;
    uint64_t skipDigits_, skipTotal_;
    size_t size_ = 0; // bytes_ beyond this are room, not data
    int high_ = -1;
    bool exceeded_ = false, ended_ = false, damaged_ = false;
    std::string bytes_;
};

bool hexDecodeAlone(QPDFObjectHandle h) {
    QPDFObjectHandle filter = entryOf(h.getDict(), "/Filter");
    if (filter.isArray() && filter.getArrayNItems() == 1)
        filter = filter.getArrayItem(0);
    return filter.isName() &&
           (filter.getName() == "/ASCIIHexDecode" || filter.getName() == "/AHx");
}
} // namespace

std::optional<std::string> PdfObject::streamPrefix(uint64_t maxBytes, bool* more,
                                                  uint64_t skip) const {
    *more = false;
    if (type() != PdfObjectType::Stream)
        return std::nullopt;
    try {
        if (hexDecodeAlone(A::handle(*this))) {
            HexPrefixSink hex(maxBytes, skip);
            try {
                // The raw data, decrypted but not decoded.
                if (A::handle(*this).pipeStreamData(&hex, nullptr, 0, qpdf_dl_none, false, false))
                    hex.end();
            } catch (const std::exception&) {
                // The sink's stop passed on by qpdf, or a failure to read the stream.
            }
            if (hex.damaged())
                return std::nullopt;
            *more = hex.exceeded();
            return std::move(hex.bytes());
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    LimitedSink sink(maxBytes);
    if (!pipeLimited(A::handle(*this), kMaxDecodedStreamBytes, sink))
        return std::nullopt;
    *more = sink.exceeded();
    return std::move(sink.bytes());
}

namespace {
bool isImageCodec(const std::string& f) {
    return f == "/DCTDecode" || f == "/DCT" || f == "/JPXDecode";
}
} // namespace

std::optional<PdfImageStreamData> PdfObject::imageStreamData() const {
    if (type() != PdfObjectType::Stream)
        return std::nullopt;
    try {
        QPDFObjectHandle h = A::handle(*this);
        QPDFObjectHandle dict = h.getDict();
        QPDFObjectHandle filter = dict.getKey("/Filter");
        std::string last;
        if (filter.isName())
            last = filter.getName();
        else if (filter.isArray() && filter.getArrayNItems() > 0 &&
                 filter.getArrayItem(filter.getArrayNItems() - 1).isName())
            last = filter.getArrayItem(filter.getArrayNItems() - 1).getName();
        if (!isImageCodec(last)) {
            auto data = streamData();
            if (!data)
                return std::nullopt;
            return PdfImageStreamData{std::move(*data), ""};
        }
        std::string remaining = last == "/JPXDecode" ? "JPXDecode" : "DCTDecode";
        if (filter.isName()) {
            std::shared_ptr<Buffer> rawBuf = h.getRawStreamData();
            std::string raw(reinterpret_cast<const char*>(rawBuf->getBuffer()), rawBuf->getSize());
            return PdfImageStreamData{std::move(raw), remaining};
        }
        std::shared_ptr<Buffer> raw;
        if (!platform::predictorRowsFit(h, kMaxDecodedStreamBytes, UINT64_MAX, &raw))
            return std::nullopt;
        // Undo the filters before the codec on a copy whose filter list ends early.
        QPDFObjectHandle copy = h.copyStream();
        QPDFObjectHandle head = QPDFObjectHandle::newArray();
        for (int i = 0; i + 1 < filter.getArrayNItems(); ++i)
            head.appendItem(filter.getArrayItem(i));
        QPDFObjectHandle parms = dict.getKey("/DecodeParms");
        QPDFObjectHandle newParms = QPDFObjectHandle::newNull();
        if (parms.isArray()) {
            newParms = QPDFObjectHandle::newArray();
            for (int i = 0; i + 1 < parms.getArrayNItems(); ++i)
                newParms.appendItem(parms.getArrayItem(i));
        }
        copy.replaceStreamData(raw ? raw : h.getRawStreamData(), head, newParms);
        std::shared_ptr<Buffer> buf = copy.getStreamData(qpdf_dl_all);
        return PdfImageStreamData{
            std::string(reinterpret_cast<const char*>(buf->getBuffer()), buf->getSize()),
            remaining};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> PdfObject::rawStreamData(uint64_t maxBytes) const {
    if (type() != PdfObjectType::Stream)
        return std::nullopt;
    LimitedSink sink(maxBytes);
    try {
        QPDFObjectHandle h = A::handle(*this);
        if (!h.pipeStreamData(&sink, nullptr, 0, qpdf_dl_none, true, false) || sink.exceeded())
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return std::move(sink.bytes());
}

bool PdfObject::isSameObject(const PdfObject& other) const {
    const QPDFObjectHandle& a = A::handle(*this);
    const QPDFObjectHandle& b = A::handle(other);
    if (!a.isInitialized() || !b.isInitialized())
        return false;
    QPDFObjectHandle ca = a, cb = b;
    if (ca.isIndirect() || cb.isIndirect())
        return ca.getObjGen() == cb.getObjGen();
    return ca.isSameObjectAs(cb);
}

} // namespace platform
