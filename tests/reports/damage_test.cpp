// A damaged camper record met by a report: passed over, told once.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "reports/report_engine.h"
#include "reports/report_fixture.h"
#include "screen/keys.h"
#include "screen/services.h"
#include "tables/browse.h"

namespace {

using reports::Item;
using reports::ReportDef;
using reports::Source;
using reports_test::ReportTest;

constexpr Item kHeader[] = {{.row = 1, .col = 1, .text = "HEAD"}};
constexpr Item kDetail[] = {
    {.row = 1, .col = 1, .source = Source::kVar, .var = screen::text_var(store::CPR.LAST),
     .width = 6},
};
constexpr Item kFooter[] = {{.row = 1, .col = 1, .text = "FOOT"}};

reports::OutputState by_name_state;
constexpr ReportDef kByName{
    .file = &store::CAMPER,
    .key = &store::CPR_ALPHA,
    .page_header = {.rows = 1, .items = kHeader},
    .detail = {.rows = 1, .items = kDetail},
    .page_footer = {.rows = 1, .items = kFooter},
    .state = &by_name_state,
};
static_assert(screen::keeps_rules<reports::well_formed(kByName)>);

class ReportDamageTest : public ReportTest {
 protected:
  // Flips a byte of the camper's last name in CAMPER.DAT while the files are
  // closed: the record no longer matches its checksum, its keys stay whole.
  void damage_camper(const std::string& last) {
    store::close_all();
    const std::filesystem::path data = dir.path() / "CAMPER.DAT";
    std::FILE* f = std::fopen(data.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::string bytes;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    const std::size_t at = bytes.find(last + "   ");
    ASSERT_NE(at, std::string::npos);
    std::fseek(f, static_cast<long>(at), SEEK_SET);
    std::fputc('X', f);
    std::fclose(f);
    for (store::File* file : store_files()) {
      file->open();
      ASSERT_EQ(store::error_code(), 0) << file->name() << ": " << store::error_text();
    }
  }
};

TEST_F(ReportDamageTest, ADamagedRecordIsPassedOverAndToldOnceASession) {
  store::forget_damage_told();
  for (const char* last : {"Able", "Baker", "Cole", "Dunn"}) add_camper({.first = "F", .last = last});
  damage_camper("Baker");
  // Enter continues at the stop message; the keyboard check after Able's
  // line does not see it.
  term.quiet_checks = 1;
  term.key(screen::key::kEnter);
  run([] { reports::run_report(kByName); });
  ASSERT_EQ(term.waits().size(), 1u);
  EXPECT_EQ(testing_support::cells(term.waits()[0], 13, 18, 46),
            screen::centre("'CAMPER: INVALID DATA FILE'", 46));
  const std::string once = "\rHEAD\n\r\rAble  \n\r\rCole  \n\r\rDunn  \n\r\r\rFOOT\n\r\r";
  EXPECT_EQ(printed(), once);

  // The same damage met again in the session: printed the same, quietly.
  run([] { reports::run_report(kByName); });
  EXPECT_EQ(term.waits().size(), 1u);
  EXPECT_EQ(printed(), once + once);
}

}  // namespace
