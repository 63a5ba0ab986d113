// The shared vocabulary of the system: the catalogue of the eighteen checks, the options of a
// run, one finding and the result of checking one document.
#pragma once

#include <array>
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
  // Margin members (e.g. "margin_top") that a hand-edited settings file held as whole numbers
  // without a point: messages and the saved file keep them without a point. Not an option.
  std::set<std::string> whole_number_members;

  bool operator==(const CheckConfig& o) const;
};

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
