/*
 * Tests the per-section checks read from w:sectPr: paper size (2), orientation (3) and margins
 * (11), each naming the section as 第N节 counted from 1. Sizes and margins are in twentieths of a
 * point, about 567 per centimetre. A finding's page is the section's entry in section_starts, or 0
 * when the section has none. Missing or unreadable attributes give no finding, and margins also
 * accept values written with units.
 */
#include <gtest/gtest.h>

#include "tests/engine/layout_fixture.h"

namespace trv::testing {
namespace {

// Writes a w:pgSz element, adding w:orient only when orient is non-empty.
std::string page_size(const std::string& w, const std::string& h, const std::string& orient = "") {
  return R"(<w:pgSz w:w=")" + w + R"(" w:h=")" + h + "\"" + (orient.empty() ? "" : R"( w:orient=")" + orient + "\"") +
         "/>";
}

struct PaperCase {
  const char* name;
  std::string sect_inner;
  std::string expected;  // empty: no finding
};

TEST(PaperSize, SectionSizes) {
  // 11906×16838 is 21.0×29.7 cm and passes. Landscape A4 fails because the stored width and height
  // are compared as given, not swapped. Missing, non-numeric or overflowing values give no
  // finding.
  const PaperCase cases[] = {
      {"A4 as Word stores it", page_size("11906", "16838"), ""},
      {"Letter", page_size("12240", "15840"), "第1节纸张尺寸为 21.59×27.94cm，非A4(21×29.7cm)"},
      {"landscape A4", page_size("16838", "11906", "landscape"), "第1节纸张尺寸为 29.7×21.0cm，非A4(21×29.7cm)"},
      // 21.2 cm is 12018.9 twentieths of a point.
      {"width just within", page_size("12018", "16838"), ""},
      {"width just beyond", page_size("12019", "16838"), "第1节纸张尺寸为 21.2×29.7cm，非A4(21×29.7cm)"},
      {"B5", page_size("10319", "14571"), "第1节纸张尺寸为 18.2×25.7cm，非A4(21×29.7cm)"},
      {"no pgSz", "", ""},
      {"height missing", R"(<w:pgSz w:w="12240"/>)", ""},
      {"width not a number", page_size("wide", "15840"), ""},
      {"forged huge width", page_size("99999999999999999999", "15840"), ""},
  };
  for (const auto& c : cases) {
    const auto result = run_checks({{2}}, p(r("正文")) + section(c.sect_inner));
    EXPECT_EQ(descriptions(result), c.expected.empty() ? Texts{} : Texts{c.expected}) << c.name;
  }
}

TEST(PaperSize, EveryNonA4SectionOnThePageWhereItBegins) {
  const std::string b5 = page_size("10319", "14571");
  CheckRun run{{2}};
  run.pages.paragraphs = {{0, 1}, {1, 3}, {2, 4}};
  // Sections begin on pages 1, 2 and 4. The second section's finding lands on page 2 although its
  // paragraph 乙 maps to page 3, so the section map, not the paragraph map, sets the page.
  run.pages.section_starts = {{0, 1}, {1, 2}, {2, 4}};
  const auto result = run_checks(run, p(r("甲")) + section_break(b5) + p(r("乙")) + section_break(b5) + p(r("丙")) +
                                          section(b5));
  ASSERT_EQ(result.violations.size(), 3u);
  const int starts[] = {1, 2, 4};
  for (int n = 0; n < 3; ++n) {
    const auto& v = result.violations[static_cast<std::size_t>(n)];
    EXPECT_EQ(to_utf8(v.description), "第" + std::to_string(n + 1) + "节纸张尺寸为 18.2×25.7cm，非A4(21×29.7cm)");
    EXPECT_EQ(v.page_number, starts[n]);
    EXPECT_TRUE(v.content.empty());
    EXPECT_FALSE(v.is_text_violation);
    EXPECT_EQ(v.paragraph_index, -1);
  }
}

// Another size allowed switches the check off; a label that is no size is refused before the
// document is read (see the options' tests).
TEST(PaperSize, OnlyA4IsExamined) {
  // Each of the other accepted size labels leaves a Letter-sized section unreported.
  for (const char* value : {"A3", "B5", "Letter"}) {
    CheckRun run{{2}};
    run.config.paper_size = value;
    EXPECT_TRUE(run_checks(run, p(r("正文")) + section(page_size("12240", "15840"))).violations.empty()) << value;
  }
}

TEST(PaperOrientation, LandscapeSections) {
  struct Case {
    std::string sect_inner;
    bool landscape;
  };
  // A landscape attribute makes a section landscape, and so does a width above the height even
  // when the attribute says portrait; a missing or non-numeric height leaves the section portrait.
  const Case cases[] = {
      {page_size("11906", "16838"), false},
      {page_size("11906", "16838", "landscape"), true},  // the attribute decides even against the sizes
      {page_size("16838", "11906"), true},                // wider than high without the attribute
      {page_size("16838", "11906", "portrait"), true},
      {page_size("12000", "12000"), false},               // square is portrait
      {R"(<w:pgSz w:w="16838"/>)", false},
      {page_size("x", "11906"), false},
      {"", false},
  };
  for (const auto& c : cases) {
    const auto result = run_checks({{3}}, p(r("正文")) + section(c.sect_inner));
    EXPECT_EQ(result.violations.size(), c.landscape ? 1u : 0u) << c.sect_inner;
  }
}

