/*
 * Stores many compressed parts back to back in one byte sequence: the first bytes in memory_, the
 * rest in a spill file at their offset minus memory_.size(), with end_ as its length. output()
 * opens one part at a time on the shared deflater_, whose callback keep() appends at end_.
 * finish() records the part's name, offset, sizes and CRC in parts_, while abandon() and
 * removeFrom() cut end_ back. Markup kept by key is compressed once by segmentDeflater_ when
 * repeated and spliced into later parts.
 */
#include "writer/QVDeflatedPartStore.h"

#include "platform/Files.h"
#include "writer/XMLFileWriter.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

// An XML writer's output into the open part; destroyed without close(), it abandons the part so
// its bytes are cut back.
class QVDeflatedPartStoreOutput : public XMLOutput {
public:
    explicit QVDeflatedPartStoreOutput(QVDeflatedPartStore& store) : store_(store) {}
    ~QVDeflatedPartStoreOutput() override {
        if (!closed_)
            store_.abandon();
    }
    bool write(std::string_view bytes) override { return store_.append(bytes); }
    bool keepsRepeatedMarkup() const override { return true; }
    uint64_t repeatedMarkupSize(std::string_view key) const override {
        return store_.repeatedMarkupSize(key);
    }
    void keepRepeatedMarkup(std::string_view key, std::string_view markup) override {
        store_.keepRepeatedMarkup(key, markup);
    }
    bool writeRepeatedMarkup(std::string_view key) override {
        return store_.appendRepeatedMarkup(key);
    }
    bool close() override {
        closed_ = true;
        return store_.finish();
    }

private:
    QVDeflatedPartStore& store_;
    bool closed_ = false;
};

QVDeflatedPartStore::QVDeflatedPartStore(std::string spillPath, size_t memoryLimit)
    : spillPath_(std::move(spillPath)), memoryLimit_(memoryLimit) {}

QVDeflatedPartStore::~QVDeflatedPartStore() {
    if (spillFd_ >= 0) {
        ::close(spillFd_);
        ::unlink(spillPath_.c_str());
    }
}

