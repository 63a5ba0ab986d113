/*
 * Drives the line-spacing check (12) through run_checks and compares each paragraph's own
 * w:spacing line and lineRule with the required label, asserting the exact finding text. A label
 * in 磅 demands a fixed value and a label in 倍 demands a multiple. For exact and atLeast, line is
 * in twentieths of a point, so 600 is 30 pt; for auto or no rule it is in 240ths of a line, so 360
 * is 1.5. Further tests pin the fields of body and cell findings, and show that an unreadable
 * label throws only while the check is enabled.
 */
#include <gtest/gtest.h>

#include "docx/error.h"
#include "tests/engine/layout_fixture.h"

namespace trv::testing {
namespace {

// Builds one paragraph holding text in a single run, plus a w:spacing whose w:lineRule is written
// only when rule is non-empty; the cases with an empty rule show the check then treats it as
// multiple mode.
std::string spaced(const std::string& text, const std::string& line, const std::string& rule = "") {
  return p(r(text), R"(<w:spacing w:line=")" + line + "\"" + (rule.empty() ? "" : R"( w:lineRule=")" + rule + "\"") +
                        "/>");
}

struct SpacingCase {
  const char* required;
  const char* line;
  const char* rule;
  const char* expected;  // nullptr: accepted
};

TEST(LineSpacing, RequiredAgainstParagraphSpacing) {
  // Worked values: 570 is 28.5 pt and fails a fixed 30 pt. With atLeast, 590 (29.5 pt) passes
  // while 589 (29.45 pt, printed 29.4) fails. In multiple mode 300/240 is 1.25 and 280/240 is
  // 1.1666…; for 1.15倍, 280 (off by about 0.017) passes and 288 (1.2, off by 0.05) fails.
  const SpacingCase cases[] = {
      {"30磅", "600", "exact", nullptr},
      {"30磅", "570", "exact", "行距为固定值28.5磅，要求固定值30磅"},
      {"30磅", "600", "atLeast", nullptr},
      {"30磅", "590", "atLeast", nullptr},
      {"30磅", "589", "atLeast", "行距为最小值29.4磅，要求固定值30磅"},
      {"30磅", "400", "atLeast", "行距为最小值20.0磅，要求固定值30磅"},
      {"30磅", "360", "auto", "行距为倍数模式，要求固定值30磅"},
      {"30磅", "600", "", "行距为倍数模式，要求固定值30磅"},
      {"28.0磅", "560", "exact", nullptr},
      {"28.5磅", "560", "exact", nullptr},
      {"28.5磅", "540", "exact", "行距为固定值27.0磅，要求固定值28磅"},
      {"1.5倍", "360", "auto", nullptr},
      {"1.5倍", "360", "", nullptr},
      {"1.5倍", "240", "auto", "行距为1.0倍，要求1.5倍"},
      {"1.5倍", "300", "", "行距为1.25倍，要求1.5倍"},
      {"1.5倍", "600", "exact", "行距为固定磅数模式，要求1.5倍"},
      {"1.5倍", "360", "atLeast", "行距为固定磅数模式，要求1.5倍"},
      {"1.15倍", "276", "", nullptr},
      {"1.15倍", "280", "", nullptr},
      {"1.15倍", "288", "", "行距为1.2倍，要求1.15倍"},
      {"单倍", "240", "", nullptr},
      {"单倍", "480", "", "行距为2.0倍，要求单倍"},
      {"2倍", "480", "auto", nullptr},
      {"2倍", "280", "auto", "行距为1.1666666666666667倍，要求2倍"},
      // Values that cannot be read leave the paragraph without spacing of its own.
      {"30磅", "abc", "exact", nullptr},
      {"30磅", "360", "sometimes", nullptr},
  };
  for (const auto& c : cases) {
    // A fresh run per case keeps one case's config from reaching the next.
    CheckRun run{{12}};
    run.config.line_spacing = c.required;
    const auto result = run_checks(run, spaced("正文内容", c.line, c.rule));
    // The streamed values name the failing case, since the loop gives no other position.
    EXPECT_EQ(descriptions(result), c.expected ? Texts{c.expected} : Texts{})
        << c.required << " " << c.line << " " << c.rule;
  }
}

