// The stop message: the box that shows why the program cannot go on and
// lets the user quit or continue.
#include <string>

#include "screen/keys.h"
#include "screen/screen_def.h"
#include "screen/services.h"
#include "screen/state.h"
#include "screen/window.h"

namespace screen {

namespace {

// 7 x 50 at row 10, column 16; the lines are centred in the 46 columns from
// display column 18 (window column 3).
constexpr BoxDef kStopBox[] = {
    {.row = 1, .col = 1, .rows = 7, .cols = 50, .style = FrameStyle::kDouble, .attr = 0x4F},
};
constexpr ScreenDef kStopScreen{.rows = 7, .cols = 50, .row = 10, .col = 16, .attr = 0x4F, .boxes = kStopBox};
constexpr int kLineCol = 3;
constexpr int kLineWidth = 46;

}  // namespace

void stop_message(std::string_view text) {
  const int last = state().last_key;
  std::size_t a = text.find_first_not_of(' ');
  std::string message = a == std::string_view::npos
                            ? std::string("NO REASON GIVEN")
                            : std::string(text.substr(a, text.find_last_not_of(' ') - a + 1));
  if (message.size() > kLineWidth - 2) message.resize(kLineWidth - 2);

  Window w(kStopScreen);
  w.cursor_off();
  w.show(2, kLineCol, centre("Program Stop", kLineWidth), 0x4E);
  w.show(4, kLineCol, centre("'" + message + "'", kLineWidth));
  w.show(6, kLineCol, centre("Press Esc to quit program, Enter to continue", kLineWidth));
  for (;;) {
    int k = wait_key();
    if (k == key::kEsc || k == key::kCtrlEsc || k == key::kCtrlQ) end_program(1);
    if (k == key::kEnter || k == key::kCtrlEnter) break;
    beep();
  }
  state().last_key = last;
}

}  // namespace screen
