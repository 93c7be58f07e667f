#include "writer/QVZipArchive.h"

#include "platform/Files.h"
#include "writer/QVDeflatedPart.h"
#include "writer/QVDeflatedPartStore.h"
#include "writer/QVDeflater.h"
#include "writer/XMLFileWriter.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The output buffer: the package goes to the file in writes of this size
// (and once more when it is closed).
constexpr size_t kBufferSize = 1024 * 1024;
// Read size for whole files added to the archive.
constexpr size_t kChunkSize = 64 * 1024;
// The bytes of a picture deflated on trial: enough past a JPEG's tables to
// tell a photograph (deflate gains 3-5 %) from a flat synthetic picture (a
// third), at a quarter of the cost of a whole read chunk.
constexpr size_t kTrialSample = 16 * 1024;
// Without the 64-bit extensions an entry holds less than 4 GiB; the archive's
// offsets and its number of entries may go past the 32- and 16-bit fields.
constexpr uint64_t kMax32 = 0xFFFFFFFFull;
constexpr uint64_t kMax16 = 0xFFFFull;
constexpr unsigned long long kMaxEntrySize = kMax32;
// The general-purpose flag telling readers the entry name is UTF-8.
constexpr uint16_t kLanguageEncodingFlag = 1u << 11;
// "Version needed to extract": 2.0 for deflate, 4.5 for the 64-bit extensions.
constexpr uint16_t kVersion20 = 20;
constexpr uint16_t kVersion45 = 45;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
// Where a local header keeps the CRC-32 and the two sizes, filled in after the data.
constexpr size_t kLocalHeaderSizes = 14;
constexpr size_t kLocalHeaderSize = 30;

struct DosDate {
    uint16_t time = 0;
    uint16_t date = 0;
};

// DOS dates run from 1980 to 2107; dates outside are pinned to the ends.
DosDate dosDate(const std::tm& t) {
    const int year = t.tm_year + 1900;
    if (year < 1980)
        return {0, static_cast<uint16_t>(1 | (1 << 5))}; // 1 January 1980, midnight
    if (year > 2107)
        return {static_cast<uint16_t>(29 | (59 << 5) | (23 << 11)),
                static_cast<uint16_t>(31 | (12 << 5) | (127 << 9))};
    return {static_cast<uint16_t>(t.tm_sec / 2 | t.tm_min << 5 | t.tm_hour << 11),
            static_cast<uint16_t>(t.tm_mday | (t.tm_mon + 1) << 5 | (year - 1980) << 9)};
}

