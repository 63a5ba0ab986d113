/*
 * Defines the tables and helpers that check_model.h declares: the check catalogue and its names as
 * text, the Chinese font-size names, the text options of CheckConfig by settings key, equality of
 * settings, and tallies over a result's findings. TEXT_OPTIONS drives both the key lookup and
 * has_own_rules, so its order matters: the last kLayoutRuleCount entries must be the layout rules.
 */
#include "engine/check_model.h"

#include <cmath>

namespace trv {

// The empty entry at index 0 lets a check number index the array directly.
const std::array<const char*, kCheckCount + 1> CHECK_ITEMS = {
    "",
    "敏感词检查",
    "版面检查",
    "纸张方向检查",
    "颜色检查",
    "空白页检查",
    "中文标题及正文字体检查",
    "英文及数字字体检查",
    "字号检查",
    "标点符号检查",
    "图表位置检查",
    "页边距检查",
    "行距格式检查",
    "附加格式检查",
    "文字对齐检查",
    "段落检查",
    "页眉页脚检查",
    "编码检查",
    "标题空格检查",
};

const std::array<FontSizeName, 12> FONT_SIZE_MAP = {{
    {"初号", 42}, {"小初", 36}, {"一号", 26}, {"小一", 24}, {"二号", 22}, {"小二", 18},
    {"三号", 16}, {"小三", 15}, {"四号", 14}, {"小四", 12}, {"五号", 10.5}, {"小五", 9},
}};

const Text& check_name(int id) {
  // Built once, on first call; slot 0 stays empty, so any id outside 1 to 18 (0, 19, -1) reads
  // slot 0 and yields empty text. The static array outlives every caller, which lets a Violation
  // keep a view of its name.
  static const std::array<Text, kCheckCount + 1> names = [] {
    std::array<Text, kCheckCount + 1> out;
    for (std::size_t i = 1; i < out.size(); ++i) out[i] = from_utf8(CHECK_ITEMS[i]);
    return out;
  }();
  return names[id >= 1 && id <= kCheckCount ? static_cast<std::size_t>(id) : 0];
}

const char* font_size_name(double points) {
  // Table order decides ties; 10.5 matches 五号, while 11 matches no row and falls back to 四号.
  for (const auto& row : FONT_SIZE_MAP)
    if (std::fabs(row.points - points) < 0.1) return row.name;
  return "四号";
}

std::set<int> all_checks() {
  std::set<int> all;
  for (int i = 1; i <= kCheckCount; ++i) all.insert(i);
  return all;
}

// whole_number_members is not compared: two settings that differ only in how margins were written
// compare equal.
bool CheckConfig::operator==(const CheckConfig& o) const {
  return enabled_checks == o.enabled_checks && sensitive_words == o.sensitive_words &&
         paper_size == o.paper_size && paper_orientation == o.paper_orientation &&
         text_color == o.text_color && blank_page == o.blank_page && chinese_font == o.chinese_font &&
         english_font == o.english_font && font_size == o.font_size && punctuation == o.punctuation &&
         chart_start_page == o.chart_start_page && chart_end_page == o.chart_end_page &&
         margin_top == o.margin_top && margin_bottom == o.margin_bottom &&
         margin_left == o.margin_left && margin_right == o.margin_right &&
         line_spacing == o.line_spacing && anonymity_audit == o.anonymity_audit && roles == o.roles &&
         paragraph_spacing == o.paragraph_spacing && header_footer == o.header_footer &&
         page_number == o.page_number && page_number_position == o.page_number_position &&
         toc_page_numbers == o.toc_page_numbers && pictures == o.pictures && tables == o.tables;
}

const std::array<TextOption, 15> TEXT_OPTIONS = {{
    {"paper_size", &CheckConfig::paper_size},
    {"paper_orientation", &CheckConfig::paper_orientation},
    {"text_color", &CheckConfig::text_color},
    {"blank_page", &CheckConfig::blank_page},
    {"chinese_font", &CheckConfig::chinese_font},
    {"english_font", &CheckConfig::english_font},
    {"punctuation", &CheckConfig::punctuation},
    {"line_spacing", &CheckConfig::line_spacing},
    {"paragraph_spacing", &CheckConfig::paragraph_spacing},
    {"header_footer", &CheckConfig::header_footer},
    {"page_number", &CheckConfig::page_number},
    {"page_number_position", &CheckConfig::page_number_position},
    {"toc_page_numbers", &CheckConfig::toc_page_numbers},
    {"pictures", &CheckConfig::pictures},
    {"tables", &CheckConfig::tables},
}};

std::string CheckConfig::*text_option(std::string_view key) {
  // A linear scan over the 15 entries; an unknown key yields a null member pointer.
  for (const TextOption& option : TEXT_OPTIONS)
    if (key == option.key) return option.field;
  return nullptr;
}

bool CheckConfig::has_own_rules() const {
  // Any role with a requirement set counts, before the text rules are looked at.
  for (const auto& [key, role] : roles)
    if (!role.empty()) return true;
  const CheckConfig defaults;
  // With 15 options and 7 layout rules the loop starts at index 8, paragraph_spacing, and runs
  // through tables, each compared with a default-constructed CheckConfig.
  for (std::size_t i = TEXT_OPTIONS.size() - kLayoutRuleCount; i < TEXT_OPTIONS.size(); ++i)
    if (this->*TEXT_OPTIONS[i].field != defaults.*TEXT_OPTIONS[i].field) return true;
  return false;
}

// Empty means equal to a default-constructed value: no optional set and no list filled.
bool RoleRequirements::empty() const { return *this == RoleRequirements{}; }

bool RoleRequirements::operator==(const RoleRequirements& o) const {
  return chinese_font == o.chinese_font && english_font == o.english_font && font_sizes == o.font_sizes &&
         bold == o.bold && italic == o.italic && underline == o.underline && alignments == o.alignments &&
         first_line_indent == o.first_line_indent;
}

std::vector<std::pair<int, int>> CheckResult::summary() const {
  std::vector<std::pair<int, int>> out;
  // Counts go into the pair for that id, searched linearly; findings 12, 16, 12 give (12, 2), (16,
  // 1).
  for (const auto& v : violations) {
    bool found = false;
    for (auto& [id, count] : out)
      if (id == v.check_id) {
        ++count;
        found = true;
        break;
      }
    if (!found) out.emplace_back(v.check_id, 1);
  }
  return out;
}

int CheckResult::count_of(int check_id) const {
  int n = 0;
  // The comparison adds 1 for each match and 0 otherwise.
  for (const auto& v : violations) n += v.check_id == check_id;
  return n;
}

}  // namespace trv
