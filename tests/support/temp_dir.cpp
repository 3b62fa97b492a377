#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <system_error>

#include "store/store.h"

namespace testing_support {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "hollow-XXXXXX").string();
  char* made = ::mkdtemp(tmpl.data());
  // Without a folder of its own the test fails, and nothing is removed
  // afterwards (never the system's temporary folder itself).
  if (made == nullptr) ADD_FAILURE() << "no temporary folder could be made from " << tmpl;
  path_ = made ? std::filesystem::path(made) : std::filesystem::path();
  old_dir_ = store::directory();
  store::set_directory(path_.string());
}

TempDir::~TempDir() {
  store::close_all();
  store::set_directory(old_dir_);
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace testing_support