std::string lowercaseExtension(const std::string& name) {
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

bool isASCII(const std::string& s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Little-endian fields of the zip records.
struct Record {
    std::string bytes;
    Record& u16(uint64_t v) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
        return *this;
    }
    Record& u32(uint64_t v) { return u16(v & 0xFFFF).u16((v >> 16) & 0xFFFF); }
    Record& u64(uint64_t v) { return u32(v & kMax32).u32(v >> 32); }
    Record& text(const std::string& s) {
        bytes += s;
        return *this;
    }
};

// The package file behind a buffer: records and entry data are appended to
// the buffer, which goes to the file when full and at the end, so a package
// costs a few large writes. A local header's sizes and CRC-32, known only
// after its data, are filled in within the buffer while it still holds the
// header, else on the file.
struct Output {
    int fd = -1;
    std::unique_ptr<char[]> buffer;
    size_t used = 0;
    uint64_t base = 0; // file offset of buffer[0]
    bool error = false;
    int savedErrno = 0; // of the first failure

    bool open(const std::string& path) {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        if (!buffer)
            buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
        used = 0;
        base = 0;
        error = false;
        savedErrno = 0;
        return true;
    }

    uint64_t position() const { return base + used; }

    void failed() {
        if (!error)
            savedErrno = errno;
        error = true;
    }

    bool flush() {
        if (error)
            return false;
        if (used > 0 && !platform::writeAll(fd, buffer.get(), used, static_cast<int64_t>(base))) {
            failed();
            return false;
        }
        base += used;
        used = 0;
        return true;
    }

    bool append(const char* data, size_t size) {
        if (error)
            return false;
        if (used == 0 && size >= kBufferSize) { // nothing gained by copying
            if (!platform::writeAll(fd, data, size, static_cast<int64_t>(base))) {
                failed();
                return false;
            }
            base += size;
            return true;
        }
        while (size > 0) {
            if (used == kBufferSize && !flush())
                return false;
            const size_t n = std::min(size, kBufferSize - used);
            std::memcpy(buffer.get() + used, data, n);
            used += n;
            data += n;
            size -= n;
        }
        return true;
    }

    /// Room at the buffer's end for at least `at least` bytes (flushing first
    /// when it is short), for reading a file's bytes straight into place;
    /// commit() takes what was put there.
    char* room(size_t atLeast, size_t& size) {
        if (error)
            return nullptr;
        if (kBufferSize - used < atLeast && !flush())
            return nullptr;
        size = kBufferSize - used;
        return buffer.get() + used;
    }
    void commit(size_t n) { used += n; }

    /// Overwrites bytes written before: those still in the buffer there,
    /// those gone to the file on the file.
    bool patch(uint64_t at, const std::string& bytes) {
        if (error)
            return false;
        size_t onFile = 0;
        if (at < base) {
            onFile = static_cast<size_t>(std::min<uint64_t>(bytes.size(), base - at));
            if (!platform::writeAll(fd, bytes.data(), onFile, static_cast<int64_t>(at))) {
                failed();
                return false;
            }
        }
        if (onFile < bytes.size())
            std::memcpy(buffer.get() + (at + onFile - base), bytes.data() + onFile,
                        bytes.size() - onFile);
        return true;
    }

    bool close() {
        bool ok = flush();
        if (::close(fd) != 0) {
            if (ok)
                failed();
            ok = false;
        }
        fd = -1;
        return ok;
    }
};

class EntryOutput : public XMLOutput {
public:
    explicit EntryOutput(QVZipArchive& archive) : archive_(archive) {}
    ~EntryOutput() override {
        if (!closed_)
            archive_.closeEntry(); // abandoned (an exception): the archive is discarded anyway
    }
    bool write(std::string_view bytes) override {
        return archive_.writeEntry(bytes) || failed();
    }
    bool close() override {
        closed_ = true;
        return archive_.closeEntry() || failed();
    }

private:
    /// The writer names the cause from errno: the first failed write's, not
    /// whatever a later call that wrote nothing left there.
    bool failed() const {
        if (archive_.writeErrno() != 0)
            errno = archive_.writeErrno();
        return false;
    }

    QVZipArchive& archive_;
    bool closed_ = false;
};

// A compressor for trials, made at the first one.
struct TrialStream {
    z_stream z{};
    bool initialised = false;
    TrialStream() = default;
    TrialStream(const TrialStream&) = delete;
    TrialStream& operator=(const TrialStream&) = delete;
    ~TrialStream() {
        if (initialised)
            deflateEnd(&z);
    }
};

} // namespace

struct QVZipArchive::Impl {
    struct Entry {
        std::string name;
        uint64_t offset = 0; // of the local header
        uint32_t crc = 0;
        uint32_t compressedSize = 0;
        uint32_t size = 0;
        uint16_t method = kDeflated;
        uint16_t flags = 0;
        DosDate date;
    };

    bool open = false;
    std::vector<Entry> entries;
    TrialStream trial;
    std::vector<char> trialOutput;
    Output output;
    QVDeflater deflater;
    // Markup written entry by entry (a worksheet, the shared strings) repeats
    // whole elements: level 3 with a long search keeps nearly all of level
    // 6's gain at half its cost. Files added whole keep the default.
    QVDeflater markupDeflater{QVDeflater::Effort::Fast};
    // Pictures (a JPEG that deflate still shrinks) at the level their trial
    // measured: a higher one costs several times more for a few per cent.
    QVDeflater mediaDeflater{QVDeflater::Effort::Fastest};
    uint64_t compressed = 0; // bytes of the open entry's data so far
    bool entryOpen = false;  // a streamed entry (openEntry) is open
    bool entryFailed = false;

    /// Appends compressed or stored data of the entry being written.
    bool entryData(const char* data, size_t size) {
        if (compressed + size >= kMaxEntrySize)
            return false;
        compressed += size;
        return output.append(data, size);
    }
};

QVZipArchive::QVZipArchive() : impl_(std::make_unique<Impl>()) {}

void QVZipArchive::setMarkupEffort(QVDeflater::Effort effort) {
    impl_->markupDeflater.setEffort(effort);
}

