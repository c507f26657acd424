#include "load/Uf2Reader.h"

#include "base/AddressText.h"
#include "load/ChunkedPlacement.h"
#include "records/Uf2Block.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <string>

namespace quillon {

namespace {

// Blocks one chunk holds: 256 KiB of the file.
constexpr std::int64_t kChunkBlocks = 512;
constexpr std::int64_t kChunkBytes = kChunkBlocks * static_cast<std::int64_t>(uf2::kBlockSize);

// What checking one chunk found.
struct ChunkCheck {
    std::int64_t defectBlock = -1; // the first damaged block, by its number in the file
    uf2::BlockDefect defect = uf2::BlockDefect::None;
    uf2::Header header;
    int readError = -1; // errno of a failed read (0: the file ended early)
    std::vector<std::uint32_t> families;
    std::int64_t withoutFamily = 0;
    std::int64_t notMainFlash = 0;
    std::int64_t otherFamily = 0;
    std::int64_t taken = 0;
    // The file addresses of the payloads it places, and whether they follow
    // one another upwards without meeting.
    std::int64_t low = std::numeric_limits<std::int64_t>::max();
    std::int64_t high = -1;
    bool ascending = true;
};

std::string BlockWhere(std::int64_t block) {
    return "block " + std::to_string(block) + " at byte offset " +
           std::to_string(block * static_cast<std::int64_t>(uf2::kBlockSize));
}

std::string DefectText(const ChunkCheck& c) {
    const uf2::Header& h = c.header;
    std::string where = BlockWhere(c.defectBlock);
    switch (c.defect) {
    case uf2::BlockDefect::StartMagic:
        return where + ": no UF2 magic numbers (0A324655 9E5D5157) at its start";
    case uf2::BlockDefect::EndMagic:
        return where + ": no UF2 end magic number (0AB16F30) at its end";
    case uf2::BlockDefect::PayloadTooLarge:
        return where + ": a payload of " + std::to_string(h.payloadSize) +
               " bytes; a block holds at most 476";
    case uf2::BlockDefect::PastAddressSpace:
        return where + ": " + std::to_string(h.payloadSize) + " bytes at " +
               AddressToHex(h.target) + " run past FFFFFFFF";
    case uf2::BlockDefect::FileContainer:
        return where + ": a file container block (flag 00001000) holds a file, not memory "
                       "contents";
    case uf2::BlockDefect::None:
        break;
    }
    return where;
}

class Uf2Load {
  public:
    Uf2Load(LoadContext& c, int fd, std::int64_t size, std::optional<std::uint32_t> family)
        : c_(c), fd_(fd), size_(size), family_(family),
          chunks_(static_cast<std::size_t>((size + kChunkBytes - 1) / kChunkBytes)) {}

    bool Check(Uf2Findings& found) {
        if (size_ % static_cast<std::int64_t>(uf2::kBlockSize) != 0) {
            const std::int64_t block = size_ / static_cast<std::int64_t>(uf2::kBlockSize);
            return Fail("the file's size, " + std::to_string(size_) +
                        " bytes, is not a multiple of 512: " + BlockWhere(block) + " is cut short");
        }
        ForEachChunk([&](std::size_t k) { CheckChunk(k); });
        for (const ChunkCheck& k : checks_) {
            if (k.readError >= 0) {
                c_.Fail(MessageKind::ReadError,
                        k.readError == 0 ? kChangedWhileRead : std::strerror(k.readError));
                return false;
            }
            if (k.defectBlock >= 0) {
                return Fail(DefectText(k));
            }
        }
        std::int64_t high = -1;
        for (const ChunkCheck& k : checks_) {
            found.families.insert(found.families.end(), k.families.begin(), k.families.end());
            found.withoutFamily += k.withoutFamily;
            found.notMainFlash += k.notMainFlash;
            found.otherFamily += k.otherFamily;
            found.taken += k.taken;
            if (k.high >= 0) {
                apart_ = apart_ && k.ascending && k.low > high;
                low_ = std::min(low_, k.low);
                high = std::max(high, k.high);
            }
        }
        high_ = high;
        std::sort(found.families.begin(), found.families.end());
        found.families.erase(std::unique(found.families.begin(), found.families.end()),
                             found.families.end());
        return true;
    }

    void Place() {
        RecordPlacement& placement = c_.placement;
        if (pool_ != nullptr && apart_ && PlaceableAtOnce(placement, low_, high_)) {
            std::vector<PlacedChunk> placed(chunks_);
            ForEachChunk([&](std::size_t k) {
                PlaceChunk(
                    k,
                    [&](const Landing& l, const std::uint8_t* data) {
                        placement.PlaceOnly(l, data);
                        placed[k].Add(l.start, l.count, 0);
                    },
                    placed[k].outside);
            });
            for (const PlacedChunk& p : placed) {
                placement.AddOutside(p.outside);
            }
            NotePlacedChunks(placement, placed, std::vector<std::int64_t>(chunks_, 0));
            return;
        }
        // Blocks that meet, or bytes written before: in file order, so that
        // the later block wins and every overlap is noted.
        OutsideBytes outside;
        for (std::size_t k = 0; k < chunks_ && !c_.failed; ++k) {
            PlaceChunk(
                k, [&](const Landing& l, const std::uint8_t* data) { placement.Put(l, data, 0); },
                outside);
        }
        placement.AddOutside(outside);
    }

