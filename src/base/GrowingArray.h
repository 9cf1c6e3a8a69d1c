#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <type_traits>
#include <unistd.h>
#include <utility>

namespace vorda {

// An array of plain values that only grows at its end, for stores filled while a window shows
// them. Once it holds a megabyte its memory is mapped pages of its own, and it grows by
// remapping them: the values already held stay in their pages and no page is copied, where a
// std::vector (or realloc() of a block the C library keeps in its heap) copies every value before
// it into fresh memory. Filling the array then never stops for a copy of all that came before,
// whatever its length; a page is touched first when a value is written to it. A smaller array
// lives in the C library's heap: a part of a read, made in one thread and let go in another,
// then costs no mapping of its own, whose removal stops the thread that lets it go until every
// processor has forgotten its pages.
template <class T> class GrowingArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GrowingArray() = default;
    GrowingArray(GrowingArray &&other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)), mapped_(std::exchange(other.mapped_, false))
    {
    }
    GrowingArray &operator=(GrowingArray &&other) noexcept
    {
        if (this != &other) {
            release();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
            mapped_ = std::exchange(other.mapped_, false);
        }
        return *this;
    }
    GrowingArray(const GrowingArray &) = delete;
    GrowingArray &operator=(const GrowingArray &) = delete;
    ~GrowingArray() { release(); }

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T *data() { return data_; }
    const T *data() const { return data_; }
    T &operator[](size_t i) { return data_[i]; }
    const T &operator[](size_t i) const { return data_[i]; }
    const T *begin() const { return data_; }
    const T *end() const { return data_ + size_; }

    // Keeps the memory for the next fill.
    void clear() { size_ = 0; }

    void push_back(T value)
    {
        if (size_ == capacity_)
            grow(size_ + 1);
        data_[size_++] = value;
    }
    void append(const T *values, size_t n)
    {
        if (n == 0)
            return;
        if (size_ + n > capacity_)
            grow(size_ + n);
        std::memcpy(data_ + size_, values, n * sizeof(T));
        size_ += n;
    }

private:
    static size_t mappedBytes(size_t capacity)
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        return (capacity * sizeof(T) + page - 1) / page * page;
    }
    void grow(size_t atLeast)
    {
        size_t wanted = std::max({atLeast, 2 * capacity_, kFirstBytes / sizeof(T)});
        if (wanted * sizeof(T) < kMappedBytes) {
            void *moved = std::realloc(data_, wanted * sizeof(T));
            if (!moved)
                throw std::bad_alloc();
            data_ = static_cast<T *>(moved);
            capacity_ = wanted;
            return;
        }
        wanted = std::max(wanted, (kMappedBytes + sizeof(T) - 1) / sizeof(T));
        const size_t bytes = mappedBytes(wanted);
        void *moved = nullptr;
        if (mapped_) {
            moved = mremap(data_, mappedBytes(capacity_), bytes, MREMAP_MAYMOVE);
        } else {
            moved =
                mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (moved != MAP_FAILED && data_) {
                std::memcpy(moved, data_, size_ * sizeof(T));
                std::free(data_);
            }
        }
        if (moved == MAP_FAILED)
            throw std::bad_alloc();
        data_ = static_cast<T *>(moved);
        capacity_ = bytes / sizeof(T);
        mapped_ = true;
    }
    void release()
    {
        if (!data_)
            return;
        if (mapped_)
            munmap(data_, mappedBytes(capacity_));
        else
            std::free(data_);
    }

    static constexpr size_t kFirstBytes = size_t(64) << 10;
    static constexpr size_t kMappedBytes = size_t(1) << 20;

    T *data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    bool mapped_ = false; // pages of its own (else a block of the heap)
};

} // namespace vorda
