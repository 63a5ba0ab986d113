/*
 * Builds the checker's main window and ties it to the Tcl interpreter. The constructor keeps the
 * window withdrawn while it works: it links each setting to a global Tcl variable with its
 * default, builds the four sections and the status line, and makes the queue that carries worker
 * calls to the main thread. It then wires the buttons, loads the saved settings and only then
 * shows the window. Every Tcl command made here is named under ::trv::app:: and recorded in
 * commands_, so the destructor can delete them once the worker has been joined.
 */
#include "app/gui/checker_app.h"

#include "app/gui/constants.h"
#include "app/gui/drag_drop.h"
#include "app/gui/edit_menu.h"
#include "app/gui/file_chooser.h"
#include "app/gui/icons.h"
#include "app/gui/scrolled_panel.h"
#include "app/gui/window_size.h"
#include "app/gui/styles.h"
#include "engine/check_model.h"
#include "office/office_platform.h"

namespace trv::gui {

CheckerApp::CheckerApp(Interp& interp_, AppSetup setup_) : interp(interp_), setup(std::move(setup_)) {
  // Makes the namespace that every command created by command() and register_drop_targets lives
  // in, before any of them is made.
  interp.eval("namespace eval ::trv::app {}");
  // Hidden while it is built, so that it appears whole: registering a drop target would
  // otherwise map the half-built window.
  interp.call({"wm", "withdraw", root});
  interp.call({"wm", "title", root, APP_TITLE});
  // The size comes from the screen's size; the minimum size set below comes from the same result,
  // so the two always agree.
  const WindowSize size = main_window_size(std::stoi(interp.call({"winfo", "screenwidth", root})),
                                           std::stoi(interp.call({"winfo", "screenheight", root})));
  interp.call({"wm", "geometry", root, std::to_string(size.width) + "x" + std::to_string(size.height)});
  interp.call({"wm", "minsize", root, TclObj::from_int(size.min_width), TclObj::from_int(size.min_height)});
  interp.call({root, "configure", "-background", COLOR_BG});
  set_window_icon();

  setup_fonts(interp);
  use_chinese_messages(interp);
  setup_styles(interp);
  mend_tk_file_dialog(interp);

  // Each TkVar is bound to a global Tcl variable; widgets attach to it through name(), so the
  // widget and the C++ side read one value.
  output_dir = TkVar(interp, "::trv::output_dir", "");
  // The checks are keyed 1 to kCheckCount and all start ticked; start_check refuses to run when
  // none is ticked.
  for (int n = 1; n <= kCheckCount; ++n) {
    check_vars.emplace(n, TkBoolVar(interp, "::trv::check_vars(" + std::to_string(n) + ")", true));
  }
  var_paper = TkVar(interp, "::trv::var_paper", "A4");
  var_paper_other = TkVar(interp, "::trv::var_paper_other", "A4");
  var_paper_orientation = TkVar(interp, "::trv::var_paper_orientation", "仅允许竖向");
  var_color = TkVar(interp, "::trv::var_color", "黑色");
  var_blank = TkVar(interp, "::trv::var_blank", "不允许");
  var_chinese_font = TkVar(interp, "::trv::var_chinese_font", "宋体");
  var_english_font = TkVar(interp, "::trv::var_english_font", "Times New Roman");
  var_font_size = TkVar(interp, "::trv::var_font_size", "四号(14pt)");
  var_punctuation = TkVar(interp, "::trv::var_punctuation", "中文标点");
  var_chart_start = TkVar(interp, "::trv::var_chart_start", "");
  var_chart_end = TkVar(interp, "::trv::var_chart_end", "");
  var_margin_top = TkVar(interp, "::trv::var_margin_top", "2.5");
  var_margin_bottom = TkVar(interp, "::trv::var_margin_bottom", "2.0");
  var_margin_left = TkVar(interp, "::trv::var_margin_left", "2.0");
  var_margin_right = TkVar(interp, "::trv::var_margin_right", "2.0");
  var_line_spacing = TkVar(interp, "::trv::var_line_spacing", "1.5倍");
  var_line_spacing_custom = TkVar(interp, "::trv::var_line_spacing_custom", "30");
  var_gen_marked = TkBoolVar(interp, "::trv::var_gen_marked", true);
  var_anonymity_audit = TkBoolVar(interp, "::trv::var_anonymity_audit", true);
  var_clean_copy = TkBoolVar(interp, "::trv::var_clean_copy", false);
  var_fixed_copy = TkBoolVar(interp, "::trv::var_fixed_copy", false);
  var_fix_punctuation = TkBoolVar(interp, "::trv::var_fix_punctuation", false);
  status_var = TkVar(interp, "::trv::status_var", "就绪");

  // Read once here; ask_page_mode passes it to page_mode_choices to decide which page modes can be
  // offered on this machine.
  layout_suite = office::layout_suite();
  load_bulb_icon();
  build_ui();
  // Made after build_ui and before any button is wired, so a run can never start before the queue
  // exists.
  events_ = std::make_unique<MainThreadQueue>();
  // The start, stop, save and load buttons are made without -command in build_bottom_bar, so they
  // can only be wired here, once the widgets exist.
  set_button_command(start_btn, [this] { start_check(); });
  set_button_command(stop_btn, [this] { stop_check(); });
  set_button_command(save_config_btn, [this] { save_current_config(); });
  set_button_command(load_config_btn, [this] { load_default_config(); });
  // The title-bar close goes through close_window, which asks before quitting while a run is
  // starting, running or not yet joined.
  interp.call({"wm", "protocol", root, "WM_DELETE_WINDOW", command("close_window", [this] { close_window(); })});
  // The saved settings (or the defaults) are what the user sees first.
  load_default_config();
  update_check_states();
  interp.call({"wm", "deiconify", root});
}

CheckerApp::~CheckerApp() {
  // The worker reads this object's stop flag: it must be gone before the object is.
  if (worker_.joinable()) {
    // Without the stop flag the join would wait for the whole run to finish.
    should_stop = true;
    worker_.join();
  }
  // The queue is released only after the worker has been joined, because the worker posts to it up
  // to its last act.
  events_.reset();
  // A pending tick would call tick_status_clock on this object after it is gone.
  if (!status_clock_.empty()) interp.try_call({"after", "cancel", status_clock_});
  // Each command's callback captures this, so no command may outlive the object.
  for (const auto& name : commands_) interp.delete_command(name);
}

// Wraps fn as a Tcl command that ignores its arguments and returns an empty string. The full name
// is returned so it can be given to -command, and it is recorded in commands_ for the destructor.
std::string CheckerApp::command(const std::string& name, std::function<void()> fn) {
  const std::string full = "::trv::app::" + name;
  interp.create_command(full, [fn = std::move(fn)](const CommandArgs&) {
    fn();
    return std::string();
  });
  commands_.push_back(full);
  return full;
}

void CheckerApp::set_button_command(const std::string& widget, std::function<void()> handler) {
  // commands_ only grows, so each call gets a number no earlier button command has. For example,
  // with three commands already made, the name becomes ::trv::app::button3.
  const std::string name = "button" + std::to_string(commands_.size());
  interp.call({widget, "configure", "-command", command(name, std::move(handler))});
}

void CheckerApp::set_window_icon() { gui::set_window_icon(interp, root, setup.resource_dir); }

void CheckerApp::load_bulb_icon() {
  // With no resource folder there is no bulb image, and build_files_section then shows the drop
  // hint without it.
  if (setup.resource_dir.empty()) return;
  bulb_icon = load_png(interp, setup.resource_dir / "bulb_icon.png", "::trv::bulb_icon");
}

void CheckerApp::build_ui() {
  const std::string main = ".main";
  interp.call({"frame", main, "-background", COLOR_BG, "-padx", "12", "-pady", "10"});
  // Fills and expands, so the check panel, not the window, absorbs any change of height.
  interp.call({"pack", main, "-fill", "both", "-expand", "1"});
  build_files_section(main);
  build_checks_section(main);
  build_output_section(main);
  build_bottom_bar(main);

  const std::string status = main + ".status";
  interp.call({"label", status, "-textvariable", status_var.name(), "-anchor", "w", "-justify", "left", "-font",
               FONT_9, "-foreground", "#4A5568", "-background", COLOR_BG});
  // A long line wraps within the window, and the line is given its room before the sections
  // above it (the check panel then scrolls), so that it is never cut off at the bottom edge.
  interp.call({"bind", status, "<Configure>", "%W configure -wraplength [expr {max(%w - 8, 100)}]"});
  // Packing to the bottom before .files gives the status line its space first, even though it is
  // made last.
  interp.call({"pack", status, "-side", "bottom", "-fill", "x", "-pady", TclObj::list({"4", "0"}), "-before",
               main + ".files"});
}

void CheckerApp::build_files_section(const std::string& main) {
  const std::string section = main + ".files";
  interp.call({"ttk::labelframe", section, "-style", "Card.TLabelframe", "-text", " 1. 待检文件（支持多选） ",
               "-padding", "10"});
  interp.call({"pack", section, "-fill", "x", "-pady", TclObj::list({"0", "8"})});

  const std::string row = section + ".row";
  interp.call({"frame", row, "-background", COLOR_CARD});
  interp.call({"pack", row, "-fill", "x"});

  file_listbox = row + ".list";
  const std::string scroll = row + ".scroll";
  interp.call({"listbox", file_listbox, "-height", "4", "-selectmode", "extended", "-font", FONT_9,
               "-foreground", COLOR_TEXT, "-background", "white", "-relief", "solid", "-borderwidth", "1",
               "-exportselection", "0", "-yscrollcommand", TclObj::list({scroll, "set"})});
  interp.call({"ttk::scrollbar", scroll, "-orient", "vertical", "-command",
               TclObj::list({file_listbox, "yview"})});
  interp.call({"pack", file_listbox, "-side", "left", "-fill", "both", "-expand", "1"});
  interp.call({"pack", scroll, "-side", "left", "-fill", "y"});

  const std::string buttons = row + ".buttons";
  interp.call({"frame", buttons, "-background", COLOR_CARD});
  interp.call({"pack", buttons, "-side", "left", "-padx", TclObj::list({"8", "0"})});
  // The handler is a member pointer, copied into each lambda, so one loop can wire all three
  // buttons.
  struct Button {
    const char* name;
    const char* text;
    void (CheckerApp::*handler)();
  };
  const Button kButtons[] = {
      {"add", "添加文件", &CheckerApp::add_files},
      {"remove", "移除选中", &CheckerApp::remove_files},
      {"clear", "清空列表", &CheckerApp::clear_files},
  };
  for (const auto& b : kButtons) {
    const std::string path = buttons + "." + b.name;
    interp.call({"ttk::button", path, "-text", b.text, "-style", "Secondary.TButton", "-width", "10",
                 "-command", command(std::string("files_") + b.name, [this, h = b.handler] { (this->*h)(); })});
    interp.call({"pack", path, "-pady", "1"});
  }

  // The hint appears when either way of dropping is on. Tk drop targets are registered only for
  // drag_and_drop; shell_drop alone shows the hint with no targets registered here.
  if (!setup.drag_and_drop && !setup.shell_drop) return;
  if (setup.drag_and_drop) {
    register_drop_targets({file_listbox, row, section});
    register_file_drop_area(interp, main, section, "::trv::app::drop_files");
  }
  const std::string hint = section + ".hint";
  interp.call({"frame", hint, "-background", COLOR_CARD});
  interp.call({"pack", hint, "-anchor", "w", "-pady", TclObj::list({"4", "0"})});
  if (bulb_icon) {
    interp.call({"label", hint + ".bulb", "-image", *bulb_icon, "-background", COLOR_CARD});
    interp.call({"pack", hint + ".bulb", "-side", "left", "-padx", TclObj::list({"0", "4"})});
  }
  interp.call({"label", hint + ".text", "-text", "可直接将文件拖拽到此处", "-foreground", "#1565C0",
               "-background", COLOR_CARD, "-font", FONT_11_BOLD});
  interp.call({"pack", hint + ".text", "-side", "left"});
}

// All the given widgets share one command. Its first argument goes to on_drop_files, and an empty
// string is passed when there is no argument.
void CheckerApp::register_drop_targets(const std::vector<std::string>& widgets) {
  const std::string command = "::trv::app::drop_files";
  interp.create_command(command, [this](const CommandArgs& args) {
    // The result of on_drop_files becomes the command's Tcl result.
    return on_drop_files(args.empty() ? std::string() : args[0]);
  });
  commands_.push_back(command);
  for (const auto& widget : widgets) register_file_drop_target(interp, widget, command);
}

void CheckerApp::build_checks_section(const std::string& main) {
  const std::string section = main + ".checks";
  interp.call({"ttk::labelframe", section, "-style", "Card.TLabelframe", "-text",
               " 2. 检查内容指标设置（勾选启用，取消勾选则跳过该项） ", "-padding", "10"});
  interp.call({"pack", section, "-fill", "x", "-pady", TclObj::list({"0", "8"})});

  const std::string top = section + ".top";
  interp.call({"frame", top, "-background", COLOR_CARD});
  interp.call({"pack", top, "-fill", "x", "-pady", TclObj::list({"0", "8"})});
  interp.call({"ttk::button", top + ".all", "-text", "全选", "-style", "Secondary.TButton", "-command",
               command("select_all", [this] { set_all_checks(true); })});
  interp.call({"ttk::button", top + ".none", "-text", "全不选", "-style", "Secondary.TButton", "-command",
               command("select_none", [this] { set_all_checks(false); })});
  interp.call({"label", top + ".count", "-text", "（共" + std::to_string(kCheckCount) + "项检查）",
               "-foreground", COLOR_HINT, "-background", COLOR_CARD, "-font", FONT_9});
  interp.call({"pack", top + ".all", "-side", "left"});
  interp.call({"pack", top + ".none", "-side", "left", "-padx", "8"});
  interp.call({"pack", top + ".count", "-side", "left"});
  build_profile_bar(top);
  interp.call({"ttk::button", top + ".tender", "-text", "从招标文件读取…", "-style", "Secondary.TButton", "-command",
               command("tender_dialog", [this] { show_tender_dialog(); })});
  interp.call({"pack", top + ".tender", "-side", "right"});

  // The checks are laid out in two columns. Equal weight and a shared uniform group keep the
  // columns the same width whatever their content.
  check_panel = make_scrolled_panel(interp, section, COLOR_CARD);
  interp.call({"grid", "columnconfigure", check_panel, "0", "-weight", "1", "-uniform", "columns"});
  interp.call({"grid", "columnconfigure", check_panel, "1", "-weight", "1", "-uniform", "columns"});
  build_check_items();
  // Set up after build_check_items, once the panel holds its items.
  scroll_with_wheel(interp, check_panel);
}

void CheckerApp::build_output_section(const std::string& main) {
  const std::string section = main + ".output";
  interp.call({"ttk::labelframe", section, "-style", "Card.TLabelframe", "-text", " 3. 检查结果输出位置 ",
               "-padding", "10"});
  interp.call({"pack", section, "-fill", "x", "-pady", TclObj::list({"0", "8"})});

  const std::string banner = section + ".banner";
  interp.call({"label", banner, "-text",
               "检查报告（HTML）和标记版文档将保存在指定目录下的「检查报告」文件夹中，默认保存位置为待检文件源文件夹。",
               "-foreground", "#0D47A1", "-background", "#E3F2FD", "-font", FONT_10_BOLD, "-padx", "10",
               "-pady", "6", "-relief", "solid", "-borderwidth", "1"});
  interp.call({"pack", banner, "-fill", "x"});

  const std::string row = section + ".row";
  interp.call({"frame", row, "-background", COLOR_CARD});
  interp.call({"pack", row, "-fill", "x", "-pady", TclObj::list({"8", "0"})});
  interp.call({"label", row + ".label", "-text", "输出目录：", "-font", FONT_9, "-foreground", COLOR_TEXT,
               "-background", COLOR_CARD});
  output_dir_entry = row + ".entry";
  interp.call({"entry", output_dir_entry, "-textvariable", output_dir.name(), "-background", "white",
               "-font", FONT_9, "-relief", "solid", "-borderwidth", "1"});
  interp.call({"ttk::button", row + ".browse", "-text", "浏览...", "-style", "Secondary.TButton", "-width", "8",
               "-command", command("choose_output_dir", [this] { choose_output_dir(); })});
  // start_check reads this tick, and may clear it when the files are large and the user declines
  // the marked copies.
  interp.call({"ttk::checkbutton", row + ".marked", "-text", "生成标记版", "-style", "Blue.TCheckbutton",
               "-variable", var_gen_marked.name()});
  interp.call({"pack", row + ".label", "-side", "left"});
  interp.call({"pack", output_dir_entry, "-side", "left", "-fill", "x", "-expand", "1", "-padx",
               TclObj::list({"4", "8"})});
  interp.call({"pack", row + ".browse", "-side", "left"});
  interp.call({"pack", row + ".marked", "-side", "left", "-padx", TclObj::list({"12", "0"})});
  // A copy the run writes beside the report, so it is chosen here with the marked copy; it
  // needs the anonymity audit (update_audit_state).
  clean_copy_check = row + ".clean";
  interp.call({"ttk::checkbutton", clean_copy_check, "-text", "生成清理版", "-style", "Blue.TCheckbutton",
               "-variable", var_clean_copy.name()});
  interp.call({"pack", clean_copy_check, "-side", "left", "-padx", TclObj::list({"12", "0"})});
  // The corrected copy cures what formatting can; punctuation changes characters, so it is a
  // tick of its own.
  fixed_copy_check = row + ".fixed";
  // Ticking or unticking the corrected copy runs update_fix_state at once. start_check also counts
  // the punctuation fix only when the corrected copy is ticked.
  interp.call({"ttk::checkbutton", fixed_copy_check, "-text", "生成修正版", "-style", "Blue.TCheckbutton",
               "-variable", var_fixed_copy.name(), "-command", command("update_fix_state", [this] { update_fix_state(); })});
  fix_punctuation_check = row + ".punctuation";
  interp.call({"ttk::checkbutton", fix_punctuation_check, "-text", "修正标点", "-style", "Blue.TCheckbutton",
               "-variable", var_fix_punctuation.name()});
  interp.call({"pack", fixed_copy_check, "-side", "left", "-padx", TclObj::list({"12", "0"})});
  interp.call({"pack", fix_punctuation_check, "-side", "left", "-padx", TclObj::list({"6", "0"})});
  // Both state updates run only after all four tick boxes exist, since they may reconfigure them.
  update_audit_state();
  update_fix_state();
  add_right_click_menu(interp, output_dir_entry);
}

void CheckerApp::build_bottom_bar(const std::string& main) {
  const std::string bar = main + ".bottom";
  interp.call({"frame", bar, "-background", COLOR_BG});
  interp.call({"pack", bar, "-fill", "x", "-pady", TclObj::list({"4", "0"})});
  interp.call({"grid", "columnconfigure", bar, "1", "-weight", "1"});

  const std::string left = bar + ".left";
  interp.call({"frame", left, "-background", COLOR_BG});
  interp.call({"grid", left, "-row", "0", "-column", "0", "-sticky", "w"});
  // The save and load buttons get their commands from the constructor, after build_ui returns.
  save_config_btn = left + ".save";
  load_config_btn = left + ".load";
  about_btn = left + ".about";
  interp.call({"ttk::button", save_config_btn, "-text", "保存当前配置", "-style", "Secondary.TButton"});
  interp.call({"ttk::button", load_config_btn, "-text", "加载默认配置", "-style", "Secondary.TButton"});
  interp.call({"ttk::button", about_btn, "-text", "关于", "-style", "Secondary.TButton", "-command",
               command("show_about", [this] { show_about_dialog(); })});
  interp.call({"pack", save_config_btn, "-side", "left"});
  interp.call({"pack", load_config_btn, "-side", "left", "-padx", TclObj::list({"8", "0"})});
  interp.call({"pack", about_btn, "-side", "left", "-padx", TclObj::list({"8", "0"})});

  progress = bar + ".progress";
  // The maximum of 100 lets show_status read -value directly as the percentage it prints in the
  // status line.
  interp.call({"ttk::progressbar", progress, "-mode", "determinate", "-maximum", "100", "-value", "0",
               "-style", "Custom.Horizontal.TProgressbar"});
  interp.call({"grid", progress, "-row", "0", "-column", "1", "-sticky", "ew", "-padx", "10"});

  const std::string right = bar + ".right";
  interp.call({"frame", right, "-background", COLOR_BG});
  interp.call({"grid", right, "-row", "0", "-column", "2", "-sticky", "e"});
  // Like save and load, the start and stop buttons are wired by the constructor; start_check packs
  // the stop button beside this one while a run lasts.
  start_btn = right + ".start";
  stop_btn = right + ".stop";
  interp.call({"ttk::button", start_btn, "-text", "开始检查", "-style", "Primary.TButton", "-width", "16"});
  interp.call({"pack", start_btn, "-side", "left"});
  // Made and left unpacked: the check run shows it beside the start button while it runs.
  interp.call({"button", stop_btn, "-text", "● 中止", "-background", COLOR_WARNING, "-foreground", "white",
               "-font", FONT_10_BOLD, "-relief", "flat", "-cursor", "hand2", "-width", "8", "-borderwidth",
               "0", "-highlightthickness", "0", "-padx", "10", "-pady", "5", "-activebackground",
               COLOR_WARNING_HOVER, "-activeforeground", "white"});
}

}  // namespace trv::gui
