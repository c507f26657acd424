/*
 * Loads a DFU file from a copy held whole in memory. Suffix must run first: it checks the CRC and
 * sets the suffix length from which PayloadSize, HasPrefix and Elements work out where the payload
 * ends. A payload without the DfuSe prefix is placed from the window's start; otherwise Elements
 * walks the targets and lists each element by its file offset, copying no data. Only when that
 * walk has succeeded does ReadDfuSe pass the chosen elements to Place.
 */
#include "load/DfuSeReader.h"

#include "base/AddressText.h"
#include "load/ChunkedPlacement.h"
#include "records/DfuCrc.h"
#include "records/DfuSeLayout.h"
#include "records/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace quillon {

namespace {

// The offset counts from the start of the file, not of the target, so the bytes are found in the
// whole-file buffer without knowing the target.
struct Element {
    std::uint32_t address = 0;
    std::int64_t at = 0; // of its bytes in the file
    std::uint32_t size = 0;
    int alt = 0;
};

std::string At(std::int64_t offset) {
    return "at byte offset " + std::to_string(offset);
}

// Compares without a length check: the caller must know that p has at least as many bytes as the
// signature.
bool Starts(const std::uint8_t* p, std::string_view signature) {
    return std::memcmp(p, signature.data(), signature.size()) == 0;
}

class DfuSeFile {
  public:
    DfuSeFile(LoadContext& c, const std::uint8_t* bytes, std::int64_t size)
        : c_(c), p_(bytes), size_(size) {}

    // The suffix and its CRC; false after the message.
    bool Suffix() {
        const auto n = static_cast<std::size_t>(size_);
        // The size is tested first, so that a file shorter than a suffix is refused before
        // anything is read backwards from its end.
        if (n < dfuse::kSuffixSize ||
            !Starts(p_ + n - dfuse::kSignatureFromEnd, dfuse::kSuffixSignature)) {
            return Fail("no DFU suffix: the file does not end with \"UFD\", a length and a CRC");
        }
        const std::uint8_t length = p_[n - dfuse::kLengthFromEnd];
        if (length < dfuse::kSuffixSize || length > n) {
            return Fail("the DFU suffix's length, " + std::to_string(length) + ", " +
                        At(size_ - static_cast<std::int64_t>(dfuse::kLengthFromEnd)) +
                        ", is not 16 to the file's size");
        }
        // The stated length counts, not the fixed 16: a length of 20 in a file of 1000 bytes
        // leaves a payload of 980.
        suffixLength_ = length;
        const std::uint32_t stored = Le32(p_ + n - dfuse::kCrcFromEnd);
        // The sum runs over everything before the stored CRC, the other suffix fields included.
        const std::uint32_t computed = DfuCrc(p_, n - dfuse::kCrcFromEnd);
        if (stored != computed) {
            // Reported here and not through Fail, which would make it a Format Error.
            c_.Fail(MessageKind::SumError, "the DFU suffix's CRC: expected " +
                                               HexDigits(computed, 8) + ", found " +
                                               HexDigits(stored, 8));
            return false;
        }
        return true;
    }

    // Right only after Suffix has succeeded; before that the suffix length is 0 and this is the
    // whole file's size.
    std::int64_t PayloadSize() const { return size_ - suffixLength_; }

    bool HasPrefix() const {
        // Measured against the payload, so that bytes of the suffix cannot pass for part of the
        // signature.
        return PayloadSize() >= static_cast<std::int64_t>(dfuse::kPrefixSignature.size()) &&
               Starts(p_, dfuse::kPrefixSignature);
    }

