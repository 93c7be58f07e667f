#include "flow/QVFlowRunPool.h"

namespace qvflow_pool {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

// Blocks are kept by size in steps of 16 bytes, up to 1 KiB; a run is a few
// hundred bytes. Each size keeps at most a page's worth of runs of kerned
// text several times over; beyond that blocks go back at once.
constexpr std::size_t kStep = 16;
constexpr std::size_t kSizes = 64;
constexpr std::size_t kMaxKept = 16384;

struct FreeBlock {
    FreeBlock* next;
};

// Whether this thread's pool has ended (thread exit): a trivially destroyed
// flag stays readable after the pool itself is gone.
thread_local bool poolEnded = false;

struct Pool {
    FreeBlock* kept[kSizes] = {};
    std::size_t count[kSizes] = {};
    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool() {
        poolEnded = true;
        for (FreeBlock*& head : kept)
            while (head) {
                FreeBlock* next = head->next;
                ::operator delete(head);
                head = next;
            }
    }
};

thread_local Pool pool;

// The size class of a request: every block of a class holds its class's
// largest request, whichever request made it.
std::size_t sizeClass(std::size_t bytes) {
    return (bytes + kStep - 1) / kStep;
}

} // namespace

void* allocate(std::size_t bytes) {
    const std::size_t c = sizeClass(bytes);
    if (!kPooled || c == 0 || c >= kSizes)
        return ::operator new(bytes);
    if (!poolEnded)
        if (FreeBlock* block = pool.kept[c]) {
            pool.kept[c] = block->next;
            --pool.count[c];
            return block;
        }
    return ::operator new(c * kStep);
}

void deallocate(void* block, std::size_t bytes) noexcept {
    const std::size_t c = sizeClass(bytes);
    if (!block)
        return;
    if (!kPooled || c == 0 || c >= kSizes || poolEnded || pool.count[c] >= kMaxKept) {
        ::operator delete(block);
        return;
    }
    FreeBlock* kept = ::new (block) FreeBlock{pool.kept[c]};
    pool.kept[c] = kept;
    ++pool.count[c];
}

} // namespace qvflow_pool
