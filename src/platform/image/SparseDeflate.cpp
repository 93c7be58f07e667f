/*
 * Compresses a byte buffer into a zlib stream: a two-byte header, deflate blocks, then the input's
 * Adler-32 in big-endian order. sparseDeflate walks the input once. It turns each run of at least
 * eight zero bytes into one zero literal plus distance-1 matches. Elsewhere it takes the longest
 * of three candidate matches (one hashed earlier position, one pixel back, one row back) if that
 * reaches four bytes, and otherwise a literal. Encoder buffers these tokens with their symbol
 * counts and writes a block every 65536 tokens and at finish, with dynamic Huffman codes from
 * codeLengths and canonicalCodes sent through a BitWriter; finish must come once, after every
 * token and before the trailer. The checksum is kept lazily: pending bytes are summed only when a
 * zero run or the end arrives, and each zero run is added in one arithmetic step.
 */
#include "platform/image/SparseDeflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include <zlib.h>

namespace platform {

namespace {

constexpr size_t kWindow = 32768;
constexpr size_t kMaxMatch = 258;
constexpr size_t kMinMatch = 4;
// Shorter zero runs go the ordinary way: a literal and a repeat cost about
// what a few literals do.
constexpr size_t kMinZeroRun = 8;
constexpr int kHashBits = 14;
// Tokens per block: enough that a block's code tables weigh little.
constexpr size_t kBlockTokens = size_t(1) << 16;
constexpr int kLiteralCodes = 286, kDistanceCodes = 30, kLengthCodes = 19;
// Marks a match token: below it a match keeps distance - 1 in bits 8-22 and length - 3 in bits
// 0-7. A literal token is just its byte value, so it never carries the flag.
constexpr uint32_t kMatchFlag = 0x80000000u;

/// The length codes (257-285) of match lengths 3-258, by length - 3.
struct LengthTable {
    std::array<uint16_t, 256> symbol{};
    std::array<uint8_t, 256> extraBits{};
    std::array<uint8_t, 256> extraValue{};
};

// Lengths 3-10 (x < 8) map straight to codes 257-264, and 258 (x = 255) maps to 285. The rest take
// their code from the position of x's top bit and the two bits below it. Example: length 16 gives
// x = 13 and nb = 3, so symbol = 257 + 8 + ((13 >> 1) & 3) = 267, with one extra bit of value 1,
// since code 267 covers 15-16.
LengthTable makeLengthTable() {
    LengthTable t;
    for (unsigned x = 0; x < 256; ++x) {
        if (x < 8) {
            t.symbol[x] = uint16_t(257 + x);
        } else if (x == 255) {
            t.symbol[x] = 285;
        } else {
            const int nb = std::bit_width(x) - 1; // 3..7
            t.symbol[x] = uint16_t(257 + 4 * (nb - 1) + ((x >> (nb - 2)) & 3));
            t.extraBits[x] = uint8_t(nb - 2);
            t.extraValue[x] = uint8_t(x & ((1u << (nb - 2)) - 1));
        }
    }
    return t;
}

const LengthTable& lengthTable() {
    // Built on the first call; a function-local static is initialised once even when threads reach
    // it together.
    static const LengthTable table = makeLengthTable();
    return table;
}

/// A distance's code (0-29) and its extra bits, from distance - 1.
inline int distanceCode(uint32_t x, int& extraBits, uint32_t& extraValue) {
    if (x < 4) {
        extraBits = 0;
        extraValue = 0;
        return int(x);
    }
    // Example: distance 5 gives x = 4 and nb = 2, so code 4 with one extra bit of value 0.
    // Distance 32768 gives x = 32767 and nb = 14, so code 29 with 13 extra bits of value 8191.
    const int nb = std::bit_width(x) - 1; // 2..14
    extraBits = nb - 1;
    extraValue = x & ((1u << (nb - 1)) - 1);
    return 2 * nb + int((x >> (nb - 1)) & 1);
}

/// Bits written least significant first, as deflate packs them.
class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out) {}
    // Callers must pass count <= 32 and bits with nothing set above count, since bits are ORed in
    // unmasked. filled_ stays below 32 between calls, so the 64-bit accumulator never overflows,
    // and each whole 32-bit word goes out low byte first.
    void put(uint32_t bits, int count) {
        acc_ |= uint64_t(bits) << filled_;
        filled_ += count;
        if (filled_ >= 32) {
            const char bytes[4] = {char(acc_), char(acc_ >> 8), char(acc_ >> 16), char(acc_ >> 24)};
            out_.append(bytes, 4);
            acc_ >>= 32;
            filled_ -= 32;
        }
    }
    /// Pads the last byte with zero bits.
    void flush() {
        // Emits ceil(filled_ / 8) bytes; the accumulator's unused high bits are already zero, and
        // they supply the padding.
        for (; filled_ > 0; filled_ -= std::min(filled_, 8)) {
            out_.push_back(char(acc_));
            acc_ >>= 8;
        }
        acc_ = 0;
        filled_ = 0;
    }

private:
    std::string& out_;
    uint64_t acc_ = 0;
    int filled_ = 0;
};

