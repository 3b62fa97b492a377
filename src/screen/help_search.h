// Where the help file is looked for. A name with a '/' is used as it stands;
// any other name is looked for in the current folder, then in each folder of
// PATH, then beside the program, then in the program's share folder found
// from its own folder (<prefix>/bin/../share/hollowfield, so an install
// moved to another prefix still finds its help), then in the share folder of
// the prefix the program was built for.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace screen {

struct HelpPlaces {
  const char* path = nullptr;                  // the PATH setting; nullptr when unset
  std::filesystem::path program_dir{};         // the running program's folder; empty when unknown
  std::filesystem::path share_from_program{};  // the share folder relative to program_dir
  std::filesystem::path share_dir{};           // the share folder of the built-in prefix
};

// The places of this run: PATH, /proc/self/exe's folder, and the folders
// the build compiled in.
HelpPlaces help_places();

// Every path tried for the help file `name`, in the order tried.
std::vector<std::filesystem::path> help_file_candidates(std::string_view name, const HelpPlaces& places);

// The first candidate that is a readable regular file, or nullopt.
std::optional<std::filesystem::path> find_help_file(std::string_view name, const HelpPlaces& places);

}  // namespace screen
