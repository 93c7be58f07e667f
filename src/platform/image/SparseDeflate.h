#pragma once
// A fast zlib stream writer for mostly blank raster data.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// `data` as a zlib stream (RFC 1950/1951) that any inflater reads back to
/// the same bytes. Made for the rows of drawings made pictures, which are
/// mostly zero: a run of zero bytes is scanned eight bytes at a time and
/// written as a few repeats of the byte before it, with its checksum share
/// computed at once; elsewhere each position tries one hashed earlier match
/// and the same bytes one pixel (`pixelBytes`) and one row (`rowBytes`) back,
/// greedily, under Huffman codes made for each block. General-purpose
/// deflate (zlib at any level) spends far more on the blank runs.
std::string sparseDeflate(std::string_view data, size_t pixelBytes, size_t rowBytes);

} // namespace platform