    // Every element, checked; false after the message.
    bool Elements(std::vector<Element>& out, std::vector<int>& alternates) {
        // From here on at is the walk's position in the file, and each check compares a size with
        // the bytes left before end or targetEnd. When a check fails, out and alternates keep what
        // was gathered so far.
        const std::int64_t end = PayloadSize();
        if (end < static_cast<std::int64_t>(dfuse::kPrefixSize)) {
            return Fail("the DfuSe prefix is cut short: the file has " + std::to_string(end) +
                        " bytes before its suffix, the prefix 11");
        }
        if (p_[dfuse::kVersionAt] != dfuse::kPrefixVersion) {
            return Fail("DfuSe version " + std::to_string(p_[dfuse::kVersionAt]) + " " +
                        At(dfuse::kVersionAt) + "; only version 1 is known");
        }
        // ST's tools count the bytes before the suffix; dfu-util's packer
        // counts the whole file. Both are in use.
        const std::uint32_t imageSize = Le32(p_ + dfuse::kImageSizeAt);
        // With a 16-byte suffix, a file of 1016 bytes may give 1000 or 1016 here.
        if (imageSize != end && imageSize != size_) {
            return Fail("the DfuSe prefix " + At(dfuse::kImageSizeAt) + " gives the size " +
                        std::to_string(imageSize) + "; the file has " + std::to_string(end) +
                        " bytes before its suffix");
        }
        const int targets = p_[dfuse::kTargetsAt];
        std::int64_t at = dfuse::kPrefixSize;
        for (int t = 0; t < targets; ++t) {
            if (end - at < static_cast<std::int64_t>(dfuse::kTargetSize)) {
                return Fail("target " + std::to_string(t) + " " + At(at) +
                            " is cut short by the end of the file");
            }
            const std::uint8_t* target = p_ + at;
            if (!Starts(target, dfuse::kTargetSignature)) {
                return Fail("target " + std::to_string(t) + " " + At(at) +
                            " does not start with \"Target\"");
            }
            const int alt = target[dfuse::kAltAt];
            const std::uint32_t targetSize = Le32(target + dfuse::kTargetSizeAt);
            const std::uint32_t elements = Le32(target + dfuse::kElementsAt);
            at += static_cast<std::int64_t>(dfuse::kTargetSize);
            // The position is already past the target's header, since the size in it counts only
            // the elements that follow.
            if (targetSize > end - at) {
                return Fail("target " + std::to_string(t) + " " +
                            At(at - static_cast<std::int64_t>(dfuse::kTargetSize)) + " gives " +
                            std::to_string(targetSize) + " bytes of elements; only " +
                            std::to_string(end - at) + " follow");
            }
            const std::int64_t targetEnd = at + targetSize;
            for (std::uint32_t e = 0; e < elements; ++e) {
                // The element count comes from the file and may be huge, but each round uses up at
                // least a header, so the target's size bounds the loop.
                if (targetEnd - at < static_cast<std::int64_t>(dfuse::kElementHeader)) {
                    return Fail("element " + std::to_string(e) + " of target " + std::to_string(t) +
                                " " + At(at) + " lies past the target's size");
                }
                Element el;
                el.address = Le32(p_ + at);
                el.size = Le32(p_ + at + 4);
                el.alt = alt;
                el.at = at + static_cast<std::int64_t>(dfuse::kElementHeader);
                if (el.size > targetEnd - el.at) {
                    return Fail("element " + std::to_string(e) + " of target " + std::to_string(t) +
                                " " + At(at) + " gives " + std::to_string(el.size) +
                                " bytes; the target has " + std::to_string(targetEnd - el.at) +
                                " left");
                }
                // The last byte may lie at FFFFFFFF itself: 16 bytes at FFFFFFF0 pass, 17 do not.
                // An empty element is let through first, because size - 1 would wrap round.
                if (el.size > 0 && el.address > 0xFFFFFFFFU - (el.size - 1)) {
                    return Fail("element " + std::to_string(e) + " of target " + std::to_string(t) +
                                " " + At(at) + ": " + std::to_string(el.size) + " bytes at " +
                                AddressToHex(el.address) + " run past FFFFFFFF");
                }
                out.push_back(el);
                at = el.at + el.size;
            }
            // The elements must fill the target exactly: two of 8 + 40 bytes end at 96, so a
            // stated size of 100 is refused.
            if (at != targetEnd) {
                return Fail("target " + std::to_string(t) + " gives " + std::to_string(targetSize) +
                            " bytes of elements; its " + std::to_string(elements) +
                            " elements end " + At(at) + ", not at " + std::to_string(targetEnd));
            }
            // One entry for each target, repeats included and even without elements; ReadDfuSe
            // counts targets from this list.
            alternates.push_back(alt);
        }
        if (at != end) {
            return Fail("the targets end " + At(at) + "; the suffix begins at " +
                        std::to_string(end));
        }
        return true;
    }

