// A bid written exactly to one tender's rules — headings in 三号黑体 centred, body in 四号宋体
// justified with a two-character indent, tables in 五号, page numbers at the bottom centre, a
// table of contents without page numbers — passes those rules; each single deviation from them
// gives exactly one finding, of the right check, role and page.
#include <gtest/gtest.h>

#include <functional>

#include "docx/error.h"
#include "tests/engine/layout_fixture.h"

namespace trv::testing {
namespace {

using Parts = std::map<std::string, std::string>;

// By the expected findings, check 6 reports fonts, 8 sizes and 13 bold or added formats. Check 14
// reports alignment and first-line indent, and 16 headers, footers, page numbers and TOC page
// numbers.
const std::set<int> kFormatChecks = {4, 6, 7, 8, 10, 13, 14, 15, 16};

CheckConfig guide_config() {
  CheckConfig c;  // body: 宋体, Times New Roman, 14 pt — the defaults
  c.roles["body"].alignments = {"两端对齐"};
  // Sizes are in points. Several allowed sizes, as for heading3's 14 and 12, read as "14或12磅" in a
  // finding.
  c.roles["heading1"] = RoleRequirements{"黑体", std::nullopt, {16.0}, "允许", std::nullopt, std::nullopt, {"居中"}, 0.0};
  c.roles["heading2"] = RoleRequirements{"黑体", std::nullopt, {15.0}, "必须", std::nullopt, std::nullopt, {"左对齐"}, {}};
  c.roles["heading3"] = RoleRequirements{"楷体", std::nullopt, {14.0, 12.0}, {}, {}, {}, {}, {}};
  c.roles["table"] = RoleRequirements{{}, {}, {10.5}, {}, {}, {}, {"居中", "左对齐"}, {}};
  c.roles["toc"] = RoleRequirements{{}, {}, {}, {}, {}, {}, {"左对齐", "两端对齐"}, 0.0};
  c.header_footer = "仅页码";
  c.page_number = "必须";
  c.page_number_position = "底端居中";
  c.toc_page_numbers = "不允许";
  c.tables = "允许";
  return c;
}

std::string rpr(const std::string& font, int half_points, bool bold = false) {
  // w:sz is in half-points, so 28 is 14 pt, 21 is 10.5 pt and 32 is 16 pt. The expected "16.0磅"
  // findings come from 32.
  return R"(<w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" w:eastAsia=")" + font + R"("/><w:sz w:val=")" +
         std::to_string(half_points) + R"("/>)" + (bold ? "<w:b/>" : "");
}

// Heading 1 through Word's built-in style (id "1", as Chinese Word names it), heading 2 through
// the paragraph's own outline level, heading 3 through a style named "标题 3" without a level.
std::string styles() {
  // Style "1" carries heading 1's level, centring, 黑体, 16 pt and bold itself, so the heading1
  // paragraph passes without direct formatting.
  return styles_xml(
      R"(<w:style w:type="paragraph" w:styleId="1"><w:name w:val="heading 1"/><w:pPr><w:outlineLvl w:val="0"/>)"
      R"(<w:jc w:val="center"/></w:pPr><w:rPr><w:rFonts w:eastAsia="黑体"/><w:sz w:val="32"/><w:b/></w:rPr></w:style>)"
      R"(<w:style w:type="paragraph" w:styleId="Heading3Cn"><w:name w:val="标题 3"/></w:style>)"
      R"(<w:style w:type="paragraph" w:styleId="TOC1"><w:name w:val="toc 1"/></w:style>)");
}

std::string rels() {
  // rIdH1 and rIdF1 are the ids the sectPr's header and footer references point to. The
  // relationship to header1.xml is written even when parts() adds no header part.
  const std::string base = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") +
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
         R"(<Relationship Id="rIdS" Type=")" + base + R"(styles" Target="styles.xml"/>)" +
         R"(<Relationship Id="rIdH1" Type=")" + base + R"(header" Target="header1.xml"/>)" +
         R"(<Relationship Id="rIdF1" Type=")" + base + R"(footer" Target="footer1.xml"/>)" + "</Relationships>";
}

std::string story(const char* root, const std::string& inner) {
  // root is hdr or ftr, and kNamespaces supplies the namespace declarations the parts need.
  return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + "<w:" + root + kNamespaces + ">" +
         inner + "</w:" + root + ">";
}

std::string page_field_paragraph(const char* jc) {
  // The PAGE field's result is "- 1 -", and jc places the number. center meets 底端居中, while right
  // gives the misplaced-number finding.
  return p(R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>)"
           R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)" +
               r("- 1 -") + R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)",
           std::string(R"(<w:jc w:val=")") + jc + R"("/>)");
}

