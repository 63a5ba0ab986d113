// The application object: the main window with its three sections, bottom bar and status
// line, the check panel, the file list and the output folder.
//
// Everything here runs on the main thread, which owns the interpreter and every widget.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/core/pipeline.h"
#include "app/gui/main_thread_queue.h"
#include "app/gui/page_modes.h"
#include "app/gui/role_table.h"
#include "app/gui/run_progress.h"
#include "app/gui/tcl.h"
#include "app/gui/tk_var.h"
#include "engine/check_model.h"

namespace trv::gui {

// How the window is set up on this machine.
struct AppSetup {
  // Where app_icon.ico and bulb_icon.png are looked up; either may be missing.
  std::filesystem::path resource_dir;
  // True when tkdnd has been loaded into the interpreter: the list box and section 1 then
  // accept dropped files and the drop hint is shown.
  bool drag_and_drop = false;
  // True when dropped files reach the window through the system's shell instead (Windows, see
  // accept_dropped_files): the drop hint is shown, and no tkdnd target is registered.
  bool shell_drop = false;
};

class CheckerApp {
 public:
  // Builds the main window on the interpreter's root window ".", which Tk must already own.
  CheckerApp(Interp& interp, AppSetup setup);
  // Asks a run still under way to stop and waits for its worker, drops the updates it left
  // pending, and removes the commands that call back into this object.
  ~CheckerApp();
  CheckerApp(const CheckerApp&) = delete;
  CheckerApp& operator=(const CheckerApp&) = delete;

  Interp& interp;
  const AppSetup setup;
  const std::string root = ".";

  // The files to check, line i of file_listbox being entry i.
  std::vector<std::string> selected_files;
  TkVar output_dir;
  std::atomic<bool> is_running{false};
  std::atomic<bool> should_stop{false};
  std::map<int, TkBoolVar> check_vars;  // check number 1..18

  TkVar var_paper, var_paper_other, var_paper_orientation, var_color, var_blank;
  TkVar var_chinese_font, var_english_font, var_font_size, var_punctuation;
  TkVar var_chart_start, var_chart_end;
  TkVar var_margin_top, var_margin_bottom, var_margin_left, var_margin_right;
  TkVar var_line_spacing, var_line_spacing_custom;
  TkBoolVar var_gen_marked;
  // The anonymity audit (saved with the settings) and its clean copy (for this run only).
  TkBoolVar var_anonymity_audit, var_clean_copy;
  std::string anonymity_audit_check, clean_copy_check;
  // The corrected copy and its punctuation fix (for this run only); the second is offered
  // only with the first (update_fix_state).
  TkBoolVar var_fixed_copy, var_fix_punctuation;
  std::string fixed_copy_check, fix_punctuation_check;
  TkVar status_var;

  // Check number to the container of that row's greyable widgets.
  std::map<int, std::string> param_widgets;
  std::optional<std::string> paper_other_combo;
  std::optional<std::string> line_spacing_custom_frame;
  // The Tk image made from bulb_icon.png, when it could be loaded.
  std::optional<std::string> bulb_icon;

  // Widget paths. check_panel holds the rows of the checks; it scrolls inside section 2.
  std::string check_panel;
  std::string file_listbox, output_dir_entry, sensitive_text, progress, start_btn, stop_btn;
  // The bottom bar's buttons "保存当前配置", "加载默认配置" and "关于".
  std::string save_config_btn, load_config_btn, about_btn;

  // Makes `handler` the command of the button `widget`. The bottom bar's configuration
  // buttons and the start and stop buttons get their handlers this way.
  void set_button_command(const std::string& widget, std::function<void()> handler);

  // The table of requirements by paragraph role, below the checks' rows, and the button that
  // shows and folds it.
  std::unique_ptr<RoleTableView> role_table;
  std::string role_toggle;
  bool role_table_shown = false;
  void show_role_table(bool shown);
  // The descriptions of checks 13 to 16: the defaults, or the table's rules where it holds some.
  void refresh_fixed_descriptions();

  // Named settings at the check panel's top: the chosen profile's name (or a new one typed).
  TkVar var_profile;
  // The name the tender dialog saves its reading under (empty: not saved).
  TkVar var_tender_profile;
  std::string profile_combo;
  void build_profile_bar(const std::string& parent);
  // Fills the list with the saved profiles.
  void refresh_profiles();
  // Shows the settings of the profile named in the list.
  void choose_profile();
  // Saves the panel as the profile named in the list, asking before it replaces one.
  void save_as_profile();
  void import_profile_file();
  void export_profile_file();

  // Check panel.
  void build_check_items();
  void toggle_paper_other();
  void toggle_line_spacing_custom();
  void set_all_checks(bool value);
  void update_check_states();
  void set_widget_state(const std::string& widget, bool enabled);
  // The anonymity audit's row below the fixed checks, and the clean-copy switch greyed with it.
  void build_audit_row(const std::string& column, int row);
  void update_audit_state();
  void update_fix_state();

  // File list and output folder.
  void add_files();
  // Appends the paths not yet listed, leaving out the owner files Word and WPS leave beside an
  // open document ("~$…"). The status line says what was skipped, and with `say_added` what
  // was added.
  void add_to_list(const std::vector<std::string>& paths, bool say_added);
  void remove_files();
  void clear_files();
  void choose_output_dir();
  // Adds the dropped documents; returns the drop action reported back to the source.
  std::string on_drop_files(const std::string& data);
  // Adds the documents among `paths` (.docx, .doc, .wps; Office lock files skipped) as a drop
  // does, with the same status message: files dropped on Windows, and files named on the
  // command line ("open with" of the desktop). The paths are taken as they are.
  void add_dropped_files(const std::vector<std::string>& paths);
  static std::vector<std::string> parse_drop_files(std::string_view data);
  // True when the file cannot be opened for reading and writing (in use, missing, read-only).
  // `path` is UTF-8, as the list holds it.
  static bool is_file_locked(const std::string& path);

