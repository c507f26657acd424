/*
 * Builds ELF files from assembler source with as and ld, rewrites their headers in big-endian
 * order and converts them with objcopy. The tools go through Run, which records a test failure on
 * a nonzero status, so its callers only have to stop and return an empty path. The big-endian
 * rewrite works on a copy of the bytes in memory and needs no tool.
 */
#include "support/ElfFiles.h"

#include "support/Process.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace quillon::test {

namespace {

bool Run(const std::vector<std::string>& argv) {
    const ProcessResult r = RunProcess(argv);
    EXPECT_EQ(r.status, 0) << argv[0] << ": " << r.err;
    return r.status == 0;
}

// Reverses one field in place; a field that would run past the end of the bytes is left as it is.
void Swap(std::string& bytes, std::size_t at, std::size_t width) {
    if (at + width <= bytes.size()) {
        for (std::size_t i = 0; i < width / 2; ++i) {
            std::swap(bytes[at + i], bytes[at + width - 1 - i]);
        }
    }
}

// Little-endian unsigned field of width bytes.
std::uint64_t Read(const std::string& bytes, std::size_t at, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = width; i-- > 0;) {
        v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return v;
}

void SwapFields(std::string& bytes, std::size_t at, const std::vector<std::size_t>& widths) {
    for (std::size_t w : widths) {
        Swap(bytes, at, w);
        at += w;
    }
}

} // namespace

bool HaveElfTools() {
    return OnPath("as") && OnPath("ld") && OnPath("objcopy");
}

std::string BuildElf(const TempDir& dir, std::string_view name, std::string_view source,
                     std::string_view script, int bits) {
    const std::string base(name);
    const std::string s = dir.write(base + ".s", source);
    const std::string ld = dir.write(base + ".ld", script);
    const std::string o = dir.file(base + ".o");
    std::string elf = dir.file(base);
    const bool wide = bits == 64;
    // The || stops at the first failure, so ld is not started when as has failed.
    if (!Run({"as", wide ? "--64" : "--32", s, "-o", o}) ||
        !Run({"ld", "-m", wide ? "elf_x86_64" : "elf_i386", "-T", ld, "--build-id=none", "-s",
              "-nostdlib", "-z", "noexecstack", o, "-o", elf})) {
        return {};
    }
    return elf;
}

std::string ToBigEndian(std::string_view elf) {
    std::string b(elf);
    // An ELF32 header takes 52 bytes, and byte 5 is the data encoding, 1 for little-endian;
    // shorter or already big-endian input comes back unchanged.
    if (b.size() < 52 || b[5] != 1) {
        return b;
    }
    const bool wide = b[4] == 2;
    b[5] = 2; // ELFDATA2MSB
    const std::size_t a = wide ? 8 : 4;
    // The table offsets and counts must be read before the header is swapped, as Read expects
    // little-endian: a phnum of 2 would afterwards read as 0x0200.
    const std::uint64_t phoff = Read(b, wide ? 32 : 28, a);
    const std::uint64_t shoff = Read(b, wide ? 40 : 32, a);
    const std::uint64_t phnum = Read(b, wide ? 56 : 44, 2);
    const std::uint64_t shnum = Read(b, wide ? 60 : 48, 2);
    // Starts after the 16 identification bytes, which have no byte order; the widths then reach
    // the header's end at 52 or 64.
    SwapFields(b, 16, {2, 2, 4, a, a, a, 4, 2, 2, 2, 2, 2, 2});
    for (std::uint64_t i = 0; i < phnum; ++i) {
        if (wide) {
            SwapFields(b, phoff + i * 56, {4, 4, 8, 8, 8, 8, 8, 8});
        } else {
            SwapFields(b, phoff + i * 32, {4, 4, 4, 4, 4, 4, 4, 4});
        }
    }
    for (std::uint64_t i = 0; i < shnum; ++i) {
        SwapFields(b, shoff + i * (wide ? 64 : 40), {4, 4, a, a, a, a, 4, 4, a, a});
    }
    return b;
}

std::string ObjcopyToHex(const std::string& path) {
    const std::string hex = path + ".hex";
    return Run({"objcopy", "-O", "ihex", path, hex}) ? hex : std::string{};
}

} // namespace quillon::test
