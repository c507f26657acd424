#pragma once

#include "base/Message.h"
#include "image/SharedState.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace quillon::bench {

// A scratch directory for the run, in the system's temporary directory,
// removed when the run ends.
inline const std::string& ScratchDir() {
    // Never destroyed: a destructor would run before the handler that was
    // registered while the string was made, and leave it nothing to remove
    // (every run left its files behind, about 1 GiB).
    static const std::string& dir = *[] {
        auto* templ = new std::string(
            (std::filesystem::temp_directory_path() / "quillon-bench-XXXXXX").string());
        if (mkdtemp(templ->data()) == nullptr) {
            std::abort();
        }
        std::atexit([] { std::filesystem::remove_all(ScratchDir()); });
        return templ;
    }();
    return dir;
}

inline std::int64_t FileSize(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
}

using Writer = void (*)(SharedState&, MessageSink&, const std::string&);

} // namespace quillon::bench
