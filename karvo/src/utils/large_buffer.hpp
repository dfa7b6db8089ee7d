#pragma once
// Memory for one large, short-lived buffer (a whole index text), mapped for it alone and given back
// when it is dropped.
//
// In a virtual machine each 4 KiB page a process touches for the first time can cost several
// microseconds, more than reading the bytes on it: a 12 MB index read into ordinary pages took
// about 35 ms, into 2 MiB pages under 2 ms. A buffer of at least 1 MiB is therefore rounded up to
// whole such pages, aligned to them and advised for them where the system offers them; elsewhere
// the advice does nothing.

#include <cstddef>
#include <type_traits>

namespace karvo {

class LargeBuffer {
public:
    LargeBuffer() = default;
    // At least `size` writable bytes, zero at first and aligned to a page; `data()` is null when
    // nothing could be mapped.
    explicit LargeBuffer(std::size_t size);
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;
    ~LargeBuffer();

    // Room for `count` objects of a type that needs no destructor (the buffer never runs one), made
    // in place by the caller, and the first of them.
    template <typename T>
    static LargeBuffer for_objects(std::size_t count) {
        static_assert(std::is_trivially_destructible_v<T>);
        return LargeBuffer(count * sizeof(T));
    }
    template <typename T>
    T* objects() const {
        static_assert(std::is_trivially_destructible_v<T>);
        return reinterpret_cast<T*>(data_);
    }

    char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void release();

    void* mapping_ = nullptr;
    std::size_t mapped_ = 0;
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace karvo
