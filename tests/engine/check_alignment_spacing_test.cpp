/*
 * Exercise check 14 (alignment, first-line indent, leading white space) and check 15 (space before
 * and after) through the layout fixture, enabling one check number per run. Body cases are matched
 * by description. The table cases also pin how a cell finding differs from a body one: it gets a
 * 表格内 prefix, takes its page from the table map, has paragraph index -1 and is a text finding with
 * a keyword.
 */
#include <gtest/gtest.h>

#include "tests/engine/layout_fixture.h"

namespace trv::testing {
namespace {

// firstLineChars counts hundredths of a character, so 200 is the required two characters.
const std::string kIndented = R"(<w:ind w:firstLineChars="200"/>)";

std::string jc(const std::string& value) { return R"(<w:jc w:val=")" + value + R"("/>)"; }

// Only left and start pass. Each other known value gets a Chinese name, and an unknown value is
// printed exactly as stored.
TEST(Alignment, AlignmentNames) {
  struct Case {
    const char* jc;
    const char* name;  // nullptr: accepted
  };
  const Case cases[] = {
      {"left", nullptr},
      {"start", nullptr},
      {"center", "居中"},
      {"right", "右对齐"},
      {"end", "右对齐"},
      {"both", "两端对齐"},
      {"distribute", "分散对齐"},
      {"mediumKashida", "阿拉伯文两端对齐（中）"},
      {"highKashida", "阿拉伯文两端对齐（高）"},
      {"lowKashida", "阿拉伯文两端对齐（低）"},
      {"thaiDistribute", "泰文分散对齐"},
      {"numTab", "数字制表位对齐"},
      {"somethingElse", "somethingElse"},
  };
  for (const auto& c : cases) {
    const auto result = run_checks({{14}}, p(r("正文"), kIndented + jc(c.jc)));
    const Texts expected = c.name ? Texts{std::string("对齐方式为") + c.name + "，要求左对齐"} : Texts{};
    EXPECT_EQ(descriptions(result), expected) << c.jc;
  }
}

// A paragraph with no indent passes, but an explicit 0 does not. A leading space, tab or
// ideographic space is reported; a no-break space is not. Findings are joined with ； in the order
// alignment, indent, white space. A blank paragraph gives nothing, even when centred.
TEST(Alignment, IndentAndLeadingWhiteSpace) {
  struct Case {
    const char* name;
    std::string para;
    const char* expected;  // nullptr: accepted
  };
  const Case cases[] = {
      {"two characters", p(r("正文"), kIndented), nullptr},
      {"no indent at all", p(r("正文")), nullptr},
      {"zero", p(r("正文"), R"(<w:ind w:firstLineChars="0"/>)"), "首行缩进0字符，要求2字符"},
      {"space", p(r(" 正文"), kIndented), "段落开头存在空格/制表符"},
      {"tab", p("<w:r><w:tab/><w:t>正文</w:t></w:r>", kIndented), "段落开头存在空格/制表符"},
      {"no-break space is not counted", p(r("\u00a0正文"), kIndented), nullptr},
      {"all three, in order", p(r("\u3000正文"), jc("both") + R"(<w:ind w:firstLineChars="0"/>)"),
       "对齐方式为两端对齐，要求左对齐；首行缩进0字符，要求2字符；段落开头存在空格/制表符"},
      {"blank", p(r("\u3000 "), jc("center")), nullptr},
  };
  for (const auto& c : cases) {
    const auto result = run_checks({{14}}, c.para);
    EXPECT_EQ(descriptions(result), c.expected ? Texts{c.expected} : Texts{}) << c.name;
  }
}

// Every indent but exactly two characters is reported, and its number never reads as 2.
TEST(Alignment, IndentIsPrintedWithUpToTwoDecimals) {
  // Stored hundredths are printed with at most two decimals and no trailing zeros: 210→2.1, 300→3,
  // -5→-0.05.
  const std::pair<const char*, const char*> cases[] = {
      {"165", "1.65"}, {"229", "2.29"}, {"210", "2.1"}, {"300", "3"},   {"0", "0"},       {"-150", "-1.5"},
      {"150", "1.5"},  {"250", "2.5"},  {"199", "1.99"}, {"5", "0.05"}, {"-5", "-0.05"}, {"1000", "10"},
  };
  for (const auto& [stored, shown] : cases) {
    const auto result = run_checks({{14}}, p(r("正文"), std::string(R"(<w:ind w:firstLineChars=")") + stored + R"("/>)"));
    EXPECT_EQ(descriptions(result), Texts{std::string("首行缩进") + shown + "字符，要求2字符"}) << stored;
  }
}

// The style's jc is ignored, but its firstLineChars of 400 is reported as 4. The paragraph's own
// w:left does not replace the style's first-line value.
TEST(Alignment, StyleAlignmentIsNotExaminedButStyleIndentIs) {
  const std::string styles = styles_xml(
      R"(<w:style w:type="paragraph" w:styleId="Centered"><w:name w:val="Centered"/>)"
      R"(<w:pPr><w:jc w:val="center"/></w:pPr></w:style>)"
      R"(<w:style w:type="paragraph" w:styleId="Wide"><w:name w:val="Wide"/>)"
      R"(<w:pPr><w:ind w:firstLineChars="400"/></w:pPr></w:style>)");
  const std::string body = p(r("居中样式"), R"(<w:pStyle w:val="Centered"/>)") +
                           p(r("缩进样式"), R"(<w:pStyle w:val="Wide"/><w:ind w:left="420"/>)");
  const auto result = run_checks({{14}}, body, {{"word/styles.xml", styles}});
  EXPECT_EQ(descriptions(result), (Texts{"首行缩进4字符，要求2字符"}));
  ASSERT_EQ(result.violations.size(), 1u);
  EXPECT_EQ(result.violations[0].paragraph_index, 1);
}

// In cells only alignment is checked. The keyword is the first ten characters, and the content is
// the full fourteen-character text, uncut.
TEST(Alignment, TableCellsAreTextFindingsForAlignmentOnly) {
  CheckRun run{{14}};
  run.pages.tables = {{0, 3}};
  const std::string cells = tc(p(r("居中的单元格文字超过十个字符"), jc("center"))) +
                            tc(p(r(" 缩进与空格不查"), R"(<w:ind w:firstLineChars="0"/>)"));
  const auto result = run_checks(run, tbl(tr(cells)));
  ASSERT_EQ(result.violations.size(), 1u);
  const auto& v = result.violations[0];
  EXPECT_EQ(to_utf8(v.description), "表格内：对齐方式为居中，要求左对齐");
  EXPECT_TRUE(v.is_text_violation);
  EXPECT_EQ(to_utf8(v.keyword), "居中的单元格文字超过");
  EXPECT_EQ(to_utf8(v.content), "居中的单元格文字超过十个字符");
  EXPECT_EQ(v.page_number, 3);
  EXPECT_EQ(v.paragraph_index, -1);
}

// A body finding marks the whole paragraph: it has no keyword, is not a text finding, and its
// content is cut to fifteen characters plus "...".
TEST(Alignment, BodyFindingMarksTheWholeParagraph) {
  CheckRun run{{14}};
  run.pages.paragraphs = {{0, 2}};
  const auto result = run_checks(run, p(r("一段右对齐的正文内容，长度超过十五个字符"), kIndented + jc("right")));
  ASSERT_EQ(result.violations.size(), 1u);
  const auto& v = result.violations[0];
  EXPECT_FALSE(v.is_text_violation);
  EXPECT_TRUE(v.keyword.empty());
  EXPECT_EQ(v.paragraph_index, 0);
  EXPECT_EQ(v.page_number, 2);
  EXPECT_EQ(to_utf8(v.content), "一段右对齐的正文内容，长度超过...");
}

// Builds a w:spacing element from raw attribute text.
std::string spacing(const std::string& attrs) { return "<w:spacing " + attrs + "/>"; }

// Plain values are twentieths of a point (156→7.8, 240→12.0, 100→5.0). Values with units are
// converted (12pt→12.0, 0.5cm→14.2). Unparsable, negative and Lines-only values pass.
TEST(ParagraphSpacing, BodyParagraphs) {
  struct Case {
    std::string ppr;
    const char* expected;  // nullptr: accepted
  };
  const Case cases[] = {
      {spacing(R"(w:before="156" w:after="0")"), "存在段落间距：段前间距7.8磅，要求段前段后均为0"},
      {spacing(R"(w:before="240" w:after="240")"), "存在段落间距：段前间距12.0磅、段后间距12.0磅，要求段前段后均为0"},
      {spacing(R"(w:after="100")"), "存在段落间距：段后间距5.0磅，要求段前段后均为0"},
      {spacing(R"(w:before="0" w:after="0")"), nullptr},
      {spacing(R"(w:beforeLines="100" w:afterLines="50")"), nullptr},
      {spacing(R"(w:before="-20")"), nullptr},
      {spacing(R"(w:before="12pt" w:after="x")"), "存在段落间距：段前间距12.0磅，要求段前段后均为0"},
      {spacing(R"(w:before="x" w:after="0.5cm")"), "存在段落间距：段后间距14.2磅，要求段前段后均为0"},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto result = run_checks({{15}}, p(r("正文"), c.ppr));
    EXPECT_EQ(descriptions(result), c.expected ? Texts{c.expected} : Texts{}) << c.ppr;
  }
  // A blank paragraph is not reported, whatever its spacing.
  EXPECT_TRUE(run_checks({{15}}, p(r(" "), spacing(R"(w:before="240")"))).violations.empty());
}

// In a cell the description takes the 表格内 prefix with no colon and drops the 要求 clause.
TEST(ParagraphSpacing, TableCellFinding) {
  CheckRun run{{15}};
  run.pages.tables = {{0, 4}};
  const auto result =
      run_checks(run, p(r("正文")) + tbl(tr(tc(p(r("单元格"), spacing(R"(w:before="240" w:after="240")"))))));
  ASSERT_EQ(result.violations.size(), 1u);
  const auto& v = result.violations[0];
  EXPECT_EQ(to_utf8(v.description), "表格内存在段落间距：段前间距12.0磅、段后间距12.0磅");
  EXPECT_EQ(v.page_number, 4);
  EXPECT_EQ(v.paragraph_index, -1);
  EXPECT_TRUE(v.is_text_violation);
  EXPECT_EQ(to_utf8(v.keyword), "单元格");
}

}  // namespace
}  // namespace trv::testing