QVZipArchive::~QVZipArchive() {
    CloseZipFile2();
}

bool QVZipArchive::CreateZipFile2(const std::string& zipFilePath) {
    if (impl_->open)
        CloseZipFile2();
    if (zipFilePath.empty() || !impl_->output.open(zipFilePath))
        return false;
    impl_->open = true;
    impl_->entries.clear();
    return true;
}

double QVZipArchive::deflatedShare(std::string_view sample) {
    // Deflate codes what does not repeat an earlier string as literals, at
    // best near their order-0 entropy; a repeat costs a little, counted as
    // nothing here, so the share is rather low than high. On the pictures of
    // real documents deflate's fastest level came out at most 0.017 below it.
    const size_t n = sample.size();
    if (n == 0)
        return 1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(sample.data());
    std::array<uint32_t, 256> counts{};
    for (size_t i = 0; i < n; ++i)
        ++counts[bytes[i]];
    double bits = 0;
    for (const uint32_t count : counts)
        if (count > 0) {
            const double p = static_cast<double>(count) / static_cast<double>(n);
            bits -= p * std::log2(p);
        }
    // Strings of 4 bytes or more seen before, found through the latest
    // position of each 4-byte hash (a collision only hides a repeat, which
    // errs towards the trial).
    constexpr int kHashBits = 14;
    std::vector<int32_t> latest(size_t{1} << kHashBits, -1);
    auto hashAt = [&](size_t i) {
        uint32_t v;
        std::memcpy(&v, bytes + i, 4);
        return (v * 2654435761u) >> (32 - kHashBits);
    };
    size_t repeated = 0;
    for (size_t i = 0; i + 4 <= n;) {
        const uint32_t h = hashAt(i);
        const int32_t j = latest[h];
        latest[h] = static_cast<int32_t>(i);
        if (j < 0 || std::memcmp(bytes + j, bytes + i, 4) != 0) {
            ++i;
            continue;
        }
        size_t length = 4;
        while (i + length < n && bytes[j + length] == bytes[i + length])
            ++length;
        for (size_t t = i + 1; t < i + length && t + 4 <= n; ++t)
            latest[hashAt(t)] = static_cast<int32_t>(t);
        repeated += length;
        i += length;
    }
    return (1 - static_cast<double>(repeated) / static_cast<double>(n)) * bits / 8;
}

