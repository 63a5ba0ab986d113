// The shared vocabulary of the system: the catalogue of the eighteen checks, the options of a
// run, one finding and the result of checking one document.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx/text.h"

namespace trv {

inline constexpr int kCheckCount = 18;

// Check number (1 to 18) to its name, UTF-8. Index 0 is unused.
extern const std::array<const char*, kCheckCount + 1> CHECK_ITEMS;

// Name of check `id` (1 to 18) as text; empty for any other number.
const Text& check_name(int id);

struct FontSizeName {
  const char* name;  // UTF-8, e.g. "小四"
  double points;
};
// Traditional Chinese font-size names in table order.
extern const std::array<FontSizeName, 12> FONT_SIZE_MAP;

// The first name whose points differ from `points` by less than 0.1; "四号" when none does.
const char* font_size_name(double points);

std::set<int> all_checks();

// The roles a paragraph can play, by their key in the settings file.
inline constexpr std::array<const char*, 7> ROLE_KEYS = {"body",     "heading1", "heading2", "heading3",
                                                         "heading4", "table",    "toc"};

// What a tender requires of the paragraphs of one role, as the settings file words it. A field
// left empty is not set by this role: it takes the body's (the body's fonts and size are the
// top-level chinese_font, english_font and font_size). Labels are parsed into types when a
// check run starts (engine/role_rules.h).
struct RoleRequirements {
  std::optional<std::string> chinese_font;
  std::optional<std::string> english_font;
  std::vector<double> font_sizes;              // the sizes allowed, in points ("四号或小四")
  std::optional<std::string> bold;             // "不允许", "允许" or "必须"
  std::optional<std::string> italic;
  std::optional<std::string> underline;
  std::vector<std::string> alignments;         // allowed: "左对齐", "两端对齐", "居中", "右对齐", "分散对齐"
  std::optional<double> first_line_indent;     // characters

  bool empty() const;
  bool operator==(const RoleRequirements& o) const;
  bool operator!=(const RoleRequirements& o) const { return !(*this == o); }
};

// Every option of a run. Textual options are UTF-8 and compared by exact equality.
struct CheckConfig {
  std::set<int> enabled_checks = all_checks();
  std::vector<Text> sensitive_words;
  std::string paper_size = "A4";
  std::string paper_orientation = "仅允许竖向";
  std::string text_color = "黑色";
  std::string blank_page = "不允许";
  std::string chinese_font = "宋体";
  std::string english_font = "Times New Roman";
  double font_size = 14.0;
  std::string punctuation = "中文标点";
  int chart_start_page = 0;
  int chart_end_page = 0;
  double margin_top = 2.5;
  double margin_bottom = 2.0;
  double margin_left = 2.0;
  double margin_right = 2.0;
  std::string line_spacing = "30磅";
  // The anonymity audit, kept apart from the eighteen checks: it runs with them when on.
  bool anonymity_audit = true;

  // Requirements by paragraph role, keyed by ROLE_KEYS; a role without an entry follows the
  // body. Empty: every paragraph is judged by the top-level options, as before roles existed.
  std::map<std::string, RoleRequirements> roles;
  // The rules of checks 10, 15 and 16 that tenders word differently; the defaults are the
  // strictest reading, which these checks always applied.
  std::string paragraph_spacing = "不允许";     // "允许"
  std::string header_footer = "不允许";         // "仅页码", "允许"
  std::string page_number = "不允许";           // "允许", "必须"
  std::string page_number_position = "不限";    // "底端居中", "底端右侧", "底端左侧", "顶端居中", "顶端右侧", "顶端左侧"
  std::string toc_page_numbers = "允许";        // "不允许"
  std::string pictures = "不允许";              // "允许"
  std::string tables = "不允许";                // "允许"
  // Margin members (e.g. "margin_top") that a hand-edited settings file held as whole numbers
  // without a point: messages and the saved file keep them without a point. Not an option.
  std::set<std::string> whole_number_members;

  // True when the roles or any rule of checks 10, 15 and 16 differ from the defaults.
  bool has_own_rules() const;

  bool operator==(const CheckConfig& o) const;
};

// A text option of the settings by its key in the settings file.
struct TextOption {
  const char* key;
  std::string CheckConfig::*field;
};
// The labels and names of CheckConfig by key, in the settings file's order; the last
// kLayoutRuleCount are the rules of checks 10, 15 and 16, which the file holds only where they
// differ from their defaults.
extern const std::array<TextOption, 15> TEXT_OPTIONS;
inline constexpr std::size_t kLayoutRuleCount = 7;
// The field of text option `key`; null for any other key.
std::string CheckConfig::*text_option(std::string_view key);

// One finding. Tens of thousands of them can come from one large document: the check's name is
// the catalogue's own text, not a copy.
struct Violation {
  int check_id = 0;
  int page_number = 0;          // from 1; 0 means not located
  int paragraph_index = -1;     // index in the body paragraph list; -1 when none
  bool is_text_violation = false;
  TextView check_name;          // check_name(check_id): the catalogue's text, valid for the whole run
  Text content;                 // the excerpt shown in the report
  Text description;
  Text keyword;                 // the exact offending text; empty for format findings
  std::string bookmark_name;    // its bookmark in the marked copy; empty when it has none
};

// The result for one document.
struct CheckResult {
  std::string file_name;        // final path component, UTF-8; empty after a stop
  std::vector<Violation> violations;
  int total_pages = 0;
  long long total_chars = 0;

  // Check number to its number of findings, keys in the order of their first finding;
  // only numbers with findings appear.
  std::vector<std::pair<int, int>> summary() const;
  // Number of findings of one check, 0 when it has none.
  int count_of(int check_id) const;
};

}  // namespace trv
