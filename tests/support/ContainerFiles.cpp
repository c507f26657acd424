/*
 * Builds UF2, DfuSe and plain DFU files in memory as byte strings. Integers go through PutLe, so
 * their byte order does not depend on the host's. Each builder appends fields in file order, and
 * both DFU builders end in WithSuffix, which must come last because its CRC covers all bytes
 * before it.
 */
#include "support/ContainerFiles.h"

#include "support/Process.h"

namespace quillon::test {

// Appends the lowest byte first and drops bits above the given width: 0x011A in 2 bytes becomes 1A
// 01. bytes must not exceed 8, since a shift by 64 or more is undefined.
void PutLe(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

std::string Uf2File(const std::vector<Uf2TestBlock>& blocks) {
    std::string out;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Uf2TestBlock& b = blocks[i];
        PutLe(out, 0x0A324655, 4);
        PutLe(out, 0x9E5D5157, 4);
        PutLe(out, b.flags, 4);
        PutLe(out, b.target, 4);
        PutLe(out, b.payload.size(), 4);
        PutLe(out, i, 4);
        PutLe(out, blocks.size(), 4);
        PutLe(out, b.family, 4);
        std::string data(b.payload.begin(), b.payload.end());
        // Pads a short payload and cuts a long one, so a block stays at 32 + 476 + 4 = 512 bytes;
        // the size word written above still gives the uncut length.
        data.resize(476, '\0');
        out += data;
        PutLe(out, 0x0AB16F30, 4);
    }
    return out;
}

std::uint32_t DfuSuffixCrc(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k) {
            crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
        }
    }
    return crc;
}

namespace {

std::string WithSuffix(std::string body, std::uint16_t vid, std::uint16_t pid, std::uint16_t bcd,
                       std::uint16_t dfuVersion) {
    PutLe(body, bcd, 2);
    PutLe(body, pid, 2);
    PutLe(body, vid, 2);
    PutLe(body, dfuVersion, 2);
    body += "UFD";
    body += static_cast<char>(16);
    // The CRC is computed over the body and the 12 suffix bytes so far, before PutLe appends its 4
    // bytes; together they make the 16 stated above.
    PutLe(body, DfuSuffixCrc(body), 4);
    return body;
}

} // namespace

std::string DfuSeFile(const std::vector<DfuTestTarget>& targets, std::uint16_t vid,
                      std::uint16_t pid, std::uint16_t bcd) {
    std::string body;
    for (const DfuTestTarget& t : targets) {
        // Collected apart from the body because their total length is written ahead of them.
        std::string elements;
        for (const DfuTestElement& e : t.elements) {
            PutLe(elements, e.address, 4);
            PutLe(elements, e.bytes.size(), 4);
            elements.append(e.bytes.begin(), e.bytes.end());
        }
        body += "Target";
        body += static_cast<char>(t.alt);
        PutLe(body, t.name ? 1 : 0, 4);
        std::string name = t.name.value_or("");
        name.resize(255, '\0');
        body += name;
        PutLe(body, elements.size(), 4);
        PutLe(body, t.elements.size(), 4);
        body += elements;
    }
    std::string file = "DfuSe";
    file += '\x01';
    // The prefix takes 5 + 1 + 4 + 1 = 11 bytes, so this size counts prefix and targets but not
    // the 16-byte suffix.
    PutLe(file, 11 + body.size(), 4);
    file += static_cast<char>(targets.size());
    file += body;
    return WithSuffix(file, vid, pid, bcd, 0x011A);
}

std::string DfuSuffixed(std::string payload, std::uint16_t vid, std::uint16_t pid,
                        std::uint16_t bcd, std::uint16_t dfuVersion) {
    return WithSuffix(std::move(payload), vid, pid, bcd, dfuVersion);
}

bool HaveDfuSuffix() {
    return OnPath("dfu-suffix");
}

} // namespace quillon::test
