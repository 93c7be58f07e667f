#include "platform/image/CcittCodec.h"

#include "platform/LoadedLibrary.h"
#include "platform/image/RasterImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include <tiffio.h>

namespace platform {

namespace {

// libtiff's functions that the decoder uses, taken from the library on the
// first fax image (see LoadedLibrary).
#define CORVALA_TIFF_FUNCTIONS(X)                                                              \
    X(ClientOpenExt) X(Close) X(OpenOptionsAlloc) X(OpenOptionsFree)                           \
    X(OpenOptionsSetErrorHandlerExtR) X(OpenOptionsSetWarningHandlerExtR) X(ReadScanline)      \
    X(ScanlineSize64) X(SetField)

struct TiffLibrary {
#define CORVALA_TIFF_MEMBER(name) decltype(&::TIFF##name) name = nullptr;
    CORVALA_TIFF_FUNCTIONS(CORVALA_TIFF_MEMBER)
#undef CORVALA_TIFF_MEMBER
    bool loaded = false; // the library and every function were found
};

CORVALA_LOADED_LIBRARY(TiffLibrary, tiff, CORVALA_TIFF_SONAME, "TIFF", CORVALA_TIFF_FUNCTIONS)

struct MemoryFile {
    std::string bytes;
    toff_t offset = 0;
};

tsize_t readProc(thandle_t h, tdata_t buffer, tsize_t size) {
    auto* f = static_cast<MemoryFile*>(h);
    if (size <= 0 || f->offset >= f->bytes.size())
        return 0;
    size_t n = std::min<size_t>(size_t(size), f->bytes.size() - f->offset);
    std::memcpy(buffer, f->bytes.data() + f->offset, n);
    f->offset += n;
    return tsize_t(n);
}

tsize_t writeProc(thandle_t, tdata_t, tsize_t) {
    return 0;
}

toff_t seekProc(thandle_t h, toff_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(h);
    toff_t base = whence == SEEK_CUR ? f->offset : whence == SEEK_END ? f->bytes.size() : 0;
    f->offset = base + offset;
    return f->offset;
}

int closeProc(thandle_t) {
    return 0;
}
toff_t sizeProc(thandle_t h) {
    return static_cast<MemoryFile*>(h)->bytes.size();
}
int mapProc(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void unmapProc(thandle_t, tdata_t, toff_t) {}
int quietHandler(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

void put16(std::string& s, uint16_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
}
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
}

/// A little-endian TIFF of one strip holding the fax data.
std::string wrapInTiff(std::string_view data, const CcittParameters& p, uint32_t rows) {
    struct Entry {
        uint16_t tag, type;
        uint32_t value;
    };
    const bool group4 = p.k < 0;
    std::vector<Entry> entries = {
        {256, 4, uint32_t(p.columns)},
        {257, 4, rows},
        {258, 3, 1},
        {259, 3, group4 ? 4u : 3u},
        {262, 3, 0}, // white is zero: the decoder's 1 bits are black
        {273, 4, 0}, // strip offset, set below
        {277, 3, 1},
        {278, 4, rows},
        {279, 4, uint32_t(data.size())},
    };
    if (group4)
        entries.push_back({293, 4, 0});
    else
        entries.push_back({292, 4, (p.k > 0 ? 1u : 0u) | (p.encodedByteAlign ? 4u : 0u)});
    const uint32_t ifdSize = 2 + 12 * uint32_t(entries.size()) + 4;
    entries[5].value = 8 + ifdSize;
    std::string tiff = "II*";
    tiff.push_back('\0');
    put32(tiff, 8);
    put16(tiff, uint16_t(entries.size()));
    for (const Entry& e : entries) {
        put16(tiff, e.tag);
        put16(tiff, e.type);
        put32(tiff, 1);
        if (e.type == 3) {
            put16(tiff, uint16_t(e.value));
            put16(tiff, 0);
        } else {
            put32(tiff, e.value);
        }
    }
    put32(tiff, 0);
    tiff.append(data);
    return tiff;
}

/// Decodes into `out` (rows x rowBytes, white = 0 bits there); the number of
/// rows decoded.
int decodeRows(std::string_view data, const CcittParameters& p, uint32_t rows, int faxMode,
               std::string& out) {
    if (!tiff().loaded)
        return 0;
    MemoryFile file{wrapInTiff(data, p, rows)};
    TIFFOpenOptions* options = tiff().OpenOptionsAlloc();
    if (!options)
        return 0;
    tiff().OpenOptionsSetErrorHandlerExtR(options, quietHandler, nullptr);
    tiff().OpenOptionsSetWarningHandlerExtR(options, quietHandler, nullptr);
    TIFF* tif = tiff().ClientOpenExt("ccitt", "rm", &file, readProc, writeProc, seekProc, closeProc,
                                  sizeProc, mapProc, unmapProc, options);
    tiff().OpenOptionsFree(options);
    if (!tif)
        return 0;
    if (faxMode >= 0)
        tiff().SetField(tif, TIFFTAG_FAXMODE, faxMode);
    const size_t rowBytes = (size_t(p.columns) + 7) / 8;
    int decoded = 0;
    if (size_t(tiff().ScanlineSize64(tif)) == rowBytes) {
        for (uint32_t y = 0; y < rows; ++y) {
            if (tiff().ReadScanline(tif, out.data() + y * rowBytes, y, 0) < 0)
                break;
            ++decoded;
        }
    }
    tiff().Close(tif);
    return decoded;
}

// Rows libtiff does not read: Group 4 rows that each start on a byte, as
// /EncodedByteAlign writes them (libtiff's Group 4 decoder reads its rows
// back to back), and one-dimensional Group 3 rows without end-of-line codes
// (libtiff finds no row there). The run-length codes of ITU-T T.4 and the
// modes of T.6.

/// One run-length code: its bits (the code's value) and their number.
struct RunCode {
    uint16_t bits;
    uint8_t length;
};

// Terminating codes, runs 0 to 63.
constexpr RunCode kWhiteTerminating[64] = {
    {0x35, 8}, {0x07, 6}, {0x07, 4}, {0x08, 4}, {0x0B, 4}, {0x0C, 4}, {0x0E, 4}, {0x0F, 4},
    {0x13, 5}, {0x14, 5}, {0x07, 5}, {0x08, 5}, {0x08, 6}, {0x03, 6}, {0x34, 6}, {0x35, 6},
    {0x2A, 6}, {0x2B, 6}, {0x27, 7}, {0x0C, 7}, {0x08, 7}, {0x17, 7}, {0x03, 7}, {0x04, 7},
    {0x28, 7}, {0x2B, 7}, {0x13, 7}, {0x24, 7}, {0x18, 7}, {0x02, 8}, {0x03, 8}, {0x1A, 8},
    {0x1B, 8}, {0x12, 8}, {0x13, 8}, {0x14, 8}, {0x15, 8}, {0x16, 8}, {0x17, 8}, {0x28, 8},
    {0x29, 8}, {0x2A, 8}, {0x2B, 8}, {0x2C, 8}, {0x2D, 8}, {0x04, 8}, {0x05, 8}, {0x0A, 8},
    {0x0B, 8}, {0x52, 8}, {0x53, 8}, {0x54, 8}, {0x55, 8}, {0x24, 8}, {0x25, 8}, {0x58, 8},
    {0x59, 8}, {0x5A, 8}, {0x5B, 8}, {0x4A, 8}, {0x4B, 8}, {0x32, 8}, {0x33, 8}, {0x34, 8},
};
constexpr RunCode kBlackTerminating[64] = {
    {0x37, 10},  {0x02, 3},   {0x03, 2},   {0x02, 2},   {0x03, 3},   {0x03, 4},   {0x02, 4},
    {0x03, 5},   {0x05, 6},   {0x04, 6},   {0x04, 7},   {0x05, 7},   {0x07, 7},   {0x04, 8},
    {0x07, 8},   {0x18, 9},   {0x17, 10},  {0x18, 10},  {0x08, 10},  {0x67, 11},  {0x68, 11},
    {0x6C, 11},  {0x37, 11},  {0x28, 11},  {0x17, 11},  {0x18, 11},  {0xCA, 12},  {0xCB, 12},
    {0xCC, 12},  {0xCD, 12},  {0x68, 12},  {0x69, 12},  {0x6A, 12},  {0x6B, 12},  {0xD2, 12},
    {0xD3, 12},  {0xD4, 12},  {0xD5, 12},  {0xD6, 12},  {0xD7, 12},  {0x6C, 12},  {0x6D, 12},
    {0xDA, 12},  {0xDB, 12},  {0x54, 12},  {0x55, 12},  {0x56, 12},  {0x57, 12},  {0x64, 12},
    {0x65, 12},  {0x52, 12},  {0x53, 12},  {0x24, 12},  {0x37, 12},  {0x38, 12},  {0x27, 12},
    {0x28, 12},  {0x58, 12},  {0x59, 12},  {0x2B, 12},  {0x2C, 12},  {0x5A, 12},  {0x66, 12},
    {0x67, 12},
};
// Make-up codes, runs 64 to 1728 in steps of 64.
constexpr RunCode kWhiteMakeUp[27] = {
    {0x1B, 5}, {0x12, 5}, {0x17, 6}, {0x37, 7}, {0x36, 8}, {0x37, 8}, {0x64, 8},
    {0x65, 8}, {0x68, 8}, {0x67, 8}, {0xCC, 9}, {0xCD, 9}, {0xD2, 9}, {0xD3, 9},
    {0xD4, 9}, {0xD5, 9}, {0xD6, 9}, {0xD7, 9}, {0xD8, 9}, {0xD9, 9}, {0xDA, 9},
    {0xDB, 9}, {0x98, 9}, {0x99, 9}, {0x9A, 9}, {0x18, 6}, {0x9B, 9},
};
constexpr RunCode kBlackMakeUp[27] = {
    {0x0F, 10}, {0xC8, 12}, {0xC9, 12}, {0x5B, 12}, {0x33, 12}, {0x34, 12}, {0x35, 12},
    {0x6C, 13}, {0x6D, 13}, {0x4A, 13}, {0x4B, 13}, {0x4C, 13}, {0x4D, 13}, {0x72, 13},
    {0x73, 13}, {0x74, 13}, {0x75, 13}, {0x76, 13}, {0x77, 13}, {0x52, 13}, {0x53, 13},
    {0x54, 13}, {0x55, 13}, {0x5A, 13}, {0x5B, 13}, {0x64, 13}, {0x65, 13},
};
// Make-up codes both colours share, runs 1792 to 2560 in steps of 64.
constexpr RunCode kSharedMakeUp[13] = {
    {0x08, 11}, {0x0C, 11}, {0x0D, 11}, {0x12, 12}, {0x13, 12}, {0x14, 12}, {0x15, 12},
    {0x16, 12}, {0x17, 12}, {0x1C, 12}, {0x1D, 12}, {0x1E, 12}, {0x1F, 12},
};

constexpr int kLongestRunCode = 13;

/// A colour's run-length codes looked up by the next 13 bits: each entry the
/// run and the code's length (0: no code starts with those bits).
class RunCodeTable {
public:
    explicit RunCodeTable(bool black) {
        const RunCode* terminating = black ? kBlackTerminating : kWhiteTerminating;
        const RunCode* makeUp = black ? kBlackMakeUp : kWhiteMakeUp;
        for (int run = 0; run < 64; ++run)
            add(terminating[run], run);
        for (int k = 0; k < 27; ++k)
            add(makeUp[k], 64 * (k + 1));
        for (int k = 0; k < 13; ++k)
            add(kSharedMakeUp[k], 1792 + 64 * k);
    }
    struct Entry {
        uint16_t run = 0;
        uint8_t length = 0;
    };
    const Entry& operator[](uint32_t next13) const { return entries_[next13]; }

private:
    void add(RunCode c, int run) {
        const int free = kLongestRunCode - c.length;
        const uint32_t first = uint32_t(c.bits) << free;
        for (uint32_t k = 0; k < (1u << free); ++k)
            entries_[first + k] = {uint16_t(run), c.length};
    }
    std::array<Entry, 1u << kLongestRunCode> entries_{};
};

/// Reads the coded data most significant bit first; past its end it reads
/// zero bits.
class BitReader {
public:
    explicit BitReader(std::string_view data) : data_(data) {}
    uint32_t peek(int n) const {
        uint32_t v = 0;
        for (int k = 0; k < n; ++k) {
            const size_t bit = position_ + size_t(k);
            const size_t byte = bit >> 3;
            const uint32_t b =
                byte < data_.size()
                    ? (static_cast<unsigned char>(data_[byte]) >> (7 - (bit & 7))) & 1u
                    : 0u;
            v = (v << 1) | b;
        }
        return v;
    }
    void skip(int n) { position_ += size_t(n); }
    void alignToByte() { position_ = (position_ + 7) & ~size_t(7); }
    bool atEnd() const { return position_ >= data_.size() * 8; }

private:
    std::string_view data_;
    size_t position_ = 0;
};

/// One run of a colour: make-up codes until a terminating code. None for a
/// code that is no run of that colour, or a run past the row.
std::optional<int> readRun(BitReader& in, const RunCodeTable& table, int columns) {
    int run = 0;
    for (;;) {
        if (in.atEnd())
            return std::nullopt;
        const RunCodeTable::Entry& e = table[in.peek(kLongestRunCode)];
        if (e.length == 0)
            return std::nullopt;
        in.skip(e.length);
        run += e.run;
        if (run > columns)
            return std::nullopt;
        if (e.run < 64)
            return run;
    }
}

/// Group 4 rows (K < 0), or one-dimensional Group 3 rows (K = 0) that may
/// go without end-of-line codes; each row starting on a byte with
/// /EncodedByteAlign. Writes `rows` rows of whole bytes into `out` with 1
/// for black; the number of rows decoded (the data's end, an end-of-block
/// code or a code it cannot read ends them).
int decodeRowsHere(std::string_view data, const CcittParameters& p, uint32_t rows,
                   std::string& out) {
    static const RunCodeTable white(false), black(true);
    const int columns = p.columns;
    const size_t rowBytes = (size_t(columns) + 7) / 8;
    BitReader in(data);
    // A row as the columns where its colour changes, the first to black;
    // the reference row starts white throughout.
    std::vector<int> reference{columns, columns}, coding;
    coding.reserve(size_t(columns) + 2);
    int decoded = 0;
    for (uint32_t y = 0; y < rows; ++y) {
        if (y > 0 && p.encodedByteAlign)
            in.alignToByte();
        coding.clear();
        bool bad = false;
        if (p.k == 0) {
            // End-of-line codes, where there are, stand before rows, with
            // the fill bits of aligned rows before them.
            while (!in.atEnd() && in.peek(12) == 0)
                in.skip(1);
            while (in.peek(12) == 1)
                in.skip(12);
            if (in.atEnd())
                break;
            // Runs of each colour in turn, white first.
            int a0 = 0;
            bool isBlack = false;
            while (a0 < columns && !bad) {
                auto run = readRun(in, isBlack ? black : white, columns);
                bad = !run;
                a0 = std::min(a0 + run.value_or(0), columns);
                coding.push_back(a0);
                isBlack = !isBlack;
            }
        } else if (in.atEnd() || in.peek(12) == 1) { // the data ends, or end of block
            break;
        }
        int a0 = p.k == 0 ? columns : -1; // one-dimensional rows are read
        bool isBlack = false;
        size_t b = 0; // where the search for b1 goes on
        while (a0 < columns) {
            // b1: the first change on the reference row past a0 to the
            // colour a0 does not have; b2 the change after it.
            while (b > 0 && reference[b - 1] > a0)
                --b;
            while (b < reference.size() && (reference[b] <= a0 || (b % 2 == 1) != isBlack))
                ++b;
            const int b1 = b < reference.size() ? reference[b] : columns;
            const int b2 = b + 1 < reference.size() ? reference[b + 1] : columns;
            std::optional<int> shift; // vertical modes: a1 = b1 + shift
            if (in.peek(1) == 1) {
                in.skip(1), shift = 0;
            } else if (in.peek(3) == 3) {
                in.skip(3), shift = 1;
            } else if (in.peek(3) == 2) {
                in.skip(3), shift = -1;
            } else if (in.peek(3) == 1) { // horizontal: two runs from a0
                in.skip(3);
                const int from = std::max(a0, 0);
                auto first = readRun(in, isBlack ? black : white, columns);
                auto second = first ? readRun(in, isBlack ? white : black, columns) : std::nullopt;
                if (!second) {
                    bad = true;
                    break;
                }
                const int a1 = std::min(from + *first, columns);
                a0 = std::min(a1 + *second, columns);
                coding.push_back(a1);
                coding.push_back(a0);
                continue;
            } else if (in.peek(4) == 1) { // pass: a0 moves under b2
                in.skip(4);
                a0 = b2;
                continue;
            } else if (in.peek(6) == 3) {
                in.skip(6), shift = 2;
            } else if (in.peek(6) == 2) {
                in.skip(6), shift = -2;
            } else if (in.peek(7) == 3) {
                in.skip(7), shift = 3;
            } else if (in.peek(7) == 2) {
                in.skip(7), shift = -3;
            } else {
                bad = true; // extensions, end-of-line codes, damage
                break;
            }
            const int a1 = std::min(b1 + *shift, columns);
            if (a1 < 0 || a1 < a0) {
                bad = true;
                break;
            }
            coding.push_back(a1);
            a0 = a1;
            isBlack = !isBlack;
        }
        if (bad)
            break;
        // Fill the row: black from each even change to the odd one after it.
        char* row = out.data() + size_t(y) * rowBytes;
        for (size_t k = 0; k + 1 <= coding.size(); k += 2) {
            const int from = std::min(coding[k], columns);
            const int to = k + 1 < coding.size() ? std::min(coding[k + 1], columns) : columns;
            for (int x = from; x < to; ++x)
                row[x >> 3] = char(static_cast<unsigned char>(row[x >> 3]) | (0x80u >> (x & 7)));
        }
        reference.assign(coding.begin(), coding.end());
        reference.push_back(columns);
        reference.push_back(columns);
        ++decoded;
    }
    return decoded;
}

} // namespace

std::optional<std::string> decodeCcitt(std::string_view data, const CcittParameters& p,
                                       int height) {
    if (data.empty() || !isAcceptableImageSize(p.columns, height))
        return std::nullopt;
    const uint32_t rows = uint32_t(p.rows > 0 ? std::min(p.rows, height) : height);
    const size_t rowBytes = (size_t(p.columns) + 7) / 8;
    std::string out(rowBytes * size_t(height), '\0');
    // Group 4 rows that start on bytes are read here (libtiff reads Group 4
    // rows back to back), by libtiff otherwise.
    const bool alignedGroup4 = p.k < 0 && p.encodedByteAlign;
    int decoded = alignedGroup4 ? decodeRowsHere(data, p, rows, out)
                                : decodeRows(data, p, rows, -1, out);
    if (decoded < int(rows) && !p.endOfLine && !alignedGroup4) {
        // Rows written without end-of-line codes stop the default decoder early.
        std::string retry(out.size(), '\0');
        int mode = FAXMODE_NOEOL | (p.encodedByteAlign ? FAXMODE_BYTEALIGN : 0);
        int again = decodeRows(data, p, rows, mode, retry);
        if (again > decoded) {
            decoded = again;
            out.swap(retry);
        }
    }
    if (decoded < int(rows) && p.k == 0 && !p.endOfLine) {
        // One-dimensional rows without end-of-line codes, which libtiff
        // finds no rows in.
        std::string here(out.size(), '\0');
        const int read = decodeRowsHere(data, p, rows, here);
        if (read > decoded) {
            decoded = read;
            out.swap(here);
        }
    }
    if (decoded == 0)
        return std::nullopt;
    // libtiff gives 1 for black; the filter's output has 0 for black unless BlackIs1.
    if (!p.blackIs1)
        for (char& c : out)
            c = char(~static_cast<unsigned char>(c));
    return out;
}

} // namespace platform