bool QVZipArchive::worthDeflating(std::string_view sample) {
    // A trial of the fastest level on the entry's first 16 KiB: an image that
    // is compressed poorly (a synthetic picture in baseline JPEG can shrink by
    // a third) is still deflated, one that deflate cannot shrink by a tenth is
    // not. A sample plainly beyond deflate (a scan or photograph) is not tried:
    // the trial costs a hundred instructions a byte, the estimate a few.
    constexpr double kWorthwhile = 0.9;
    constexpr double kPlainlyNot = 0.93;
    if (sample.size() < 64 || deflatedShare(sample) >= kPlainlyNot)
        return false;
    Impl& d = *impl_;
    if (!d.trial.initialised) {
        if (deflateInit2(&d.trial.z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return true; // no trial: deflate, as every entry once was
        d.trial.initialised = true;
    } else if (deflateReset(&d.trial.z) != Z_OK) {
        return true;
    }
    // Only the size matters: the output is bounded by what would make it
    // worthwhile, with room for deflate to tell it has ended at the bound.
    const size_t bound = static_cast<size_t>(static_cast<double>(sample.size()) * kWorthwhile);
    d.trialOutput.resize(bound + 64);
    z_stream& z = d.trial.z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(sample.data()));
    z.avail_in = static_cast<uInt>(sample.size());
    z.next_out = reinterpret_cast<Bytef*>(d.trialOutput.data());
    z.avail_out = static_cast<uInt>(d.trialOutput.size());
    // Ended within the bound: the sample shrank by a tenth or more.
    return deflate(&z, Z_FINISH) == Z_STREAM_END && z.total_out <= bound;
}

bool QVZipArchive::isStoredEntryName(const std::string& newname) {
    // Image formats that compress their pixels themselves: deflate gains a
    // few bytes at best and costs a pass over every byte.
    static const char* const kCompressed[] = {"png", "jpeg", "jpg", "jp2", "j2k", "gif"};
    const std::string extension = lowercaseExtension(newname);
    return std::any_of(std::begin(kCompressed), std::end(kCompressed),
                       [&](const char* e) { return extension == e; });
}

bool QVZipArchive::openRawEntry(const std::string& newname, std::time_t modified, bool stored) {
    Impl& d = *impl_;
    if (!d.open || newname.empty() || d.entryOpen || d.output.error)
        return false;
    // Entry names and the header fields are 16-bit counted.
    if (newname.size() > kMax16)
        return false;
    Impl::Entry entry;
    entry.name = newname;
    entry.offset = d.output.position();
    entry.method = stored ? kStored : kDeflated;
    entry.flags = isASCII(newname) ? 0 : kLanguageEncodingFlag;
    std::tm t{};
    if (fixedEntryDate_) {
        if (gmtime_r(&*fixedEntryDate_, &t))
            entry.date = dosDate(t);
    } else if (localtime_r(&modified, &t)) {
        entry.date = dosDate(t);
    }
    // The CRC-32 and sizes are filled in when the entry ends.
    Record header;
    header.u32(0x04034b50)
        .u16(kVersion20)
        .u16(entry.flags)
        .u16(entry.method)
        .u16(entry.date.time)
        .u16(entry.date.date)
        .u32(0)
        .u32(0)
        .u32(0)
        .u16(newname.size())
        .u16(0)
        .text(newname);
    if (!d.output.append(header.bytes.data(), header.bytes.size()))
        return false;
    d.entries.push_back(std::move(entry));
    d.compressed = 0;
    return true;
}

bool QVZipArchive::finishRawEntry(uint64_t uncompressedSize, uint32_t crc) {
    Impl& d = *impl_;
    Impl::Entry& entry = d.entries.back();
    const bool fits = uncompressedSize < kMaxEntrySize && d.compressed < kMaxEntrySize;
    // An entry too large is closed as empty so the archive stays readable;
    // the call fails, and so the package.
    entry.crc = fits ? crc : 0;
    entry.size = fits ? static_cast<uint32_t>(uncompressedSize) : 0;
    entry.compressedSize = static_cast<uint32_t>(std::min<uint64_t>(d.compressed, kMax32 - 1));
    Record sizes;
    sizes.u32(entry.crc).u32(entry.compressedSize).u32(entry.size);
    const bool ok = d.output.patch(entry.offset + kLocalHeaderSizes, sizes.bytes);
    return ok && fits && !d.output.error;
}

bool QVZipArchive::openEntry(const std::string& newname) {
    if (!openRawEntry(newname, std::time(nullptr)))
        return false;
    Impl& d = *impl_;
    if (!d.markupDeflater.begin([&d](const char* data, size_t size) { return d.entryData(data, size); })) {
        finishRawEntry(0, 0);
        return false;
    }
    d.entryOpen = true;
    d.entryFailed = false;
    return true;
}

int QVZipArchive::writeErrno() const {
    return impl_->output.savedErrno;
}

bool QVZipArchive::entryOpen() const {
    return impl_->entryOpen;
}

std::unique_ptr<XMLOutput> QVZipArchive::entryOutput(const std::string& newname) {
    if (!openEntry(newname))
        return nullptr;
    return std::make_unique<EntryOutput>(*this);
}

bool QVZipArchive::writeEntry(std::string_view bytes) {
    Impl& d = *impl_;
    if (!d.entryOpen || d.entryFailed)
        return false;
    if (d.markupDeflater.size() + bytes.size() >= kMaxEntrySize || !d.markupDeflater.append(bytes))
        d.entryFailed = true;
    return !d.entryFailed;
}

bool QVZipArchive::closeEntry() {
    Impl& d = *impl_;
    if (!d.entryOpen)
        return false;
    d.entryOpen = false;
    bool ok = d.markupDeflater.finish() && !d.entryFailed;
    // The entry is closed in any case so the archive stays consistent.
    if (!finishRawEntry(d.markupDeflater.size(), d.markupDeflater.crc()))
        ok = false;
    return ok;
}

bool QVZipArchive::writeStoredEntry(const std::string& newname, std::time_t modified,
                                    const std::function<bool(const WriteStored&)>& produce) {
    if (!openRawEntry(newname, modified, true))
        return false;
    Impl& d = *impl_;
    uLong crc = crc32_z(0, nullptr, 0);
    const bool copied = produce([&](const char* data, size_t n) {
        if (n == 0)
            return true;
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(data), n);
        return d.entryData(data, n);
    });
    // The entry is closed in any case so the archive stays consistent.
    return finishRawEntry(d.compressed, static_cast<uint32_t>(crc)) && copied;
}

