#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::test {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(std::string_view name) const { return (path_ / name).string(); }
    // Writes bytes to name inside the directory and returns its full path.
    std::string write(std::string_view name, std::string_view bytes) const;
    std::vector<std::string> names() const; // sorted

  private:
    std::filesystem::path path_;
};

std::string ReadFileBytes(const std::string& path);

// ../shared beside the project, or empty when it is absent.
std::filesystem::path SharedDir();

} // namespace quillon::test