TEST(PaperOrientation, PageIsWhereTheSectionBegins) {
  CheckRun run{{3}};
  run.pages.paragraphs = {{0, 1}, {1, 5}};
  run.pages.section_starts = {{0, 1}, {1, 5}};
  const std::string landscape = page_size("16838", "11906", "landscape");
  const auto result = run_checks(run, p(r("甲")) + section_break(page_size("11906", "16838")) + p(r("乙")) +
                                          section(landscape));
  ASSERT_EQ(result.violations.size(), 1u);
  EXPECT_EQ(to_utf8(result.violations[0].description), "第2节（约第5页起）为横向页面，暗标要求所有页面竖排");
  EXPECT_EQ(result.violations[0].page_number, 5);

  // Allowing landscape silences the check for the same landscape section.
  run.config.paper_orientation = "允许存在横向";
  EXPECT_TRUE(run_checks(run, p(r("甲")) + section(landscape)).violations.empty());
}

std::string margins(const std::string& top, const std::string& bottom, const std::string& left,
                    const std::string& right) {
  // Header, footer and gutter are fixed, so only the four side margins vary between cases.
  return R"(<w:pgMar w:top=")" + top + R"(" w:bottom=")" + bottom + R"(" w:left=")" + left + R"(" w:right=")" +
         right + R"(" w:header="851" w:footer="992" w:gutter="0"/>)";
}

TEST(Margins, ToleranceAndMessages) {
  struct Case {
    const char* name;
    std::string sect_inner;
    Texts expected;
  };
  // Targets: top 2.5 cm, bottom/left/right 2.0 cm (1134 twentieths of a point is 2.0003 cm).
  const Case cases[] = {
      {"all within", margins("1418", "1134", "1134", "1134"), {}},
      {"top 2.54", margins("1440", "1134", "1134", "1134"), {"第1节上边距为2.54cm，要求2.5cm"}},
      {"all four, in side order", margins("1440", "1440", "1800", "567"),
       {"第1节上边距为2.54cm，要求2.5cm", "第1节下边距为2.54cm，要求2.0cm", "第1节左边距为3.18cm，要求2.0cm",
        "第1节右边距为1.0cm，要求2.0cm"}},
      {"only some set", R"(<w:pgMar w:left="1800"/>)", {"第1节左边距为3.18cm，要求2.0cm"}},
      {"not a number", R"(<w:pgMar w:top="1418" w:bottom="abc" w:left="1134" w:right=""/>)", {}},
      {"universal measures", R"(<w:pgMar w:top="2.5cm" w:bottom="72pt" w:left="0.7874in" w:right="20mm"/>)",
       {"第1节下边距为2.54cm，要求2.0cm"}},
      {"no pgMar", "", {}},
  };
  // Worked values: 1418 is 2.501 cm and passes 2.5, while 1440 is 2.54 cm. 1800 is 3.175 cm,
  // printed 3.18, and 567 is 1.0 cm. Unset or unreadable sides are skipped. In the units case
  // 2.5cm, 0.7874in and 20mm pass, while 72pt, one inch, is 2.54 cm.
  for (const auto& c : cases) {
    const auto result = run_checks({{11}}, p(r("正文")) + section(c.sect_inner));
    EXPECT_EQ(descriptions(result), c.expected) << c.name;
  }
}

TEST(Margins, ConfiguredTargetsAndPages) {
  CheckRun run{{11}};
  // 2098, 1984 and 1587 are about 3.70, 3.50 and 2.80 cm and pass their targets; 1701 is about 3.0
  // cm against 2.8, so only the right margin is reported.
  run.config.margin_top = 3.7;
  run.config.margin_bottom = 3.5;
  run.config.margin_left = 2.8;   // cm_to_emu gives 1007999, so 1587 (1007745 EMU) is within 0.01 cm
  run.config.margin_right = 2.8;
  run.pages.paragraphs = {{0, 2}, {1, 2}};
  run.pages.section_starts = {{0, 2}};
  const auto result = run_checks(run, p(r("甲")) + p(r("乙")) + section(margins("2098", "1984", "1587", "1701")));
  EXPECT_EQ(descriptions(result), (Texts{"第1节右边距为3.0cm，要求2.8cm"}));
  ASSERT_EQ(result.violations.size(), 1u);
  EXPECT_EQ(result.violations[0].page_number, 2);
}

TEST(Margins, AWholeNumberFromTheSettingsFileIsPrintedWithoutAPoint) {
  CheckRun run{{11}};
  run.config.margin_top = 3;
  // Only members named here print their target without a decimal, so margin_top reads 3cm while
  // margin_left, equal in value, reads 3.0cm. 1417 is about 2.499 cm and prints as 2.5.
  run.config.whole_number_members = {"margin_top"};
  run.config.margin_left = 3;  // the same value typed in the window: printed with a point
  const auto result = run_checks(run, p(r("甲")) + section(margins("1417", "1134", "1134", "1134")));
  EXPECT_EQ(descriptions(result), (Texts{"第1节上边距为2.5cm，要求3cm", "第1节左边距为2.0cm，要求3.0cm"}));
}

TEST(Margins, UnlocatedSectionPutsFindingsOnPageZero) {
  CheckRun run{{2, 11}};
  run.pages.paragraphs = {{0, 3}};
  // Section 0 has no entry, so both of its findings land on page 0 even though its paragraph maps
  // to page 3; paper size is reported before margins.
  run.pages.section_starts = {{1, 5}};  // there is no second section in this document
  const auto result = run_checks(run, p(r("正文")) + section(page_size("12240", "15840") +
                                                            margins("1440", "1134", "1134", "1134")));
  ASSERT_EQ(result.violations.size(), 2u);
  EXPECT_EQ(result.violations[0].check_id, 2);
  EXPECT_EQ(result.violations[1].check_id, 11);
  for (const auto& v : result.violations) EXPECT_EQ(v.page_number, 0);
}

}  // namespace
}  // namespace trv::testing
