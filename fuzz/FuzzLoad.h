#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {
enum class LoadFormat;
struct LoadChoice;
}

namespace quillon::fuzz {

// The last byte of a fuzz input chooses how it is loaded; the bytes before it
// are the file. Keeping the choice at the end leaves the file's own first
// bytes, which decide its format, where they belong.
struct LoadCase {
    std::string_view file;
    std::uint8_t choice = 0;
};

// False when the input is empty (nothing to choose with).
bool SplitInput(const std::uint8_t* data, std::size_t size, LoadCase& out);

// Loads file under fileName into one of the harness images, with a window and
// an offset picked by choice (bits 0-6; bit 7 is the caller's), and aborts unless the load kept to
// the rules every load must keep: no byte outside the window changed, at most one message,
// ErrorFlag set exactly when a message was shown, every message naming the file.
// as: the format the load is told to use, the rule by name and content when absent.
void LoadAndCheck(std::string_view file, std::uint8_t choice, std::string_view fileName,
                  std::optional<LoadFormat> as = std::nullopt);
// The same with every choice a load takes (--family, --alt).
void LoadAndCheckWith(std::string_view file, std::uint8_t choice, std::string_view fileName,
                      const LoadChoice& how);

// For the readers that check a whole file before they place a byte: aborts
// unless the last load either succeeded or gave one message of an allowed
// kind and left the image exactly as it was.
void ExpectRefusedWhole(std::initializer_list<int> allowedKinds, const char* reader);

// What the last LoadAndCheck used and what it reported. Indices count from
// the image's first byte.
struct LoadSetup {
    std::int64_t windowFirst; // index
    std::int64_t windowLast;  // index
    std::int64_t loadOffset;  // as the loader saw it
    std::int64_t imageFirst;  // address of index 0
};
LoadSetup LastSetup();
std::string_view LastImage();
std::size_t LastMessageCount();
int LastMessageKind(); // -1 when there was none

// What the image held before each load, by index.
const std::uint8_t* UntouchedBytes();

// A file that lives in memory; the code under test reaches it by a path or a
// descriptor like any other.
class MemoryFile {
  public:
    MemoryFile();
    // Makes bytes the whole file and puts the offset back at its start.
    void Set(std::string_view bytes);
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

  private:
    int fd_;
    std::string path_;
};

// Ends the run with a report when a rule is broken.
[[noreturn]] void Violation(const char* what);

} // namespace quillon::fuzz
