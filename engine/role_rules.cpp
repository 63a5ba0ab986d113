/*
 * Turns the check settings into per-role rules and layout rules, and words sizes, alignments and
 * page places for messages. parse_role_rules fills the body's rules from the top-level font
 * settings and the body's own requirements, then copies them into each other role before
 * overlaying that role's own. Every label goes through parse_label, so an unknown label throws
 * trv::Error naming the option; format, alignment and layout labels are read only when their check
 * is enabled.
 */
#include "engine/role_rules.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/option_labels.h"

namespace trv {

namespace {

// Both are indexed by Role value: kRoleLabels gives each role's shown label (empty for body text),
// kRoleNames begins option names in error messages.
constexpr const char* kRoleLabels[kRoleCount] = {"", "一级标题", "二级标题", "三级标题", "四级及以下标题", "表格内", "目录"};
constexpr const char* kRoleNames[kRoleCount] = {"正文", "一级标题", "二级标题", "三级标题", "四级及以下标题", "表格", "目录"};

const std::array<std::pair<const char*, FormatRule>, 3> kFormatRules = {
    {{"不允许", FormatRule::forbidden}, {"允许", FormatRule::allowed}, {"必须", FormatRule::required}}};

const std::array<std::pair<const char*, unsigned>, 5> kAlignments = {{{"左对齐", kAlignLeft},
                                                                      {"两端对齐", kAlignJustify},
                                                                      {"居中", kAlignCenter},
                                                                      {"右对齐", kAlignRight},
                                                                      {"分散对齐", kAlignDistribute}}};

const std::array<std::pair<const char*, bool>, 2> kAllowed = {{{"不允许", false}, {"允许", true}}};

// A whole number of points, ties to even: 14 for 14.5, 12 for 11.5, 10 for 10.5. The body's
// one size has always been worded so.
std::string whole_points(double points) {
  // The fraction decides: above .5 rounds up, exactly .5 rounds up only from an odd whole number.
  double whole = std::floor(points);
  const double fraction = points - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f", whole + 0.0);  // + 0.0 turns -0 into 0
  return buffer;
}

// "磅，要求10.5或12磅（五号/小四）": every allowed size as written, with its traditional name.
Text sizes_requirement(const std::vector<double>& sizes) {
  // Example: {10.5, 12} gives "10.5或12", with the two names joined by "/". Only called with a
  // non-empty list.
  std::string points, names;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    points += (i ? "或" : "") + points_text(sizes[i]);
    names += (i ? "/" : "") + std::string(font_size_name(sizes[i]));
  }
  return T("磅，要求" + points + "磅（" + names + "）");
}

std::string role_option(std::size_t role, const char* what) { return std::string(kRoleNames[role]) + what; }

}  // namespace

bool RoleRules::size_allowed(double points) const {
  // No sizes means no size rule. Otherwise a size within 0.5 pt of an allowed one passes: with 12
  // allowed, 12.5 passes and 12.6 fails.
  if (sizes.empty()) return true;
  for (double size : sizes)
    if (std::fabs(points - size) <= 0.5) return true;
  return false;
}

std::string points_text(double points) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", points);
  // Two decimals, then trailing zeros and a bare point are dropped: 10.50 gives "10.5", 12.00
  // gives "12", and a tiny negative printed as "-0.00" ends as "0".
  std::string text = buffer;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

unsigned alignment_bit(std::string_view jc) {
  if (jc == "left" || jc == "start") return kAlignLeft;
  if (jc == "center") return kAlignCenter;
  if (jc == "right" || jc == "end") return kAlignRight;
  if (jc == "both" || jc == "justify") return kAlignJustify;
  if (jc == "distribute") return kAlignDistribute;
  // Any other value, the empty one included, sets no bit.
  return 0;
}

const char* alignment_name(unsigned bit) {
  for (const auto& [label, value] : kAlignments)
    if (value == bit) return label;
  // Only a single bit has a label; zero or a combination of bits reads as 左对齐.
  return "左对齐";
}

const char* page_place_name(PagePlace place) {
  switch (place) {
    case PagePlace::bottom_center: return "页面底端居中";
    case PagePlace::bottom_right: return "页面底端右侧";
    case PagePlace::bottom_left: return "页面底端左侧";
    case PagePlace::top_center: return "页面顶端居中";
    case PagePlace::top_right: return "页面顶端右侧";
    case PagePlace::top_left: return "页面顶端左侧";
    case PagePlace::any: break;
  }
  // PagePlace::any, and any value outside the listed cases, reads as 任意位置.
  return "任意位置";
}