bool QVZipArchive::addDataToZip(std::string_view bytes, const std::string& newname) {
    if (isStoredEntryName(newname) && !worthDeflating(bytes.substr(0, kTrialSample)))
        return writeStoredEntry(newname, std::time(nullptr), [&](const WriteStored& write) {
            return write(bytes.data(), bytes.size());
        });
    if (!openEntry(newname))
        return false;
    const bool wrote = writeEntry(bytes);
    return closeEntry() && wrote;
}

bool QVZipArchive::addDeflatedPartToZip(QVDeflatedPart& part, const std::string& newname) {
    if (!part.finished() || part.size() >= kMaxEntrySize || part.compressedSize() >= kMaxEntrySize)
        return false;
    if (!openRawEntry(newname, std::time(nullptr)))
        return false;
    Impl& d = *impl_;
    const bool copied = part.readCompressed(
        [&d](const char* data, size_t size) { return d.entryData(data, size); });
    return finishRawEntry(part.size(), part.crc()) && copied;
}

bool QVZipArchive::addStoredPartToZip(const QVDeflatedPartStore& store, const std::string& part,
                                      const std::string& newname) {
    const QVDeflatedPartStore::Part* p = store.part(part);
    if (!p || p->size >= kMaxEntrySize || p->compressedSize >= kMaxEntrySize)
        return false;
    if (!openRawEntry(newname, std::time(nullptr)))
        return false;
    Impl& d = *impl_;
    const bool copied = store.readCompressed(
        *p, [&d](const char* data, size_t size) { return d.entryData(data, size); });
    return finishRawEntry(p->size, p->crc) && copied;
}

bool QVZipArchive::addFileToZip(const std::string& file, const std::string& newname) {
    Impl& d = *impl_;
    if (!d.open || newname.empty() || d.entryOpen)
        return false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (static_cast<unsigned long long>(st.st_size) >= kMaxEntrySize)
        return false;
    // Reads the next bytes of the file into `to`: their count, 0 at the end, -1 on a failure.
    auto readInto = [&](char* to, size_t size) -> ssize_t {
        for (;;) {
            const ssize_t n = ::read(fd, to, size);
            if (n >= 0 || errno != EINTR)
                return n;
        }
    };
    // The first bytes decide whether the entry is stored. They are read into
    // the output buffer past the entry's header, where a stored entry's bytes
    // stay; a deflated entry's header goes there first, and they are moved.
    const size_t headerRoom = kLocalHeaderSize + newname.size();
    size_t room = 0;
    char* first = d.output.room(headerRoom + kChunkSize, room);
    if (!first)
        return false;
    const ssize_t n = readInto(first + headerRoom, kChunkSize);
    if (n < 0)
        return false;
    const std::string_view head(first + headerRoom, static_cast<size_t>(n));
    const bool stored = isStoredEntryName(newname) && !worthDeflating(head.substr(0, kTrialSample));
    if (stored) {
        if (!openRawEntry(newname, st.st_mtime, true))
            return false;
        // The header took the room before the bytes read: they are in place.
        uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(head.data()), head.size());
        d.output.commit(head.size());
        d.compressed = head.size();
        bool ok = true;
        for (ssize_t got = n; ok && got > 0;) {
            char* to = d.output.room(kChunkSize, room);
            if (!to) {
                ok = false;
                break;
            }
            got = readInto(to, static_cast<size_t>(std::min<uint64_t>(room, kMaxEntrySize - 1 - d.compressed)));
            if (got < 0) {
                ok = false;
                break;
            }
            crc = crc32_z(crc, reinterpret_cast<const Bytef*>(to), static_cast<size_t>(got));
            d.output.commit(static_cast<size_t>(got));
            d.compressed += static_cast<size_t>(got);
            if (d.compressed >= kMaxEntrySize - 1)
                ok = false; // grew past 4 GiB since it was measured
        }
        return finishRawEntry(d.compressed, static_cast<uint32_t>(crc)) && ok;
    }
    // Kept aside: the header and the compressed bytes overwrite the buffer.
    const std::string headBytes(head);
    if (!openRawEntry(newname, st.st_mtime))
        return false;
    QVDeflater& deflater = isStoredEntryName(newname) ? d.mediaDeflater : d.deflater;
    bool ok = deflater.begin(
        [&d](const char* data, size_t size) { return d.entryData(data, size); });
    ok = ok && deflater.append(headBytes);
    std::unique_ptr<char[]> chunk;
    if (ok && n > 0)
        chunk = std::make_unique_for_overwrite<char[]>(kChunkSize);
    for (ssize_t got = n; ok && got > 0;) {
        got = readInto(chunk.get(), kChunkSize);
        if (got < 0 || deflater.size() + static_cast<uint64_t>(got) >= kMaxEntrySize)
            ok = false;
        else if (got > 0)
            ok = deflater.append(std::string_view(chunk.get(), static_cast<size_t>(got)));
    }
    if (deflater.active() && !deflater.finish())
        ok = false;
    // The entry is closed in any case so the archive stays consistent.
    if (!finishRawEntry(deflater.size(), deflater.crc()))
        ok = false;
    return ok;
}