bool QVDeflatedPartStore::keep(const char* data, size_t size) {
    // end_ == memory_.size() means nothing lies in the file, so memory may still grow up to the
    // limit.
    if (end_ == memory_.size() && memory_.size() + size <= memoryLimit_) {
        memory_.append(data, size);
        end_ += size;
        return true;
    }
    if (spillFd_ < 0) {
        spillFd_ = ::open(spillPath_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (spillFd_ < 0)
            return false;
    }
    // Past memory the byte lands at its store offset less memory_.size(): with 1000 bytes in
    // memory and end_ 1500, file offset 500, overwriting bytes a cut part left there.
    if (!platform::writeAll(spillFd_, data, size, static_cast<int64_t>(end_ - memory_.size())))
        return false;
    end_ += size;
    return true;
}

void QVDeflatedPartStore::truncate(uint64_t end) {
    // Cutting into memory_ shrinks it so that end_ == memory_.size() again and keep() may fill
    // memory anew.
    if (end < memory_.size())
        memory_.resize(static_cast<size_t>(end));
    // Spilled bytes past the end stay in the file, unread, until overwritten.
    end_ = end;
}

std::unique_ptr<XMLOutput> QVDeflatedPartStore::output(const std::string& name) {
    // Only one part may be open, since all parts share deflater_ and write at end_.
    if (open_ || name.empty())
        return nullptr;
    if (!deflater_.begin([this](const char* d, size_t n) { return keep(d, n); }))
        return nullptr;
    open_ = true;
    failed_ = false;
    openName_ = name;
    // finish() measures the part as end_ - openOffset_, and abandon() cuts back to here.
    openOffset_ = end_;
    return std::make_unique<QVDeflatedPartStoreOutput>(*this);
}

bool QVDeflatedPartStore::append(std::string_view bytes) {
    if (!open_ || failed_ || !deflater_.append(bytes))
        failed_ = true;
    return !failed_;
}

uint64_t QVDeflatedPartStore::repeatedMarkupSize(std::string_view key) const {
    const auto it = repeated_.find(key);
    return it == repeated_.end() ? 0 : it->second.size;
}

void QVDeflatedPartStore::keepRepeatedMarkup(std::string_view key, std::string_view markup) {
    // Nothing is kept below kLeastRepeatedMarkup, past kRepeatedMarkupLimit counting key and
    // markup, or under a key already kept, so the first markup for a key stays.
    if (markup.size() < kLeastRepeatedMarkup ||
        repeatedBytes_ + key.size() + markup.size() > kRepeatedMarkupLimit ||
        repeated_.find(key) != repeated_.end())
        return;
    RepeatedMarkup kept;
    kept.markup.assign(markup);
    kept.size = markup.size();
    repeatedBytes_ += key.size() + markup.size();
    repeated_.emplace(std::string(key), std::move(kept));
}

bool QVDeflatedPartStore::appendRepeatedMarkup(std::string_view key) {
    const auto it = repeated_.find(key);
    if (!open_ || failed_ || it == repeated_.end()) {
        failed_ = true;
        return false;
    }
    RepeatedMarkup& kept = it->second;
    // The first repeat compresses the markup alone, keeping its CRC and its last bytes up to
    // QVDeflater::kWindow as tail; the markup is then dropped and repeatedBytes_ counts compressed
    // plus tail instead.
    if (!kept.deflated) {
        // Compressed once, on its own: the segment refers to nothing before it.
        std::string compressed;
        if (!segmentDeflater_.begin([&compressed](const char* d, size_t n) {
                compressed.append(d, n);
                return true;
            }) ||
            !segmentDeflater_.append(kept.markup) || !segmentDeflater_.finishSegment()) {
            failed_ = true;
            return false;
        }
        kept.crc = segmentDeflater_.crc();
        const size_t tail = static_cast<size_t>(std::min<uint64_t>(kept.size, QVDeflater::kWindow));
        kept.tail = kept.markup.substr(kept.markup.size() - tail);
        kept.compressed = std::move(compressed);
        repeatedBytes_ -= kept.markup.size();
        repeatedBytes_ += kept.compressed.size() + kept.tail.size();
        std::string().swap(kept.markup);
        kept.deflated = true;
    }
    // Every repeat, the first included, hands the same compressed segment with its CRC, size and
    // tail to deflater_.
    if (!deflater_.appendDeflated(kept.compressed, kept.crc, kept.size, kept.tail))
        failed_ = true;
    return !failed_;
}

bool QVDeflatedPartStore::finish() {
    if (!open_)
        return false;
    if (failed_ || !deflater_.finish()) {
        abandon();
        return false;
    }
    open_ = false;
    // A part written again under the same name replaces the earlier record; the earlier bytes stay
    // in the store, unreferenced.
    parts_.erase(std::remove_if(parts_.begin(), parts_.end(),
                                [&](const Part& p) { return p.name == openName_; }),
                 parts_.end());
    parts_.push_back(
        {openName_, openOffset_, end_ - openOffset_, deflater_.size(), deflater_.crc()});
    return true;
}

void QVDeflatedPartStore::abandon() {
    if (!open_)
        return;
    // What finishing emits lands past openOffset_ and is cut away by the truncate below.
    if (deflater_.active())
        deflater_.finish();
    open_ = false;
    truncate(openOffset_);
}

const QVDeflatedPartStore::Part* QVDeflatedPartStore::part(const std::string& name) const {
    for (const Part& p : parts_)
        if (p.name == name)
            return &p;
    return nullptr;
}

void QVDeflatedPartStore::removeFrom(size_t mark) {
    if (open_ || mark >= parts_.size())
        return;
    // Each new part is pushed at the end with the highest offset, so cutting to part mark's offset
    // drops the bytes of that part and all after it.
    truncate(parts_[mark].offset);
    parts_.resize(mark);
}

bool QVDeflatedPartStore::readCompressed(
    const Part& part, const std::function<bool(const char*, size_t)>& sink) const {
    uint64_t at = part.offset;
    const uint64_t end = part.offset + part.compressedSize;
    // A Part whose bytes reach past end_ is refused.
    if (end > end_)
        return false;
    // With offset 900, size 300 and 1000 bytes in memory, 100 come from memory in one call, then
    // 200 are read from file offset 0.
    if (at < memory_.size()) {
        const uint64_t n = std::min<uint64_t>(end, memory_.size()) - at;
        if (!sink(memory_.data() + at, static_cast<size_t>(n)))
            return false;
        at += n;
    }
    if (at == end)
        return true;
    if (spillFd_ < 0)
        return false;
    constexpr size_t kChunk = 256 * 1024;
    auto chunk = std::make_unique_for_overwrite<char[]>(kChunk);
    while (at < end) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk, end - at));
        const ssize_t n =
            ::pread(spillFd_, chunk.get(), want, static_cast<off_t>(at - memory_.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || !sink(chunk.get(), static_cast<size_t>(n)))
            return false;
        at += static_cast<uint64_t>(n);
    }
    return true;
}
