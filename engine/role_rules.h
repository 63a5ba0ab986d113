// What the checks require of a paragraph by its role (body, heading by level, table, table of
// contents), and the tender's rules for paragraph spacing, headers, footers, page numbers,
// pictures and tables: read once from the settings' labels when a run starts.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "docx/text.h"
#include "engine/check_model.h"

namespace trv {

// In the order of ROLE_KEYS.
enum class Role { body, heading1, heading2, heading3, heading4, table, toc };
inline constexpr std::size_t kRoleCount = ROLE_KEYS.size();

enum class FormatRule { forbidden, allowed, required };

// A set of alignments, one bit each.
enum AlignmentBit : unsigned {
  kAlignLeft = 1u << 0,
  kAlignCenter = 1u << 1,
  kAlignRight = 1u << 2,
  kAlignJustify = 1u << 3,
  kAlignDistribute = 1u << 4,
};

// The complete requirements of one role, the body's filled in where the role sets nothing.
struct RoleRules {
  Text label;             // heads the descriptions of its findings: "", "一级标题", "表格内", "目录"
  bool own = false;       // the settings name this role
  Text chinese_font;
  Text english_font;
  std::vector<double> sizes;    // allowed sizes in points; empty: sizes are not judged
  Text size_requirement;        // "磅，要求14磅（四号）", "磅，要求10.5或12磅（五号/小四）"
  FormatRule bold = FormatRule::forbidden;
  FormatRule italic = FormatRule::forbidden;
  FormatRule underline = FormatRule::forbidden;
  unsigned alignments = kAlignLeft;
  std::string alignment_requirement = "左对齐";  // "左对齐或两端对齐"
  // The alignment judged is the one the paragraph is laid out with (its own, else its style's);
  // false: only an alignment the paragraph sets itself is judged, against left.
  bool alignment_through_style = false;
  std::optional<int> first_line_indent = 200;   // hundredths of a character; absent: not judged

  // True when `points` is within half a point of an allowed size, or sizes are not judged.
  bool size_allowed(double points) const;
};

struct RoleTable {
  std::array<RoleRules, kRoleCount> roles;
  // The settings name roles: paragraphs must be told apart, headings' findings are labelled,
  // and alignment is read through the paragraph style.
  bool in_use = false;
  // Some heading level has its own sizes: headings are judged by level instead of being left
  // out of the size check.
  bool heading_sizes = false;

  const RoleRules& of(Role role) const { return roles[static_cast<std::size_t>(role)]; }
};

enum class HeaderFooterRule { none, page_number_only, any };
enum class PageNumberRule { forbidden, allowed, required };
enum class PagePlace { any, bottom_center, bottom_right, bottom_left, top_center, top_right, top_left };

struct LayoutRules {
  bool paragraph_spacing_allowed = false;
  HeaderFooterRule header_footer = HeaderFooterRule::none;
  PageNumberRule page_number = PageNumberRule::forbidden;
  PagePlace page_number_place = PagePlace::any;
  bool toc_page_numbers_allowed = true;
  bool pictures_allowed = false;
  bool tables_allowed = false;
};

// Throw trv::Error naming the setting and the labels allowed when a label is unknown; a role's
// labels are read only when its checks are on.
RoleTable parse_role_rules(const CheckConfig& config);
LayoutRules parse_layout_rules(const CheckConfig& config);

// The alignment bit of a w:jc value ("left", "both", "start" …); 0 for values outside the five.
unsigned alignment_bit(std::string_view jc);
// "居中", "两端对齐" … for a bit; "左对齐" for anything unknown.
const char* alignment_name(unsigned bit);
// The words a finding uses for a place: "页面底端居中".
const char* page_place_name(PagePlace place);

// A size in points as the messages write it: 12 "12", 10.5 "10.5".
std::string points_text(double points);

}  // namespace trv
