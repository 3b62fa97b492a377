// The engine against a model of the list: random key presses on a small
// table (four rows a page) over files of every size up to three pages, with
// adds, changes and deletes through a stand-in form. After every key the
// rows on the screen and the bar's row must be the model's, which they can
// only be if each key left the reading position on the last row.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "table_fixture.h"
#include "tables/browse.h"

namespace tables_test {
namespace {

namespace key = screen::key;
using store::DIS;
using store::WRK;

constexpr int kPage = 4;

constexpr screen::FieldDef kFields[] = {
    {.kind = screen::FieldKind::kHidden, .row = 8, .col = 2},
    {.kind = screen::FieldKind::kList, .row = 2, .col = 2, .rows = kPage, .width = 12},
};
constexpr screen::FillDef kFills[] = {{.row = 2, .col = 2, .rows = kPage, .cols = 12, .attr = 0x0F}};
constexpr screen::ScreenDef kWindow{
    .rows = 10, .cols = 20, .row = 3, .col = 5, .attr = 0x1F, .help = "TEST",
    .fills = kFills, .fields = kFields};
constexpr tables::Column kColumns[] = {
    {.col = 3, .picture = screen::pic::text(10), .var = screen::text_var(DIS.DISTRICT)},
};
constexpr tables::TableDef kSmall{
    .file = &store::DIST, .key = &store::DIS_ALPHA, .PAGESIZE = kPage, .list_row = 2,
    .list_col = 2, .bar_width = 12, .window = &kWindow, .columns = kColumns, .form = "TESTFORM"};
static_assert(screen::keeps_rules<tables::well_formed(kSmall)>);
// The same without a form: Ins, Del and Enter read and change nothing.
constexpr tables::TableDef kSmallFormless{
    .file = &store::DIST, .key = &store::DIS_ALPHA, .PAGESIZE = kPage, .list_row = 2,
    .list_col = 2, .bar_width = 12, .window = &kWindow, .columns = kColumns};
static_assert(screen::keeps_rules<tables::well_formed(kSmallFormless)>);

// What the list should show: the names in key order, the index of the
// record on the top row, and the bar's row.
struct Model {
  std::vector<std::string> names;
  int top = 0;
  int bar = 1;

  int n() const { return static_cast<int>(names.size()); }
  int rows() const { return std::min(n(), kPage); }
  bool at_end() const { return top + rows() >= n(); }
  // The page starting at index i, or the last page when fewer follow.
  void start_at(int i) { top = std::max(0, std::min(i, n() - kPage)); }
  int insert(const std::string& name) {
    auto it = std::lower_bound(names.begin(), names.end(), name);
    const int i = static_cast<int>(it - names.begin());
    names.insert(it, name);
    return i;
  }

  void press(int k) {
    switch (k) {
      case key::kPgDn:
        if (at_end()) bar = rows();
        else start_at(top + kPage);
        break;
      case key::kCtrlPgDn:
        bar = rows();
        if (!at_end()) start_at(n());
        break;
      case key::kPgUp:
        if (top == 0) bar = 1;
        else top = std::max(0, top - kPage);
        break;
      case key::kCtrlPgUp:
        top = 0;
        bar = 1;
        break;
      case key::kDown:
        if (top + kPage < n()) ++top;
        break;
      case key::kUp:
        if (top > 0) --top;
        break;
    }
  }
};

class PagingTest : public TableTest {
 protected:
  // The list rows on the display now.
  std::vector<std::string> shown(tables::BrowseTable& table) {
    const ListPlace place{.top = table.window().top() + 1, .left = table.window().left() + 1,
                          .rows = kPage, .width = 12};
    return list_rows(screen::display(), place);
  }
  static std::vector<std::string> expected(const Model& m) {
    std::vector<std::string> rows;
    for (int r = 0; r < kPage; ++r)
      rows.push_back(r < m.rows() ? " " + m.names[m.top + r] : "");
    return rows;
  }
  void check_against_model(const tables::TableDef& def, bool with_form);
};

TEST_F(PagingTest, EveryKeyKeepsThePageAndTheReadingPositionRight) {
  check_against_model(kSmall, true);
}

TEST_F(PagingTest, WithoutAFormEveryKeyKeepsThePageAndTheReadingPositionRight) {
  check_against_model(kSmallFormless, false);
}

void PagingTest::check_against_model(const tables::TableDef& def, bool with_form) {
  std::mt19937 random(20240611);
  int next_name = 0;
  std::string form_name;  // what the stand-in form adds or renames to
  form("TESTFORM", [&] {
    if (WRK.ACTION == 1 || WRK.ACTION == 2) {
      DIS.DISTRICT = form_name;
      if (WRK.ACTION == 1)
        store::DIST.add();
      else
        store::DIST.put();
    } else if (WRK.ACTION == 3) {
      store::DIST.remove();
    }
    if (store::error_code() == 0) WRK.ACTION = 0;
  });

  for (int size = 1; size <= 3 * kPage + 1; ++size) {
    SCOPED_TRACE("records: " + std::to_string(size));
    recreate_files();
    Model m;
    for (int i = 0; i < size; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "K%03d", 10 * i + 10);
      add_district(name);
      m.names.push_back(name);
    }
    WRK.ACTION = 0;
    tables::BrowseTable table(def);
    table.start();
    ASSERT_EQ(shown(table), expected(m));

    const int keys[] = {key::kPgDn, key::kCtrlPgDn, key::kPgUp, key::kCtrlPgUp, key::kDown,
                        key::kUp,   key::kDown,     key::kUp,   key::kIns,      key::kDel,
                        key::kEnter};
    for (int step = 0; step < 300 && m.n() > 0; ++step) {
      table.begin_turn();
      const int k = keys[random() % std::size(keys)];
      // Where the bar stands when the key ends input.
      if (k == key::kDown)
        m.bar = kPage;
      else if (k == key::kUp)
        m.bar = 1;
      else
        m.bar = 1 + static_cast<int>(random() % m.rows());
      table.BARROW = static_cast<std::uint8_t>(m.bar);
      const std::string highlighted = m.bar <= m.rows() ? m.names[m.top + m.bar - 1] : "";

      if (k == key::kIns || k == key::kEnter) {
        char name[16];
        std::snprintf(name, sizeof name, "K%03d", static_cast<int>(random() % 1000));
        form_name = std::string(name) + "X" + std::to_string(next_name++);
      }
      table.act(k);

      if (!with_form && (k == key::kIns || k == key::kEnter || k == key::kDel)) {
        // nothing changes
      } else if (k == key::kIns) {
        m.start_at(m.insert(form_name));
        m.bar = 1 + (std::find(m.names.begin(), m.names.end(), form_name) - m.names.begin()) - m.top;
      } else if (k == key::kEnter) {
        m.names.erase(std::find(m.names.begin(), m.names.end(), highlighted));
        const int i = m.insert(form_name);
        m.start_at(i);
        m.bar = 1 + i - m.top;
      } else if (k == key::kDel) {
        m.names.erase(std::find(m.names.begin(), m.names.end(), highlighted));
        m.start_at(m.top);  // from the same first record, bar on the same row
      } else {
        m.press(k);
      }
      if (m.n() == 0) break;
      ASSERT_EQ(shown(table), expected(m)) << "step " << step << ", key " << k;
      if (k != key::kDown && k != key::kUp) {
        ASSERT_EQ(table.BARROW, m.bar) << "step " << step;
      }
    }
  }
}

}  // namespace
}  // namespace tables_test
