#pragma once

#include "image/BufferArea.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quillon {

// Where a run of bytes that a file gives for one address lands: count bytes
// (0 for a record without data) from address start on, beginning with the
// run's byte number skip. outside: nothing of it reaches the window.
struct Landing {
    bool outside = true;
    std::int64_t start = 0;
    std::int64_t count = 0;
    std::int64_t skip = 0;
};

// Copies a record's n (at most 255) bytes into the image. Most records are
// short: fixed-size moves, overlapping at the end, beat a call to memcpy.
inline void PlaceBytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
    if (n >= 16) {
        std::size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            std::memcpy(dst + i, src + i, 16);
        }
        if (i < n) {
            std::memcpy(dst + n - 16, src + n - 16, 16);
        }
    } else if (n >= 8) {
        std::memcpy(dst, src, 8);
        std::memcpy(dst + n - 8, src + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(dst, src, 4);
        std::memcpy(dst + n - 4, src + n - 4, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            dst[i] = src[i];
        }
    }
}

// The one place where the bytes of every format (Intel HEX, S-record,
// binary) meet the image: it shifts file addresses by the load offset, cuts
// them to the window and keeps the window inside the image. Readers decode;
// this decides where bytes go and writes them.
class RecordPlacement {
  public:
    // The window is the caller's to keep inside the image; it is held to the
    // image here as well, since nothing may ever be written outside it.
    RecordPlacement(BufferArea& image, std::int64_t windowFirst, std::int64_t windowLast,
                    std::int64_t offset)
        : image_(image), first_(std::max(windowFirst, image.First)),
          last_(std::min(windowLast, image.Last)), offset_(offset) {}

    bool WindowEmpty() const { return first_ > last_; }
    // Whether writing notes anything beside the bytes: then the order of all
    // writes matters, not only that of writes to the same bytes.
    bool Tracking() const { return false; }
    std::int64_t windowFirst() const { return first_; }

    // Where count bytes that the file puts at address and on land. A run
    // that starts inside the window is never outside, even without bytes, so
    // that the reader still tests its checksum.
    Landing Locate(std::int64_t address, std::int64_t count) const {
        const std::int64_t first = address + offset_;
        const std::int64_t last = first + count - 1;
        Landing l;
        if (first >= first_) {
            if (first > last_) {
                return l;
            }
            l.start = first;
        } else {
            if (last < first_) {
                return l;
            }
            l.start = first_;
        }
        l.outside = false;
        l.count = std::max<std::int64_t>(std::min(last, last_) - l.start + 1, 0);
        l.skip = l.start - first;
        return l;
    }

    // Every byte a load writes goes through here, in file order: fill(dst, n)
    // writes the n bytes for addresses start.. and returns how many it wrote
    // (fewer, or a negative value, only when reading the file failed). line
    // is the line the bytes came from, 0 for a binary file; it is what a
    // record of written ranges needs beside the addresses.
    template <typename Fill>
    auto Write(std::int64_t start, std::size_t n, [[maybe_unused]] std::int64_t line, Fill&& fill) {
        return fill(image_.At(start), n);
    }

    // A record's decoded data, data[0] being the byte for the record's
    // address.
    void Put(const Landing& l, const std::uint8_t* data, std::int64_t line) {
        Write(l.start, static_cast<std::size_t>(l.count), line,
              [&](std::uint8_t* dst, std::size_t n) {
                  PlaceBytes(dst, data + l.skip, n);
                  return n;
              });
    }

  private:
    BufferArea& image_;
    std::int64_t first_;
    std::int64_t last_;
    std::int64_t offset_;
};

} // namespace quillon
