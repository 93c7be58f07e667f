// The fast zlib writer for drawings made pictures: whatever the bytes (blank
// runs of every length, repeats one pixel or one row back, far matches,
// incompressible noise, many blocks), zlib's own inflater reads back exactly
// what was given.
#include "platform/image/SparseDeflate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <zlib.h>

namespace {

// Inflates with zlib's uncompress into 16 bytes more than expected, so output that runs slightly
// long shows up as a mismatch. A failure comes back as a string naming the zlib status instead of
// stopping the test.
std::string inflated(const std::string& packed, size_t size) {
    std::string out(size + 16, '\0');
    uLongf length = uLongf(out.size());
    const int status =
        uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                   reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size()));
    if (status != Z_OK)
        return "inflate failed: " + std::to_string(status);
    out.resize(length);
    return out;
}

// A seeded linear congruential generator, so every run sees the same bytes; bits 16 to 23 are
// taken because its low bits repeat with short periods.
struct Noise {
    uint32_t seed;
    uint8_t next() {
        seed = seed * 1103515245u + 12345u;
        return uint8_t(seed >> 16);
    }
};

} // namespace

TEST(SparseDeflate, InflatesToTheSameBytes) {
    Noise noise{7};
    auto blankWith = [&](size_t size, size_t every, size_t inkLength) {
        std::string s(size, '\0');
        // Ink starts at every / 3 and repeats every `every` bytes while a whole run fits; the | 1
        // keeps ink bytes nonzero so they never extend a blank run.
        for (size_t at = every / 3; at + inkLength <= size; at += every)
            for (size_t k = 0; k < inkLength; ++k)
                s[at + k] = char(noise.next() | 1);
        return s;
    };
    struct Case {
        const char* name;
        std::string data;
        size_t pixel, row;
    };
    std::vector<Case> cases = {
        {"empty", "", 4, 17},
        {"one byte", "x", 1, 1},
        {"one zero", std::string(1, '\0'), 1, 1},
        {"zero runs of 1-600 bytes after ink",
         [&] {
             std::string s;
             // Runs of 1, 8, 15 and so on up to 596 zeros, each after 1 to 5 nonzero bytes of one
             // value.
             for (size_t run = 1; run <= 600; run += 7)
                 s += std::string(1 + run % 5, char(0x80 | run)) + std::string(run, '\0');
             return s;
         }(),
         4, 64},
        {"blank from the start, past the window", std::string(200000, '\0') + "end", 4, 5001},
        {"mostly blank rows with ink", blankWith(1249 * 4 * 40, 997, 23), 4, 1249 * 4 + 1},
        {"noise",
         [&] {
             std::string s(150000, '\0');
             for (char& c : s)
                 c = char(noise.next());
             return s;
         }(),
         3, 301},
        {"a pixel repeated",
         [&] {
             std::string s;
             // With a pixel of 4 bytes, every pixel after the first equals the one before it.
             for (int k = 0; k < 5000; ++k)
                 s += "\x10\x20\x30\xff";
             return s;
         }(),
         4, 400},
        {"a row repeated below, with changes",
         [&] {
             std::string row(997, '\0');
             for (char& c : row)
                 c = char(noise.next());
             std::string s;
             for (int y = 0; y < 60; ++y) {
                 // Each row flips one more byte, so a row differs from the one above at a single
                 // position.
                 row[size_t(y * 13) % row.size()] ^= 0x5a;
                 s += row;
             }
             return s;
         }(),
         1, 997},
        {"a phrase recurring at far distances",
         [&] {
             std::string s;
             // The same phrase returns every 17 rounds, about 2,000 bytes back past the noise
             // between, further than a row of 1000.
             for (int k = 0; k < 400; ++k) {
                 s += "a phrase of the drawing " + std::to_string(k % 17);
                 for (int j = 0; j < 90 + k % 13; ++j)
                     s += char(noise.next());
             }
             return s;
         }(),
         4, 1000},
        {"long matches of every length near 258",
         [&] {
             std::string unit;
             for (int k = 0; k < 300; ++k)
                 unit += char(noise.next());
             std::string s;
             // Repeats of 250 to 269 bytes at distance len + 1 straddle deflate's longest match of
             // 258, so the longer ones need more than one match.
             for (size_t len = 250; len < 270; ++len)
                 s += unit.substr(0, len) + char(noise.next()) + unit.substr(0, len);
             return s;
         }(),
         2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string packed = platform::sparseDeflate(c.data, c.pixel, c.row);
        EXPECT_EQ(inflated(packed, c.data.size()), c.data);
    }
    // Blank data packs to almost nothing, noise to about its size.
    EXPECT_LT(platform::sparseDeflate(std::string(1 << 22, '\0'), 4, 4001).size(), 20000u);
    // cases[6] is the noise case: its 150000 random bytes must pack to under 105% of their size.
    EXPECT_LT(platform::sparseDeflate(cases[6].data, 3, 301).size(),
              cases[6].data.size() * 21 / 20);
}
