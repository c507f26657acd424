#include "load/ElfReader.h"

#include "base/AddressText.h"

#include <algorithm>
#include <cstring>
#include <gelf.h>
#include <libelf.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

namespace {

// Far enough below the top of int64 that address plus offset plus size
// never overflows; nothing up there reaches an image.
constexpr std::uint64_t kHighestPlaced = std::uint64_t{1} << 62;

// Sole owner of the libelf descriptor, ended once on whichever way ReadElf returns; a copy would
// end it twice. It may hold null, which Sections reports.
class ElfHandle {
  public:
    explicit ElfHandle(Elf* elf) : elf_(elf) {}
    ~ElfHandle() {
        if (elf_ != nullptr) {
            elf_end(elf_);
        }
    }
    ElfHandle(const ElfHandle&) = delete;
    ElfHandle& operator=(const ElfHandle&) = delete;
    Elf* get() const { return elf_; }

  private:
    Elf* elf_;
};

// One section ready to place. bytes points into memory that libelf owns and elf_end releases; size
// is at least 1, since empty sections are dropped before.
struct LoadedSection {
    std::string name;
    std::uint64_t lma = 0;
    const std::uint8_t* bytes = nullptr;
    std::uint64_t size = 0;
};

// Values up to 0xFFFFFFFF ask for 8 digits, larger ones such as 0x100000000 for 16.
std::string Hex(std::uint64_t value) {
    return HexDigits(value, value > 0xFFFFFFFFU ? 16 : 8);
}

// -1 asks libelf for its most recent error. The fallback is there because a std::string cannot be
// built from null.
std::string LibraryError() {
    const char* text = elf_errmsg(-1);
    return text != nullptr ? text : "unknown error";
}

// Subtracts rather than adds, since offset + size can wrap: 0xFFFFFFFFFFFFFFF0 plus 0x20 gives
// 0x10 and would seem to fit. A range that stops exactly at end is accepted.
bool RunsPast(std::uint64_t offset, std::uint64_t size, std::uint64_t end) {
    return offset > end || size > end - offset;
}

// A section with contents belongs to the segment whose file bytes hold its
// own, whatever its address says: some linkers keep initialised data with
// its RAM address in the flash segment, where a programmer must write it.
bool BytesInSegment(const GElf_Shdr& s, const GElf_Phdr& p) {
    return s.sh_offset >= p.p_offset && s.sh_offset - p.p_offset <= p.p_filesz &&
           s.sh_size <= p.p_filesz - (s.sh_offset - p.p_offset);
}

// Where segments share file bytes, the one whose addresses hold the
// section's is the one the linker put it in.
bool AddressesInSegment(const GElf_Shdr& s, const GElf_Phdr& p) {
    return s.sh_addr >= p.p_vaddr && s.sh_addr - p.p_vaddr <= p.p_memsz &&
           s.sh_size <= p.p_memsz - (s.sh_addr - p.p_vaddr);
}

class ElfFile {
  public:
    ElfFile(LoadContext& c, std::uint64_t fileSize) : c_(c), fileSize_(fileSize) {}

