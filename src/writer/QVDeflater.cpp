#include "writer/QVDeflater.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {
// Input is compressed in blocks of this size; the output buffer has the same size.
constexpr size_t kBlock = 64 * 1024;

int levelOf(QVDeflater::Effort effort) {
    switch (effort) {
    case QVDeflater::Effort::Fast:
    case QVDeflater::Effort::Greedy:
        return 3;
    case QVDeflater::Effort::Fastest:
        return 1;
    case QVDeflater::Effort::Default:
        break;
    }
    return Z_DEFAULT_COMPRESSION;
}

// libdeflate's fastest level: on a sheet's and the shared strings' markup
// about half of zlib's level 3 instructions, for a part a little smaller.
constexpr int kWholeLevel = 1;
} // namespace

struct QVDeflater::WholeCompressor {
    libdeflate_compressor* c = libdeflate_alloc_compressor(kWholeLevel);
    WholeCompressor() = default;
    WholeCompressor(const WholeCompressor&) = delete;
    WholeCompressor& operator=(const WholeCompressor&) = delete;
    ~WholeCompressor() {
        if (c)
            libdeflate_free_compressor(c);
    }
};

struct QVDeflater::Stream {
    z_stream z{};
    bool initialised = false;
    int level = 0; // the level the compressor was set up with
    ~Stream() {
        if (initialised)
            deflateEnd(&z);
    }
};

QVDeflater::QVDeflater(Effort effort) : effort_(effort), streamEffort_(effort) {}
QVDeflater::~QVDeflater() = default;

bool QVDeflater::begin(Sink sink) {
    streamEffort_ = effort_;
    gathering_ = streamEffort_ == Effort::Greedy;
    if (gathering_) {
        // Room for the largest stream gathered, taken once: growing it step
        // by step would copy the bytes so far at every step (the pages not
        // written to are never touched).
        gathered_.clear();
        gathered_.reserve(kWholeLimit);
    } else if (!startZlib())
        return false;
    sink_ = std::move(sink);
    crc_ = 0;
    size_ = 0;
    failed_ = false;
    active_ = true;
    return true;
}

bool QVDeflater::startZlib() {
    if (!stream_)
        stream_ = std::make_unique<Stream>();
    const int level = levelOf(streamEffort_);
    if (stream_->initialised && stream_->level != level) {
        deflateEnd(&stream_->z);
        stream_->z = z_stream{};
        stream_->initialised = false;
    }
    if (!stream_->initialised) {
        // Raw deflate, as a zip entry holds it.
        if (deflateInit2(&stream_->z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        stream_->initialised = true;
        stream_->level = level;
        in_ = std::make_unique_for_overwrite<char[]>(kBlock);
        out_ = std::make_unique_for_overwrite<char[]>(kBlock);
    } else if (deflateReset(&stream_->z) != Z_OK) {
        return false;
    }
    // Level 3 stays greedy, but a longer search finds most of the repeats lazy
    // matching would: markup repeats whole elements line after line. (A reset
    // takes the level's own search lengths back, so this follows each one.)
    longSearch_ = streamEffort_ == Effort::Fast;
    if (longSearch_ && deflateTune(&stream_->z, 8, 32, 258, 128) != Z_OK)
        return false;
    searchShortened_ = false;
    inSize_ = 0;
    return true;
}

bool QVDeflater::streamGathered() {
    gathering_ = false;
    const bool ok = startZlib() && compressBlocks(gathered_);
    gathered_.clear();
    return ok;
}

bool QVDeflater::compressWhole() {
    gathering_ = false;
    if (!whole_)
        whole_ = std::make_unique<WholeCompressor>();
    if (!whole_->c)
        return false;
    const size_t bound = libdeflate_deflate_compress_bound(whole_->c, gathered_.size());
    if (wholeOutSize_ < bound) {
        wholeOut_ = std::make_unique_for_overwrite<char[]>(bound);
        wholeOutSize_ = bound;
    }
    const size_t n = libdeflate_deflate_compress(whole_->c, gathered_.data(), gathered_.size(),
                                                 wholeOut_.get(), bound);
    gathered_.clear();
    return n > 0 && sink_(wholeOut_.get(), n);
}

bool QVDeflater::deflatePending(int flush) {
    z_stream& z = stream_->z;
    // A large part: the rest goes at level 3's own search lengths (the
    // compressed bytes differ, what they inflate to does not).
    if (longSearch_ && !searchShortened_ && size_ > kLargeStream) {
        if (deflateTune(&z, 4, 6, 32, 32) != Z_OK)
            return false;
        searchShortened_ = true;
    }
    z.next_in = reinterpret_cast<Bytef*>(in_.get());
    z.avail_in = static_cast<uInt>(inSize_);
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(out_.get());
        z.avail_out = static_cast<uInt>(kBlock);
        const int r = deflate(&z, flush);
        if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR)
            return false;
        const size_t produced = kBlock - z.avail_out;
        if (produced > 0 && !sink_(out_.get(), produced))
            return false;
        if (flush == Z_FINISH ? r == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0))
            break;
        if (r == Z_BUF_ERROR && produced == 0)
            return false; // no progress possible
    }
    inSize_ = 0;
    return true;
}

