// The character format sweep (checks 4, 6, 7, 8, 13), run through the driver on small documents.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <string>
#include <tuple>
#include <vector>

#include "docx/error.h"
#include "engine/checker.h"
#include "tests/support/docx_builder.h"

namespace trv {
namespace {

using testing::p;
using testing::r;
using testing::tbl;
using testing::tc;
using testing::tr;

// Normal gives unstyled runs Times New Roman, 宋体 and size 28 half-points (14 pt), the fonts the
// default config requires here. Heading2 (bold, 16 pt) and Title1 (22 pt) carry sizes the sweep
// must not report. Bare sets no run properties.
const std::string kStyles = testing::styles_xml(
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>)"
    R"(<w:rPr><w:rFonts w:ascii="Times New Roman" w:eastAsia="宋体"/><w:sz w:val="28"/></w:rPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/>)"
    R"(<w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Title1"><w:name w:val="标题 1"/><w:rPr><w:sz w:val="44"/></w:rPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Bare"><w:name w:val="Bare"/></w:style>)");

// Wraps the runs in one paragraph whose properties hold only a pStyle reference to a styleId in
// the styles part.
std::string styled(const std::string& runs, const char* style) {
  return p(runs, std::string(R"(<w:pStyle w:val=")") + style + R"("/>)");
}

// A finding as the tests compare it.
using Row = std::tuple<int, std::string, std::string, std::string, int, int>;  // id, desc, keyword, content, page, pi

// Also asserts the finding is a text violation, so every finding gathered through rows() is
// checked for that.
Row row(const Violation& v) {
  EXPECT_TRUE(v.is_text_violation);
  return {v.check_id, to_utf8(v.description), to_utf8(v.keyword), to_utf8(v.content), v.page_number,
          v.paragraph_index};
}

// Each check writes the body to t.docx in the temp directory, replacing word/styles.xml, and runs
// a new FormatChecker with the fixture's members. progress is never cleared, so it collects
// callbacks from every call in one test.
class CharSweepTest : public ::testing::Test {
 protected:
  CharSweepTest() { config.enabled_checks = {4, 6, 7, 8, 13}; }

  CheckResult check(const std::string& body, const std::string& styles = kStyles) {
    PageMaps pages;
    // The page maps are copied at each call, so a test sets them before it calls check.
    pages.paragraphs = page_map;
    pages.tables = table_pages;
    FormatChecker checker(config, pages);
    checker.set_stop_test(should_stop);
    checker.set_progress([this](int done, int total) { progress.emplace_back(done, total); });
    return checker.check(testing::write_docx(dir / "t.docx", body, {{"word/styles.xml", styles}}));
  }

  std::vector<Row> rows(const std::string& body, const std::string& styles = kStyles) {
    std::vector<Row> out;
    for (const auto& v : check(body, styles).violations) out.push_back(row(v));
    return out;
  }

  testing::TempDir dir;
  CheckConfig config;
  // page_map maps a body paragraph index to its page, and table_pages maps a table index to its
  // page. An unmapped paragraph is reported on page 0.
  PageMap page_map, table_pages;
  StopTest should_stop;
  std::vector<std::pair<int, int>> progress;
};

const std::string kRed = R"(<w:color w:val="FF0000"/>)";

// With no sweep check in effect, nothing is visited and no progress is reported. This holds both
// when check 4 is off and when it is on but configured to accept any colour.
TEST_F(CharSweepTest, InactiveChecksVisitNothing) {
  const std::string body = p(r("红色加粗", kRed + "<w:b/>")) + tbl(tr(tc(p(r("红", kRed)))));
  config.enabled_checks = {1};
  EXPECT_TRUE(rows(body).empty());
  EXPECT_TRUE(progress.empty());

  config.enabled_checks = {4};
  config.text_color = "允许其他颜色";
  EXPECT_TRUE(rows(body).empty());
  EXPECT_TRUE(progress.empty());

  // An unreadable on/off value is not even read while check 13 is off.
  config.enabled_checks = {4};
  config.text_color = "黑色";
  EXPECT_EQ(rows(p(r("字", kRed + R"(<w:b w:val="yes"/>)"))).size(), 1u);
}

// Colours are matched case-insensitively and printed in upper case; 000000 and auto pass. A
// themeColor overrides the stored val, so text1 is reported even with val 000000. The keyword
// keeps the run's spaces.
TEST_F(CharSweepTest, ColourFindings) {
  page_map = {{1, 7}};
  const std::string body = p(r("第一段")) +
                           p(r("前文") + r("  重点 ", R"(<w:color w:val="ff0000"/>)") + r("后文内容很长")) +
                           p(r("黑色", R"(<w:color w:val="000000"/>)") + r("自动", R"(<w:color w:val="auto"/>)")) +
                           p(r("主题", R"(<w:color w:val="000000" w:themeColor="text1"/>)"));
  EXPECT_EQ(rows(body), (std::vector<Row>{
                            {4, "文字颜色为FF0000，非纯黑色", "  重点 ", "前文  重点 后文内容很...", 7, 1},
                            {4, "文字颜色为主题色:TEXT_1 (13)，非纯黑色", "主题", "主题", 0, 3},
                        }));
}

// Runs of only spaces, ideographic spaces or tabs give no finding, whatever their formatting.
TEST_F(CharSweepTest, BlankRunsYieldNothing) {
  const std::string body = p(r("     ", R"(<w:u w:val="single"/>)" + kRed) + r("　\t", "<w:b/>") + r("正文"));
  EXPECT_TRUE(rows(body).empty());
}

// One faulty run gives one finding per check, in the order 4, 6, 7, 8, 13. Each has the run as
// keyword and the paragraph as content. The first run's 24 half-points equals the 12 pt target.
TEST_F(CharSweepTest, RunFindingsComeInCheckOrderWithOneExcerpt) {
  config.font_size = 12;
  const std::string body =
      p(r("甲方", R"(<w:sz w:val="24"/>)") + r("Abc中文", kRed + R"(<w:b/><w:rFonts w:ascii="Arial" w:eastAsia="黑体"/><w:sz w:val="28"/>)"));
  const std::string content = "甲方Abc中文";
  EXPECT_EQ(rows(body), (std::vector<Row>{
                            {4, "文字颜色为FF0000，非纯黑色", "Abc中文", content, 0, 0},
                            {6, "中文字体为「黑体」，要求「宋体」", "Abc中文", content, 0, 0},
                            {7, "英文字体为「Arial」，要求「Times New Roman」", "Abc中文", content, 0, 0},
                            {8, "字号为14.0磅，要求12磅（小四）", "Abc中文", content, 0, 0},
                            {13, "存在附加格式：加粗", "Abc中文", content, 0, 0},
                        }));
}

// Full-width punctuation and digits are judged only by the Chinese font, ASCII parentheses by
// neither font, and x only by the English font. Names must match exactly: 仿宋_GB2312 is not 仿宋.
TEST_F(CharSweepTest, FontTestsFollowTheTextClasses) {
  config.chinese_font = "仿宋";
  const std::string fonts = R"(<w:rFonts w:ascii="Arial" w:eastAsia="SimSun"/>)";
  const std::string body = p(r("，", fonts)) + p(r("１２", fonts)) + p(r("()", fonts)) +
                           p(r("仿宋字", R"(<w:rFonts w:eastAsia="仿宋_GB2312"/>)")) + p(r("x", fonts));
  EXPECT_EQ(rows(body), (std::vector<Row>{
                            {6, "中文字体为「SimSun」，要求「仿宋」", "，", "，", 0, 0},
                            {6, "中文字体为「SimSun」，要求「仿宋」", "１２", "１２", 0, 1},
                            {6, "中文字体为「仿宋_GB2312」，要求「仿宋」", "仿宋字", "仿宋字", 0, 3},
                            {7, "英文字体为「Arial」，要求「Times New Roman」", "x", "x", 0, 4},
                        }));
}

// A size within half a point passes: for 14 pt, 29 and 27 pass, while 30 and 26 fail. The target
// is printed without decimals, with halves going to the even number (10.5→10, 12.5→12, 13.5→14).
TEST_F(CharSweepTest, FontSizeToleranceNamesAndHeadings) {
  struct Case {
    double target;
    const char* sz;  // half-points
    const char* description;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {14, "29", ""},
      {14, "30", "字号为15.0磅，要求14磅（四号）"},
      {14, "27", ""},
      {14, "26", "字号为13.0磅，要求14磅（四号）"},
      {12, "28", "字号为14.0磅，要求12磅（小四）"},
      {10.5, "28", "字号为14.0磅，要求10磅（五号）"},
      {12.5, "21", "字号为10.5磅，要求12磅（四号）"},
      {13.5, "21", "字号为10.5磅，要求14磅（四号）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.target) + " / " + c.sz);
    config.font_size = c.target;
    const auto found = rows(p(r("正文", std::string(R"(<w:sz w:val=")") + c.sz + R"("/>)")));
    if (*c.description) {
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(std::get<1>(found[0]), c.description);
    } else {
      EXPECT_TRUE(found.empty());
    }
  }

  // Heading2 and Title1 are reported only for bold and colour, not for size. The Bare paragraph
  // and the plain one give nothing.
  config.font_size = 14;
  const std::string body = styled(r("标题"), "Heading2") + styled(r("大标题", kRed), "Title1") +
                           styled(r("无字号"), "Bare") + p(r("默认字号"));
  EXPECT_EQ(rows(body), (std::vector<Row>{
                            {13, "存在附加格式：加粗", "标题", "标题", 0, 0},
                            {4, "文字颜色为FF0000，非纯黑色", "大标题", "大标题", 0, 1},
                        }));
}

// Extra formats are joined in the checker's order, not the XML's: strike comes before u in the
// XML, yet 下划线 precedes 删除线. The ruby in the run also gives its own empty-base finding, with
// keyword 拼音.
TEST_F(CharSweepTest, EveryExtraFormatInItsOrder) {
  const std::string all =
      R"(<w:b/><w:i/><w:strike/><w:u w:val="single"/><w:vertAlign w:val="subscript"/><w:bdr w:val="single"/>)"
      R"(<w:shd w:val="clear" w:fill="FFFF00"/><w:effect w:val="shimmer"/><w:em w:val="dot"/>)"
      R"(<w:highlight w:val="yellow"/>)";
  const std::string ruby_and_text = "<w:r><w:rPr>" + all +
                                    "</w:rPr><w:ruby><w:rt/><w:rubyBase/></w:ruby><w:t>全</w:t></w:r>";
  const std::string body = p(ruby_and_text) + p(r("上", R"(<w:vertAlign w:val="superscript"/>)"));
  EXPECT_EQ(rows(body),
            (std::vector<Row>{
                {13, "存在附加格式：加粗、倾斜、下划线、删除线、下标、字符边框、字符底纹、文字效果、拼音指南、带圈字符、高亮",
                 "全", "全", 0, 0},
                {13, "存在附加格式：拼音指南", "拼音", "全", 0, 0},
                {13, "存在附加格式：上标", "上", "上", 0, 1},
            }));
}

// Builds a ruby run whose reading is zhòng and whose base is one run of base text. An empty base
// leaves rubyBase empty.
std::string ruby(const std::string& base) {
  return R"(<w:r><w:ruby><w:rt><w:r><w:t>zhòng</w:t></w:r></w:rt><w:rubyBase>)" +
         (base.empty() ? std::string() : "<w:r><w:t>" + base + "</w:t></w:r>") + "</w:rubyBase></w:ruby></w:r>";
}

// A complex field with begin, instruction and end, and no stored result.
std::string eq_field(const std::string& code) {
  return R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>)" + code +
         R"(</w:instrText></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)";
}

// A ruby is reported under its base text, and the ruby is left out of the content. An empty base
// gives keyword 拼音, and a paragraph that is otherwise blank gives nothing. The EQ field reports
// its enclosed character 乙.
TEST_F(CharSweepTest, ParagraphLevelRubyAndEnclosedCharacters) {
  table_pages = {{0, 4}};
  const std::string body = p(r("这是") + ruby("重") + r("要的重点内容")) +
                           p(r("一二三四五六七八九十十一") + ruby("")) + p(r("  ") + ruby("空")) +
                           p(r("甲") + eq_field(R"(EQ \o\ac(○,乙))")) + tbl(tr(tc(p(r("格") + ruby("格")))));
  EXPECT_EQ(rows(body), (std::vector<Row>{
                            {13, "存在附加格式：拼音指南", "重", "这是要的重点内容", 0, 0},
                            {13, "存在附加格式：拼音指南", "拼音", "一二三四五六七八九十...", 0, 1},
                            {13, "存在附加格式：带圈字符", "乙", "甲", 0, 3},
                            {13, "表格内存在附加格式：拼音指南", "格", "格", 4, -1},
                        }));
}

// Only the second table (index 1, page 9) has red text. Its two-column cell is reported once per
// grid column. The progress total counts body paragraphs only.
TEST_F(CharSweepTest, TableCellsCarryPrefixTablePageAndRepeatPerGridColumn) {
  table_pages = {{1, 9}};
  const std::string red_cell = tc(p(r("红字", kRed)), R"(<w:gridSpan w:val="2"/>)");
  const std::string body = p(r("正文")) + tbl(tr(tc(p(r("黑字"))))) + tbl(tr(red_cell) + tr(tc(p(r("x"))) + tc(p(r("y")))));
  const Row expected{4, "表格内文字颜色为FF0000，非纯黑色", "红字", "红字", 9, -1};
  EXPECT_EQ(rows(body), (std::vector<Row>{expected, expected}));
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 1}}));
}

