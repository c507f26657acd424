/*
 * Writes an export as one DfuSe file: a prefix, a single target, an element for each span, and a
 * suffix that ends in the CRC. The sizes in the prefix and the target are summed first, because
 * the output is written front to back. Blocks go through CrcOut, which adds them to the CRC as it
 * passes them on, so they must be put in file order.
 */
#include "export/ContainerWriters.h"
#include "records/DfuCrc.h"
#include "records/DfuSeLayout.h"
#include "records/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quillon {

namespace {

// Writes what it is given and keeps the CRC of all of it.
class CrcOut {
  public:
    explicit CrcOut(SafeFile& out) : out_(out) {}
    void Put(const std::uint8_t* p, std::size_t n) {
        // The last result seeds the next call, so the CRC does not depend on how the data is cut
        // into pieces.
        crc_ = DfuCrc(p, n, crc_);
        out_.Write(p, n);
    }
    std::uint32_t crc() const { return crc_; }

  private:
    SafeFile& out_;
    std::uint32_t crc_ = kDfuCrcStart;
};

} // namespace

void WriteDfuSe(SafeFile& out, const ExportBytes& bytes, const PlannedFile& file,
                const ExportOptions& o, const ExportGoing& going) {
    // Every written range of the export is an element; ranges that touch
    // were joined by the plan.
    std::uint64_t elementBytes = 0;
    for (const StreamSpan& s : file.spans) {
        // Spans of 100 and 10 bytes (hex) count as two element headers plus 110 bytes.
        elementBytes += dfuse::kElementHeader + static_cast<std::uint64_t>(s.hi - s.lo + 1);
    }
    // The suffix is not part of this size.
    const std::uint64_t imageSize = dfuse::kPrefixSize + dfuse::kTargetSize + elementBytes;
    CrcOut crc(out);

    std::uint8_t prefix[dfuse::kPrefixSize] = {};
    std::copy(dfuse::kPrefixSignature.begin(), dfuse::kPrefixSignature.end(), prefix);
    prefix[dfuse::kVersionAt] = dfuse::kPrefixVersion;
    PutLe32(prefix + dfuse::kImageSizeAt, static_cast<std::uint32_t>(imageSize));
    prefix[dfuse::kTargetsAt] = 1;
    crc.Put(prefix, sizeof prefix);

    std::uint8_t target[dfuse::kTargetSize] = {};
    std::copy(dfuse::kTargetSignature.begin(), dfuse::kTargetSignature.end(), target);
    target[dfuse::kAltAt] = static_cast<std::uint8_t>(o.dfuAlt);
    if (o.dfuTargetName) {
        PutLe32(target + dfuse::kNamedAt, 1);
        // The rest of its room stays 00: the name's end.
        const std::size_t n = std::min(o.dfuTargetName->size(), dfuse::kMaxNameBytes);
        std::copy_n(o.dfuTargetName->begin(), n, target + dfuse::kNameAt);
    }
    PutLe32(target + dfuse::kTargetSizeAt, static_cast<std::uint32_t>(elementBytes));
    PutLe32(target + dfuse::kElementsAt, static_cast<std::uint32_t>(file.spans.size()));
    crc.Put(target, sizeof target);

    constexpr std::int64_t kPiece = std::int64_t{256} << 10;
    // An identity stream is read straight from the image and leaves scratch unused; a lane or a
    // swapped stream is gathered into it, one piece at a time.
    std::vector<std::uint8_t> scratch(bytes.Identity() ? 0 : static_cast<std::size_t>(kPiece));
    std::int64_t done = 0;
    for (const StreamSpan& s : file.spans) {
        std::uint8_t header[dfuse::kElementHeader];
        PutLe32(header, static_cast<std::uint32_t>(file.fileBase + s.lo));
        PutLe32(header + 4, static_cast<std::uint32_t>(s.hi - s.lo + 1));
        crc.Put(header, sizeof header);
        for (std::int64_t off = s.lo; off <= s.hi && out.ok(); off += kPiece) {
            // Asked before each piece of up to 256 KiB. A stop leaves the file without its suffix.
            if (!going(done)) {
                return;
            }
            const auto n = static_cast<std::size_t>(std::min(kPiece, s.hi - off + 1));
            crc.Put(bytes.Get(off, n, scratch.data()), n);
            done += static_cast<std::int64_t>(n);
        }
    }

    std::uint8_t suffix[dfuse::kSuffixSize] = {};
    std::uint8_t* const end = suffix + sizeof suffix;
    PutLe16(end - dfuse::kDeviceFromEnd, o.dfuDevice);
    PutLe16(end - dfuse::kProductFromEnd, o.dfuProduct);
    PutLe16(end - dfuse::kVendorFromEnd, o.dfuVendor);
    PutLe16(end - dfuse::kDfuVersionFromEnd, dfuse::kDfuSeVersion);
    std::copy(dfuse::kSuffixSignature.begin(), dfuse::kSuffixSignature.end(),
              end - dfuse::kSignatureFromEnd);
    // The offset is made signed before it is negated; an unsigned one would wrap round to a huge
    // index.
    end[-static_cast<std::ptrdiff_t>(dfuse::kLengthFromEnd)] = dfuse::kSuffixSize;
    // The CRC covers all but its own four bytes, so those are left out here and go to the file
    // directly, once the rest has been summed.
    crc.Put(suffix, sizeof suffix - 4);
    PutLe32(end - dfuse::kCrcFromEnd, crc.crc());
    out.Write(end - dfuse::kCrcFromEnd, 4);
}

} // namespace quillon
