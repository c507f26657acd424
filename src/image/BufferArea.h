#pragma once

#include <cstddef>
#include <cstdint>

namespace quillon {

// Largest image the program holds: sizes are kept in a signed 32-bit range
// so that every index fits the types the rest of the program uses.
inline constexpr std::int64_t kMaxImageSize = 0x7FFFFFFF;
inline constexpr std::uint8_t kBlankByte = 0xFF;

// One contiguous block of image memory, owned exclusively.
// Backed by an anonymous mapping so that a 2 GiB image can use huge pages
// and is returned to the system at once when it is replaced.
class ImageBytes {
  public:
    ImageBytes() = default;
    ~ImageBytes();
    ImageBytes(ImageBytes&& other) noexcept;
    ImageBytes& operator=(ImageBytes&& other) noexcept;
    ImageBytes(const ImageBytes&) = delete;
    ImageBytes& operator=(const ImageBytes&) = delete;

    // Reserves size bytes, all FF. Returns an empty block when the system
    // cannot supply the memory.
    static ImageBytes Allocate(std::int64_t size);

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::int64_t size() const { return size_; }
    std::uint8_t& operator[](std::int64_t i) { return data_[i]; }
    const std::uint8_t& operator[](std::int64_t i) const { return data_[i]; }

  private:
    void release();
    std::uint8_t* data_ = nullptr;
    std::int64_t size_ = 0;
    std::size_t mapped_ = 0;
};

// The memory image: byte i holds the byte at address First + i.
// First, Last, Size and Bytes change only together (see CreateImage).
struct BufferArea {
    ImageBytes Bytes;
    std::int64_t First = 0;
    std::int64_t Last = -1;
    std::int64_t Size = 0;

    bool Contains(std::int64_t address) const { return First <= address && address <= Last; }
    std::uint8_t* At(std::int64_t address) { return Bytes.data() + (address - First); }
    const std::uint8_t* At(std::int64_t address) const { return Bytes.data() + (address - First); }
};

// Creates the image for first..last, every byte FF, and puts it in place of
// area whole. Fails (returns false, area untouched) when the size is negative,
// above kMaxImageSize, or the memory cannot be had.
bool CreateImage(BufferArea& area, std::int64_t first, std::int64_t last);

// Sets every byte of the image to FF; the range stays.
void BlankImage(BufferArea& area);

} // namespace quillon
