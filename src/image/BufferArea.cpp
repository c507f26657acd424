#include "image/BufferArea.h"

#include "base/ThreadPool.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <utility>

namespace quillon {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugePagesFrom = std::size_t{8} << 20;
// Below this, one thread fills faster than several can be started.
constexpr std::size_t kParallelFill = std::size_t{32} << 20;
constexpr std::size_t kFillPart = std::size_t{16} << 20; // a multiple of kHugePage

// Sets n fresh bytes to FF. The first touch of fresh memory costs the
// kernel a page fault and a cleared page for every page; spread over the
// threads, the faults of a 2 GiB image are taken in parallel.
void FillBlank(std::uint8_t* p, std::size_t n) {
    if (n < kParallelFill) {
        std::memset(p, kBlankByte, n);
        return;
    }
    const std::size_t parts = (n + kFillPart - 1) / kFillPart;
    ThreadPool::Shared().ForEach(parts, [p, n](std::size_t i) {
        const std::size_t from = i * kFillPart;
        std::memset(p + from, kBlankByte, std::min(kFillPart, n - from));
    });
}
} // namespace

ImageBytes::~ImageBytes() {
    release();
}

ImageBytes::ImageBytes(ImageBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

ImageBytes& ImageBytes::operator=(ImageBytes&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

void ImageBytes::release() {
    if (data_ != nullptr) {
        munmap(data_, mapped_);
    }
    data_ = nullptr;
    size_ = 0;
    mapped_ = 0;
}

ImageBytes ImageBytes::Allocate(std::int64_t size) {
    ImageBytes bytes;
    if (size < 0 || size > kMaxImageSize) {
        return bytes;
    }
    // A zero-byte image is valid; map one page so that data() is never null.
    const std::size_t wanted = size == 0 ? 1 : static_cast<std::size_t>(size);
    const std::size_t mapped = (wanted + kHugePage - 1) / kHugePage * kHugePage;
    // MAP_NORESERVE is deliberately not used: the kernel should refuse an
    // image it cannot back, rather than kill the program when it is filled.
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        return bytes;
    }
#ifdef MADV_HUGEPAGE
    // Huge pages pay where the image is large; the first touch of a small
    // one would clear a whole 2 MiB page for a few KiB of a small file's
    // image (a tenth of the run of a small conversion).
    if (mapped >= kHugePagesFrom) {
        madvise(p, mapped, MADV_HUGEPAGE);
    }
#endif
    bytes.data_ = static_cast<std::uint8_t*>(p);
    bytes.size_ = size;
    bytes.mapped_ = mapped;
    FillBlank(bytes.data_, static_cast<std::size_t>(size));
    return bytes;
}

bool CreateImage(BufferArea& area, std::int64_t first, std::int64_t last) {
    const std::int64_t size = last - first + 1;
    if (size < 0 || size > kMaxImageSize) {
        return false;
    }
    ImageBytes bytes = ImageBytes::Allocate(size);
    if (bytes.data() == nullptr) {
        return false;
    }
    area.Bytes = std::move(bytes);
    area.First = first;
    area.Last = last;
    area.Size = size;
    return true;
}

void BlankImage(BufferArea& area) {
    std::memset(area.Bytes.data(), kBlankByte, static_cast<std::size_t>(area.Size));
}

} // namespace quillon
