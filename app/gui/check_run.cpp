// The check run: the start handler with its refusals and questions, the worker thread that
// takes every file through the per-document pipeline, the progress and status updates it
// posts to the main thread, the stop button and the closing dialog.
#include <tk.h>

#include <algorithm>
#include <charconv>
#include <exception>
#include <iostream>
#include <system_error>

#include "app/core/preflight.h"
#include "app/gui/checker_app.h"
#include "app/gui/platform.h"
#include "app/gui/run_progress.h"
#include "app/gui/styles.h"
#include "docx/document.h"
#include "docx/error.h"
#include "docx/temp_files.h"
#include "engine/check_options.h"
#include "office/office_platform.h"

namespace trv::gui {

namespace fs = std::filesystem;

namespace {

// Above this many body paragraphs in all, the user may choose the estimated pages.
constexpr long long kLargeRunParagraphs = 5000;
// Above this many bytes in all, the user may skip the marked copies.
constexpr unsigned long long kLargeRunBytes = 5242880;

std::string file_name(const std::string& path) { return fs::u8path(path).filename().u8string(); }

// The body paragraphs of every file that the document reader can open; others add nothing.
long long count_paragraphs(const std::vector<std::string>& files) {
  long long count = 0;
  for (const auto& path : files) {
    try {
      count += static_cast<long long>(docx::Document(fs::u8path(path)).paragraphs().size());
    } catch (const std::exception&) {
      // A .doc or .wps file, or a damaged one: the run reports it when it gets there.
    }
  }
  return count;
}

unsigned long long total_size(const std::vector<std::string>& files) {
  unsigned long long total = 0;
  for (const auto& path : files) {
    std::error_code ec;
    const auto size = fs::file_size(fs::u8path(path), ec);
    if (!ec) total += size;
  }
  return total;
}

// Division rounding down, also for negative values (a main window partly off the left edge).
long long floor_div(long long a, long long b) {
  const long long q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

long long winfo(Interp& interp, const char* what, const std::string& window) {
  return std::stoll(interp.call({"winfo", what, window}));
}

// Hands the worker its options, or calls the run off when the start handler ends without
// them (the window closed, a failure): the worker then ends at once and is joined.
class RunGate {
 public:
  RunGate(std::promise<std::optional<RunOptions>>& go, std::thread& worker) : go_(go), worker_(worker) {}
  ~RunGate() {
    if (open_) return;
    go_.set_value(std::nullopt);
    if (worker_.joinable()) worker_.join();
  }
  RunGate(const RunGate&) = delete;
  RunGate& operator=(const RunGate&) = delete;
  void open(RunOptions options) {
    go_.set_value(std::move(options));
    open_ = true;
  }

 private:
  std::promise<std::optional<RunOptions>>& go_;
  std::thread& worker_;
  bool open_ = false;
};

// Clears a flag when the scope ends, however it ends.
class FlagGuard {
 public:
  explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagGuard() { flag_ = false; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void CheckerApp::show_message(const char* icon, const std::string& title, const std::string& message) {
  interp.call({"tk_messageBox", "-parent", root, "-icon", icon, "-type", "ok", "-title", title, "-message",
               message});
}

void CheckerApp::start_check() {
  // A finished worker whose closing dialog has not run yet still counts as the run.
  if (is_running || worker_.joinable() || starting_) return;
  FlagGuard starting(starting_);
  if (selected_files.empty()) {
    show_message("warning", "提示", "请先添加待检文件。");
    return;
  }
  for (const auto& path : selected_files) {
    if (is_file_locked(path)) {
      show_message("warning", "提示", "文件「" + file_name(path) + "」正在被其他程序打开，请关闭后再开始检查。");
      return;
    }
  }
  bool any_check = false;
  for (const auto& [number, var] : check_vars) any_check = any_check || var.get();
  if (!any_check) {
    show_message("warning", "提示", "请至少勾选一项检查。");
    return;
  }
  if (const auto refusal = unreadable_value("开始检查")) {
    show_message("warning", "提示", *refusal);
    return;
  }
  try {
    parse_check_options(collect_config());  // a label the checks do not know (from a loaded file)
  } catch (const Error& e) {
    show_message("warning", "提示", e.what());
    return;
  }
  {
    // Found before the work, not after every file has been laid out.
    std::vector<fs::path> paths;
    for (const auto& path : selected_files) paths.push_back(fs::u8path(path));
    if (const auto problem = unwritable_report_folder(paths, output_dir.get())) {
      show_message("warning", "无法写入检查报告", *problem);
      return;
    }
  }
  if (sensitive_words_missing(collect_config())) {
    const std::string answer = interp.call({"tk_messageBox", "-parent", root, "-icon", "question", "-type", "yesno",
                                            "-title", "敏感词为空", "-message", kNoSensitiveWordsQuestion});
    if (answer != "yes" || !Tk_MainWindow(interp.get())) return;
  }

  // The list as it was when the button was pressed: the window stays live while the
  // paragraphs are counted and the questions are open.
  std::vector<std::string> files = selected_files;

  // The run's one background thread starts now: reading large documents for the paragraph
  // count takes long enough to freeze the window, so the thread counts first, while the event
  // loop goes on, then waits for the options that the answers decide.
  std::promise<long long> counted;
  std::future<long long> paragraphs = counted.get_future();
  std::promise<std::optional<RunOptions>> go;
  RunGate gate(go, worker_);
  std::promise<void> done;
  worker_done_ = done.get_future();
  worker_ = std::thread([this, files, counted = std::move(counted), options = go.get_future(),
                         done = std::move(done)]() mutable {
    try {
      counted.set_value(count_paragraphs(files));
    } catch (...) {
      counted.set_exception(std::current_exception());
    }
    // Set before this wake-up is posted, so the waiting loop either sees it or is woken.
    events_->post([] {});
    if (std::optional<RunOptions> run = options.get()) run_check(std::move(files), std::move(*run));
    done.set_value();
  });

  force_estimate_ = false;
  bool suite_layout = false;  // LibreOffice's layout, only where the user chose it
  const auto count = wait_for_count(paragraphs);
  if (!count) return;  // the window was closed meanwhile
  if (*count > kLargeRunParagraphs) {
    force_estimate_ = ask_page_mode(*count, files);
    suite_layout = !force_estimate_;
  }
  if (!Tk_MainWindow(interp.get())) return;

  if (var_gen_marked.get()) {
    const unsigned long long bytes = total_size(files);
    if (bytes > kLargeRunBytes) {
      const std::string answer = interp.call({"tk_messageBox", "-parent", root, "-icon", "question", "-type",
                                              "yesno", "-title", "标记版文档", "-message",
                                              marked_copy_question(bytes)});
      if (answer != "yes") var_gen_marked.set(false);
    }
  }
  if (!Tk_MainWindow(interp.get())) return;

  // Everything the worker needs, taken here: it reads no widget while it runs.
  RunOptions options;
  options.config = collect_config();
  options.output_dir = output_dir.get();
  options.marked_copy = var_gen_marked.get();
  options.force_estimate = force_estimate_;
  options.suite_layout = suite_layout;
  options.office_suite = office::make_run_suite();
  options.clean_copy = options.config.anonymity_audit && var_clean_copy.get();
  options.fixed_copy = var_fixed_copy.get();
  options.fix_punctuation = options.fixed_copy && var_fix_punctuation.get();

  interp.call({start_btn, "configure", "-state", "disabled", "-text", "检查中..."});
  interp.call({"pack", stop_btn, "-side", "left", "-padx", TclObj::list({"0", "8"})});
  interp.call({progress, "configure", "-value", "0"});
  status_var.set("正在检查...");
  status_text_.clear();
  // Nothing can fail from here on, so a run that is marked as running always ends.
  is_running = true;
  start_status_clock();
  should_stop = false;
  report_generated = false;
  gate.open(std::move(options));
}

std::optional<long long> CheckerApp::wait_for_count(std::future<long long>& paragraphs) {
  while (paragraphs.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    if (!Tk_MainWindow(interp.get())) return std::nullopt;
    Tcl_DoOneEvent(TCL_ALL_EVENTS);
  }
  if (!Tk_MainWindow(interp.get())) return std::nullopt;
  return paragraphs.get();
}

bool CheckerApp::ask_page_mode(long long paragraphs, const std::vector<std::string>& files) {
  const std::vector<PageModeChoice> page_modes = page_mode_choices(layout_suite, paragraphs);
  // With one way of finding the pages on this machine there is nothing to choose.
  if (page_modes.size() < 2) return page_modes.empty() || page_modes.front().fast;
  const std::string dialog = ".page_mode";
  interp.try_call({"destroy", dialog});
  // Placed before it is first shown, from the main window's place and size.
  const long long width = std::max<long long>(520, 260 * static_cast<long long>(page_modes.size()));
  const long long x = winfo(interp, "x", root) + floor_div(winfo(interp, "width", root) - (width - 40), 2);
  const long long y = winfo(interp, "y", root) + floor_div(winfo(interp, "height", root) - 220, 2) - 30;
  interp.set_var("::trv::page_mode_fast", TclObj("1"));  // closing the window means the fast mode
  interp.call({"toplevel", dialog});
  interp.call({"wm", "title", dialog, "大文件页码定位"});
  interp.call({"wm", "geometry", dialog,
               std::to_string(width) + "x280+" + std::to_string(x) + "+" + std::to_string(y)});
  interp.call({"wm", "resizable", dialog, "0", "0"});
  interp.call({"wm", "transient", dialog, root});

  std::vector<std::string> names;
  for (const auto& path : files) names.push_back(file_name(path));
  const std::string family = font_family(interp);
  interp.call({"label", dialog + ".text", "-text", large_run_text(names, paragraphs), "-font",
               TclObj::list({family, "11"}), "-pady", "10", "-wraplength", std::to_string(width - 40)});
  interp.call({"pack", dialog + ".text"});
  interp.call({"label", dialog + ".question", "-text", "请选择页码定位方式：", "-font", TclObj::list({family, "10"}),
               "-pady", "5"});
  interp.call({"pack", dialog + ".question"});
  const std::string buttons = dialog + ".buttons";
  interp.call({"frame", buttons});
  interp.call({"pack", buttons, "-pady", "15"});

  for (const auto& choice : page_modes) {
    const std::string button = buttons + "." + choice.name;
    const std::string command = std::string("set ::trv::page_mode_fast ") + (choice.fast ? "1" : "0") +
                                "; destroy " + dialog;
    interp.call({"button", button, "-text", choice.text, "-background", choice.colour, "-foreground", "white",
                 "-font", TclObj::list({family, "10", "bold"}), "-width", "20", "-height", "4", "-relief", "flat",
                 "-cursor", "hand2", "-command", command});
    interp.call({"pack", button, "-side", "left", "-padx", "10"});
  }

  // X grants a grab only to a viewable window: taken as soon as the dialog is mapped.
  interp.call({"bind", dialog, "<Map>", "if {\"%W\" eq \".page_mode\"} {catch {grab set .page_mode}}"});
  interp.try_call({"grab", "set", dialog});
  interp.call({"tkwait", "window", dialog});
  return interp.get_var("::trv::page_mode_fast").value_or("1") != "0";
}

void CheckerApp::stop_check() {
  if (!is_running) return;
  should_stop = true;
  status_var.set("正在中止...");
}

void CheckerApp::update_progress(int value) {
  events_->post([this, value] {
    if (!Tk_MainWindow(interp.get())) return;
    interp.call({progress, "configure", "-value", TclObj::from_int(value)});
  });
}

void CheckerApp::update_status(const std::string& text) {
  events_->post([this, text] {
    if (!Tk_MainWindow(interp.get())) return;
    status_text_ = text;
    show_status();
  });
}

void CheckerApp::show_status() {
  if (status_text_.empty()) return;
  const std::string value = interp.call({progress, "cget", "-value"});
  double pct = 0;
  std::from_chars(value.data(), value.data() + value.size(), pct);
  std::string elapsed;
  if (global_start_time_) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - *global_start_time_);
    elapsed = elapsed_suffix(seconds.count());
  }
  const std::string line = status_line_text(status_text_) + "（" + std::to_string(static_cast<int>(pct)) + "%）" + elapsed;
  if (line != status_var.get()) status_var.set(line);
}

void CheckerApp::start_status_clock() {
  if (!status_clock_.empty()) interp.call({"after", "cancel", status_clock_});
  if (status_clock_command_.empty()) status_clock_command_ = command("status_clock", [this] { tick_status_clock(); });
  status_clock_ = interp.call({"after", "1000", status_clock_command_});
}

void CheckerApp::tick_status_clock() {
  status_clock_.clear();
  if (!is_running || !Tk_MainWindow(interp.get())) return;
  show_status();
  start_status_clock();
}

void CheckerApp::run_check(std::vector<std::string> files, RunOptions options) {
  const auto start = std::chrono::steady_clock::now();
  events_->post([this, start] {
    first_report_dir_.reset();
    global_start_time_ = start;
  });
  RunSummary summary;
  std::optional<fs::path> first_report_dir;
  const int n = static_cast<int>(files.size());
  try {
    for (int i = 0; i < n; ++i) {
      if (should_stop) {
        update_status("已中止，未生成检查结果");
        break;
      }
      const fs::path file = fs::u8path(files[static_cast<std::size_t>(i)]);
      const std::string name = file.filename().u8string();
      DocumentHooks hooks;
      hooks.should_stop = [this] { return should_stop.load(); };
      hooks.phase = [&](double step) { update_progress(run_progress(i, step, n)); };
      hooks.status = [&](const std::string& text) { update_status(text); };
      hooks.locate_progress = [&](int done, int total, const std::string& message) {
        if (total <= 0) return;
        update_progress(location_progress(i, done, total, n));
        update_status(message + "：" + name + file_counter(i, n));
      };
      hooks.check_progress = [&](int done, int total) {
        if (total <= 0) return;
        update_progress(character_progress(i, done, total, n));
        update_status("正在检查字符格式 " + std::to_string(done) + "/" + std::to_string(total) + "段：" + name +
                       file_counter(i, n));
      };
      const DocumentOutcome outcome = process_document(file, options, hooks, i, n);
      if (outcome.ok) {
        ++summary.successes;
        if (outcome.report) {
          const fs::path folder = outcome.report->parent_path();
          if (!first_report_dir) first_report_dir = folder;
          const std::string text = folder.u8string();
          if (std::find(summary.report_folders.begin(), summary.report_folders.end(), text) ==
              summary.report_folders.end())
            summary.report_folders.push_back(text);
        }
      } else if (!outcome.stopped) {
        summary.failures.emplace_back(name, (outcome.conversion_failed ? "转换失败：" : "") + outcome.error);
      }
      // A file abandoned after a stop says nothing: the next step says the run has stopped.
      // The bar reaches the file's end first, so that its line shows the percentage reached.
      update_progress(run_progress(i, 1.0, n));
      if (!outcome.stopped) update_status(outcome.status_line);
    }
  } catch (const std::exception& e) {
    // Only a failure outside the pipeline (out of memory) gets here; the run still closes.
    std::cerr << "[检查出错] " << e.what() << std::endl;
  }
  std::error_code ec;
  if (!options.output_dir.empty() && !fs::is_directory(fs::u8path(options.output_dir), ec))
    summary.missing_output_dir = options.output_dir;
  // The run's office process ends here, on this thread, before the window hears of the end.
  options.office_suite.reset();
  is_running = false;
  events_->post([this, summary = std::move(summary), first_report_dir] {
    report_generated = summary.successes > 0;
    success_count = summary.successes;
    first_report_dir_ = first_report_dir;
    last_run_ = summary;
    on_check_complete();
  });
}

void CheckerApp::on_check_complete() {
  if (worker_.joinable()) worker_.join();  // it has posted this call as its last act
  if (!Tk_MainWindow(interp.get())) return;
  interp.call({start_btn, "configure", "-state", "normal", "-text", "开始检查"});
  interp.call({"pack", "forget", stop_btn});
  interp.call({progress, "configure", "-value", "0"});
  status_text_.clear();

  // The line says how the run ended before the dialog opens over it.
  if (should_stop) {
    status_var.set("已中止");
    show_message("info", "已中止", dialog_text(stopped_text(success_count)));
    status_var.set("就绪");
    return;
  }
  status_var.set(completion_status(last_run_));
  show_message(last_run_.failures.empty() ? "info" : "warning", "检查完成", dialog_text(completion_text(last_run_)));
  if (first_report_dir_) open_folder(*first_report_dir_);
}

void CheckerApp::open_folder(const fs::path& path) {
  std::error_code ec;
  if (path.empty() || !fs::is_directory(path, ec)) return;
  // An absolute path never reads as an option of the launcher.
  const fs::path absolute = fs::absolute(path, ec);
  open_in_file_manager(ec ? path : absolute);
}

void CheckerApp::close_window() {
  if (is_running || starting_ || worker_.joinable()) {
    const std::string answer = interp.call({"tk_messageBox", "-parent", root, "-icon", "question", "-type", "yesno",
                                            "-default", "no", "-title", "退出", "-message",
                                            "检查正在进行，确定退出？\n\n退出后正在检查的文件不会生成检查报告。"});
    if (answer != "yes" || !Tk_MainWindow(interp.get())) return;
    should_stop = true;
  }
  interp.call({"destroy", root});
}

bool CheckerApp::end_run_for_exit(std::chrono::milliseconds grace) {
  if (!worker_.joinable()) return true;
  should_stop = true;
  if (worker_done_.valid() && worker_done_.wait_for(grace) != std::future_status::ready) {
    temp_files().remove_all_and_close();
    return false;
  }
  worker_.join();
  return true;
}

}  // namespace trv::gui
