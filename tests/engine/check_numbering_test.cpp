/*
 * Exercises two checks that judge the opening of a paragraph. Check 17 reports numbering forms
 * other than 一、, 1、 and 1.1; check 18 reports whitespace between a title number and the title
 * text. Check 17 is held both to fixed expectations and to check_encoding_format run on the whole
 * text, so the engine and the classifier must give the same answer. Other tests pin the keyword,
 * excerpt, page and paragraph index of a finding, the shorter wording for table cells, and which
 * long paragraphs still count as titles.
 */
#include <gtest/gtest.h>

#include "engine/text_helpers.h"
#include "tests/engine/layout_fixture.h"

namespace trv::testing {
namespace {

TEST(Encoding, NumberingForms) {
  struct Case {
    const char* text;
    const char* expected;  // nullptr: accepted
  };
  // Leading whitespace is skipped before matching, so the ideographic space before 第2部分 still
  // yields 第2部. 本项目（一）期工程 passes because the form is not at the start, full-width １．１ passes like
  // 1.1, and Ⅺ gives no finding although Ⅳ and ⅱ do.
  const Case cases[] = {
      {"一、项目概况", nullptr},
      {"10、服务承诺", nullptr},
      {"1.1.1 技术方案", nullptr},
      {"1. 概述", nullptr},
      {"（一）总体要求", "使用了「括号中文编号」：（一），要求使用一、/1、/1.1格式"},
      {"①质量目标", "使用了「带圈数字编号」：①，要求使用一、/1、/1.1格式"},
      {"第一章 总则", "使用了「第X章/节编号」：第一章，要求使用一、/1、/1.1格式"},
      {"A.工程概况", "使用了「大写字母编号」：A.，要求使用一、/1、/1.1格式"},
      {"（１）全角数字", "使用了「全角括号数字编号」：（１），要求使用一、/1、/1.1格式"},
      {"３）右括号", "使用了「右括号数字编号」：３），要求使用一、/1、/1.1格式"},
      {"a)材料", "使用了「小写字母编号」：a)，要求使用一、/1、/1.1格式"},
      {"(三)附则", "使用了「半角括号中文编号」：(三)，要求使用一、/1、/1.1格式"},
      {"ⅱ、其他", "使用了「小写罗马编号」：ⅱ、，要求使用一、/1、/1.1格式"},
      {"Ⅳ 验收", "使用了「大写罗马编号」：Ⅳ，要求使用一、/1、/1.1格式"},
      {"(12)计量", "使用了「半角括号数字编号」：(12)，要求使用一、/1、/1.1格式"},
      {"⑮附录", "使用了「带圈数字编号」：⑮，要求使用一、/1、/1.1格式"},
      {"\u3000第2部分 商务", "使用了「第X章/节编号」：第2部，要求使用一、/1、/1.1格式"},
      {"１．１ 全角", nullptr},
      {"本项目（一）期工程", nullptr},
      {"Ⅺ超出表", nullptr},
  };
  for (const auto& c : cases) {
    // With {{17}} listing check 17 alone, any finding comes from that check.
    const auto result = run_checks({{17}}, p(r(c.text)));
    EXPECT_EQ(descriptions(result), c.expected ? Texts{c.expected} : Texts{}) << c.text;
  }
}

// The check judges only the opening of a paragraph; its answer must be the classifier's answer
// for the whole text.
TEST(Encoding, SameAnswerAsTheClassifierOnTheWholeText) {
  const char* const texts[] = {
      "A", "A、", "AB.", "a)b)", "1)", "1 )", "12345678901234567890）较长的说明文字，其中还有（一）和(2)",
      "Ⅱ.Ⅲ", "ⅲⅱ）", "一二三、", "一二三）", "（十二）", "（１２）", "(三)(四)", "第十二条款", "第3节 ", "第章",
      "①②", "⑯", "\t\u3000(7)", "1.2.3）", "1.a", "Project (1) plan", "x.", "１．", "二〇二四年",
  };
  for (const char* text : texts) {
    // An empty optional means the classifier accepts the text. Otherwise first is the form's name
    // and second the matched number, and both must appear in the check's description.
    const auto expected = check_encoding_format(T(text));
    const auto result = run_checks({{17}}, p(r(text)));
    if (!expected) {
      EXPECT_TRUE(result.violations.empty()) << text;
      continue;
    }
    ASSERT_EQ(result.violations.size(), 1u) << text;
    EXPECT_EQ(to_utf8(result.violations[0].description),
              "使用了「" + to_utf8(expected->first) + "」：" + to_utf8(expected->second) + "，要求使用一、/1、/1.1格式")
        << text;
  }
}

TEST(Encoding, FindingFieldsAndExcerptFromTheUnstrippedStart) {
  CheckRun run{{17}};
  // Paragraph 1 maps to page 7; paragraph 0 is blank and raises nothing, yet it still counts
  // toward the index.
  run.pages.paragraphs = {{1, 7}};
  const auto result = run_checks(run, p(r("  ")) + p(r("  (1)施工组织设计方案")));
  ASSERT_EQ(result.violations.size(), 1u);
  const auto& v = result.violations[0];
  EXPECT_EQ(to_utf8(v.description), "使用了「半角括号数字编号」：(1)，要求使用一、/1、/1.1格式");
  EXPECT_EQ(to_utf8(v.keyword), "(1)");
  // Anchored at position 0: the first 3 + 5 characters, the two spaces included.
  EXPECT_EQ(to_utf8(v.content), "  (1)施工组...");
  EXPECT_TRUE(v.is_text_violation);
  EXPECT_EQ(v.paragraph_index, 1);
  EXPECT_EQ(v.page_number, 7);
}

TEST(Encoding, TableCells) {
  CheckRun run{{17}};
  run.pages.tables = {{0, 2}};
  // The second cell's 1、 is an accepted form, so only the A. cell is reported.
  const auto result = run_checks(run, tbl(tr(tc(p(r("A.材料"))) + tc(p(r("1、合格"))))));
  ASSERT_EQ(result.violations.size(), 1u);
  const auto& v = result.violations[0];
  // A cell description drops the body's trailing requirement, and its content is the whole cell
  // text rather than an excerpt.
  EXPECT_EQ(to_utf8(v.description), "表格内使用了「大写字母编号」：A.");
  EXPECT_EQ(to_utf8(v.content), "A.材料");
  EXPECT_EQ(v.page_number, 2);
  EXPECT_EQ(v.paragraph_index, -1);
}

// Paragraph text of more than 40 characters after a title number and a space.
const std::string kLongTail = "本项目位于某市某区某街道，建设内容包括主体结构、装饰装修、给排水及电气安装工程等";

TEST(TitleSpace, TitlePatterns) {
  struct Case {
    std::string text;
    const char* number;  // nullptr: no finding
    const char* keyword;
  };
  // number is the title number the description prints, and keyword is that number plus the single
  // whitespace character after it. A no-break space after 3、 does not count, 1、 with nothing after
  // it is no title, and 第一章 is not among this check's title patterns.
  const Case cases[] = {
      {"一、项目概况", nullptr, nullptr},
      {"一、 项目概况", "一、", "一、 "},
      {"两、\u3000附件", "两、", "两、\u3000"},
      {"1.1\u3000总体设计", "1.1", "1.1\u3000"},
      {"2.3.4\t细则", "2.3.4", "2.3.4\t"},
      {"1. 概述", "1.", "1. "},
      {"１、 短标题", "１、", "１、 "},
      {"１２. 全角", "１２.", "１２. "},
      {"1.1. 总体设计", nullptr, nullptr},  // 1.1 matches first; its rest begins with the dot
      {"3、\u00a0不算空格", nullptr, nullptr},
      {"1、", nullptr, nullptr},
      {"  1、 前导空白", "1、", "1、 "},
      {"第一章 总则", nullptr, nullptr},
      {"1、 " + kLongTail, nullptr, nullptr},  // long, not bold, no heading style
  };
  for (const auto& c : cases) {
    // Only check 18 is listed, and each text forms its own one-paragraph document.
    const auto result = run_checks({{18}}, p(r(c.text)));
    if (!c.number) {
      EXPECT_TRUE(result.violations.empty()) << c.text;
      continue;
    }
    ASSERT_EQ(result.violations.size(), 1u) << c.text;
    const auto& v = result.violations[0];
    EXPECT_EQ(to_utf8(v.description),
              std::string("标题序号「") + c.number + "」与标题文字之间存在空格，要求序号后直接接文字")
        << c.text;
    EXPECT_EQ(to_utf8(v.keyword), c.keyword) << c.text;
  }
}

TEST(TitleSpace, LongParagraphsNeedBoldOrAHeadingStyle) {
  // The styles give a Heading name, a name containing 标题, a plain body style, and a style that
  // turns bold on in its run properties.
  const std::string styles = styles_xml(
      R"(<w:style w:type="paragraph" w:styleId="H2"><w:name w:val="Heading 2"/></w:style>)"
      R"(<w:style w:type="paragraph" w:styleId="T1"><w:name w:val="一级标题"/></w:style>)"
      R"(<w:style w:type="paragraph" w:styleId="Body"><w:name w:val="Body Text"/></w:style>)"
      R"(<w:style w:type="paragraph" w:styleId="Strong"><w:name w:val="Strong"/><w:rPr><w:b/></w:rPr></w:style>)");
  const std::string text = "1、 " + kLongTail;
  const std::string body = p(r(text), R"(<w:pStyle w:val="H2"/>)") +                    // 0: heading, any case
                           p(r(text), R"(<w:pStyle w:val="T1"/>)") +                    // 1: 标题
                           p(r(text), R"(<w:pStyle w:val="Body"/>)") +                  // 2: not a heading
                           p(r(" ", "<w:b/>") + r(text)) +                              // 3: a bold blank run
                           p(r(text), R"(<w:pStyle w:val="Strong"/>)") +                // 4: bold from the style
                           p(r(text, R"(<w:b w:val="0"/>)"), R"(<w:pStyle w:val="Strong"/>)");  // 5: bold switched off
  const auto result = run_checks({{18}}, body, {{"word/styles.xml", styles}});
  std::vector<int> indices;
  for (const auto& v : result.violations) indices.push_back(v.paragraph_index);
  // Paragraph 2 has only a non-heading style and no bold. In paragraph 5 the run-level w:b of 0
  // overrides the style's bold. Paragraph 3 counts as bold through its blank bold run alone.
  EXPECT_EQ(indices, (std::vector<int>{0, 1, 3, 4}));
}

TEST(TitleSpace, FindingFieldsBodyOnly) {
  CheckRun run{{18}};
  run.pages.paragraphs = {{0, 3}};
  // The table cell holds the same kind of spaced title yet yields no finding, because this check
  // reads body paragraphs only.
  const auto result = run_checks(run, p(r("\u3000一、 项目概况说明")) + tbl(tr(tc(p(r("二、 表格标题"))))));
  ASSERT_EQ(result.violations.size(), 1u);
  const auto& v = result.violations[0];
  EXPECT_EQ(v.paragraph_index, 0);
  EXPECT_EQ(v.page_number, 3);
  EXPECT_TRUE(v.is_text_violation);
  EXPECT_EQ(to_utf8(v.keyword), "一、 ");
  // Anchored at position 0 of the unstripped text: 3 + 5 characters, the ideographic space first.
  EXPECT_EQ(to_utf8(v.content), "\u3000一、 项目概况...");
}

}  // namespace
}  // namespace trv::testing
