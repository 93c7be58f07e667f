#pragma once
// Raw deflate (no zlib header, as zip entries hold it) of one stream of bytes
// after another through one compressor: the compressor's state (about 260 KiB)
// and the buffers are made once and reset for each stream, not allocated and
// cleared again for every part of a package. Input is gathered to a block
// before it is compressed, so many small appends cost one deflate call.
// Compressed bytes go to the sink given to begin(); the CRC-32 and the size of
// the uncompressed bytes are counted on the way.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

class QVDeflater {
public:
    /// Receives compressed bytes; answers false when they could not be kept.
    using Sink = std::function<bool(const char* data, size_t size)>;

    /// How hard the compressor looks for repeats.
    enum class Effort {
        /// zlib's default level, as the packages always had.
        Default,
        /// Greedy matching (zlib's level 3, with longer matches sought): about
        /// 2.3 times fewer instructions on the long, repetitive markup of a
        /// document or slide, for a part some 13 % larger. Past the first
        /// kLargeStream bytes of a stream the longer search stops (level 3
        /// as zlib sets it): a third fewer instructions again on a large
        /// part (a slide of drawings, a long document), some 7 % larger.
        Fast,
        /// zlib's level 1: for pictures that are already compressed but
        /// still worth deflating, whose repeats are short and few.
        Fastest,
        /// For a workbook's sheets and shared strings, whose runs of cells
        /// differ in short stretches (a reference, an index) between the
        /// repeated tags, where a longer search costs up to 1.5 times the
        /// instructions for parts some 2-5 % smaller. A stream of up to
        /// kWholeLimit bytes is gathered and compressed whole when it ends,
        /// by libdeflate's fastest level: about half the instructions of
        /// zlib's level 3 streamed, for parts a little smaller. A longer one
        /// goes on through zlib at level 3 as zlib sets it, so memory stays
        /// bounded.
        Greedy,
    };

    /// Input of a stream past which the fast effort searches less.
    static constexpr uint64_t kLargeStream = 256 * 1024;
    /// Input of a greedy stream that is still compressed whole: a page's
    /// sheet (some 0.6 MiB for 10,000 words) and the shared strings of a few
    /// such pages.
    static constexpr size_t kWholeLimit = 4 * 1024 * 1024;

    explicit QVDeflater(Effort effort = Effort::Default);
    ~QVDeflater();
    QVDeflater(const QVDeflater&) = delete;
    QVDeflater& operator=(const QVDeflater&) = delete;

    /// Starts a stream at the effort given to the constructor or set since.
    /// False when the compressor cannot be set up (no memory).
    bool begin(Sink sink);
    /// The effort of the streams begun from here on.
    void setEffort(Effort effort) { effort_ = effort; }
    Effort effort() const { return effort_; }
    /// False when compressing or the sink failed; the stream is then spoiled.
    bool append(std::string_view bytes);
    /// Compresses what is left and ends the stream; false on a failure.
    bool finish();
    /// Compresses what is left and ends the stream without its final block,
    /// on a byte boundary: a segment appendDeflated can put into other
    /// streams (it refers to nothing before its start). False on a failure.
    bool finishSegment();
    /// Puts a segment made by finishSegment of `size` bytes with CRC-32
    /// `crc` into this stream after what was appended so far, as if those
    /// bytes had been appended; `tail` is their last 32 KiB (or all of them),
    /// which later input may refer back to. The stream's bytes are the same;
    /// only the compressing of the segment is spared.
    bool appendDeflated(std::string_view compressed, uint32_t crc, uint64_t size,
                        std::string_view tail);
    /// Bytes a segment's tail keeps: deflate's window.
    static constexpr size_t kWindow = 32 * 1024;
    bool active() const { return active_; }

    uint32_t crc() const { return crc_; }
    uint64_t size() const { return size_; }

private:
    /// Sets up (or resets) zlib for a stream at the stream's effort.
    bool startZlib();
    /// A gathered stream goes on through zlib from here, its bytes so far first.
    bool streamGathered();
    /// Adds input to zlib's blocks, compressing each one filled.
    bool compressBlocks(std::string_view bytes);
    /// Compresses the gathered stream whole, as a final block, to the sink.
    bool compressWhole();
    bool deflatePending(int flush);
    /// Compresses what is left with `flush` and closes the stream (finish,
    /// finishSegment).
    bool end(int flush);

    struct Stream;
    struct WholeCompressor;
    Effort effort_;
    Effort streamEffort_; // of the stream begun last
    std::unique_ptr<Stream> stream_;
    // A greedy stream's input while it is gathered (gathering_), and the
    // room for its compressed bytes: both kept for the next stream.
    std::string gathered_;
    std::unique_ptr<WholeCompressor> whole_;
    std::unique_ptr<char[]> wholeOut_;
    size_t wholeOutSize_ = 0;
    bool gathering_ = false;
    std::unique_ptr<char[]> in_;
    size_t inSize_ = 0;
    std::unique_ptr<char[]> out_;
    Sink sink_;
    bool active_ = false;
    bool failed_ = false;
    bool longSearch_ = false; // the stream searches as the fast effort tunes it
    bool searchShortened_ = false;
    uint32_t crc_ = 0;
    uint64_t size_ = 0;
};
