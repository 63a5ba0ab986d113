// The check panel of section 2: one row per check, with the parameter widgets of checks 1 to
// 12 and the descriptions of checks 13 to 18, and the greying of switched-off rows.
#include "app/gui/checker_app.h"
#include "app/gui/constants.h"
#include "app/gui/edit_menu.h"
#include "app/gui/styles.h"

namespace trv::gui {

namespace {

// A numbered check with parameters: builder is called on the row's empty params frame to fill it
// with that check's widgets.
struct CheckRow {
  int number;
  const char* label;
  void (CheckerApp::*builder)(const std::string&);
};

// A check without parameters: its row shows only the name and a description.
struct FixedRow {
  int number;
  const char* name;
  const char* description;
};

// Also the source of the default descriptions that refresh_fixed_descriptions puts back on checks
// 13 to 16; row order in the right column follows this order.
const FixedRow kFixedRows[] = {
    {13, "附加格式检查", "默认全文检查（加粗/倾斜/下划线/边框/底纹/带圈字符等）"},
    {14, "文字对齐检查", "默认全文检查（左对齐+首行缩进2字符+段首无空格）"},
    {15, "段落检查", "默认全文检查（段落前后不设空行）"},
    {16, "页眉页脚检查", "默认全文检查（不得设置页眉、页脚、页码）"},
    {17, "编码检查", "默认全文检查（一、/1、/1.1，禁止其他编码形式）"},
    {18, "标题空格检查", "默认全文检查（标题序号与文字之间不得有空格）"},
};

// The rows' vertical padding: small, so that a laptop screen shows most rows without scrolling.
constexpr const char* kRowPad = "1";

}  // namespace

// Lays out the panel's grid: row 0 holds check 1, row 1 a left column with checks 2 to 12 and a
// right column with 13 to 18 and the audit switch, rows 2 and 3 the role requirements. Each row's
// params frame is recorded in param_widgets under its check number, which update_check_states
// walks to grey switched-off rows. check_vars must already hold a variable for every number used,
// as at() throws otherwise.
void CheckerApp::build_check_items() {
  const std::string& panel = check_panel;
  const std::string update = command("update_check_states", [this] { update_check_states(); });

  // Row 0: check 1 with the sensitive-word field across both columns.
  const std::string first = panel + ".r1";
  interp.call({"frame", first, "-background", COLOR_CARD});
  interp.call({"grid", first, "-row", "0", "-column", "0", "-columnspan", "2", "-sticky", "ew", "-pady",
               TclObj::list({"0", "8"})});
  interp.call({"ttk::checkbutton", first + ".check", "-variable", check_vars.at(1).name(), "-style",
               "Normal.TCheckbutton", "-command", update});
  row_label(first + ".label", "1. 敏感词检查", FONT_9_BOLD);
  const std::string params = first + ".params";
  interp.call({"frame", params, "-background", COLOR_CARD});
  interp.call({"pack", first + ".check", "-side", "left"});
  interp.call({"pack", first + ".label", "-side", "left", "-padx", "4"});
  interp.call({"pack", params, "-side", "left", "-fill", "x", "-expand", "1", "-padx", "8"});
  // Only the params frame is recorded, not the check button, so switching check 1 off greys the
  // label and the word field while its own switch stays usable.
  param_widgets[1] = params;
  row_label(params + ".label", "敏感词（空格或分号分隔）：", FONT_9);
  interp.call({"pack", params + ".label", "-side", "left", "-anchor", "n"});
  // A classic text widget: set_widget_state greys it through configure -state, as its class is
  // excluded from the themed branch.
  sensitive_text = params + ".words";
  interp.call({"text", sensitive_text, "-height", "2", "-width", "50", "-font", FONT_9, "-foreground",
               COLOR_TEXT, "-background", "white", "-relief", "solid", "-borderwidth", "1", "-wrap", "word",
               "-undo", "1"});
  interp.call({"pack", sensitive_text, "-side", "left", "-fill", "x", "-expand", "1", "-padx", "4"});
  add_right_click_menu(interp, sensitive_text);

  // Row 1: the two columns.
  const std::string left = panel + ".left";
  const std::string right = panel + ".right";
  interp.call({"frame", left, "-background", COLOR_CARD});
  interp.call({"frame", right, "-background", COLOR_CARD});
  interp.call({"grid", left, "-row", "1", "-column", "0", "-sticky", "nw", "-padx", TclObj::list({"0", "12"})});
  interp.call({"grid", right, "-row", "1", "-column", "1", "-sticky", "nw", "-padx", TclObj::list({"20", "0"})});

  const CheckRow kRows[] = {
      {2, "版面检查", &CheckerApp::build_paper_widgets},
      {3, "纸张方向检查", &CheckerApp::build_paper_orientation_widgets},
      {4, "颜色检查", &CheckerApp::build_color_widgets},
      {5, "空白页检查", &CheckerApp::build_blank_widgets},
      {6, "中文标题/正文字体", &CheckerApp::build_chinese_font_widgets},
      {7, "英文及数字字体", &CheckerApp::build_english_font_widgets},
      {8, "字号检查", &CheckerApp::build_font_size_widgets},
      {9, "标点符号检查", &CheckerApp::build_punctuation_widgets},
      {10, "图表位置检查", &CheckerApp::build_chart_widgets},
      {11, "页边距检查(cm)", &CheckerApp::build_margin_widgets},
      {12, "行距检查", &CheckerApp::build_line_spacing_widgets},
  };
  // Rows restart at 0 in each column; after the six fixed rows the audit row takes row 6.
  int row = 0;
  for (const auto& r : kRows) add_check_row(left, row++, r.number, r.label, r.builder);
  row = 0;
  for (const auto& r : kFixedRows) add_fixed_check_row(right, row++, r.number, r.name, r.description);
  build_audit_row(right, row);

  // Rows 2 and 3: the requirements by role, across both columns, folded away until asked for
  // (or until the settings hold some), so that the checks' rows keep their room.
  const std::string bar = panel + ".roles_bar";
  interp.call({"frame", bar, "-background", COLOR_CARD});
  interp.call({"grid", bar, "-row", "2", "-column", "0", "-columnspan", "2", "-sticky", "w", "-pady",
               TclObj::list({"6", "0"})});
  role_toggle = bar + ".toggle";
  interp.call({"ttk::button", role_toggle, "-style", "Secondary.TButton", "-command",
               command("toggle_role_table", [this] { show_role_table(!role_table_shown); })});
  interp.call({"label", bar + ".hint", "-text", "标题、表格、目录与正文要求不同，或允许页码、图表时使用", "-foreground",
               COLOR_HINT, "-background", COLOR_CARD, "-font", FONT_9});
  interp.call({"pack", role_toggle, "-side", "left"});
  interp.call({"pack", bar + ".hint", "-side", "left", "-padx", "8"});
  const std::string roles = panel + ".roles";
  interp.call({"frame", roles, "-background", COLOR_CARD});
  // The table is made hidden; show_role_table(false) then sets the toggle's text and the
  // descriptions, which needs the rows for 13 to 16 to exist in param_widgets, so this stays after
  // the loops above.
  role_table = std::make_unique<RoleTableView>(interp, roles);
  show_role_table(false);
}

// grid remove hides the table without destroying it, so what it holds survives folding; each call
// also rewrites the fixed rows' descriptions to match.
void CheckerApp::show_role_table(bool shown) {
  role_table_shown = shown;
  interp.call({role_toggle, "configure", "-text", shown ? "收起按段落角色的要求" : "按段落角色的要求…"});
  if (shown) {
    interp.call({"grid", role_table->frame(), "-row", "3", "-column", "0", "-columnspan", "2", "-sticky", "w"});
  } else {
    interp.call({"grid", "remove", role_table->frame()});
  }
  refresh_fixed_descriptions();
}

void CheckerApp::refresh_fixed_descriptions() {
  // Where the table holds rules of its own (or is open to be filled), the rows it governs say
  // so instead of naming the defaults.
  CheckConfig rules;
  // collect fills a blank CheckConfig from the table; a closed table counts as holding rules only
  // when collect returns false and the result has rules of its own.
  const bool own = role_table_shown || (!role_table->collect(rules, "") && rules.has_own_rules());
  for (const auto& r : kFixedRows) {
    // Only checks 13 to 16 are governed by the table; 17 and 18 keep their descriptions.
    if (r.number < 13 || r.number > 16) continue;
    // The container recorded by add_fixed_check_row; its .description label was made there.
    const std::string label = param_widgets.at(r.number) + ".description";
    interp.call({label, "configure", "-text", own ? "按下方「按段落角色的要求」及版式要求检查" : r.description});
  }
}

// Paths come from the column and number, e.g. check 5 in the left column gives {column}.check5,
// .label5 and .params5 in grid columns 0, 1 and 2. The builder runs last, once the params frame
// exists and is recorded, so it packs its widgets into that frame.
void CheckerApp::add_check_row(const std::string& column, int row, int number, const std::string& label,
                                Builder builder) {
  const std::string n = std::to_string(number);
  const std::string check = column + ".check" + n;
  const std::string name = column + ".label" + n;
  const std::string params = column + ".params" + n;
  interp.call({"ttk::checkbutton", check, "-variable", check_vars.at(number).name(), "-style",
               "Normal.TCheckbutton", "-command", "::trv::app::update_check_states"});
  interp.call({"grid", check, "-row", TclObj::from_int(row), "-column", "0", "-sticky", "w", "-pady", kRowPad});
  row_label(name, n + ". " + label, FONT_9_BOLD);
  interp.call({"grid", name, "-row", TclObj::from_int(row), "-column", "1", "-sticky", "w", "-padx", "4",
               "-pady", kRowPad});
  interp.call({"frame", params, "-background", COLOR_CARD});
  interp.call({"grid", params, "-row", TclObj::from_int(row), "-column", "2", "-sticky", "w", "-padx", "4",
               "-pady", kRowPad});
  param_widgets[number] = params;
  (this->*builder)(params);
}

// The whole container, name and description together, is recorded in param_widgets, so switching
// the check off greys both labels; the container spans columns 1 and 2 as there are no parameters.
void CheckerApp::add_fixed_check_row(const std::string& column, int row, int number, const std::string& name,
                                      const std::string& description) {
  const std::string n = std::to_string(number);
  const std::string check = column + ".check" + n;
  const std::string container = column + ".params" + n;
  interp.call({"ttk::checkbutton", check, "-variable", check_vars.at(number).name(), "-style",
               "Normal.TCheckbutton", "-command", "::trv::app::update_check_states"});
  interp.call({"grid", check, "-row", TclObj::from_int(row), "-column", "0", "-sticky", "w", "-pady", kRowPad});
  interp.call({"frame", container, "-background", COLOR_CARD});
  interp.call({"grid", container, "-row", TclObj::from_int(row), "-column", "1", "-columnspan", "2", "-sticky",
               "w", "-pady", "2"});
  param_widgets[number] = container;
  row_label(container + ".name", n + ". " + name, FONT_9_BOLD);
  interp.call({"label", container + ".description", "-text", description, "-foreground", COLOR_HINT,
               "-background", COLOR_CARD, "-font", FONT_9, "-wraplength", "260", "-justify", "left"});
  interp.call({"pack", container + ".name", "-side", "left", "-padx", "4", "-pady", "1"});
  interp.call({"pack", container + ".description", "-side", "left", "-padx", "4", "-pady", "1"});
}

void CheckerApp::row_label(const std::string& path, const std::string& text, const char* font) {
  interp.call({"label", path, "-text", text, "-font", font, "-foreground", COLOR_TEXT, "-background",
               COLOR_CARD});
}

// The value is also the button's text, so the variable holds the shown Chinese wording;
// toggle_paper_other compares var_paper against that same text. An empty command adds no -command
// option.
void CheckerApp::radio(const std::string& path, const TkVar& var, const std::string& value,
                        const std::string& command) {
  std::vector<TclObj> words{"ttk::radiobutton", path, "-text", value, "-value", value, "-variable", var.name(),
                            "-style", "Normal.TRadiobutton"};
  if (!command.empty()) {
    words.emplace_back("-command");
    words.emplace_back(command);
  }
  interp.call(words);
  interp.call({"pack", path, "-side", "left", "-padx", "4"});
}

// Readonly, so the variable only takes one of the listed values from the user.
void CheckerApp::combo(const std::string& path, const TkVar& var, const std::vector<std::string>& values,
                        int width) {
  interp.call({"ttk::combobox", path, "-textvariable", var.name(), "-values", TclObj::list(values), "-width",
               TclObj::from_int(width), "-state", "readonly", "-style", "Normal.TCombobox"});
  interp.call({"pack", path, "-side", "left", "-padx", "4"});
}

// Unlike radio and combo, leaves packing to the caller, which places the field among its labels
// or, for the custom line spacing, packs it only when needed.
void CheckerApp::entry(const std::string& path, const TkVar& var, int width) {
  interp.call({"ttk::entry", path, "-textvariable", var.name(), "-width", TclObj::from_int(width), "-style",
               "Normal.TEntry"});
  add_right_click_menu(interp, path);
}

// Both radios re-run toggle_paper_other; the closing call sets the size list's first state from
// var_paper, and it works because paper_other_combo is set just before.
void CheckerApp::build_paper_widgets(const std::string& params) {
  const std::string toggle = command("toggle_paper_other", [this] { toggle_paper_other(); });
  radio(params + ".a4", var_paper, "A4", toggle);
  radio(params + ".other", var_paper, "允许其他", toggle);
  paper_other_combo = params + ".size";
  combo(*paper_other_combo, var_paper_other, PAPER_SIZE_OPTIONS, 8);
  toggle_paper_other();
}

void CheckerApp::build_paper_orientation_widgets(const std::string& params) {
  radio(params + ".portrait", var_paper_orientation, "仅允许竖向");
  radio(params + ".landscape", var_paper_orientation, "允许存在横向");
}

void CheckerApp::build_color_widgets(const std::string& params) {
  radio(params + ".black", var_color, "黑色");
  radio(params + ".other", var_color, "允许其他颜色");
}

void CheckerApp::build_blank_widgets(const std::string& params) {
  radio(params + ".no", var_blank, "不允许");
  radio(params + ".yes", var_blank, "允许");
}

void CheckerApp::build_chinese_font_widgets(const std::string& params) {
  combo(params + ".font", var_chinese_font, CHINESE_FONTS, 12);
}

void CheckerApp::build_english_font_widgets(const std::string& params) {
  combo(params + ".font", var_english_font, ENGLISH_FONTS, 16);
}

void CheckerApp::build_font_size_widgets(const std::string& params) {
  row_label(params + ".label", "字号：", FONT_9);
  interp.call({"pack", params + ".label", "-side", "left"});
  combo(params + ".size", var_font_size, FONT_SIZE_OPTIONS, 12);
}

void CheckerApp::build_punctuation_widgets(const std::string& params) {
  radio(params + ".chinese", var_punctuation, "中文标点");
  radio(params + ".other", var_punctuation, "允许其他");
}

void CheckerApp::build_chart_widgets(const std::string& params) {
  row_label(params + ".start_label", "正文起始页", FONT_9);
  entry(params + ".start", var_chart_start, 5);
  row_label(params + ".end_label", "结束页", FONT_9);
  entry(params + ".end", var_chart_end, 5);
  interp.call({"label", params + ".hint", "-text", "（留空检查全文）", "-foreground", COLOR_HINT, "-background",
               COLOR_CARD, "-font", FONT_9});
  interp.call({"pack", params + ".start_label", "-side", "left"});
  interp.call({"pack", params + ".start", "-side", "left", "-padx", "3"});
  interp.call({"pack", params + ".end_label", "-side", "left", "-padx", TclObj::list({"8", "0"})});
  interp.call({"pack", params + ".end", "-side", "left", "-padx", "3"});
  interp.call({"pack", params + ".hint", "-side", "left", "-padx", "8"});
}

void CheckerApp::build_margin_widgets(const std::string& params) {
  struct Margin {
    const char* name;
    const char* label;
    const TkVar* var;
  };
  const Margin kMargins[] = {
      {"top", "上", &var_margin_top},
      {"bottom", "下", &var_margin_bottom},
      {"left", "左", &var_margin_left},
      {"right", "右", &var_margin_right},
  };
  for (const auto& m : kMargins) {
    const std::string label = params + "." + m.name + "_label";
    const std::string field = params + "." + m.name;
    row_label(label, m.label, FONT_9);
    entry(field, *m.var, 5);
    interp.call({"pack", label, "-side", "left"});
    interp.call({"pack", field, "-side", "left", "-padx", TclObj::list({"2", "8"})});
  }
}

// The selection is caught through the virtual event; setting var_line_spacing from code fires no
// event, so the custom field follows only once toggle_line_spacing_custom is called.
void CheckerApp::build_line_spacing_widgets(const std::string& params) {
  const std::string combo = params + ".spacing";
  interp.call({"ttk::combobox", combo, "-textvariable", var_line_spacing.name(), "-values",
               TclObj::list(LINE_SPACING_OPTIONS), "-width", "10", "-state", "readonly", "-style",
               "Normal.TCombobox"});
  interp.call({"pack", combo, "-side", "left", "-padx", "4"});
  interp.call({"bind", combo, "<<ComboboxSelected>>",
               command("toggle_line_spacing_custom", [this] { toggle_line_spacing_custom(); })});

  // The custom frame is always packed; its points field and unit label are created unpacked and
  // shown only by toggle_line_spacing_custom.
  line_spacing_custom_frame = params + ".custom";
  interp.call({"frame", *line_spacing_custom_frame, "-background", COLOR_CARD});
  interp.call({"pack", *line_spacing_custom_frame, "-side", "left", "-padx", "4"});
  entry(*line_spacing_custom_frame + ".points", var_line_spacing_custom, 6);
  row_label(*line_spacing_custom_frame + ".unit", "磅", FONT_9);
  toggle_line_spacing_custom();
}

// Returns quietly when called before the paper widgets exist. With "A4" chosen the size list is
// disabled, and set_widget_state keeps it so.
void CheckerApp::toggle_paper_other() {
  if (!paper_other_combo) return;
  const bool other = var_paper.get() == "允许其他";
  interp.call({*paper_other_combo, "configure", "-state", other ? "readonly" : "disabled"});
}

void CheckerApp::toggle_line_spacing_custom() {
  if (!line_spacing_custom_frame) return;
  const std::string entry = *line_spacing_custom_frame + ".points";
  const std::string unit = *line_spacing_custom_frame + ".unit";
  // Only the "其他磅数" choice shows the points field and its unit; every other choice forgets both,
  // keeping what was typed.
  if (var_line_spacing.get() == "其他磅数") {
    interp.call({"pack", entry, "-side", "left"});
    interp.call({"pack", unit, "-side", "left", "-padx", "2"});
  } else {
    interp.call({"pack", "forget", entry, unit});
  }
}

// Sets every check's variable first and greys or ungreys the rows once at the end.
void CheckerApp::set_all_checks(bool value) {
  for (const auto& [number, var] : check_vars) var.set(value);
  update_check_states();
}

// Rows without an entry in param_widgets, such as the audit row, are not touched here.
void CheckerApp::update_check_states() {
  for (const auto& [number, container] : param_widgets) {
    set_widget_state(container, check_vars.at(number).get());
  }
}

// Applies the state to the widget and then, depth first, to each of its children, so a row's frame
// greys all its radios, entries and labels.
void CheckerApp::set_widget_state(const std::string& widget, bool enabled) {
  const std::string cls = interp.call({"winfo", "class", widget});
  if (cls == "TCombobox") {
    // The paper size list stays disabled while check 2 is on but "允许其他" is not chosen; every other
    // combobox follows enabled.
    const bool readonly = enabled && !(paper_other_combo && widget == *paper_other_combo &&
                                       var_paper.get() != "允许其他");
    interp.call({widget, "configure", "-state", readonly ? "readonly" : "disabled"});
  } else if (cls.size() > 1 && cls[0] == 'T' && cls != "Text" && cls != "Toplevel") {
    // Themed widgets keep their state as flags; frames among them accept the call as well.
    interp.try_call({widget, "state", enabled ? "!disabled" : "disabled"});
  } else {
    // Classic widgets with a -state option; containers have none and are passed over.
    interp.try_call({widget, "configure", "-state", enabled ? "normal" : "disabled"});
  }
  for (const auto& child : interp.split_list(interp.call({"winfo", "children", widget}))) {
    set_widget_state(child, enabled);
  }
}

}  // namespace trv::gui
