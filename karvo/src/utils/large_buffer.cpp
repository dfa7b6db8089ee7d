#include "utils/large_buffer.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <utility>

namespace karvo {
namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Half a huge page or more is worth a whole one.
constexpr std::size_t kLeastHuge = kHugePage / 2;
}  // namespace

LargeBuffer::LargeBuffer(std::size_t size) {
    const bool huge = size >= kLeastHuge;
    // One huge page more than asked, so that an aligned start can be chosen inside the mapping.
    const std::size_t mapped = huge ? (size + kHugePage - 1) / kHugePage * kHugePage + kHugePage : size;
    void* mapping =
        ::mmap(nullptr, mapped == 0 ? 1 : mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return;
    mapping_ = mapping;
    mapped_ = mapped == 0 ? 1 : mapped;
    auto start = reinterpret_cast<std::uintptr_t>(mapping);
    if (huge) {
        start = (start + kHugePage - 1) / kHugePage * kHugePage;
        // Only advice: without huge pages the buffer works the same on ordinary ones.
        (void)::madvise(reinterpret_cast<void*>(start), mapped_ - kHugePage, MADV_HUGEPAGE);
    }
    data_ = reinterpret_cast<char*>(start);
    size_ = size;
}

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : mapping_(std::exchange(other.mapping_, nullptr)),
      mapped_(std::exchange(other.mapped_, 0)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
    if (this != &other) {
        release();
        mapping_ = std::exchange(other.mapping_, nullptr);
        mapped_ = std::exchange(other.mapped_, 0);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

LargeBuffer::~LargeBuffer() { release(); }

void LargeBuffer::release() {
    if (mapping_ != nullptr) ::munmap(mapping_, mapped_);
    mapping_ = nullptr;
    data_ = nullptr;
}

}  // namespace karvo
