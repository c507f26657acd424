#pragma once

#include <cstddef>
#include <string_view>

namespace quillon::test {

// Text placed flush against the end of a readable page, with a page that
// cannot be read right after it: a decoder that reads one character past its
// input faults instead of reading whatever happens to lie there.
class PageEndText {
  public:
    PageEndText();
    ~PageEndText();
    PageEndText(const PageEndText&) = delete;
    PageEndText& operator=(const PageEndText&) = delete;

    // Copies text (at most one page) so that its last character is the last
    // readable byte; the view stays valid until the next call.
    std::string_view Place(std::string_view text);

  private:
    char* pages_;
    std::size_t pageSize_;
};

} // namespace quillon::test
