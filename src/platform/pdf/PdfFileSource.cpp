/*
 * Gives qpdf a read-only view of one regular file, taken at the size it has when opened. Reads go
 * through pread, so seeking only moves `offset_`. Short reads and EOL scans are served from four
 * 64 KiB cached blocks, which `blockAt` loads and replaces least-recently-used first. Reads of a
 * block's size or more skip the cache and go straight to `readAt`. Any read that meets the file's
 * end before the opening size sets `endedEarly_`.
 */
#include "platform/pdf/PdfFileSource.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

PdfFileSource::PdfFileSource(const std::string& path) : name_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        throw std::runtime_error(path + ": " + std::strerror(errno));
    struct stat st;
    // fstat can succeed on a directory or device, leaving errno unset, so `err` is zero in that
    // case and the message says "not a file".
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        ::close(fd_);
        throw std::runtime_error(path + ": " + (err ? std::strerror(err) : "not a file"));
    }
    // Every later bound comes from this size, so growth after opening is never read.
    size_ = st.st_size;
}

PdfFileSource::~PdfFileSource() {
    ::close(fd_);
}

// Short reads are continued from where they stopped, and interrupted reads are retried. A return
// below `length` therefore means only that the file ended early.
size_t PdfFileSource::readAt(char* buffer, size_t length, qpdf_offset_t offset) const {
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::pread(fd_, buffer + done, length - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error(name_ + ": read error: " + std::strerror(errno));
        }
        if (n == 0) {
            endedEarly_ = true; // it shrank since it was opened
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

const PdfFileSource::Block* PdfFileSource::blockAt(qpdf_offset_t offset) {
    if (offset < 0 || offset >= size_)
        return nullptr;
    // Blocks are aligned to their size: an offset of 70000 gives a start of 65536.
    const qpdf_offset_t start = offset - offset % static_cast<qpdf_offset_t>(kBlockSize);
    Block* victim = &blocks_[0];
    for (Block& b : blocks_) {
        if (b.start == start) {
            b.lastUse = ++useClock_;
            // A cached block can be shorter than planned if the file shrank, so an offset past its
            // data counts as the end.
            return b.size > static_cast<size_t>(offset - start) ? &b : nullptr;
        }
        // The victim is the least recently used block; blocks never used have lastUse 0 and are
        // taken first. It only matters when the loop finds no hit.
        if (b.lastUse < victim->lastUse)
            victim = &b;
    }
    if (!victim->data)
        victim->data = std::make_unique_for_overwrite<char[]>(kBlockSize);
    // The last block of the file is shorter: for a 100000-byte file, the block at 65536 wants
    // 34464 bytes.
    const size_t want =
        static_cast<size_t>(std::min<qpdf_offset_t>(size_ - start, static_cast<qpdf_offset_t>(kBlockSize)));
    victim->start = -1; // stays empty if the read raises
    victim->size = readAt(victim->data.get(), want, start);
    victim->start = start;
    victim->lastUse = ++useClock_;
    return victim->size > static_cast<size_t>(offset - start) ? victim : nullptr;
}

void PdfFileSource::seek(qpdf_offset_t offset, int whence) {
    qpdf_offset_t base = 0;
    switch (whence) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        base = offset_;
        break;
    case SEEK_END:
        base = size_;
        break;
    default:
        throw std::logic_error("INTERNAL ERROR: invalid argument to PdfFileSource::seek");
    }
    qpdf_offset_t target = 0;
    // Seeking past the end is allowed; reads from there give nothing.
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        throw std::runtime_error(name_ + ": seek before beginning of file");
    offset_ = target;
}

size_t PdfFileSource::read(char* buffer, size_t length) {
    if (offset_ >= size_) {
        // `last_offset` is the base-class record of where the latest read began.
        last_offset = size_;
        return 0;
    }
    last_offset = offset_;
    length = static_cast<size_t>(std::min<qpdf_offset_t>(static_cast<qpdf_offset_t>(length), size_ - offset_));
    size_t done = 0;
    // A long read (stream data) goes straight into the caller's buffer past the cache.
    if (length >= kBlockSize) {
        done = readAt(buffer, length, offset_);
        offset_ += static_cast<qpdf_offset_t>(done);
        return done;
    }
    // A short read may span two blocks: 100 bytes at 65500 take 36 from one block and 64 from the
    // next.
    while (done < length) {
        const Block* b = blockAt(offset_);
        if (!b)
            break;
        const size_t at = static_cast<size_t>(offset_ - b->start);
        const size_t n = std::min(length - done, b->size - at);
        std::memcpy(buffer + done, b->data.get() + at, n);
        done += n;
        offset_ += static_cast<qpdf_offset_t>(n);
    }
    return done;
}

void PdfFileSource::unreadCh(char) {
    // The character is ignored; only the position moves back, and never below zero.
    if (offset_ > 0)
        --offset_;
}

qpdf_offset_t PdfFileSource::findAndSkipNextEOL() {
    if (offset_ >= size_) {
        last_offset = size_;
        offset_ = size_;
        return size_;
    }
    // Find the next CR or LF, then step over the run of CRs and LFs after it.
    for (;;) {
        const Block* b = blockAt(offset_);
        if (!b) {
            offset_ = size_;
            return size_;
        }
        const char* begin = b->data.get() + (offset_ - b->start);
        const char* end = b->data.get() + b->size;
        const char* p = begin;
        while (p < end && *p != '\r' && *p != '\n')
            ++p;
        // With no CR or LF in this block, `offset_` reaches the block's end and the loop goes on
        // with the next block.
        offset_ += p - begin;
        if (p < end) {
            // The run of CRs and LFs, as far as this block holds it (a
            // cross-reference table is thousands of lines read one by one).
            const qpdf_offset_t result = offset_;
            const char* q = p + 1;
            while (q < end && (*q == '\r' || *q == '\n'))
                ++q;
            offset_ += q - p;
            if (q < end)
                return result;
            // The run reaches the block's end: it may go on in the next.
            for (;;) {
                const Block* next = blockAt(offset_);
                if (!next)
                    break;
                const char c = next->data[static_cast<size_t>(offset_ - next->start)];
                if (c != '\r' && c != '\n')
                    break;
                ++offset_;
            }
            return result;
        }
    }
}

} // namespace platform