RoleTable parse_role_rules(const CheckConfig& config) {
  const auto enabled = [&](int check_id) { return config.enabled_checks.count(check_id) != 0; };
  RoleTable table;
  // in_use is set when any role, body included, has requirements of its own; it decides labels and
  // alignment_through_style below.
  for (const auto& [key, requirements] : config.roles)
    if (!requirements.empty()) table.in_use = true;

  auto own_requirements = [&](std::size_t role) -> const RoleRequirements* {
    const auto it = config.roles.find(ROLE_KEYS[role]);
    // Null for a role with no entry or an empty one, so an empty entry counts as none.
    return it == config.roles.end() || it->second.empty() ? nullptr : &it->second;
  };

  // The body first: every other role starts from it.
  RoleRules& body = table.roles[0];
  body.chinese_font = from_utf8(config.chinese_font);
  body.english_font = from_utf8(config.english_font);
  body.sizes = {config.font_size};
  // The body's single size is worded through whole_points, so 10.5 prints as 10 here, while a
  // role's own sizes keep 10.5 through points_text.
  body.size_requirement = T("磅，要求" + whole_points(config.font_size) + "磅（" + font_size_name(config.font_size) + "）");

  for (std::size_t role = 0; role < kRoleCount; ++role) {
    RoleRules& rules = table.roles[role];
    if (role != 0) {
      // Role 0 is handled first in this loop, so the copy carries the body's own requirements into
      // every other role too.
      rules = body;
      // Headings were never held to the body's size: a level is judged only by sizes of its own.
      if (role >= static_cast<std::size_t>(Role::heading1) && role <= static_cast<std::size_t>(Role::heading4)) {
        // With sizes empty, size_allowed accepts any size unless the heading's own sizes are set
        // below.
        rules.sizes.clear();
        rules.size_requirement.clear();
      }
    }
    // The table role always carries its label; the others only when some role has requirements of
    // its own.
    rules.label = role == static_cast<std::size_t>(Role::table) || table.in_use ? T(kRoleLabels[role]) : Text();
    // Table cells keep their own reading unless the table role names alignments: a body set to
    // 两端对齐 says nothing of a table's cells.
    if (role == static_cast<std::size_t>(Role::table)) {
      rules.alignments = kAlignLeft;
      rules.alignment_requirement = "左对齐";
      rules.alignment_through_style = false;
    } else {
      rules.alignment_through_style = table.in_use;
    }
    const RoleRequirements* own = own_requirements(role);
    rules.own = own != nullptr;
    if (!own) continue;
    if (own->chinese_font) rules.chinese_font = from_utf8(*own->chinese_font);
    if (own->english_font) rules.english_font = from_utf8(*own->english_font);
    if (!own->font_sizes.empty()) {
      rules.sizes = own->font_sizes;
      rules.size_requirement = sizes_requirement(own->font_sizes);
      if (role >= static_cast<std::size_t>(Role::heading1) && role <= static_cast<std::size_t>(Role::heading4))
        table.heading_sizes = true;
    }
    if (enabled(13)) {
      // Read only while check 13 is enabled; otherwise these labels are not checked and the copied
      // values stay.
      if (own->bold) rules.bold = parse_label(role_option(role, "加粗"), *own->bold, kFormatRules);
      if (own->italic) rules.italic = parse_label(role_option(role, "倾斜"), *own->italic, kFormatRules);
      if (own->underline) rules.underline = parse_label(role_option(role, "下划线"), *own->underline, kFormatRules);
    }
    if (enabled(14) && !own->alignments.empty()) {
      rules.alignments = 0;
      rules.alignment_requirement.clear();
      for (const std::string& label : own->alignments) {
        const unsigned bit = parse_label(role_option(role, "对齐方式"), label, kAlignments);
        // A repeated label adds nothing: {"居中", "居中", "左对齐"} sets center and left and gives the
        // text "居中或左对齐".
        if (rules.alignments & bit) continue;
        rules.alignments |= bit;
        rules.alignment_requirement += (rules.alignment_requirement.empty() ? "" : "或") + label;
      }
      rules.alignment_through_style = true;
    }
    if (own->first_line_indent) {
      // Characters are stored as rounded hundredths, so 2.5 gives 250. The 0 to 100 range is
      // enforced only while check 14 is enabled.
      const double hundredths = *own->first_line_indent * 100.0;
      if (enabled(14) && !(std::isfinite(hundredths) && hundredths >= 0 && hundredths <= 10000))
        throw Error(role_option(role, "首行缩进") + "的设置「" + points_text(*own->first_line_indent) +
                    "」无法识别：应为0到100之间的字符数；请在窗口中重新填写并保存设置");
      rules.first_line_indent = static_cast<int>(std::lround(hundredths));
    }
  }
  return table;
}

LayoutRules parse_layout_rules(const CheckConfig& config) {
  static const std::array<std::pair<const char*, HeaderFooterRule>, 3> kHeaderFooter = {
      {{"不允许", HeaderFooterRule::none}, {"仅页码", HeaderFooterRule::page_number_only}, {"允许", HeaderFooterRule::any}}};
  static const std::array<std::pair<const char*, PageNumberRule>, 3> kPageNumber = {
      {{"不允许", PageNumberRule::forbidden}, {"允许", PageNumberRule::allowed}, {"必须", PageNumberRule::required}}};
  static const std::array<std::pair<const char*, PagePlace>, 7> kPlaces = {{{"不限", PagePlace::any},
                                                                           {"底端居中", PagePlace::bottom_center},
                                                                           {"底端右侧", PagePlace::bottom_right},
                                                                           {"底端左侧", PagePlace::bottom_left},
                                                                           {"顶端居中", PagePlace::top_center},
                                                                           {"顶端右侧", PagePlace::top_right},
                                                                           {"顶端左侧", PagePlace::top_left}}};
  const auto enabled = [&](int check_id) { return config.enabled_checks.count(check_id) != 0; };
  // Options of a check that is not enabled are not parsed and keep LayoutRules' defaults.
  LayoutRules rules;
  if (enabled(10)) {
    rules.pictures_allowed = parse_label("图片", config.pictures, kAllowed);
    rules.tables_allowed = parse_label("表格", config.tables, kAllowed);
  }
  if (enabled(15)) rules.paragraph_spacing_allowed = parse_label("段落间距", config.paragraph_spacing, kAllowed);
  if (enabled(16)) {
    rules.header_footer = parse_label("页眉页脚", config.header_footer, kHeaderFooter);
    rules.page_number = parse_label("页码", config.page_number, kPageNumber);
    rules.page_number_place = parse_label("页码位置", config.page_number_position, kPlaces);
    rules.toc_page_numbers_allowed = parse_label("目录页码", config.toc_page_numbers, kAllowed);
  }
  return rules;
}

}  // namespace trv
