/*
 * Builds and drives the grid of per-role format requirements and the line of document-wide rule
 * boxes below it. The constructor creates one Tk variable per cell, named after the role key and
 * the column, and one per rule, seeded with the default settings' value. apply writes a
 * CheckConfig into those variables, and collect reads them back, parsing sizes, alignments and
 * indents through the role_values functions. Rows follow ROLE_KEYS order, and row 0 is the body,
 * whose two font cells are disabled and point to checks 6 and 7.
 */
#include "app/gui/role_table.h"

#include "app/gui/constants.h"
#include "app/gui/edit_menu.h"
#include "app/gui/role_values.h"
#include "app/gui/styles.h"

namespace trv::gui {

namespace {

// Display names, indexed by the same role number as ROLE_KEYS and roles_; index 0 is the body.
constexpr const char* kRoleNames[] = {"正文", "一级标题", "二级标题", "三级标题", "四级及以下", "表格", "目录"};
// The empty first value means no requirement: optional_of turns it into std::nullopt when
// collected.
const std::vector<std::string> kFormatValues = {"", "不允许", "允许", "必须"};
const std::vector<std::string> kAlignmentValues = {"",     "左对齐", "两端对齐", "居中", "右对齐", "分散对齐",
                                                   "左对齐/两端对齐"};

// string_of and optional_of treat an empty cell and an absent requirement as the same thing, in
// both directions.
std::string string_of(const std::optional<std::string>& value) { return value.value_or(""); }
std::optional<std::string> optional_of(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// The settings' string for rule `key`.
std::string* rule_field(CheckConfig& c, const std::string& key) { return &(c.*text_option(key)); }

}  // namespace

RoleTableView::RoleTableView(Interp& interp, std::string frame) : interp_(interp), frame_(std::move(frame)) {
  const std::string title = frame_ + ".title";
  interp_.call({"label", title, "-text", "按段落角色的要求（空格同正文；正文的字体、字号见第6、7、8项；多个值用“/”分隔）",
                "-font", FONT_9_BOLD, "-foreground", COLOR_TEXT, "-background", COLOR_CARD});
  interp_.call({"grid", title, "-row", "0", "-column", "0", "-columnspan", "9", "-sticky", "w", "-pady",
                TclObj::list({"8", "2"})});
  const char* const heads[] = {"角色", "中文字体", "英文字体", "字号", "加粗", "倾斜", "下划线", "对齐方式", "首行缩进(字符)"};
  // The title sits in row 0 and the nine headings in row 1, across columns 0 to 8; the role rows
  // start at row 2.
  for (int c = 0; c < 9; ++c) {
    const std::string head = frame_ + ".head" + std::to_string(c);
    interp_.call({"label", head, "-text", heads[c], "-font", FONT_9, "-foreground", COLOR_HINT, "-background", COLOR_CARD});
    interp_.call({"grid", head, "-row", "1", "-column", TclObj::from_int(c), "-sticky", "w", "-padx", "2"});
  }

  // Sizes offered: empty, every named size from FONT_SIZE_MAP, then "四号/小四" as a sample of the "/"
  // form; the box stays editable for typed points.
  std::vector<std::string> sizes = {""};
  for (const FontSizeName& row : FONT_SIZE_MAP) sizes.push_back(row.name);
  sizes.push_back("四号/小四");
  std::vector<std::string> chinese = {""}, english = {""};
  chinese.insert(chinese.end(), CHINESE_FONTS.begin(), CHINESE_FONTS.end());
  english.insert(english.end(), ENGLISH_FONTS.begin(), ENGLISH_FONTS.end());

  for (std::size_t role = 0; role < roles_.size(); ++role) {
    const std::string key = ROLE_KEYS[role];
    const std::string row = std::to_string(role + 2);
    RoleVars& v = roles_[role];
    // Each cell's Tk variable is named ::trv::role_<key>_<column name>, so there is one per role
    // and column.
    auto var = [&](const char* what) { return TkVar(interp_, "::trv::role_" + key + "_" + what, ""); };
    v = {var("chinese_font"), var("english_font"), var("sizes"), var("bold"), var("italic"), var("underline"),
         var("alignment"), var("indent")};
    const std::string name = frame_ + "." + key + "_name";
    interp_.call({"label", name, "-text", kRoleNames[role], "-font", FONT_9, "-foreground", COLOR_TEXT, "-background",
                  COLOR_CARD});
    interp_.call({"grid", name, "-row", row, "-column", "0", "-sticky", "w", "-padx", "2"});
    struct Cell {
      const char* what;
      const TkVar* var;
      const std::vector<std::string>* values;
      int width;
      bool editable;
    };
    // Eight cells fill columns 1 to 8 in heading order; a null value list gives a plain entry,
    // used only for the indent. The three format boxes are readonly, so they can hold only
    // kFormatValues.
    const Cell cells[] = {
        {"chinese_font", &v.chinese_font, &chinese, 11, true}, {"english_font", &v.english_font, &english, 13, true},
        {"sizes", &v.sizes, &sizes, 9, true},                   {"bold", &v.bold, &kFormatValues, 5, false},
        {"italic", &v.italic, &kFormatValues, 5, false},        {"underline", &v.underline, &kFormatValues, 5, false},
        {"alignment", &v.alignment, &kAlignmentValues, 13, true}, {"indent", &v.indent, nullptr, 5, true},
    };
    int column = 1;
    for (const Cell& cell : cells) {
      const std::string path = frame_ + "." + key + "_" + cell.what;
      if (cell.values) {
        interp_.call({"ttk::combobox", path, "-textvariable", cell.var->name(), "-values", TclObj::list(*cell.values),
                      "-width", TclObj::from_int(cell.width), "-state", cell.editable ? "normal" : "readonly", "-style",
                      "Normal.TCombobox"});
      } else {
        interp_.call({"ttk::entry", path, "-textvariable", cell.var->name(), "-width", TclObj::from_int(cell.width),
                      "-style", "Normal.TEntry"});
      }
      if (cell.editable) add_right_click_menu(interp_, path);
      // The body's fonts are checks 6 and 7 themselves.
      if (role == 0 && (column == 1 || column == 2)) interp_.call({path, "state", "disabled"});
      interp_.call({"grid", path, "-row", row, "-column", TclObj::from_int(column++), "-sticky", "w", "-padx", "2",
                    "-pady", "1"});
    }
  }

  // The rule boxes start from a default CheckConfig's strings.
  const CheckConfig defaults;
  rules_ = {
      {"paragraph_spacing", "段落间距", {"不允许", "允许"}, {}},
      {"header_footer", "页眉页脚", {"不允许", "仅页码", "允许"}, {}},
      {"page_number", "页码", {"不允许", "允许", "必须"}, {}},
      {"page_number_position", "页码位置", {"不限", "底端居中", "底端右侧", "底端左侧", "顶端居中", "顶端右侧", "顶端左侧"}, {}},
      {"toc_page_numbers", "目录页码", {"允许", "不允许"}, {}},
      {"pictures", "图片", {"不允许", "允许"}, {}},
      {"tables", "表格", {"不允许", "允许"}, {}},
  };
  const std::string line = frame_ + ".rules";
  interp_.call({"frame", line, "-background", COLOR_CARD});
  interp_.call({"grid", line, "-row", TclObj::from_int(static_cast<int>(roles_.size()) + 2), "-column", "0",
                "-columnspan", "9", "-sticky", "w", "-pady", TclObj::list({"6", "0"})});
  // A mutable copy, because rule_field takes a non-const CheckConfig.
  CheckConfig copy = defaults;
  for (RuleVar& rule : rules_) {
    rule.var = TkVar(interp_, std::string("::trv::rule_") + rule.key, *rule_field(copy, rule.key));
    const std::string label = line + "." + rule.key + "_label";
    const std::string box = line + "." + rule.key;
    interp_.call({"label", label, "-text", std::string(rule.label) + "：", "-font", FONT_9, "-foreground", COLOR_TEXT,
                  "-background", COLOR_CARD});
    // Boxes with more than three choices are widened from 7 to 9 characters.
    const int width = rule.values.size() > 3 ? 9 : 7;
    interp_.call({"ttk::combobox", box, "-textvariable", rule.var.name(), "-values", TclObj::list(rule.values), "-width",
                  TclObj::from_int(width), "-state", "readonly", "-style", "Normal.TCombobox"});
    interp_.call({"pack", label, "-side", "left", "-padx", TclObj::list({"6", "0"})});
    interp_.call({"pack", box, "-side", "left"});
  }
}

// A role absent from config.roles shows all of its cells empty. The body's font cells show
// pointers to checks 6 and 7 instead of values, and collect never reads them.
void RoleTableView::apply(const CheckConfig& config) const {
  for (std::size_t role = 0; role < roles_.size(); ++role) {
    const auto it = config.roles.find(ROLE_KEYS[role]);
    const RoleRequirements r = it == config.roles.end() ? RoleRequirements{} : it->second;
    const RoleVars& v = roles_[role];
    v.chinese_font.set(role == 0 ? "见第6项" : string_of(r.chinese_font));
    v.english_font.set(role == 0 ? "见第7项" : string_of(r.english_font));
    v.sizes.set(sizes_text(r.font_sizes));
    v.bold.set(string_of(r.bold));
    v.italic.set(string_of(r.italic));
    v.underline.set(string_of(r.underline));
    v.alignment.set(alignments_text(r.alignments));
    v.indent.set(indent_text(r.first_line_indent));
  }
  CheckConfig copy = config;
  for (const RuleVar& rule : rules_) rule.var.set(*rule_field(copy, rule.key));
}

// Parses every row in order and stops at the first unreadable size or indent, returning a message
// that ends "请改正后再{action}。". config is untouched in that case, since the roles and rules are
// written only after every row has been read.
std::optional<std::string> RoleTableView::collect(CheckConfig& config, const std::string& action) const {
  std::map<std::string, RoleRequirements> roles;
  for (std::size_t role = 0; role < roles_.size(); ++role) {
    const RoleVars& v = roles_[role];
    RoleRequirements r;
    // Row 0's font cells hold the pointer texts set by apply, so the body gets no font requirement
    // here.
    if (role != 0) {
      r.chinese_font = optional_of(v.chinese_font.get());
      r.english_font = optional_of(v.english_font.get());
    }
    const auto sizes = parse_sizes_text(v.sizes.get());
    if (!sizes)
      return std::string("「") + kRoleNames[role] + "」的字号「" + v.sizes.get() +
             "」无法识别（例如 三号、小四、四号/小四 或 10.5），请改正后再" + action + "。";
    r.font_sizes = *sizes;
    r.bold = optional_of(v.bold.get());
    r.italic = optional_of(v.italic.get());
    r.underline = optional_of(v.underline.get());
    r.alignments = parse_alignments_text(v.alignment.get());
    const auto indent = parse_indent_text(v.indent.get());
    if (!indent)
      return std::string("「") + kRoleNames[role] + "」的首行缩进「" + v.indent.get() + "」不是数字，请改正后再" + action + "。";
    r.first_line_indent = *indent;
    // Rows with no requirement at all are left out, so an all-empty table collects into an empty
    // map.
    if (!r.empty()) roles[ROLE_KEYS[role]] = std::move(r);
  }
  config.roles = std::move(roles);
  // Each rule's string is stored exactly as its readonly box shows it.
  for (const RuleVar& rule : rules_) *rule_field(config, rule.key) = rule.var.get();
  return std::nullopt;
}

}  // namespace trv::gui
