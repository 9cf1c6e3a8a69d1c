#pragma once

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <type_traits>
#include <utility>

namespace vorda {

// An array of plain values that only grows at its end, for stores filled while a window shows
// them. Its memory is mapped pages of its own, and it grows by remapping them: the values
// already held stay in their pages and no page is copied, where a std::vector (or realloc() of a
// block the C library keeps in its heap) copies every value before it into fresh memory. Filling
// the array then never stops for a copy of all that came before, whatever its length; a page is
// touched first when a value is written to it.
template <class T> class GrowingArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GrowingArray() = default;
    GrowingArray(GrowingArray &&other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0))
    {
    }
    GrowingArray &operator=(GrowingArray &&other) noexcept
    {
        if (this != &other) {
            release();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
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
        const size_t wanted =
            mappedBytes(std::max({atLeast, 2 * capacity_, kFirstBytes / sizeof(T)}));
        void *moved = data_ ? mremap(data_, mappedBytes(capacity_), wanted, MREMAP_MAYMOVE)
                            : mmap(nullptr, wanted, PROT_READ | PROT_WRITE,
                                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (moved == MAP_FAILED)
            throw std::bad_alloc();
        data_ = static_cast<T *>(moved);
        capacity_ = wanted / sizeof(T);
    }
    void release()
    {
        if (data_)
            munmap(data_, mappedBytes(capacity_));
    }

    static constexpr size_t kFirstBytes = size_t(64) << 10;

    T *data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace vorda
