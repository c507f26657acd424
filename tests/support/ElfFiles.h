#pragma once

#include "support/TempDir.h"

#include <string>
#include <string_view>

namespace quillon::test {

// Whether as, ld and objcopy are on PATH to build and read ELF files with.
bool HaveElfTools();

// Assembles source with as --32 or --64 and links it with ld -m elf_i386 or
// elf_x86_64 and the linker script, stripped; returns the file's path
// (dir/name), empty on failure (the test has then failed with the tools'
// output).
std::string BuildElf(const TempDir& dir, std::string_view name, std::string_view source,
                     std::string_view script, int bits);

// The same file with every header field in big-endian order (ELF32 or
// ELF64 as its class says); section contents are left as they are.
std::string ToBigEndian(std::string_view elf);

// What objcopy -O ihex makes of the file at path, written beside it as
// path + ".hex"; returns that path, empty on failure.
std::string ObjcopyToHex(const std::string& path);

} // namespace quillon::test