    // Everything to place, or nothing after a failure.
    std::optional<std::vector<LoadedSection>> Sections(Elf* elf) {
        if (elf == nullptr) {
            return Fail("the file cannot be read as ELF: " + LibraryError());
        }
        if (elf_kind(elf) != ELF_K_ELF) {
            return Fail("not an ELF file (no ELF magic)");
        }
        GElf_Ehdr header;
        if (gelf_getehdr(elf, &header) == nullptr) {
            return Fail("the ELF header is damaged: " + LibraryError());
        }
        if (header.e_type == ET_REL) {
            return Fail("a relocatable object has no load addresses; link it first");
        }
        if (header.e_type != ET_EXEC && header.e_type != ET_DYN) {
            return Fail("ELF type " + std::to_string(header.e_type) + " is no program to load");
        }
        if (!Segments(elf)) {
            return std::nullopt;
        }
        if (!SectionTable(elf, header)) {
            return std::nullopt;
        }
        std::size_t names = 0;
        if (elf_getshdrstrndx(elf, &names) != 0) {
            return Fail("the section name table cannot be found: " + LibraryError());
        }
        std::vector<LoadedSection> out;
        std::vector<std::string> notes;
        for (Elf_Scn* scn = elf_nextscn(elf, nullptr); scn != nullptr;
             scn = elf_nextscn(elf, scn)) {
            const std::size_t index = elf_ndxscn(scn);
            GElf_Shdr s;
            if (gelf_getshdr(scn, &s) == nullptr) {
                return Fail("section header " + std::to_string(index) +
                            " is damaged: " + LibraryError());
            }
            if ((s.sh_flags & SHF_ALLOC) == 0 || s.sh_type == SHT_NOBITS || s.sh_size == 0) {
                continue;
            }
            const char* name = elf_strptr(elf, names, s.sh_name);
            if (name == nullptr) {
                return Fail("section " + std::to_string(index) +
                            " has no name in the section name table");
            }
            if (RunsPast(s.sh_offset, s.sh_size, fileSize_)) {
                return Fail("section " + std::string(name) +
                            " runs past the end of the file (offset " + Hex(s.sh_offset) +
                            ", size " + Hex(s.sh_size) + ", file " + Hex(fileSize_) + " bytes)");
            }
            const GElf_Phdr* segment = nullptr;
            for (const GElf_Phdr& p : loads_) {
                if (BytesInSegment(s, p) && AddressesInSegment(s, p)) {
                    segment = &p;
                    break;
                }
                if (segment == nullptr && BytesInSegment(s, p)) {
                    segment = &p;
                }
            }
            // In no segment (a linker can leave one out, with a warning of
            // its own): placed at its own address, as objcopy places it.
            std::uint64_t lma = s.sh_addr;
            if (segment == nullptr) {
                notes.push_back("section " + std::string(name) +
                                " is in no load segment; placed at its own address " +
                                Hex(s.sh_addr));
            } else {
                // Physical addresses all 0 in several segments are what some
                // linkers write for none: the virtual ones stand for them.
                // One segment at 0 is just that (linked AT(0)).
                const std::uint64_t base = unsetPhysical_ ? segment->p_vaddr : segment->p_paddr;
                // The section's place in the segment by its address where
                // that lies in the segment (as objcopy goes, also where ld
                // left the file offsets apart from the addresses), else by
                // its file bytes.
                const std::uint64_t at = AddressesInSegment(s, *segment)
                                             ? s.sh_addr - segment->p_vaddr
                                             : s.sh_offset - segment->p_offset;
                lma = base + at;
            }
            if (lma > std::numeric_limits<std::uint64_t>::max() - (s.sh_size - 1)) {
                return Fail("section " + std::string(name) +
                            " runs past the end of the address space");
            }
            Elf_Data* data = elf_rawdata(scn, nullptr);
            if (data == nullptr || data->d_buf == nullptr || data->d_size != s.sh_size) {
                return Fail("section " + std::string(name) + " cannot be read: " + LibraryError());
            }
            out.push_back({name, lma, static_cast<const std::uint8_t*>(data->d_buf), s.sh_size});
        }
        std::sort(out.begin(), out.end(),
                  [](const LoadedSection& a, const LoadedSection& b) { return a.lma < b.lma; });
        for (std::size_t i = 1; i < out.size(); ++i) {
            const LoadedSection& a = out[i - 1];
            const LoadedSection& b = out[i];
            if (b.lma <= a.lma + (a.size - 1)) {
                return Fail("sections " + a.name + " and " + b.name + " overlap at " + Hex(b.lma));
            }
        }
        // Told only of a file that loads.
        for (std::string& note : notes) {
            c_.Warn(std::move(note));
        }
        return out;
    }

  private:
    // The library takes a section table it cannot read for none at all:
    // its place is checked here, so that such a file is not loaded as empty.
    bool SectionTable(Elf* elf, const GElf_Ehdr& header) {
        std::size_t count = 0;
        if (elf_getshdrnum(elf, &count) != 0) {
            Fail("the section headers cannot be read: " + LibraryError());
            return false;
        }
        // A table the file ends inside is also no table to the library:
        // the header's own count tells the two apart (an e_shnum of 0 with
        // an offset stands for a count held in the first entry).
        if (count == 0 && header.e_shoff != 0) {
            count = std::max<std::size_t>(header.e_shnum, 1);
        }
        if (count == 0 || header.e_shoff == 0) {
            Fail("the file has no section headers");
            return false;
        }
        if (header.e_shentsize == 0 ||
            RunsPast(header.e_shoff, std::uint64_t{header.e_shentsize} * count, fileSize_)) {
            Fail("the section headers run past the end of the file (offset " + Hex(header.e_shoff) +
                 ", " + std::to_string(count) + " headers, file " + Hex(fileSize_) + " bytes)");
            return false;
        }
        return true;
    }

