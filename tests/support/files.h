// Whole files as strings, for tests that look at or lay down the bytes a
// program or the store wrote.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

// The bytes of a file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);
// Replaces a file's bytes (creating the file).
void write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace testing_support
