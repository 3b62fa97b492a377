// A small program on the real terminal, driven by the tmux test: a framed
// window with texts in colour and a little menu. Each key that ends the
// menu's input is listed on row 20; " Stop " shows the stop message, whose
// Esc ends the program through end_program; " Quit " returns normally.
#include <cstdio>
#include <memory>
#include <string>

#include "screen/backend.h"
#include "screen/keys.h"
#include "screen/screen_def.h"
#include "screen/services.h"
#include "screen/terminal.h"
#include "screen/window.h"

namespace {

using namespace screen;

constexpr ChoiceItem kItems[] = {
    {.row = 4, .col = 5, .text = " Keys ", .attr = 0x1F, .hilite = 0x0F},
    {.row = 5, .col = 5, .text = " Stop ", .attr = 0x1F, .hilite = 0x0F},
    {.row = 6, .col = 5, .text = " Quit ", .attr = 0x1F, .hilite = 0x8C},
};
constexpr FieldDef kFields[] = {
    {.kind = FieldKind::kHidden, .row = 8, .col = 30},
    {.kind = FieldKind::kChoice, .row = 8, .col = 30, .items = kItems, .wrap = true},
};
constexpr BoxDef kBoxes[] = {
    {.row = 1, .col = 1, .rows = 10, .cols = 40, .style = FrameStyle::kDouble, .attr = 0x1F, .gap_col = 14,
     .gap_len = 13},
};
constexpr TextDef kTexts[] = {
    {.row = 1, .col = 15, .text = " Hollowfield ", .attr = 0x1E},
    {.row = 2, .col = 3, .text = "\x01 \x03\x04\x05\x06 \xB0\xB1\xB2\xDB \x82t\x82", .attr = 0x1A},
    {.row = 8, .col = 3, .text = " F1 ", .attr = 0x4E},
};
constexpr ScreenDef kDemo{
    .rows = 10, .cols = 40, .row = 5, .col = 20, .attr = 0x1F, .boxes = kBoxes, .texts = kTexts, .fields = kFields};

}  // namespace

int main() {
  std::string why;
  std::unique_ptr<Backend> terminal = open_terminal(&why);
  if (!terminal) {
    std::fprintf(stderr, "terminal_demo: %s\n", why.c_str());
    return 2;
  }
  install(terminal.get());
  {
    Window w(kDemo);
    w.cursor_off();
    std::string keys = "Keys:";
    for (;;) {
      alert_clear();
      alert(key::kCtrlEsc);
      alert(key::kCtrlEnter);
      alert(key::kCtrlPgUp);
      alert(key::kCtrlPgDn);
      w.select(2);
      const int field = w.accept();
      keys += " " + std::to_string(last_key());
      set_colour(7, 0);
      show_text(20, 1, keys);
      set_colour();
      if (field == 2 && last_key() == key::kEnter) {
        if (w.choice() == 2) stop_message("DEMO STOP");
        if (w.choice() == 3) break;
      }
    }
  }
  install(nullptr);
  terminal.reset();
  return 0;
}
