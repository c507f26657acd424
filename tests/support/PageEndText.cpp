/*
 * Hands out text that ends exactly where readable memory ends, using two mapped pages whose second
 * has all access removed. The mapping lasts as long as the object, and a new placement reuses the
 * same first page.
 */
#include "support/PageEndText.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace quillon::test {

PageEndText::PageEndText() : pageSize_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    void* p =
        mmap(nullptr, 2 * pageSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED || mprotect(static_cast<char*>(p) + pageSize_, pageSize_, PROT_NONE) != 0) {
        std::abort();
    }
    pages_ = static_cast<char*>(p);
}

PageEndText::~PageEndText() {
    munmap(pages_, 2 * pageSize_);
}

std::string_view PageEndText::Place(std::string_view text) {
    if (text.size() > pageSize_) {
        std::abort();
    }
    // With 4096-byte pages, three characters start at offset 4093 and end at 4095.
    char* at = pages_ + pageSize_ - text.size();
    if (!text.empty()) {
        std::memcpy(at, text.data(), text.size());
    }
    return {at, text.size()};
}

} // namespace quillon::test