TEST(LineSpacing, OnlyTheParagraphsOwnNonBlankSpacingCounts) {
  // The default style sets single auto spacing, which would fail the default 30 磅 requirement if
  // style spacing were followed; getting no finding shows only paragraph-level w:line is read.
  const std::string styles = styles_xml(
      R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>)"
      R"(<w:pPr><w:spacing w:line="240" w:lineRule="auto"/></w:pPr></w:style>)");
  const std::string body = p(r("样式行距")) +                                  // from the default style only
                           p(r("样式行距"), R"(<w:pStyle w:val="Normal"/>)") +  // from a named style only
                           p(r("无行距"), R"(<w:spacing w:before="0"/>)") +     // w:spacing without w:line
                           spaced("\u3000 \t", "240") +                        // blank
                           spaced("", "240");
  // The third argument adds the styles part to the package beside the body.
  const auto result = run_checks({{12}}, body, {{"word/styles.xml", styles}});
  EXPECT_TRUE(result.violations.empty()) << descriptions(result).size();
}

TEST(LineSpacing, BodyAndTableFindings) {
  CheckRun run{{12}};
  run.config.line_spacing = "1.5倍";
  // Paragraph 0 maps to page 1 and paragraph 1 to page 3; table 0 maps to page 5.
  run.pages.paragraphs = {{0, 1}, {1, 3}};
  run.pages.tables = {{0, 5}};
  // The first paragraph has no spacing of its own and raises nothing, so the body finding belongs
  // to paragraph 1.
  const std::string body = p(r("首段")) + spaced("这是一段很长的正文内容，用于检查摘录的长度限制", "240") +
                           tbl(tr(tc(spaced("单元格", "240"))));
  const auto result = run_checks(run, body);
  ASSERT_EQ(result.violations.size(), 2u);
  const auto& body_finding = result.violations[0];
  EXPECT_EQ(to_utf8(body_finding.description), "行距为1.0倍，要求1.5倍");
  EXPECT_EQ(body_finding.page_number, 3);
  EXPECT_EQ(body_finding.paragraph_index, 1);
  // A body excerpt keeps the first 15 characters and appends ...; the short cell text below is
  // kept whole.
  EXPECT_EQ(to_utf8(body_finding.content), "这是一段很长的正文内容，用于检...");
  EXPECT_FALSE(body_finding.is_text_violation);
  EXPECT_TRUE(body_finding.keyword.empty());

  const auto& cell_finding = result.violations[1];
  EXPECT_EQ(to_utf8(cell_finding.description), "表格内行距为1.0倍，要求1.5倍");
  EXPECT_EQ(cell_finding.page_number, 5);
  // A cell finding carries -1 as its paragraph index, takes its page from the table map and gets
  // the 表格内 prefix.
  EXPECT_EQ(cell_finding.paragraph_index, -1);
  EXPECT_EQ(to_utf8(cell_finding.content), "单元格");
  EXPECT_FALSE(cell_finding.is_text_violation);
}

TEST(LineSpacing, UnreadableOptionFailsBeforeAnyDocument) {
  // The values are a unit with no number, letters, an inner space, nan, inf, a multiple that is
  // refused, and a number without a unit; each must throw an Error that names the value.
  for (const char* value : {"磅", "abc磅", "30 pt磅", "nan磅", "inf磅", "3倍", "1.5"}) {
    CheckRun run{{12}};
    run.config.line_spacing = value;
    try {
      run_checks(run, spaced("正文", "600", "exact"));
      // Reached only when run_checks returned, which means the label was accepted.
      ADD_FAILURE() << value << " was accepted";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(value), std::string::npos) << e.what();
    }
  }
}

TEST(LineSpacing, UnreadableOptionIsHarmlessWhenTheCheckIsOff) {
  // Only check 11 is listed, so the line-spacing label is never parsed.
  CheckRun run{{11}};
  run.config.line_spacing = "abc磅";
  EXPECT_NO_THROW(run_checks(run, spaced("正文", "600", "exact")));
}

}  // namespace
}  // namespace trv::testing
