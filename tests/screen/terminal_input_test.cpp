// The real terminal's input on its own, over a pipe: keys decoded as the
// bytes arrive, a held Esc given up only after its wait, the wake pipe
// ending a wait without a key, and a terminal that is gone.
#include "screen/terminal_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "screen/keys.h"
#include "screen/terminal_signals.h"

namespace screen::tty {
namespace {

class KeyInputTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(terminal_), 0);
    ASSERT_TRUE(wake_.open());
    // Waits long enough that no pause of a busy machine runs one out
    // unasked; only the lone Esc's is waited out here.
    input_.open(terminal_[0], KeyboardKind::kXterm, /*esc_wait_ms=*/300, /*rest_wait_ms=*/60000, nullptr);
  }
  void TearDown() override {
    for (int fd : terminal_)
      if (fd >= 0) close(fd);
    wake_.close();
  }
  void type(std::string_view bytes) { ASSERT_EQ(write(terminal_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  std::vector<int> keys() { return {input_.keys().begin(), input_.keys().end()}; }

  int terminal_[2] = {-1, -1};
  WakePipe wake_;
  KeyInput input_;
};

TEST_F(KeyInputTest, KeysArriveAsTheirBytesComplete) {
  type("a\x1b[5;5");  // a letter, then Ctrl+PgUp begun
  ASSERT_TRUE(input_.wait(wake_.read_fd()));
  EXPECT_EQ(keys(), std::vector<int>{'a'});
  type("~");
  ASSERT_TRUE(input_.wait(wake_.read_fd()));
  EXPECT_EQ(keys(), (std::vector<int>{'a', key::kCtrlPgUp}));
}

TEST_F(KeyInputTest, ALoneEscIsTheEscKeyOnlyAfterItsWait) {
  type("\x1b");
  ASSERT_TRUE(input_.take_without_waiting());
  input_.expire_if_due();
  EXPECT_TRUE(keys().empty()) << "the rest of a sequence may still come";
  // The next waits run out the Esc's wait and then give it up.
  for (int i = 0; i < 3 && keys().empty(); ++i) ASSERT_TRUE(input_.wait(wake_.read_fd()));
  EXPECT_EQ(keys(), std::vector<int>{key::kEsc});
}

TEST_F(KeyInputTest, TheWakePipeEndsAWaitWithoutAKey) {
  const char c = 0;
  ASSERT_EQ(write(wake_.write_fd(), &c, 1), 1);
  ASSERT_TRUE(input_.wait(wake_.read_fd()));
  EXPECT_TRUE(keys().empty());
  wake_.drain();
}

TEST_F(KeyInputTest, AGoneTerminalIsReported) {
  type("x");
  close(terminal_[1]);
  terminal_[1] = -1;
  EXPECT_FALSE(input_.take_without_waiting()) << "the key typed is read, then the end";
  EXPECT_EQ(keys(), std::vector<int>{'x'});
  EXPECT_FALSE(input_.wait(wake_.read_fd()));
}

}  // namespace
}  // namespace screen::tty
