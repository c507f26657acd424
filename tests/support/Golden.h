#pragma once

#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace quillon::test {

// Compares actual with the file name in tests/data byte for byte. With
// QUILLON_UPDATE_GOLDENS=1 in the environment the file is (re)written
// instead; goldens change only that way, and the diff is then reviewed.
inline void ExpectGolden(const std::string& actual, std::string_view name) {
    const std::filesystem::path path = std::filesystem::path(QUILLON_TEST_DATA_DIR) / name;
    const char* update = std::getenv("QUILLON_UPDATE_GOLDENS");
    if (update != nullptr && std::string_view(update) == "1") {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(actual.data(), static_cast<std::streamsize>(actual.size()));
        ASSERT_TRUE(out.good()) << "cannot write " << path;
        return;
    }
    std::error_code ec;
    ASSERT_TRUE(std::filesystem::is_regular_file(path, ec))
        << path << " is missing; run with QUILLON_UPDATE_GOLDENS=1 to create it";
    EXPECT_EQ(actual, ReadFileBytes(path.string())) << "differs from " << path;
}

} // namespace quillon::test