/// Huffman code lengths of at most `limit` bits for the symbols of nonzero
/// frequency; at least two symbols get a code, so the code is complete.
void codeLengths(std::vector<uint32_t> freq, int limit, uint8_t* lengths) {
    const int n = int(freq.size());
    std::fill(lengths, lengths + n, 0);
    // freq is a copy, so the padding and halving below affect only this call. If fewer than two
    // symbols are used, the lowest-numbered unused ones get frequency 1. A block without matches
    // therefore still gets a two-symbol distance code, each of length 1.
    int used = 0;
    for (int s = 0; s < n && used < 2; ++s)
        used += freq[s] != 0;
    for (int s = 0; used < 2 && s < n; ++s)
        if (freq[s] == 0) {
            freq[s] = 1;
            ++used;
        }
    std::vector<int> leaves;
    std::vector<uint64_t> weight;
    std::vector<int> parent;
    for (;;) {
        leaves.clear();
        for (int s = 0; s < n; ++s)
            if (freq[s])
                leaves.push_back(s);
        // The stable sort keeps ties in symbol order, so equal frequencies give the same lengths
        // from run to run.
        std::stable_sort(leaves.begin(), leaves.end(),
                         [&](int a, int b) { return freq[a] < freq[b]; });
        const int m = int(leaves.size());
        // Leaves first, then the inner nodes in the order made: two queues
        // whose fronts are the two lightest.
        weight.assign(size_t(2 * m - 1), 0);
        parent.assign(size_t(2 * m - 1), 0);
        for (int k = 0; k < m; ++k)
            weight[k] = freq[leaves[k]];
        int nextLeaf = 0, nextInner = m;
        // Inner nodes are made in order of nondecreasing weight, so the front of each queue is its
        // lightest node. A leaf is taken on ties, or when no inner node is waiting (nextInner ==
        // made). Every parent gets a higher index than its children, and the root is 2m - 2.
        for (int made = m; made < 2 * m - 1; ++made) {
            int pick[2];
            for (int& p : pick)
                p = (nextLeaf < m && (nextInner >= made || weight[nextLeaf] <= weight[nextInner]))
                        ? nextLeaf++
                        : nextInner++;
            weight[made] = weight[pick[0]] + weight[pick[1]];
            parent[pick[0]] = parent[pick[1]] = made;
        }
        std::vector<int> depth(size_t(2 * m - 1), 0);
        int deepest = 0;
        // Walking down from 2m - 3 reaches each parent before its children, so one pass gives
        // every depth; the root's depth stays 0.
        for (int k = 2 * m - 3; k >= 0; --k) {
            depth[k] = depth[parent[k]] + 1;
            deepest = std::max(deepest, depth[k]);
        }
        // Halving with | 1 keeps every used symbol used and drives the weights toward equal. Equal
        // weights give a depth of ceil(log2 m): at most 9 for 286 symbols and 5 for 19, so the
        // loop ends under the limits of 15 and 7.
        if (deepest <= limit) {
            for (int k = 0; k < m; ++k)
                lengths[leaves[k]] = uint8_t(depth[k]);
            return;
        }
        // Too deep: flatten the frequencies and build again.
        for (uint32_t& f : freq)
            if (f)
                f = (f >> 1) | 1;
    }
}

