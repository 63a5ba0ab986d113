// The options mapping: the check panel's widgets gathered into a CheckConfig and a record
// applied back to them, and the two configuration buttons of the bottom bar.
#include "app/core/config.h"
#include "app/gui/checker_app.h"
#include "app/gui/constants.h"
#include "app/gui/option_values.h"

namespace trv::gui {

// Reads every widget into a fresh CheckConfig; the enabled set is rebuilt only from the check
// variables that are on. The text parsers fall back to defaults instead of failing, so callers run
// unreadable_value first.
CheckConfig CheckerApp::collect_config() {
  CheckConfig config;
  config.enabled_checks.clear();
  for (const auto& [number, var] : check_vars) {
    if (var.get()) config.enabled_checks.insert(number);
  }
  config.sensitive_words = parse_sensitive_words(interp.call({sensitive_text, "get", "1.0", "end"}));
  // Only the "允许其他" choice keeps the typed size; every other choice is saved as "A4", which
  // apply_config reads back the same way.
  config.paper_size = var_paper.get() == "允许其他" ? var_paper_other.get() : "A4";
  config.paper_orientation = var_paper_orientation.get();
  config.text_color = var_color.get();
  config.blank_page = var_blank.get();
  config.chinese_font = var_chinese_font.get();
  config.english_font = var_english_font.get();
  config.font_size = parse_font_size(var_font_size.get());
  config.punctuation = var_punctuation.get();
  config.chart_start_page = parse_page_number(var_chart_start.get());
  config.chart_end_page = parse_page_number(var_chart_end.get());
  // An unreadable margin becomes 2.5 cm at the top and 2.0 cm on the other three sides.
  config.margin_top = parse_margin(var_margin_top.get(), 2.5);
  config.margin_bottom = parse_margin(var_margin_bottom.get(), 2.0);
  config.margin_left = parse_margin(var_margin_left.get(), 2.0);
  config.margin_right = parse_margin(var_margin_right.get(), 2.0);
  config.line_spacing = collect_line_spacing(var_line_spacing.get(), var_line_spacing_custom.get());
  config.anonymity_audit = var_anonymity_audit.get();
  // A cell that cannot be read was named by unreadable_value before anything was saved or run.
  if (role_table) (void)role_table->collect(config, "");
  return config;
}

// The first refusal wins: the typed values of checks 10, 11 and 12 in that order, then the role
// table's cells, collected into a scratch config so the real settings are not touched.
// std::nullopt when everything reads or there is no role table.
std::optional<std::string> CheckerApp::unreadable_value(const std::string& action) {
  // Only the values of enabled checks matter; a switched-off row may hold anything.
  std::vector<TypedValue> values;
  auto enabled = [&](int number) { return check_vars.at(number).get(); };
  if (enabled(10)) {
    values.push_back({"图表位置检查的正文起始页", var_chart_start.get(), true});
    values.push_back({"图表位置检查的结束页", var_chart_end.get(), true});
  }
  if (enabled(11)) {
    values.push_back({"页边距（上）", var_margin_top.get()});
    values.push_back({"页边距（下）", var_margin_bottom.get()});
    values.push_back({"页边距（左）", var_margin_left.get()});
    values.push_back({"页边距（右）", var_margin_right.get()});
  }
  // The custom points matter only while "其他磅数" is chosen; collect_line_spacing ignores the entry
  // for every other choice.
  if (enabled(12) && var_line_spacing.get() == "其他磅数")
    values.push_back({"行距检查的磅数", var_line_spacing_custom.get()});
  if (auto message = unreadable_value_message(values, action)) return message;
  CheckConfig scratch;
  return role_table ? role_table->collect(scratch, action) : std::nullopt;
}

// Older check sets are renumbered before use: {1, 3, 17} becomes {1, 3, 4, 18}, with 3 as the
// added paper-orientation check.
void CheckerApp::apply_config(const CheckConfig& config) {
  const std::set<int> enabled = renumber_older_checks(config.enabled_checks);
  for (const auto& [number, var] : check_vars) var.set(enabled.count(number) != 0);

  // A disabled text widget ignores insert and delete: open it for the change, then restore it.
  const std::string state = interp.call({sensitive_text, "cget", "-state"});
  interp.call({sensitive_text, "configure", "-state", "normal"});
  interp.call({sensitive_text, "delete", "1.0", "end"});
  interp.call({sensitive_text, "insert", "1.0", join_sensitive_words(config.sensitive_words)});
  interp.call({sensitive_text, "configure", "-state", state});

  if (config.paper_size == "A4") {
    var_paper.set("A4");
  } else {
    var_paper.set("允许其他");
    var_paper_other.set(config.paper_size);
  }
  var_paper_orientation.set(config.paper_orientation);
  var_color.set(config.text_color);
  var_blank.set(config.blank_page);
  var_chinese_font.set(config.chinese_font);
  var_english_font.set(config.english_font);
  var_punctuation.set(config.punctuation);
  // font_size_text keeps the record's own points in the parentheses, which parse_font_size reads
  // back, so a size between two named rows survives a save.
  var_font_size.set(font_size_text(config.font_size));
  // Page 0 shows as an empty field, which parse_page_number reads back as 0.
  var_chart_start.set(page_number_text(config.chart_start_page));
  var_chart_end.set(page_number_text(config.chart_end_page));
  var_margin_top.set(fraction_text(config.margin_top));
  var_margin_bottom.set(fraction_text(config.margin_bottom));
  var_margin_left.set(fraction_text(config.margin_left));
  var_margin_right.set(fraction_text(config.margin_right));

  const LineSpacingView spacing = line_spacing_view(config.line_spacing, LINE_SPACING_OPTIONS);
  var_line_spacing.set(spacing.choice);
  // With no custom text in the view the entry keeps its old points, so a fixed spacing such as
  // "1.5倍" does not erase them.
  if (spacing.custom) var_line_spacing_custom.set(*spacing.custom);
  var_anonymity_audit.set(config.anonymity_audit);
  if (role_table) {
    role_table->apply(config);
    // Settings that hold rules of their own show them; the defaults leave the table folded.
    if (config.has_own_rules()) show_role_table(true);
    refresh_fixed_descriptions();
  }

  // The toggles run last, once every variable holds its new value, so the widgets they govern
  // follow the applied settings.
  toggle_line_spacing_custom();
  toggle_paper_other();
  update_check_states();
  update_audit_state();
}

// Refused before collecting, since collect_config would quietly turn unreadable text into default
// values and save them.
void CheckerApp::save_current_config() {
  if (const auto refusal = unreadable_value("保存")) {
    show_message("warning", "提示", *refusal);
    return;
  }
  try {
    save_config(collect_config());
  } catch (const std::exception& e) {
    show_message("error", "错误", std::string("保存配置失败：") + e.what());
    return;
  }
  show_message("info", "提示", "当前配置已保存为默认配置。");
}

// The loader's notice replaces the status line only when there is one.
void CheckerApp::load_default_config() {
  LoadedConfig loaded = load_config_keeping_broken();
  apply_config(loaded.config);
  if (!loaded.notice.empty()) status_var.set(loaded.notice);
}

}  // namespace trv::gui
