#pragma once
// Where building records live. A walk over the city reads every record, so the records of a
// city should lie together, in the order they were made, with nothing between them: they come
// from slabs of 64 KiB instead of one allocator call each.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "construction/Building.h"

// Slabs of building records, filled in order. A slab is given back when the last building in
// it is gone, on whichever thread that happens; a block finds its slab by the slab's alignment.
// Space of a building that is gone is not reused: a slab is freed whole.
class LbSlabs {
  public:
    static constexpr size_t kSlabBytes = 64 << 10;

    LbSlabs() = default;
    LbSlabs(const LbSlabs&) = delete;
    LbSlabs& operator=(const LbSlabs&) = delete;
    ~LbSlabs() { retire(); }

    void* take(size_t n) {
        n = (n + 7) & ~size_t(7);
        if (size_t(end_ - next_) < n) [[unlikely]]
            fresh();
        char* p = next_;
        next_ += n;
        ++handed_;
        return p;
    }
    // Frees are counted on the freeing thread and handed to the slab's shared count when the
    // thread frees from another slab, reads a save or ends: one atomic step a slab, not one
    // a building. A slab whose buildings are all gone is given back at that moment.
    static void give(void* q) {
        char* b = static_cast<char*>(q);
        Slab* s = reinterpret_cast<Slab*>(b - (reinterpret_cast<uintptr_t>(b) & (kSlabBytes - 1)));
        if (threadDone) [[unlikely]] {
            release(s, 1);
            return;
        }
        Freed& f = freed;
        if (f.slab != s) {
            f.flush();
            f.slab = s;
        }
        ++f.count;
    }
    static void flushFreed() {
        if (!threadDone) freed.flush();
    }

  private:
    // While a slab is being filled its count is kOpen less what was given back; once it is
    // left, what was handed out less what was given back.
    struct Slab {
        std::atomic<uint32_t> live{kOpen};
    };
    static constexpr uint32_t kOpen = 1u << 31;
    // On the desktop a block is 96 bytes: the shared pointer's 16 bytes of counts, then the
    // 80-byte record. With the first block 48 bytes into the slab every record starts on a
    // 32-byte boundary, so its month fields (the first kLbMonthBytes) lie in one cache line.
    static constexpr size_t kHead = 48;
    Slab* cur_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    uint32_t handed_ = 0;

    struct Freed {
        Slab* slab = nullptr;
        uint32_t count = 0;
        void flush() {
            if (!slab) return;
            Slab* s = slab;
            const uint32_t k = count;
            slab = nullptr;
            count = 0;
            release(s, k);
        }
        ~Freed() {
            flush();
            threadDone = true;  // buildings freed after this (other thread-local objects) go at once
        }
    };
    static thread_local Freed freed;
    static thread_local bool threadDone;

    static void release(Slab* s, uint32_t k) {
        if (s->live.fetch_sub(k, std::memory_order_acq_rel) == k) drop(s);
    }
    static void drop(Slab* s) {
        s->~Slab();
        ::operator delete(static_cast<void*>(s), std::align_val_t(kSlabBytes));
    }
    void retire() {
        if (!cur_) return;
        release(cur_, kOpen - handed_);
        cur_ = nullptr;
        next_ = end_ = nullptr;
    }
    void fresh() {
        retire();
        char* mem = static_cast<char*>(::operator new(kSlabBytes, std::align_val_t(kSlabBytes)));
        cur_ = new (mem) Slab;
        next_ = mem + kHead;
        end_ = mem + kSlabBytes;
        handed_ = 0;
    }
};

static_assert(offsetof(LocalBuilding, lastTradePartnerSelection) == kLbMonthBytes,
              "the month fields are the record's first kLbMonthBytes");

// Hands out one building (with its shared pointer's counts) at a time.
template <class T, LbSlabs& (*From)()>
struct SlabAlloc {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = SlabAlloc<U, From>;
    };
    static_assert(sizeof(T) <= LbSlabs::kSlabBytes / 8 && alignof(T) <= 8);
    SlabAlloc() = default;
    template <class U>
    SlabAlloc(const SlabAlloc<U, From>&) {}
    T* allocate(size_t n) {
        if (n != 1) throw std::bad_array_new_length();
        return static_cast<T*>(From().take(sizeof(T)));
    }
    void deallocate(T* p, size_t) { LbSlabs::give(p); }
    // Default-initialised: the record's own initialisers, without zeroing it first.
    template <class U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U>
    void destroy(U* p) {
        p->~U();
    }
    template <class U>
    bool operator==(const SlabAlloc<U, From>&) const {
        return true;
    }
};

// A new building record (value-initialised) from the slabs of this thread.
LbPtr newLocalBuilding();