// The pieces of the bid, each replaceable by a deviation.
struct Bid {
  // The TOC line holds no tab or number, so it meets the rule that the table of contents has no
  // page numbers.
  std::string toc = p(r("第一章 总体方案", rpr("宋体", 28)), R"(<w:pStyle w:val="TOC1"/>)");
  std::string heading1 = p(r("第一章 总体方案"), R"(<w:pStyle w:val="1"/>)");
  std::string heading2 = p(r("一、施工部署", rpr("黑体", 30, true)), R"(<w:outlineLvl w:val="1"/>)");
  std::string heading3 = p(r("（一）进度计划", rpr("楷体", 24)), R"(<w:pStyle w:val="Heading3Cn"/><w:jc w:val="both"/>)");
  std::string body1 = body_paragraph("本工程采用流水施工，Phase 1 先行。");
  std::string body2 = body_paragraph("质量目标为合格。");
  std::string cell = p(r("工序", rpr("宋体", 21)), R"(<w:jc w:val="center"/>)");
  // While header is empty, body_xml emits no headerReference and parts() writes no header part.
  std::string header;  // no header
  std::string footer = story("ftr", page_field_paragraph("center"));

  static std::string body_paragraph(const std::string& text, const std::string& font = "宋体", const char* jc = "both",
                                    bool bold = false) {
    // firstLineChars is in hundredths of a character, so 200 means two characters. firstLine is in
    // twips: 560 is 28 pt, two 14-pt characters.
    return p(r(text, rpr(font, 28, bold)),
             std::string(R"(<w:jc w:val=")") + jc + R"("/><w:ind w:firstLineChars="200" w:firstLine="560"/>)");
  }

  std::string body_xml() const {
    const std::string refs = (header.empty() ? "" : R"(<w:headerReference w:type="default" r:id="rIdH1"/>)") +
                             std::string(R"(<w:footerReference w:type="default" r:id="rIdF1"/>)");
    // The paragraph indices are toc 0, heading1 1, heading2 2, heading3 3, body1 4 and body2 5,
    // followed by table 0. The section is A4 in twips.
    return toc + heading1 + heading2 + heading3 + body1 + body2 + tbl(tr(tc(cell))) +
           section(refs + R"(<w:pgSz w:w="11906" w:h="16838"/>)");
  }

  Parts parts() const {
    Parts out = {{"word/styles.xml", styles()}, {"word/_rels/document.xml.rels", rels()}, {"word/footer1.xml", footer}};
    if (!header.empty()) out["word/header1.xml"] = header;
    return out;
  }
};

CheckResult check_bid(const Bid& bid) {
  CheckRun run(kFormatChecks);
  run.config = guide_config();
  // Every body paragraph on its own page, so that a finding's page shows which one it is on.
  for (int i = 0; i < 6; ++i) run.pages.paragraphs[i] = i + 1;
  run.pages.tables[0] = 7;
  // Section 0 starts on page 1, so every section-level finding reports page 1.
  run.pages.section_starts[0] = 1;
  run.pages.total = 7;
  return run_checks(run, bid.body_xml(), bid.parts());
}

TEST(RoleRules, BidWrittenToTheRulesHasNoFindings) {
  const CheckResult result = check_bid(Bid{});
  EXPECT_EQ(descriptions(result), Texts{});
}

TEST(RoleRules, EachDeviationGivesOneFindingOfItsCheckRoleAndPage) {
  struct Case {
    const char* name;
    std::function<void(Bid&)> deviate;
    int check_id;
    int page;
    std::string description;
  };
  const Case cases[] = {
      {"body paragraph in 楷体", [](Bid& b) { b.body2 = Bid::body_paragraph("质量目标为合格。", "楷体"); }, 6, 6,
       "中文字体为「楷体」，要求「宋体」"},
      {"heading in the body's font",
       [](Bid& b) { b.heading1 = p(r("第一章 总体方案", R"(<w:rFonts w:eastAsia="宋体"/>)"), R"(<w:pStyle w:val="1"/>)"); },
       6, 2, "一级标题中文字体为「宋体」，要求「黑体」"},
      {"heading 2 in the wrong size", [](Bid& b) { b.heading2 = p(r("一、施工部署", rpr("黑体", 32, true)), R"(<w:outlineLvl w:val="1"/>)"); },
       8, 3, "二级标题字号为16.0磅，要求15磅（小三）"},
      {"heading 3 outside its two sizes", [](Bid& b) { b.heading3 = p(r("（一）进度计划", rpr("楷体", 32)), R"(<w:pStyle w:val="Heading3Cn"/><w:jc w:val="both"/>)"); },
       8, 4, "三级标题字号为16.0磅，要求14或12磅（四号/小四）"},
      {"heading 2 not bold where bold is required",
       [](Bid& b) { b.heading2 = p(r("一、施工部署", rpr("黑体", 30)), R"(<w:outlineLvl w:val="1"/>)"); }, 13, 3,
       "二级标题未加粗，要求加粗"},
      {"bold body text", [](Bid& b) { b.body1 = Bid::body_paragraph("本工程采用流水施工，Phase 1 先行。", "宋体", "both", true); },
       13, 5, "存在附加格式：加粗"},
      {"table cell in the wrong size", [](Bid& b) { b.cell = p(r("工序", rpr("宋体", 24)), R"(<w:jc w:val="center"/>)"); }, 8, 7,
       "表格内字号为12.0磅，要求10.5磅（五号）"},
      {"centred body paragraph", [](Bid& b) { b.body2 = Bid::body_paragraph("质量目标为合格。", "宋体", "center"); }, 14, 6,
       "对齐方式为居中，要求两端对齐"},
      {"heading left-aligned where centred is required",
       [](Bid& b) { b.heading1 = p(r("第一章 总体方案"), R"(<w:pStyle w:val="1"/><w:jc w:val="left"/>)"); }, 14, 2,
       "一级标题对齐方式为左对齐，要求居中"},
      {"body paragraph without its indent",
       [](Bid& b) { b.body1 = p(r("本工程采用流水施工。", rpr("宋体", 28)), R"(<w:jc w:val="both"/><w:ind w:firstLineChars="0"/>)"); },
       14, 5, "首行缩进0字符，要求2字符"},
      {"page number missing", [](Bid& b) { b.footer = story("ftr", p(r(" "))); }, 16, 1, "第1节未设置页码，要求位于页面底端居中"},
      {"page number misplaced", [](Bid& b) { b.footer = story("ftr", page_field_paragraph("right")); }, 16, 1,
       "第1节页码位于页面底端右侧，要求位于页面底端居中"},
      {"header with text", [](Bid& b) { b.header = story("hdr", p(r("某某建设有限公司"))); }, 16, 1,
       "第1节存在页眉内容：某某建设有限公司"},
      {"table of contents with page numbers",
       [](Bid& b) { b.toc = p(r("第一章 总体方案", rpr("宋体", 28)) + "<w:r><w:tab/></w:r>" + r("1", rpr("宋体", 28)), R"(<w:pStyle w:val="TOC1"/>)"); },
       16, 1, "目录含页码（1行），要求目录不设页码"},
  };
  for (const Case& c : cases) {
    // A fresh Bid per case keeps each deviation alone.
    Bid bid;
    c.deviate(bid);
    const CheckResult result = check_bid(bid);
    // ASSERT stops the case before violations[0] is read on a wrong count, and the message prints
    // every description found.
    ASSERT_EQ(result.violations.size(), 1u) << c.name << ": " << ::testing::PrintToString(descriptions(result));
    const Violation& v = result.violations[0];
    EXPECT_EQ(v.check_id, c.check_id) << c.name;
    EXPECT_EQ(v.page_number, c.page) << c.name;
    EXPECT_EQ(to_utf8(v.description), c.description) << c.name;
  }
}

TEST(RoleRules, WithoutRolesHeadingsKeepTheBodysFontsAndTheirSizeExemption) {
  // The same bid under the settings of old: the headings' fonts are the body's, sizes are not
  // judged where the style's name says heading (the heading made by outline level alone is
  // judged), and findings carry no role's name.
  CheckRun run({6, 8});
  // Only checks 6 and 8 run, with the default config. 黑体 in heading1's style and in heading2's
  // run, and 楷体 in heading3, give font findings. Heading2, a heading by outline level alone, is
  // judged at 15 pt. The 10.5-pt cell is held to 14 pt. The findings arrive in document order.
  const CheckResult result = run_checks(run, Bid{}.body_xml(), Bid{}.parts());
  EXPECT_EQ(descriptions(result), (Texts{"中文字体为「黑体」，要求「宋体」", "中文字体为「黑体」，要求「宋体」",
                                         "字号为15.0磅，要求14磅（四号）", "中文字体为「楷体」，要求「宋体」",
                                         "表格内字号为10.5磅，要求14磅（四号）"}));
}

TEST(RoleRules, TableCellsFollowTheBodysAlignmentOnlyWhenTheTableRoleNamesOne) {
  // A body set to 两端对齐 says nothing of table cells: a cell's own centring is judged as before,
  // an unset (left) cell passes; once the table role names alignments, they decide.
  CheckRun run({14});
  run.config.roles["body"].alignments = {"两端对齐"};
  const std::string body = tbl(tr(tc(p(r("工序"))) + tc(p(r("机械"), R"(<w:jc w:val="center"/>)"))));
  // The cell with no w:jc passes as left-aligned, and the centred cell is reported.
  EXPECT_EQ(descriptions(run_checks(run, body)), Texts{"表格内：对齐方式为居中，要求左对齐"});
  run.config.roles["table"].alignments = {"居中"};
  // Once the table role names 居中, the unset cell is reported as 左对齐 and the centred cell passes.
  EXPECT_EQ(descriptions(run_checks(run, body)), Texts{"表格内：对齐方式为左对齐，要求居中"});
}

TEST(RoleRules, LayoutRulesAllowWhatTheTenderAllows) {
  // Paragraph spacing, pictures and tables allowed; anything in headers and footers allowed,
  // page numbers included.
  CheckRun run({10, 15, 16});
  run.config.paragraph_spacing = "允许";
  run.config.tables = "允许";
  run.config.header_footer = "允许";
  run.config.page_number = "允许";
  run.pages.tables[0] = 1;
  run.pages.shapes[0] = 1;
  run.pages.total = 1;
  Bid bid;
  bid.header = story("hdr", p(r("技术标")));
  // bid.header is set, so bid.parts() supplies the header part that the section's rIdH1 reference
  // needs.
  const std::string body = p(r("正文"), R"(<w:spacing w:before="240" w:after="120"/>)") + tbl(tr(tc(p(r("表"))))) +
                           section(R"(<w:headerReference w:type="default" r:id="rIdH1"/><w:footerReference w:type="default" r:id="rIdF1"/>)");
  EXPECT_EQ(descriptions(run_checks(run, body, bid.parts())), Texts{"全文范围内存在图片"});
}

TEST(RoleRules, PageNumbersOnlyAllowsTheNumberAndItsDecoration) {
  CheckRun run({16});
  run.config.header_footer = "仅页码";
  run.config.page_number = "允许";
  Bid bid;
  const std::string body = p(r("正文")) + section(R"(<w:footerReference w:type="default" r:id="rIdF1"/><w:titlePg/>)");
  for (const std::string& decoration : {std::string("第 "), std::string("Page ")}) {
    // The text before and after the PAGE field is only decoration, so neither "第 " nor "Page "
    // with " 页" is reported.
    bid.footer = story("ftr", p(r(decoration) + R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>)"
                                R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)" + r("3") +
                                R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)" + r(" 页")));
    EXPECT_EQ(descriptions(run_checks(run, body, bid.parts())), Texts{}) << decoration;
  }
  bid.footer = story("ftr", p(r("华信达科技 ") + R"(<w:fldSimple w:instr="PAGE">)" + r("3") + "</w:fldSimple>"));
  // Other text before a fldSimple PAGE is reported as footer content, trailing space included.
  EXPECT_EQ(descriptions(run_checks(run, body, bid.parts())), Texts{"第1节存在页脚内容：华信达科技 "});
}

TEST(RoleRules, UnknownLabelsAreRefusedByName) {
  struct Case {
    std::function<void(CheckConfig&)> set;
    const char* message;
  };
  const Case cases[] = {
      {[](CheckConfig& c) { c.roles["heading1"].bold = "可以"; }, "一级标题加粗的设置「可以」无法识别"},
      {[](CheckConfig& c) { c.roles["table"].alignments = {"靠左"}; }, "表格对齐方式的设置「靠左」无法识别"},
      {[](CheckConfig& c) { c.header_footer = "页码"; }, "页眉页脚的设置「页码」无法识别"},
      {[](CheckConfig& c) { c.page_number_position = "底部"; }, "页码位置的设置「底部」无法识别"},
      {[](CheckConfig& c) { c.roles["body"].first_line_indent = -1.0; }, "正文首行缩进的设置「-1」无法识别"},
  };
  for (const Case& c : cases) {
    CheckConfig config;
    c.set(config);
    try {
      // The constructor validates the labels. ADD_FAILURE is reached only if it accepts the
      // setting.
      FormatChecker checker(config);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const Error& e) {
      // The message must name the setting and its rejected value. An indent of -1.0 is printed as
      // -1.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace trv::testing