bool QVDeflater::append(std::string_view bytes) {
    if (!active_ || failed_)
        return false;
    // The same CRC-32 as zlib's crc32_z, counted with the processor's
    // carry-less multiply where there is one.
    crc_ = libdeflate_crc32(crc_, bytes.data(), bytes.size());
    size_ += bytes.size();
    if (gathering_) {
        if (gathered_.size() + bytes.size() <= kWholeLimit) {
            gathered_.append(bytes);
            return true;
        }
        if (!streamGathered()) {
            failed_ = true;
            return false;
        }
    }
    if (!compressBlocks(bytes)) {
        failed_ = true;
        return false;
    }
    return true;
}

bool QVDeflater::compressBlocks(std::string_view bytes) {
    while (!bytes.empty()) {
        const size_t n = std::min(bytes.size(), kBlock - inSize_);
        std::memcpy(in_.get() + inSize_, bytes.data(), n);
        inSize_ += n;
        bytes.remove_prefix(n);
        if (inSize_ == kBlock && !deflatePending(Z_NO_FLUSH))
            return false;
    }
    return true;
}

bool QVDeflater::end(int flush) {
    if (!active_)
        return false;
    active_ = false;
    bool ok = !failed_;
    if (ok && gathering_)
        ok = flush == Z_FINISH ? compressWhole() : streamGathered() && deflatePending(flush);
    else if (ok)
        ok = deflatePending(flush);
    gathering_ = false;
    sink_ = nullptr;
    return ok;
}

bool QVDeflater::finishSegment() {
    return end(Z_SYNC_FLUSH);
}

bool QVDeflater::appendDeflated(std::string_view compressed, uint32_t crc, uint64_t size,
                                std::string_view tail) {
    if (!active_ || failed_)
        return false;
    // The tail is the whole window, or the whole segment when it is shorter.
    if (tail.size() != std::min<uint64_t>(size, kWindow))
        return false;
    // A segment follows streamed output only.
    if (gathering_ && !streamGathered()) {
        failed_ = true;
        return false;
    }
    // The stream so far ends on a byte boundary with all its input
    // compressed, so the segment's blocks follow as they are; then the
    // compressor is given the segment's last bytes as its history, as the
    // reader will have them before what comes next. (Given less than a
    // window, what it had before stays history too, as for the reader.)
    if (!deflatePending(Z_SYNC_FLUSH) ||
        (!compressed.empty() && !sink_(compressed.data(), compressed.size())) ||
        deflateSetDictionary(&stream_->z, reinterpret_cast<const Bytef*>(tail.data()),
                             static_cast<uInt>(tail.size())) != Z_OK) {
        failed_ = true;
        return false;
    }
    crc_ = static_cast<uint32_t>(crc32_combine64(crc_, crc, static_cast<z_off64_t>(size)));
    size_ += size;
    return true;
}

bool QVDeflater::finish() {
    return end(Z_FINISH);
}