bool QVZipArchive::addFolderToZip(const std::string& folder, const std::string& newname) {
    if (!impl_->open)
        return false;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return false;
    // Sorted, so the same folder always gives the same archive.
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            return false;
        names.push_back(it->path().filename().string());
    }
    if (ec)
        return false;
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        const std::string entry = newname.empty() ? name : newname + "/" + name;
        fs::file_status status = fs::symlink_status(path, ec);
        if (ec)
            return false;
        const bool ok =
            fs::is_directory(status) ? addFolderToZip(path, entry) : addFileToZip(path, entry);
        if (!ok)
            return false;
    }
    return true;
}

bool QVZipArchive::CloseZipFile2() {
    Impl& d = *impl_;
    if (!d.open)
        return false;
    bool ok = true;
    if (d.entryOpen && !closeEntry())
        ok = false;
    // The central directory: an entry whose header lies past 4 GiB has its
    // offset in a 64-bit extra field, and an archive whose directory lies
    // past it or that has 65,535 entries or more ends with the 64-bit end
    // records before the classic one.
    const uint64_t directoryOffset = d.output.position();
    Record record;
    for (const Impl::Entry& entry : d.entries) {
        const bool far = entry.offset >= kMax32;
        record.bytes.clear();
        record.u32(0x02014b50)
            .u16(far ? kVersion45 : kVersion20) // made by: MS-DOS attributes (none)
            .u16(far ? kVersion45 : kVersion20)
            .u16(entry.flags)
            .u16(entry.method)
            .u16(entry.date.time)
            .u16(entry.date.date)
            .u32(entry.crc)
            .u32(entry.compressedSize)
            .u32(entry.size)
            .u16(entry.name.size())
            .u16(far ? 12 : 0)
            .u16(0)  // comment
            .u16(0)  // disk
            .u16(0)  // internal attributes
            .u32(0)  // external attributes
            .u32(far ? kMax32 : entry.offset)
            .text(entry.name);
        if (far)
            record.u16(0x0001).u16(8).u64(entry.offset);
        if (!d.output.append(record.bytes.data(), record.bytes.size()))
            ok = false;
    }
    const uint64_t directoryEnd = d.output.position();
    const uint64_t directorySize = directoryEnd - directoryOffset;
    const uint64_t count = d.entries.size();
    record.bytes.clear();
    const bool zip64 = count >= kMax16 || directoryOffset >= kMax32 || directorySize >= kMax32;
    if (zip64) {
        record.u32(0x06064b50)
            .u64(44) // the record's size past this field
            .u16(kVersion45)
            .u16(kVersion45)
            .u32(0)
            .u32(0)
            .u64(count)
            .u64(count)
            .u64(directorySize)
            .u64(directoryOffset);
        record.u32(0x07064b50).u32(0).u64(directoryEnd).u32(1);
    }
    record.u32(0x06054b50)
        .u16(0)
        .u16(0)
        .u16(std::min(count, kMax16))
        .u16(std::min(count, kMax16))
        .u32(std::min(directorySize, kMax32))
        .u32(std::min(directoryOffset, kMax32))
        .u16(0);
    if (!d.output.append(record.bytes.data(), record.bytes.size()))
        ok = false;
    if (!d.output.close())
        ok = false;
    d.open = false;
    d.entries.clear();
    d.entries.shrink_to_fit();
    return ok;
}
