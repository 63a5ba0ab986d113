// The phrase grammar over requirement sentences written in the styles real tenders use: each
// sentence sets exactly the keys listed (nothing more: precision first), each to its value.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/core/config.h"
#include "tender/tender_reader.h"

namespace trv::tender {
namespace {

using json = nlohmann::json;

// The value at a key path ("margin_left", "roles.heading1.font_size") in the settings file; the
// file leaves out the rules of checks 10, 15 and 16 at their defaults, so those are added.
json value_at(const CheckConfig& config, const std::string& path) {
  // Serializes the whole configuration, so every key the settings file writes can be looked up by
  // the same path the expectations use.
  json node = json::parse(config_to_json(config));
  // Pointers into `config` rather than copies; the seven values are written over whatever the
  // serialized JSON held for them, so `value_at` reports them even when they equal their defaults.
  const std::pair<const char*, const std::string*> rules[] = {
      {"paragraph_spacing", &config.paragraph_spacing}, {"header_footer", &config.header_footer},
      {"page_number", &config.page_number}, {"page_number_position", &config.page_number_position},
      {"toc_page_numbers", &config.toc_page_numbers}, {"pictures", &config.pictures}, {"tables", &config.tables}};
  for (const auto& [key, value] : rules) node[key] = *value;
  // Walks the dotted path one segment at a time: "roles.heading1.font_size" reads node["roles"],
  // then ["heading1"], then ["font_size"].
  std::stringstream ss(path);
  std::string part;
  while (std::getline(ss, part, '.')) {
    // A missing segment, or a segment under a value that is not an object, yields a JSON null
    // instead of throwing, so the later comparison fails and names the key.
    if (!node.is_object() || !node.contains(part)) return nullptr;
    // Copies the child out first, because the child lives inside `node`, which the assignment
    // replaces.
    node = json(node[part]);
  }
  return node;
}

// One pasted sentence and exactly what reading it must produce.
struct PhraseCase {
  const char* text;
  // Values are JSON text: strings carry their own quotes ("\"A4\""), numbers are bare ("2.5"), and
  // role sizes and alignments are arrays ("[16.0]").
  std::vector<std::pair<const char*, const char*>> expected;  // key path → its JSON value
  bool unhandled = false;  // the sentence is also listed for the user
};

// Checks one case in four steps: the set of keys with a source equals the set expected, each
// expected key has its value, every source quote is non-empty, and the sentence is or is not
// listed as unhandled.
void expect_reads(const PhraseCase& c) {
  SCOPED_TRACE(c.text);
  const TenderSettings got = read_pasted_requirements(c.text);
  std::set<std::string> keys, wanted;
  for (const auto& [k, q] : got.sources) keys.insert(k);
  for (const auto& [k, v] : c.expected) wanted.insert(k);
  // Set equality fails on any extra key, even one whose value happens to match the default.
  EXPECT_EQ(keys, wanted);
  // Both sides are compared as JSON, so 3.0 read from the config matches the expected text "3.0".
  for (const auto& [k, v] : c.expected) EXPECT_EQ(value_at(got.config, k), json::parse(v)) << k;
  for (const auto& [k, q] : got.sources) EXPECT_FALSE(q.empty()) << k;
  // Only whether anything was listed is compared, not what; on a mismatch the first listed
  // sentence is printed.
  EXPECT_EQ(!got.unhandled.empty(), c.unhandled) << (got.unhandled.empty() ? "" : got.unhandled.front());
}

// Millimetres become centimetres (30mm gives 3.0), one value may cover several sides ("上、下",
// "左右各", "其余三边", "上下左右均"), and a trailing "（单位：厘米）" supplies the unit for the numbers before it.
TEST(PhraseGrammar, Margins) {
  const PhraseCase cases[] = {
      {"上、下页边距2.5厘米，左、右2.8厘米。",
       {{"margin_top", "2.5"}, {"margin_bottom", "2.5"}, {"margin_left", "2.8"}, {"margin_right", "2.8"}}},
      {"左边距30mm，其余三边均为25mm。",
       {{"margin_left", "3.0"}, {"margin_top", "2.5"}, {"margin_bottom", "2.5"}, {"margin_right", "2.5"}}},
      {"页边距：上2.54cm，下2.54cm，左3.17cm，右3.17cm",
       {{"margin_top", "2.54"}, {"margin_bottom", "2.54"}, {"margin_left", "3.17"}, {"margin_right", "3.17"}}},
      {"页边距上下左右均为2.5厘米",
       {{"margin_top", "2.5"}, {"margin_bottom", "2.5"}, {"margin_left", "2.5"}, {"margin_right", "2.5"}}},
      {"頁邊距：上下各25毫米，左右各20毫米。",
       {{"margin_top", "2.5"}, {"margin_bottom", "2.5"}, {"margin_left", "2.0"}, {"margin_right", "2.0"}}},
      {"页边距：天头3cm，地脚2.5cm，左右各2.6cm。",
       {{"margin_top", "3.0"}, {"margin_bottom", "2.5"}, {"margin_left", "2.6"}, {"margin_right", "2.6"}}},
      {"页边距2cm", {{"margin_top", "2.0"}, {"margin_bottom", "2.0"}, {"margin_left", "2.0"}, {"margin_right", "2.0"}}},
      {"页边距上下2.5，左右2.8（单位：厘米）",
       {{"margin_top", "2.5"}, {"margin_bottom", "2.5"}, {"margin_left", "2.8"}, {"margin_right", "2.8"}}},
      // No unit anywhere: a number alone is not a margin.
      {"页边距上下2.5，左右2.8。", {}, true},
  };
  // Every case runs even after an earlier one fails; SCOPED_TRACE names the failing sentence.
  for (const auto& c : cases) expect_reads(c);
}

// Paper size is upper-cased ("a4" gives "A4"); portrait wording and a ban on landscape both give
// "仅允许竖向".
TEST(PhraseGrammar, PaperAndOrientation) {
  const PhraseCase cases[] = {
      // Printing on both sides is a requirement no setting checks: the sentence is listed too.
      {"技术暗标一律使用A4幅面白色纸张，双面打印。", {{"paper_size", "\"A4\""}}, true},
      {"技术暗标统一采用A4纸张，纵向排版。", {{"paper_size", "\"A4\""}, {"paper_orientation", "\"仅允许竖向\""}}},
      {"使用a4規格紙張", {{"paper_size", "\"A4\""}}},
      // Figures and tables that may be set landscape are figures and tables allowed.
      {"图表较大时可采用横向页面。",
       {{"paper_orientation", "\"允许存在横向\""}, {"pictures", "\"允许\""}, {"tables", "\"允许\""}}},
      {"不得出现横向页面", {{"paper_orientation", "\"仅允许竖向\""}}},
  };
  for (const auto& c : cases) expect_reads(c);
}

// Chinese sizes map to points: 小四号 12.0, 四号 14.0, 三号 16.0, 五号 10.5. The body sets the top-level
// font and size, while other roles set lists under roles.<role>. In "正文四号或小四宋体" the top-level size
// takes the first (14.0) and the body role keeps both, [14.0, 12.0].
TEST(PhraseGrammar, FontsAndSizesByRole) {
  const PhraseCase cases[] = {
      {"正文字体：仿宋_GB2312，小四号。", {{"chinese_font", "\"仿宋_GB2312\""}, {"font_size", "12.0"}}},
      {"正文用3号仿宋（不得加粗）",
       {{"chinese_font", "\"仿宋\""}, {"font_size", "16.0"}, {"roles.body.bold", "\"不允许\""}}},
      {"正文采用宋体4号字", {{"chinese_font", "\"宋体\""}, {"font_size", "14.0"}}},
      {"正文字号为12磅", {{"font_size", "12.0"}}},
      {"正文四号或小四宋体", {{"chinese_font", "\"宋体\""}, {"font_size", "14.0"}, {"roles.body.font_size", "[14.0, 12.0]"}}},
      {"正文中文采用宋体，英文及数字采用Times New Roman。",
       {{"chinese_font", "\"宋体\""}, {"english_font", "\"Times New Roman\""}}},
      {"一级标题黑体三号加粗，二级标题黑体四号，正文仿宋GB2312小四号。",
       {{"roles.heading1.chinese_font", "\"黑体\""}, {"roles.heading1.font_size", "[16.0]"},
        {"roles.heading1.bold", "\"必须\""}, {"roles.heading2.chinese_font", "\"黑体\""},
        {"roles.heading2.font_size", "[14.0]"}, {"chinese_font", "\"仿宋_GB2312\""}, {"font_size", "12.0"}}},
      {"表格內文字採用五號宋體。",
       {{"roles.table.chinese_font", "\"宋体\""}, {"roles.table.font_size", "[10.5]"}, {"tables", "\"允许\""}}},
      {"目录使用小四号宋体", {{"roles.toc.chinese_font", "\"宋体\""}, {"roles.toc.font_size", "[12.0]"}}},
      {"章节标题用黑体三号",
       {{"roles.heading1.chinese_font", "\"黑体\""}, {"roles.heading2.chinese_font", "\"黑体\""},
        {"roles.heading3.chinese_font", "\"黑体\""}, {"roles.heading4.chinese_font", "\"黑体\""},
        {"roles.heading1.font_size", "[16.0]"}, {"roles.heading2.font_size", "[16.0]"},
        {"roles.heading3.font_size", "[16.0]"}, {"roles.heading4.font_size", "[16.0]"}}},
      {"标题采用黑体",
       {{"roles.heading1.chinese_font", "\"黑体\""}, {"roles.heading2.chinese_font", "\"黑体\""},
        {"roles.heading3.chinese_font", "\"黑体\""}, {"roles.heading4.chinese_font", "\"黑体\""}}},
      // A size range or a page number's size: nothing the settings hold.
      {"正文字号不小于小四号", {}, true},
      {"页码居中置于页面底端，五号字",
       {{"page_number", "\"必须\""}, {"page_number_position", "\"底端居中\""}, {"header_footer", "\"仅页码\""}},
       true},
  };
  // A generic "标题" or "章节标题" fills heading1 to heading4 alike.
  for (const auto& c : cases) expect_reads(c);
}

// Line spacing is kept as text: a fixed value in points ("28磅", with spaces around the number
// dropped) or a known multiple ("单倍", "1.5倍", "1.15倍"); a minimum, an unknown multiple, an
// out-of-range value or a choice of two sets nothing and is listed.
TEST(PhraseGrammar, LineSpacing) {
  const PhraseCase cases[] = {
      {"行间距固定值28磅", {{"line_spacing", "\"28磅\""}}},
      {"行距为固定值 22 磅。", {{"line_spacing", "\"22磅\""}}},
      {"单倍行距", {{"line_spacing", "\"单倍\""}}},
      {"1.5倍行距", {{"line_spacing", "\"1.5倍\""}}},
      {"行間距：1.15倍", {{"line_spacing", "\"1.15倍\""}}},
      // A multiple the line-spacing check does not know is left to the user, not refused later.
      {"行间距：1.25倍", {}, true},
      {"正文行距为固定值28磅，字号为小四",
       {{"line_spacing", "\"28磅\""}, {"font_size", "12.0"}}},
      {"行距最小值20磅", {}, true},
      // No line height Word can hold: left to the user, never written as "2.8e+06磅".
      {"行距固定值2818030磅", {}, true},
      {"行间距：单倍行距或1.5倍行距。", {}, true},
  };
  for (const auto& c : cases) expect_reads(c);
}

// Alignment is read as a one-item list and the first-line indent as a number of characters, so
// both "2字符" and "两个字符" give 2.0.
TEST(PhraseGrammar, ColourFlagsAlignmentIndent) {
  const PhraseCase cases[] = {
      {"文字一律黑色", {{"text_color", "\"黑色\""}}},
      {"字體顏色均為黑色，不得使用彩色。", {{"text_color", "\"黑色\""}}},
      {"正文可使用彩色文字", {{"text_color", "\"允许其他颜色\""}}},
      {"全文不得加粗、倾斜、加下划线。",
       {{"roles.body.bold", "\"不允许\""}, {"roles.body.italic", "\"不允许\""}, {"roles.body.underline", "\"不允许\""}}},
      {"标题可加粗",
       {{"roles.heading1.bold", "\"允许\""}, {"roles.heading2.bold", "\"允许\""}, {"roles.heading3.bold", "\"允许\""},
        {"roles.heading4.bold", "\"允许\""}}},
      {"正文两端对齐，首行缩进2字符。",
       {{"roles.body.alignment", "[\"两端对齐\"]"}, {"roles.body.first_line_indent", "2.0"}}},
      {"一级标题居中", {{"roles.heading1.alignment", "[\"居中\"]"}}},
      // What the body may not have, the excepted headings may.
      {"正文中不得使用加粗字体，标题除外。",
       {{"roles.body.bold", "\"不允许\""}, {"roles.heading1.bold", "\"允许\""}, {"roles.heading2.bold", "\"允许\""},
        {"roles.heading3.bold", "\"允许\""}, {"roles.heading4.bold", "\"允许\""}}},
      {"除标题外，正文不得加粗",
       {{"roles.body.bold", "\"不允许\""}, {"roles.heading1.bold", "\"允许\""}, {"roles.heading2.bold", "\"允许\""},
        {"roles.heading3.bold", "\"允许\""}, {"roles.heading4.bold", "\"允许\""}}},
      // Figures excepted from a colour rule are not thereby allowed.
      {"文字颜色：除图表外，一律为黑色。", {{"text_color", "\"黑色\""}}},
      {"段落首行缩进两个字符", {{"roles.body.first_line_indent", "2.0"}}},
      {"投标人应使用黑色签字笔签字", {}, true},
  };
  // The pen-and-signature sentence mentions black but sets no text colour, and is listed instead.
  for (const auto& c : cases) expect_reads(c);
}

// A page-number position also sets page_number to "必须" and header_footer to "仅页码"; forbidding only
// the bidder's name in headers sets nothing.
TEST(PhraseGrammar, PageNumbersHeadersTocObjects) {
  const PhraseCase cases[] = {
      {"不得设置页眉页脚及页码", {{"header_footer", "\"不允许\""}, {"page_number", "\"不允许\""}}},
      {"不得有页码。", {{"page_number", "\"不允许\""}}},
      {"页眉、页脚、页码均不得设置。", {{"header_footer", "\"不允许\""}, {"page_number", "\"不允许\""}}},
      {"页码位于页面底端右侧", {{"page_number", "\"必须\""}, {"page_number_position", "\"底端右侧\""},
                               {"header_footer", "\"仅页码\""}}},
      {"页脚仅设置页码，页码居中", {{"page_number", "\"必须\""}, {"header_footer", "\"仅页码\""},
                                     {"page_number_position", "\"底端居中\""}}},
      {"页眉页脚不得出现投标人名称等信息", {}, true},
      {"页眉页脚不设置任何内容", {{"header_footer", "\"不允许\""}}},
      {"页码统一编在页面下方右侧，其余页眉页脚处不得有任何文字。",
       {{"page_number", "\"必须\""}, {"page_number_position", "\"底端右侧\""}, {"header_footer", "\"仅页码\""}}},
      {"目录不得显示页码", {{"toc_page_numbers", "\"不允许\""}}},
      {"不得插入图片", {{"pictures", "\"不允许\""}}},
      {"图表应清晰、字体不小于五号", {{"pictures", "\"允许\""}, {"tables", "\"允许\""}}, true},
      {"不得出现空白页", {{"blank_page", "\"不允许\""}}},
      {"段前段后间距均为0", {{"paragraph_spacing", "\"不允许\""}}},
  };
  for (const auto& c : cases) expect_reads(c);
}

// Each of these is listed for the user; a bare title states no requirement, so it is neither read
// nor listed.
TEST(PhraseGrammar, RequirementsTheSettingsCannotHoldSetNothing) {
  const PhraseCase cases[] = {
      {"技术暗标采用胶装方式装订，不得采用活页夹。", {}, true},
      {"技术暗标正本一份，副本四份。", {}, true},
      {"技术暗标页数不超过100页。", {}, true},
      {"应双面打印。", {}, true},
      {"封面采用统一格式，不得有任何标记。", {}, true},
      // Not requirements: nothing to list.
      {"技术暗标编制要求", {}},
  };
  for (const auto& c : cases) expect_reads(c);
}

// The window's confirmation takes only what the tender states into the user's settings.
TEST(ApplyTenderSettings, OnlyTheKeysReadReplaceTheUsersValues) {
  // Values that differ from the defaults, so keeping or replacing each one can be told apart.
  CheckConfig current;
  current.margin_left = 3.5;
  current.margin_top = 1.0;
  current.english_font = "Arial";
  current.sensitive_words = {T("某某公司")};
  current.roles["heading1"].chinese_font = "楷体";
  current.roles["heading1"].bold = "必须";
  // The three sentences set the top and bottom margins, heading1's font and size, and the body's
  // font and size.
  const TenderSettings read = read_pasted_requirements("上、下页边距2.5厘米。一级标题黑体三号。正文宋体四号。");
  const CheckConfig merged = apply_tender_settings(current, read);
  EXPECT_DOUBLE_EQ(merged.margin_top, 2.5);
  EXPECT_DOUBLE_EQ(merged.margin_bottom, 2.5);
  // No sentence named the left margin, so the user's 3.5 stays.
  EXPECT_DOUBLE_EQ(merged.margin_left, 3.5);
  EXPECT_EQ(merged.english_font, "Arial");
  EXPECT_EQ(merged.chinese_font, "宋体");
  EXPECT_DOUBLE_EQ(merged.font_size, 14.0);
  // Sensitive words are never read from tenders and pass through unchanged.
  EXPECT_EQ(merged.sensitive_words, current.sensitive_words);
  EXPECT_EQ(merged.roles.at("heading1").chinese_font, "黑体");
  EXPECT_EQ(merged.roles.at("heading1").font_sizes, std::vector<double>{16.0});
  // Within a role the merge is per key: heading1's font and size are replaced, its bold stays
  // "必须".
  EXPECT_EQ(merged.roles.at("heading1").bold, "必须");
}

}  // namespace
}  // namespace trv::tender