  // About window.
  void show_about_dialog();
  // 「从招标文件读取…」 (tender_dialog.cpp).
  void show_tender_dialog();

  // Options mapping: widgets to a record and back, and the two configuration buttons.
  CheckConfig collect_config();
  // The refusal naming the first typed number of an enabled check that cannot be read (a
  // margin "abc3.0", line spacing points "磅"), ending "请改正后再{action}。"; std::nullopt
  // when every one can be read. Values applied from the settings file always can.
  std::optional<std::string> unreadable_value(const std::string& action);
  void apply_config(const CheckConfig& config);
  void save_current_config();
  void load_default_config();

  // Check run. The handlers run on the main thread; update_progress and update_status are
  // called by the worker and only post to the main thread's event loop.
  void start_check();
  // Runs the event loop until the worker has counted the paragraphs of the run; std::nullopt
  // when the window was closed meanwhile.
  std::optional<long long> wait_for_count(std::future<long long>& paragraphs);
  // The page-mode question for a run of `paragraphs` body paragraphs in `files`, offering the
  // modes of layout_suite (page_mode_choices); true for the fast mode. Asks nothing when this
  // machine has one mode only.
  bool ask_page_mode(long long paragraphs, const std::vector<std::string>& files);
  // The office suite that lays documents out on this machine, found at start-up.
  office::LayoutSuite layout_suite = office::LayoutSuite::none;
  void stop_check();
  void update_progress(int value);
  void update_status(const std::string& text);
  // Shows the last status text of the run with the bar's percentage and the time since the
  // run began; while a run is under way this is redone every second, so that the clock runs
  // during a long step (a conversion, the office suite's start).
  void show_status();
  void start_status_clock();
  void on_check_complete();
  // Shows a folder in the system's file manager; anything but an existing folder is ignored.
  static void open_folder(const std::filesystem::path& path);
  // For the program's end while a run is under way (the window is gone): asks the run to stop
  // and waits up to `grace` for its worker. False when the worker is still busy: the temporary
  // files of the run (a converted copy, a marked copy or report not yet under its own name)
  // are then removed, and the caller ends the process without waiting for the worker.
  bool end_run_for_exit(std::chrono::milliseconds grace);
  // The window's close box: closes at once when no run is under way; during a run it asks once
  // ("检查正在进行，确定退出？") and closes only on yes.
  void close_window();

  bool force_estimate_ = false;
  bool report_generated = false;
  int success_count = 0;
  std::optional<std::filesystem::path> first_report_dir_;
  std::optional<std::chrono::steady_clock::time_point> global_start_time_;

 private:
  void run_check(std::vector<std::string> files, RunOptions options);
  void show_message(const char* icon, const std::string& title, const std::string& message);

  void build_ui();
  void build_files_section(const std::string& main);
  void build_checks_section(const std::string& main);
  void build_output_section(const std::string& main);
  void build_bottom_bar(const std::string& main);
  void set_window_icon();
  void load_bulb_icon();
  void register_drop_targets(const std::vector<std::string>& widgets);

  using Builder = void (CheckerApp::*)(const std::string& params);
  void add_check_row(const std::string& column, int row, int number, const std::string& label,
                      Builder builder);
  void add_fixed_check_row(const std::string& column, int row, int number, const std::string& name,
                            const std::string& description);
  void build_paper_widgets(const std::string& params);
  void build_paper_orientation_widgets(const std::string& params);
  void build_color_widgets(const std::string& params);
  void build_blank_widgets(const std::string& params);
  void build_chinese_font_widgets(const std::string& params);
  void build_english_font_widgets(const std::string& params);
  void build_font_size_widgets(const std::string& params);
  void build_punctuation_widgets(const std::string& params);
  void build_chart_widgets(const std::string& params);
  void build_margin_widgets(const std::string& params);
  void build_line_spacing_widgets(const std::string& params);

  // Widget helpers: a label, a radio pair, a read-only drop-down list, an entry.
  void row_label(const std::string& path, const std::string& text, const char* font);
  void radio(const std::string& path, const TkVar& var, const std::string& value,
              const std::string& command = {});
  void combo(const std::string& path, const TkVar& var, const std::vector<std::string>& values,
              int width);
  void entry(const std::string& path, const TkVar& var, int width);

  // Registers a command "::trv::app::<name>" that calls `fn`; returns its full name.
  std::string command(const std::string& name, std::function<void()> fn);
  std::vector<std::string> commands_;

  // The worker's updates, run on the main thread. Destroyed before the widgets they touch.
  std::unique_ptr<MainThreadQueue> events_;
  std::thread worker_;
  std::future<void> worker_done_;
  // Set while the start handler waits in a dialog, whose event loop could call it again.
  bool starting_ = false;
  // What the last finished run tells the user in its closing dialog.
  RunSummary last_run_;
  // The run's last status text, without percentage and time; the pending clock tick.
  std::string status_text_;
  std::string status_clock_, status_clock_command_;
  void tick_status_clock();
};

}  // namespace trv::gui