    bool Segments(Elf* elf) {
        std::size_t count = 0;
        if (elf_getphdrnum(elf, &count) != 0) {
            Fail("the program headers cannot be read: " + LibraryError());
            return false;
        }
        bool allPhysicalZero = true;
        for (std::size_t i = 0; i < count; ++i) {
            GElf_Phdr p;
            if (gelf_getphdr(elf, static_cast<int>(i), &p) == nullptr) {
                Fail("program header " + std::to_string(i) + " is damaged: " + LibraryError());
                return false;
            }
            if (p.p_type != PT_LOAD) {
                continue;
            }
            allPhysicalZero = allPhysicalZero && p.p_paddr == 0;
            if (RunsPast(p.p_offset, p.p_filesz, fileSize_)) {
                Fail("segment " + std::to_string(i) + " runs past the end of the file (offset " +
                     Hex(p.p_offset) + ", size " + Hex(p.p_filesz) + ", file " + Hex(fileSize_) +
                     " bytes)");
                return false;
            }
            loads_.push_back(p);
        }
        if (loads_.empty()) {
            Fail("no load segment (PT_LOAD): nothing of the file has a load address");
            return false;
        }
        unsetPhysical_ = allPhysicalZero && loads_.size() > 1;
        return true;
    }

    // Returns nullopt so that Sections can report and leave in one statement; the bool helpers
    // ignore the result and return false themselves.
    std::nullopt_t Fail(std::string detail) {
        c_.Fail(MessageKind::FormatError, std::move(detail));
        return std::nullopt;
    }

    LoadContext& c_;
    std::uint64_t fileSize_;
    std::vector<GElf_Phdr> loads_;
    bool unsetPhysical_ = false; // the PT_LOADs' p_paddr say nothing
};

void Place(LoadContext& c, const LoadedSection& s) {
    if (s.lma >= kHighestPlaced) {
        // Above every image, whatever the offset: only counted. Moved by
        // the offset as any address, short of wrapping round.
        const auto offset = static_cast<std::uint64_t>(c.state.LoadOffset);
        const std::uint64_t last = s.lma + (s.size - 1);
        const auto moved = [&](std::uint64_t a) {
            const std::uint64_t to = a + offset;
            return c.state.LoadOffset > 0 && to < a ? std::numeric_limits<std::uint64_t>::max()
                                                    : to;
        };
        OutsideBytes far;
        far.AddFar(moved(s.lma), moved(last), s.size);
        c.placement.AddOutside(far);
        return;
    }
    RecordPlacement placement(c.state.Buffer, c.state.Written, c.file + ' ' + s.name,
                              c.placement.windowFirst(), c.placement.windowLast(),
                              c.state.LoadOffset);
    const Landing l =
        placement.LocateNoting(static_cast<std::int64_t>(s.lma), static_cast<std::int64_t>(s.size));
    c.placement.AddOutside(placement.Outside()); // the load's report covers every section
    if (l.outside || l.count == 0) {
        return;
    }
    const std::uint8_t* from = s.bytes + l.skip;
    std::int64_t address = l.start;
    std::int64_t left = l.count;
    while (left > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(left, 1 << 30));
        const std::size_t got =
            placement.Write(address, want, 0, [&](std::uint8_t* dst, std::size_t n) {
                std::memcpy(dst, from, n);
                return n;
            });
        address += static_cast<std::int64_t>(got);
        from += got;
        left -= static_cast<std::int64_t>(got);
    }
    placement.Finish();
}

} // namespace

bool HasElfMagic(const char* bytes, std::size_t n) {
    // The length test comes first so that memcmp never reads beyond a shorter buffer.
    return n >= SELFMAG && std::memcmp(bytes, ELFMAG, SELFMAG) == 0;
}

void ReadElf(LoadContext& c, int fd, std::int64_t fileSize) {
    // libelf requires this call before elf_begin, which otherwise fails.
    if (elf_version(EV_CURRENT) == EV_NONE) {
        c.Fail(MessageKind::FormatError, "the ELF library cannot be used: " + LibraryError());
        return;
    }
    // Read, not mapped: a file cut short while it is read gives an error,
    // not a signal.
    const ElfHandle elf(elf_begin(fd, ELF_C_READ, nullptr));
    ElfFile file(c, static_cast<std::uint64_t>(fileSize));
    const std::optional<std::vector<LoadedSection>> sections = file.Sections(elf.get());
    if (!sections) {
        return;
    }
    // Reached only when the whole list passed its checks. elf is still in scope here, which keeps
    // the section bytes alive.
    for (const LoadedSection& s : *sections) {
        Place(c, s);
    }
}

} // namespace quillon
