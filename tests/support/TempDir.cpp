/*
 * Gives a test a directory of its own, with helpers to fill it, list it and read files back, and
 * finds the shared directory. The directory is created with the object and deleted with it, and
 * writing a name twice keeps the second content.
 */
#include "support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace quillon::test {

TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "quillon-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so templ holds the real name afterwards.
    if (mkdtemp(templ.data()) == nullptr) {
        std::abort();
    }
    path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may leave read-only directories behind; make them removable.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // The entry gets its rights before increment steps into it, since a directory without read
        // and search rights could not be listed.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(std::string_view name, std::string_view bytes) const {
    std::string p = file(name);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::vector<std::string> TempDir::names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path_)) {
        out.push_back(e.path().filename().string());
    }
    // The iterator's order is unspecified; sorting lets tests compare against a fixed list.
    std::sort(out.begin(), out.end());
    return out;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::filesystem::path SharedDir() {
    std::filesystem::path p = QUILLON_SHARED_DIR;
    std::error_code ec;
    // The corpus subdirectory decides: a shared directory without it counts as absent.
    return std::filesystem::is_directory(p / "corpus", ec) ? p : std::filesystem::path{};
}

} // namespace quillon::test