  private:
    bool Fail(std::string detail) {
        c_.Fail(MessageKind::FormatError, std::move(detail));
        return false;
    }

    LoadContext& c_;
    const std::uint8_t* p_;
    std::int64_t size_;
    std::int64_t suffixLength_ = 0;
};

// Copies the part of the bytes that lands in the window. With no offset and a window from
// 0x08000000, 32 bytes at 0x07FFFFF0 lose their first 16 and the rest start at the window's first
// address.
void Place(RecordPlacement& placement, std::int64_t address, const std::uint8_t* bytes,
           std::int64_t size) {
    const Landing l = placement.LocateNoting(address, size);
    if (l.outside || l.count == 0) {
        return;
    }
    const std::uint8_t* from = bytes + l.skip;
    std::int64_t to = l.start;
    std::int64_t left = l.count;
    while (left > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(left, 1 << 30));
        const std::size_t got = placement.Write(to, want, 0, [&](std::uint8_t* dst, std::size_t n) {
            std::memcpy(dst, from, n);
            return n;
        });
        // Moves on by what Write reports, not by what was asked for, so a shorter write is
        // continued where it stopped.
        to += static_cast<std::int64_t>(got);
        from += got;
        left -= static_cast<std::int64_t>(got);
    }
}

} // namespace

bool HasDfuSeMagic(const std::uint8_t* bytes, std::size_t n) {
    return n >= dfuse::kPrefixSignature.size() && Starts(bytes, dfuse::kPrefixSignature);
}

void ReadDfuSe(LoadContext& c, int fd, std::int64_t fileSize, std::optional<int> alt,
               DfuSeFindings& found) {
    // Read whole: the suffix at the end decides how the rest is read, and
    // its CRC covers all of it.
    const auto n = static_cast<std::size_t>(fileSize);
    // Left uninitialised, because ReadFileAt either fills all n bytes or the load ends.
    const std::unique_ptr<std::uint8_t[]> bytes = std::make_unique_for_overwrite<std::uint8_t[]>(n);
    int error = 0;
    if (!ReadFileAt(fd, bytes.get(), n, 0, error)) {
        c.Fail(MessageKind::ReadError, error == 0 ? kChangedWhileRead : std::strerror(error));
        return;
    }
    DfuSeFile file(c, bytes.get(), fileSize);
    if (!file.Suffix()) {
        return;
    }
    if (!file.HasPrefix()) {
        // A plain DFU file: its payload as a binary file, from the window's start.
        found.withoutPrefix = true;
        // The alternate setting asked for plays no part here, as a plain payload has no targets to
        // choose from.
        Place(c.placement, c.placement.windowFirst(), bytes.get(), file.PayloadSize());
        return;
    }
    std::vector<Element> elements;
    if (!file.Elements(elements, found.alternates)) {
        return;
    }
    for (const Element& e : elements) {
        if (alt && e.alt != *alt) {
            continue;
        }
        Place(c.placement, e.address, bytes.get() + e.at, e.size);
    }
    if (alt) {
        // Counted before the repeats are removed, since it counts targets, not settings: for
        // targets 0, 1, 1 and alt 0 it gives 2, while the list ends as 0, 1.
        found.otherTargets = std::count_if(found.alternates.begin(), found.alternates.end(),
                                           [&](int a) { return a != *alt; });
    }
    // std::unique drops only neighbouring repeats, so the sort has to come first.
    std::sort(found.alternates.begin(), found.alternates.end());
    found.alternates.erase(std::unique(found.alternates.begin(), found.alternates.end()),
                           found.alternates.end());
}

} // namespace quillon