// Progress is reported after body paragraphs 1, 51 and 101, then after the last. The table
// paragraph does not count toward the total of 120.
TEST_F(CharSweepTest, ProgressAfterEveryFiftiethBodyParagraphAndTheLast) {
  std::string body;
  for (int i = 0; i < 120; ++i) body += p(r("段落"));
  body += tbl(tr(tc(p(r("格")))));
  EXPECT_TRUE(rows(body).empty());
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 120}, {51, 120}, {101, 120}, {120, 120}}));
}

TEST_F(CharSweepTest, StopRequestEndsTheSweepBeforeTheNextBodyParagraph) {
  int polls = 0;
  should_stop = [&polls] { return ++polls >= 3; };  // stop point A, paragraph 0, then paragraph 1 stops
  const std::string body = p(r("一", kRed)) + p(r("二", kRed)) + p(r("三", kRed)) + tbl(tr(tc(p(r("四", kRed)))));
  const CheckResult result = check(body);
  // A stopped check does not throw: its result has no file name and keeps only the findings made
  // before the stop.
  EXPECT_TRUE(result.file_name.empty());
  ASSERT_EQ(result.violations.size(), 1u);
  EXPECT_EQ(to_utf8(result.violations[0].keyword), "一");
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}}));
}

// With check 13 on, an on/off value that cannot be read fails the whole check, and the Error
// message quotes the element and its value.
TEST_F(CharSweepTest, UnreadableOnOffValueFailsTheDocument) {
  try {
    check(p(r("加粗文字", R"(<w:b w:val="yes"/>)")));
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("w:b 的取值「yes」"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace trv

namespace trv {
namespace {

// Real documents: the sweep either finishes with findings shaped as the report expects, or
// the document fails with a message for the user; it never crashes.
TEST(CharSweepCorpus, RealDocumentsGiveWellFormedFindingsOrAMessage) {
  const std::filesystem::path corpus = std::filesystem::path(TRV_SOURCE_DIR) / ".." / "shared" / "corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  CheckConfig config;
  config.enabled_checks = {4, 6, 7, 8, 13};
  const Text table_prefix = T("表格内");
  int checked = 0, failed = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".docx") continue;
    SCOPED_TRACE(entry.path().string());
    FormatChecker checker(config);
    try {
      const CheckResult result = checker.check(entry.path());
      ++checked;
      for (const auto& v : result.violations) {
        EXPECT_TRUE(v.is_text_violation);
        EXPECT_FALSE(v.keyword.empty());
        EXPECT_FALSE(v.content.empty());
        // The 表格内 prefix appears exactly when paragraph_index is -1.
        EXPECT_EQ(v.description.compare(0, table_prefix.size(), table_prefix) == 0, v.paragraph_index == -1);
      }
    } catch (const Error&) {
      ++failed;
    }
  }
  std::printf("  %d documents checked, %d failed with a message\n", checked, failed);
  // At least one document must finish. Documents that fail with an Error are counted, not treated
  // as test failures.
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace trv