  private:
    template <typename Part> void ForEachChunk(Part&& part) {
        checks_.resize(chunks_);
        if (pool_ == nullptr || chunks_ == 1) {
            for (std::size_t k = 0; k < chunks_; ++k) {
                part(k);
            }
            return;
        }
        pool_->ForEach(chunks_, part);
    }

    bool Fail(std::string detail) {
        c_.Fail(MessageKind::FormatError, std::move(detail));
        return false;
    }

    // Whether the block is one the load places.
    bool Takes(const uf2::Header& h, ChunkCheck* check) const {
        if ((h.flags & uf2::kFlagNotMainFlash) != 0) {
            if (check != nullptr) {
                ++check->notMainFlash;
            }
            return false;
        }
        if (family_ && (!h.HasFamily() || h.familyOrSize != *family_)) {
            if (check != nullptr) {
                ++check->otherFamily;
            }
            return false;
        }
        return true;
    }

    // The chunk's blocks in a buffer of this thread, or nullptr after a
    // failed read (noted in check).
    const std::uint8_t* ReadChunk(std::size_t k, std::int64_t& blocks, ChunkCheck& check) const {
        const std::int64_t at = static_cast<std::int64_t>(k) * kChunkBytes;
        const std::int64_t n = std::min(kChunkBytes, size_ - at);
        blocks = n / static_cast<std::int64_t>(uf2::kBlockSize);
        std::uint8_t* buffer = ThreadChunkBuffer(static_cast<std::size_t>(kChunkBytes));
        int error = 0;
        if (!ReadFileAt(fd_, buffer, static_cast<std::size_t>(n), at, error)) {
            check.readError = error;
            return nullptr;
        }
        return buffer;
    }

    void CheckChunk(std::size_t k) {
        ChunkCheck& check = checks_[k];
        std::int64_t blocks = 0;
        const std::uint8_t* buffer = ReadChunk(k, blocks, check);
        if (buffer == nullptr) {
            return;
        }
        std::int64_t end = -1; // after the last payload placed
        for (std::int64_t i = 0; i < blocks; ++i) {
            uf2::Header h;
            const uf2::BlockDefect d =
                uf2::DecodeBlock(buffer + i * static_cast<std::int64_t>(uf2::kBlockSize), h);
            if (d != uf2::BlockDefect::None) {
                check.defectBlock = static_cast<std::int64_t>(k) * kChunkBlocks + i;
                check.defect = d;
                check.header = h;
                return;
            }
            if (h.HasFamily()) {
                if (std::find(check.families.begin(), check.families.end(), h.familyOrSize) ==
                    check.families.end()) {
                    check.families.push_back(h.familyOrSize);
                }
            } else {
                ++check.withoutFamily;
            }
            if (!Takes(h, &check)) {
                continue;
            }
            ++check.taken;
            if (h.payloadSize == 0) {
                continue;
            }
            const std::int64_t first = h.target;
            const std::int64_t last = first + h.payloadSize - 1;
            check.ascending = check.ascending && first > end;
            end = std::max(end, last);
            check.low = std::min(check.low, first);
            check.high = std::max(check.high, last);
        }
    }

    template <typename Put> void PlaceChunk(std::size_t k, Put&& put, OutsideBytes& outside) {
        ChunkCheck reread;
        std::int64_t blocks = 0;
        const std::uint8_t* buffer = ReadChunk(k, blocks, reread);
        if (buffer == nullptr) {
            readFailed_ = true;
            return;
        }
        for (std::int64_t i = 0; i < blocks; ++i) {
            const std::uint8_t* block = buffer + i * static_cast<std::int64_t>(uf2::kBlockSize);
            uf2::Header h;
            if (uf2::DecodeBlock(block, h) != uf2::BlockDefect::None) {
                readFailed_ = true; // it changed since it was checked
                return;
            }
            if (!Takes(h, nullptr) || h.payloadSize == 0) {
                continue;
            }
            const Landing l = c_.placement.Locate(h.target, h.payloadSize);
            if (l.outside || l.count != h.payloadSize) {
                c_.placement.NoteCut(outside, h.target, h.payloadSize, l);
            }
            if (!l.outside && l.count > 0) {
                put(l, block + uf2::kDataAt);
            }
        }
    }

  public:
    bool ReadFailed() const { return readFailed_; }

  private:
    LoadContext& c_;
    int fd_;
    std::int64_t size_;
    std::optional<std::uint32_t> family_;
    std::size_t chunks_;
    ThreadPool* pool_ = ChunkPool(size_);
    std::vector<ChunkCheck> checks_;
    bool apart_ = true;
    std::int64_t low_ = std::numeric_limits<std::int64_t>::max();
    std::int64_t high_ = -1;
    std::atomic<bool> readFailed_{false};
};

} // namespace

bool HasUf2Magic(const std::uint8_t* bytes, std::size_t n) {
    return n >= 8 && Le32(bytes + uf2::kMagic0At) == uf2::kMagicStart0 &&
           Le32(bytes + uf2::kMagic1At) == uf2::kMagicStart1;
}

void ReadUf2(LoadContext& c, int fd, std::int64_t fileSize, std::optional<std::uint32_t> family,
             Uf2Findings& found) {
    Uf2Load load(c, fd, fileSize, family);
    if (!load.Check(found)) {
        return;
    }
    load.Place();
    if (load.ReadFailed()) {
        c.Fail(MessageKind::ReadError, kChangedWhileRead);
    }
}

} // namespace quillon
