#pragma once

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

// Pages mapped for a gap buffer, grown by remapping: growing never copies the contents nor
// holds them twice, and large blocks ask for huge pages, so that filling fresh memory costs a
// page fault per 2 MB instead of per 4 KB (on some machines that is most of the cost of
// loading or rewriting a long line).
namespace gapbuffer {
void* Remap(void* block, std::size_t oldBytes, std::size_t newBytes);
// At least `bytes`, in whole huge pages once the block is that large: a remap to another size
// would split the block's huge pages, and reading it would cost a TLB miss per 4 KB again.
std::size_t BlockBytes(std::size_t bytes);
void Unmap(void* block, std::size_t bytes);
} // namespace gapbuffer

// A growable array of trivially copyable T with a movable gap, so that a run of edits at
// nearby positions costs only what changes.
template <typename T> class GapBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GapBuffer() = default;
    GapBuffer(const GapBuffer&) = delete;
    GapBuffer& operator=(const GapBuffer&) = delete;
    ~GapBuffer() { gapbuffer::Unmap(data_, capacity_ * sizeof(T)); }

    std::size_t size() const { return capacity_ - gapLength_; }
    std::size_t gapStart() const { return gapStart_; }

    const T& operator[](std::size_t i) const { return data_[i < gapStart_ ? i : i + gapLength_]; }
    T& operator[](std::size_t i) { return data_[i < gapStart_ ? i : i + gapLength_]; }

    // The elements before and after the gap, as two contiguous runs.
    const T* front() const { return data_; }
    const T* back() const { return data_ + gapStart_ + gapLength_; }
    std::size_t backSize() const { return size() - gapStart_; }

    // Moves the gap to position pos. convert(element) is applied to every element that crosses
    // the gap, for callers that store elements differently on its two sides.
    template <typename Convert> void moveGap(std::size_t pos, Convert convert) {
        if (pos < gapStart_) {
            std::size_t count = gapStart_ - pos;
            T* from = data_ + pos;
            T* to = data_ + pos + gapLength_;
            std::memmove(to, from, count * sizeof(T));
            for (std::size_t i = 0; i < count; ++i)
                convert(to[i]);
        } else if (pos > gapStart_) {
            std::size_t count = pos - gapStart_;
            T* from = data_ + gapStart_ + gapLength_;
            T* to = data_ + gapStart_;
            std::memmove(to, from, count * sizeof(T));
            for (std::size_t i = 0; i < count; ++i)
                convert(to[i]);
        }
        gapStart_ = pos;
    }
    void moveGap(std::size_t pos) {
        if (pos < gapStart_) {
            std::memmove(data_ + pos + gapLength_, data_ + pos, (gapStart_ - pos) * sizeof(T));
        } else if (pos > gapStart_) {
            std::memmove(data_ + gapStart_, data_ + gapStart_ + gapLength_,
                         (pos - gapStart_) * sizeof(T));
        }
        gapStart_ = pos;
    }

    // Removes the elements [from, to) and leaves the gap at from. Only the elements kept are
    // moved, each through convert as in moveGap.
    template <typename Convert> void erase(std::size_t from, std::size_t to, Convert convert) {
        if (gapStart_ < from)
            moveGap(from, convert);
        else if (gapStart_ > to)
            moveGap(to, convert);
        gapLength_ += to - from;
        gapStart_ = from;
    }
    void erase(std::size_t from, std::size_t to) {
        erase(from, to, [](T&) {});
    }
    // Inserts elements at the gap's start (the gap then starts after them).
    void insertAtGap(const T* items, std::size_t count) {
        if (count == 0)
            return;
        reserveGap(count);
        std::memcpy(data_ + gapStart_, items, count * sizeof(T));
        gapStart_ += count;
        gapLength_ -= count;
    }
    void pushAtGap(const T& item) { insertAtGap(&item, 1); }

    void clear() {
        gapStart_ = 0;
        gapLength_ = capacity_;
    }
    // Grows the buffer, by a quarter at least, until the gap holds `count` items.
    void reserveGap(std::size_t count) {
        if (gapLength_ >= count)
            return;
        std::size_t used = size();
        const std::size_t grown =
            gapbuffer::BlockBytes(std::max(used + count, capacity_ + capacity_ / 4 + 256) *
                                  sizeof(T)) /
            sizeof(T);
        T* data =
            static_cast<T*>(gapbuffer::Remap(data_, capacity_ * sizeof(T), grown * sizeof(T)));
        std::size_t back = used - gapStart_;
        std::memmove(data + grown - back, data + capacity_ - back, back * sizeof(T));
        data_ = data;
        gapLength_ = grown - used;
        capacity_ = grown;
    }

private:
    T* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t gapStart_ = 0;
    std::size_t gapLength_ = 0;
};