/// Canonical codes for the lengths, bit-reversed for writing.
void canonicalCodes(const uint8_t* lengths, int n, uint16_t* codes) {
    std::array<uint16_t, 16> count{}, next{};
    for (int s = 0; s < n; ++s)
        ++count[lengths[s]];
    // Unused symbols (length 0) must not shift the first codes of the real lengths.
    count[0] = 0;
    uint16_t code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        code = uint16_t((code + count[bits - 1]) << 1);
        next[bits] = code;
    }
    for (int s = 0; s < n; ++s) {
        const int len = lengths[s];
        if (!len) {
            codes[s] = 0;
            continue;
        }
        // Codes are handed out in symbol order within each length. Deflate reads a Huffman code
        // from its first bit, but BitWriter sends the lowest bit first, hence the reversal.
        // Example: lengths 1, 2, 2 give codes 0, 10, 11, stored as 0, 01, 11.
        uint32_t c = next[len]++, reversed = 0;
        for (int b = 0; b < len; ++b, c >>= 1)
            reversed = (reversed << 1) | (c & 1);
        codes[s] = uint16_t(reversed);
    }
}

class Encoder {
public:
    explicit Encoder(std::string& out) : bits_(out) { tokens_.reserve(kBlockTokens); }

    void literal(uint8_t byte) {
        tokens_.push_back(byte);
        ++literalFreq_[byte];
        if (tokens_.size() >= kBlockTokens)
            writeBlock(false);
    }
    /// A match of 3-258 bytes at a distance of 1-32768.
    void match(size_t length, size_t distance) {
        // x fits 8 bits and d fits 15 bits only within the ranges above. The distance code is
        // counted now, so writeBlock has every frequency before it writes.
        const uint32_t x = uint32_t(length - 3), d = uint32_t(distance - 1);
        tokens_.push_back(kMatchFlag | (d << 8) | x);
        ++literalFreq_[lengthTable().symbol[x]];
        int extraBits;
        uint32_t extraValue;
        ++distanceFreq_[distanceCode(d, extraBits, extraValue)];
        if (tokens_.size() >= kBlockTokens)
            writeBlock(false);
    }
    void finish() {
        writeBlock(true);
        bits_.flush();
    }

private:
    void writeBlock(bool last) {
        // End of block appears once per block; a count of 1 guarantees it a code.
        literalFreq_[256] = 1;
        std::array<uint8_t, kLiteralCodes + kDistanceCodes> lengths{};
        uint8_t* litLengths = lengths.data();
        uint8_t* distLengths = lengths.data() + kLiteralCodes;
        codeLengths(std::vector<uint32_t>(literalFreq_.begin(), literalFreq_.end()), 15,
                    litLengths);
        codeLengths(std::vector<uint32_t>(distanceFreq_.begin(), distanceFreq_.end()), 15,
                    distLengths);
        // The header needs at least 257 literal lengths and 1 distance length; trailing unused
        // codes beyond those are not sent.
        int hlit = kLiteralCodes, hdist = kDistanceCodes;
        while (hlit > 257 && !litLengths[hlit - 1])
            --hlit;
        while (hdist > 1 && !distLengths[hdist - 1])
            --hdist;
        // The two tables' lengths, run-length coded: 16 repeats the last
        // length 3-6 times, 17 and 18 give 3-10 and 11-138 zeros.
        std::array<uint8_t, kLiteralCodes + kDistanceCodes> sequence{};
        // Runs may cross from literal to distance lengths, because the format reads both tables as
        // one sequence.
        std::copy(litLengths, litLengths + hlit, sequence.begin());
        std::copy(distLengths, distLengths + hdist, sequence.begin() + hlit);
        const int total = hlit + hdist;
        struct Step {
            uint8_t symbol, extra;
        };
        std::vector<Step> steps;
        std::vector<uint32_t> lengthFreq(kLengthCodes, 0);
        auto step = [&](int symbol, int extra) {
            steps.push_back({uint8_t(symbol), uint8_t(extra)});
            ++lengthFreq[symbol];
        };
        // Example: 12 zeros become 18 with extra 1, and 140 zeros become 18 with extra 127 plus
        // two plain zeros. Eight 5s become 5, then 16 with extra 3 for six repeats, then one more
        // 5.
        for (int i = 0; i < total;) {
            const uint8_t v = sequence[i];
            int run = 1;
            while (i + run < total && sequence[i + run] == v)
                ++run;
            i += run;
            if (v == 0) {
                for (; run >= 11; run -= std::min(run, 138))
                    step(18, std::min(run, 138) - 11);
                if (run >= 3) {
                    step(17, run - 3);
                    run = 0;
                }
            } else {
                step(v, 0);
                for (--run; run >= 3; run -= std::min(run, 6))
                    step(16, std::min(run, 6) - 3);
            }
            for (; run > 0; --run)
                step(v, 0);
        }
        std::array<uint8_t, kLengthCodes> lengthLengths{};
        // Code-length code lengths are sent in 3-bit fields, hence the limit of 7.
        codeLengths(lengthFreq, 7, lengthLengths.data());
        static constexpr std::array<uint8_t, kLengthCodes> order = {
            16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        int hclen = kLengthCodes;
        // Trailing zero lengths are dropped in the order the header sends them, keeping at least
        // 4.
        while (hclen > 4 && !lengthLengths[order[hclen - 1]])
            --hclen;
        std::array<uint16_t, kLiteralCodes> litCodes{};
        std::array<uint16_t, kDistanceCodes> distCodes{};
        std::array<uint16_t, kLengthCodes> lengthCodes{};
        canonicalCodes(litLengths, kLiteralCodes, litCodes.data());
        canonicalCodes(distLengths, kDistanceCodes, distCodes.data());
        canonicalCodes(lengthLengths.data(), kLengthCodes, lengthCodes.data());

        // The block header holds the final flag, the block type, then the three table sizes with
        // the biases the format defines.
        bits_.put(last ? 1 : 0, 1);
        bits_.put(2, 2); // dynamic Huffman codes
        bits_.put(uint32_t(hlit - 257), 5);
        bits_.put(uint32_t(hdist - 1), 5);
        bits_.put(uint32_t(hclen - 4), 4);
        for (int k = 0; k < hclen; ++k)
            bits_.put(lengthLengths[order[k]], 3);
        for (const Step& s : steps) {
            bits_.put(lengthCodes[s.symbol], lengthLengths[s.symbol]);
            // Repeat codes 16, 17 and 18 carry 2, 3 and 7 extra bits.
            if (s.symbol >= 16)
                bits_.put(s.extra, s.symbol == 16 ? 2 : s.symbol == 17 ? 3 : 7);
        }
        const LengthTable& lt = lengthTable();
        for (uint32_t t : tokens_) {
            if (!(t & kMatchFlag)) {
                bits_.put(litCodes[t], litLengths[t]);
                continue;
            }
            const uint32_t x = t & 0xff, d = (t >> 8) & 0x7fff;
            const int symbol = lt.symbol[x];
            bits_.put(litCodes[symbol], litLengths[symbol]);
            if (lt.extraBits[x])
                bits_.put(lt.extraValue[x], lt.extraBits[x]);
            int extraBits;
            uint32_t extraValue;
            const int code = distanceCode(d, extraBits, extraValue);
            bits_.put(distCodes[code], distLengths[code]);
            if (extraBits)
                bits_.put(extraValue, extraBits);
        }
        bits_.put(litCodes[256], litLengths[256]);
        tokens_.clear();
        literalFreq_.fill(0);
        distanceFreq_.fill(0);
    }

    BitWriter bits_;
    std::vector<uint32_t> tokens_;
    std::array<uint32_t, kLiteralCodes> literalFreq_{};
    std::array<uint32_t, kDistanceCodes> distanceFreq_{};
};

inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

/// How many bytes from `a` equal those from `b`, at most `limit`.
inline size_t matchLength(const uint8_t* a, const uint8_t* b, size_t limit) {
    size_t n = 0;
    for (; n + 8 <= limit; n += 8) {
        // The lowest set bit of the XOR, divided by 8, is the first differing byte when loads are
        // little-endian. Source and target may overlap (distance below length), which deflate
        // allows because its copies run byte by byte.
        const uint64_t x = load64(a + n) ^ load64(b + n);
        if (x)
            return n + size_t(std::countr_zero(x) >> 3);
    }
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

/// How many zero bytes start at `p`, at most `limit`.
inline size_t zeroRun(const uint8_t* p, size_t limit) {
    size_t n = 0;
    for (; n + 8 <= limit; n += 8) {
        const uint64_t x = load64(p + n);
        if (x)
            return n + size_t(std::countr_zero(x) >> 3);
    }
    while (n < limit && p[n] == 0)
        ++n;
    return n;
}

/// The Adler-32 checksum, carried over runs of zero bytes in one step.
class Adler {
public:
    void bytes(const uint8_t* p, size_t n) {
        if (n)
            value_ = uint32_t(adler32_z(value_, p, n));
    }
    void zeros(size_t n) {
        constexpr uint64_t mod = 65521;
        const uint64_t a = value_ & 0xffff, b = value_ >> 16;
        // n zero bytes leave a unchanged and add a to b n times, so b becomes b + n·a mod 65521. n
        // is reduced first so the product fits in 64 bits. Example: from 1 (a = 1, b = 0), ten
        // zeros give (10 << 16) | 1.
        value_ = uint32_t((((b + a * (n % mod)) % mod) << 16) | a);
    }
    uint32_t value() const { return value_; }

private:
    uint32_t value_ = 1;
};

} // namespace

std::string sparseDeflate(std::string_view text, size_t pixelBytes, size_t rowBytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    std::string out;
    out.reserve(n / 8 + 64);
    out.push_back(char(0x78)); // deflate, 32 KiB window
    out.push_back(char(0x01)); // fastest; the header's check bits
    Encoder encoder(out);
    Adler adler;
    size_t summed = 0;                                   // bytes before this are in the checksum
    std::vector<size_t> head(size_t(1) << kHashBits, 0); // position + 1 of a 4-byte string
    // Distances to the same byte in the previous pixel and the previous row, tried at each
    // searched position beside the hashed candidate.
    const std::array<size_t, 2> nearby = {pixelBytes, rowBytes};
    for (size_t i = 0; i < n;) {
        if (p[i] == 0) {
            size_t run = zeroRun(p + i, n - i);
            if (run >= kMinZeroRun) {
                adler.bytes(p + summed, i - summed);
                adler.zeros(run);
                summed = i + run;
                // Distance-1 matches copy the byte before them, so a zero must precede them; it is
                // already there when the previous byte is zero.
                if (i == 0 || p[i - 1] != 0) {
                    encoder.literal(0);
                    ++i, --run;
                }
                while (run >= 3) {
                    // Example: a run of 260 gives 257 and then 3, since a tail of 1 or 2 could not
                    // be a match.
                    size_t length = std::min(run, kMaxMatch);
                    if (run > kMaxMatch && run - kMaxMatch < 3)
                        length = run - 3; // leave a whole repeat for the rest
                    encoder.match(length, 1);
                    i += length, run -= length;
                }
                for (; run > 0; --run, ++i)
                    encoder.literal(0);
                continue;
            }
        }
        // The last three bytes are never hashed; they fall through as literals.
        if (n - i >= kMinMatch) {
            const size_t limit = std::min(kMaxMatch, n - i);
            // A multiplicative hash of the next four bytes, keeping the top 14 bits as the head
            // index. Each slot holds only the latest position, with no chain, and is updated only
            // where a search happens, never inside a match or a zero run.
            const uint32_t h = (load32(p + i) * 2654435761u) >> (32 - kHashBits);
            const size_t candidate = head[h];
            head[h] = i + 1;
            size_t best = 0, bestDistance = 0;
            auto tryDistance = [&](size_t d) {
                // Rejects a missing, out-of-range or already-measured distance; limit keeps
                // matchLength inside the input.
                if (d == 0 || d > i || d > kWindow || d == bestDistance)
                    return;
                const size_t length = matchLength(p + i, p + i - d, limit);
                if (length > best)
                    best = length, bestDistance = d;
            };
            if (candidate)
                tryDistance(i + 1 - candidate);
            for (size_t d : nearby)
                tryDistance(d);
            // Greedy: the longest of at most three tries is taken at once, with no look-ahead.
            if (best >= kMinMatch) {
                encoder.match(best, bestDistance);
                i += best;
                continue;
            }
        }
        encoder.literal(p[i]);
        ++i;
    }
    // The bytes since the last zero run join the checksum before the trailer.
    adler.bytes(p + summed, n - summed);
    encoder.finish();
    const uint32_t sum = adler.value();
    // RFC 1950 stores the checksum most significant byte first.
    const char trailer[4] = {char(sum >> 24), char(sum >> 16), char(sum >> 8), char(sum)};
    out.append(trailer, 4);
    return out;
}

} // namespace platform
