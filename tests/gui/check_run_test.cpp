// The check run in the real window: files added through the (recorded) file dialog, "开始检查"
// pressed, the worker's updates carried out by the event loop, the reports on disk.
#include <tcl.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include "app/gui/checker_app.h"
#include "app/gui/run_progress.h"
#include "app/gui/startup.h"
#include "docx/temp_files.h"
#include "office/office_platform.h"
#include "tests/gui/gui_fixture.h"

namespace trv::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Strings = std::vector<std::string>;

const double kSteps[] = {0.1, 0.3, 0.5, 0.65, 0.8, 1.0};

// A bid of `paragraphs` body paragraphs with some text and several runs each.
fs::path write_large_docx(const fs::path& target, int paragraphs) {
  std::string body;
  body.reserve(static_cast<std::size_t>(paragraphs) * 300);
  for (int i = 0; i < paragraphs; ++i) {
    body += p(r("第" + std::to_string(i) + "段：本项目技术方案严格按照招标文件要求编制，") +
              r("确保工程质量达到国家现行验收标准。", "<w:b/>") + r("Project 2024."));
  }
  return write_docx(target, body);
}

fs::path write_junk(const fs::path& target, std::size_t bytes) {
  std::ofstream(target, std::ios::binary) << std::string(bytes, 'x');
  return target;
}

class Run : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    make_app();
    update();  // mapped, as the window is when the user presses a button
    // A word that no test document holds: a run with check 1 on asks nothing about its list.
    interp->call({app->sensitive_text, "insert", "1.0", "（无此词）"});
    // Every value the bar is given and every text of the status line, in order.
    eval("rename " + app->progress + " ::trv_test::bar_widget");
    interp->call({"proc", app->progress, "args",
                  "if {[lrange $args 0 1] eq {configure -value}} {lappend ::trv_test::bar [lindex $args 2]}\n"
                  "uplevel 1 [list ::trv_test::bar_widget {*}$args]"});
    eval("trace add variable ::trv::status_var write {apply {args {lappend ::trv_test::status $::trv::status_var}}}");
    // The toplevel windows made during the test.
    eval("rename toplevel ::trv_test::toplevel");
    eval("proc toplevel args {lappend ::trv_test::toplevels [lindex $args 0]; "
         "uplevel 1 [list ::trv_test::toplevel {*}$args]}");
  }

  void add_files(const std::vector<fs::path>& files) {
    std::vector<std::string> paths;
    for (const auto& f : files) paths.push_back(f.u8string());
    answer(gui::TclObj::list(paths).str());
    eval(".main.files.row.buttons.add invoke");
  }

  bool wait_for(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
      if (Clock::now() > deadline) return false;
      if (!Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  std::vector<Strings> dialogs(const std::string& title = "") {
    std::vector<Strings> out;
    for (const auto& c : calls())
      if (c[0] == "tk_messageBox" && (title.empty() || option(c, "-title") == title)) out.push_back(c);
    return out;
  }

  // Presses "开始检查" and waits for the closing dialog.
  void run_to_completion() {
    const std::size_t before = dialogs("检查完成").size() + dialogs("已中止").size();
    eval(app->start_btn + " invoke");
    ASSERT_TRUE(wait_for([&] { return dialogs("检查完成").size() + dialogs("已中止").size() > before; }))
        << "the run did not end";
  }

  std::vector<int> bar() {
    std::vector<int> values;
    for (const auto& v : interp->split_list(interp->get_var("::trv_test::bar").value_or(""))) values.push_back(std::stoi(v));
    return values;
  }

  // The status texts, the elapsed seconds replaced by N; the clock's re-showing of a text
  // (each second of a long step) counts once.
  Strings statuses() {
    static const std::regex seconds("（已用[0-9]+秒）");
    Strings out;
    for (const auto& s : interp->split_list(interp->get_var("::trv_test::status").value_or(""))) {
      std::string text = std::regex_replace(s, seconds, "（已用N秒）");
      if (out.empty() || out.back() != text) out.push_back(std::move(text));
    }
    return out;
  }

  Strings toplevels() { return interp->split_list(interp->get_var("::trv_test::toplevels").value_or("")); }

  // Checks that the bar went from 0 through the steps of every file in order and back to 0;
  // values of the two phase hooks may stand between, inside their steps of their file.
  void expect_bar_follows_steps(int count) {
    std::vector<int> steps{0};
    for (int i = 0; i < count; ++i)
      for (double step : kSteps) steps.push_back(gui::run_progress(i, step, count));
    steps.push_back(0);
    const std::vector<int> seen = bar();
    ASSERT_GE(seen.size(), steps.size());
    std::vector<int> step_values;
    std::size_t next = 0;
    for (std::size_t k = 0; k < seen.size(); ++k) {
      if (next < steps.size() && seen[k] == steps[next]) {
        step_values.push_back(seen[k]);
        ++next;
        continue;
      }
      // A hook's value: between the steps just passed and the next one.
      ASSERT_GT(next, 0u);
      ASSERT_LT(next, steps.size());
      EXPECT_GE(seen[k], steps[next - 1]) << "value " << k;
      EXPECT_LE(seen[k], steps[next]) << "value " << k;
    }
    EXPECT_EQ(step_values, steps);
  }
};

TEST_F(Run, OneFileGoesThroughEveryStepToItsReportAndTheFolderOpens) {
  const auto doc = write_docx(*home / "投标文件.docx", p(r("本公司（某某公司）承诺")));
  add_files({doc});
  // Check 1 alone, so that the document has exactly one finding.
  eval(".main.checks.top.none invoke");
  eval(".main.checks.view.panel.r1.check invoke");
  interp->call({app->sensitive_text, "replace", "1.0", "end", "某某公司"});
  app->output_dir.set((*home / "no such folder").u8string());

  eval(app->start_btn + " invoke");
  EXPECT_EQ(eval(app->start_btn + " cget -text"), "检查中...");
  EXPECT_EQ(eval(app->start_btn + " cget -state"), "disabled");
  EXPECT_EQ(eval("pack info " + app->stop_btn),
            "-in .main.bottom.right -anchor center -expand 0 -fill none -ipadx 0 -ipady 0 -padx {0 8} -pady 0 -side left");
  EXPECT_EQ(eval("pack slaves .main.bottom.right"), app->start_btn + " " + app->stop_btn);
  ASSERT_TRUE(wait_for([&] { return !dialogs("检查完成").empty(); }));

  const fs::path folder = *home / "检查报告";
  ASSERT_TRUE(fs::is_directory(folder));
  std::vector<fs::path> reports;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".html") reports.push_back(e.path());
  ASSERT_EQ(reports.size(), 1u);
  const std::string report = reports[0].filename().u8string();
  EXPECT_EQ(report.rfind("投标文件_", 0), 0u) << report;
  // The marked copy carries the report's time stamp.
  const fs::path marked =
      folder / fs::u8path("投标文件_标记版_" + report.substr(std::string("投标文件_").size(), 15) + ".docx");
  ASSERT_TRUE(fs::is_regular_file(marked));
  EXPECT_NE(read_zip_entry(marked, "word/document.xml").find("_TRV_001"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);

  expect_bar_follows_steps(1);
  Strings texts = statuses();
  texts.erase(std::remove_if(texts.begin(), texts.end(),
                             [](const std::string& s) { return s.rfind("正在检查字符格式 ", 0) == 0; }),
              texts.end());
  EXPECT_EQ(texts, (Strings{
                       "正在检查...",
                       "正在处理：投标文件.docx（1/1）（0%）（已用N秒）",
                       "[非Windows系统，使用估算页码模式] 正在检查：投标文件.docx（1/1）（30%）（已用N秒）",
                       "正在进行匿名性检查：投标文件.docx（50%）（已用N秒）",
                       "正在生成标记版文档：投标文件.docx（65%）（已用N秒）",
                       "正在生成检查报告：投标文件.docx（80%）（已用N秒）",
                       "✓ 投标文件.docx 完成，报警1处，页码来源：估算（未经办公软件排版，可能与Word有出入） → 检查报告/" + report +
                           "（100%）（已用N秒）",
                       "检查完成：已生成 1 份检查报告",
                   }));

  const auto done = dialogs("检查完成");
  ASSERT_EQ(done.size(), 1u);
  // The folder actually used is named, and so is the typed one that did not exist.
  EXPECT_EQ(option(done[0], "-message"),
            gui::dialog_text("检查完成！\n\n成功生成 1 份检查报告，已保存在：\n" + folder.u8string() + "\n（输出目录「" +
                             (*home / "no such folder").u8string() +
                             "」不存在，报告已保存在各原文件旁。）\n\n点击确定后将打开报告所在文件夹。"));
  EXPECT_EQ(option(done[0], "-icon"), "info");
  EXPECT_EQ(dialogs().size(), 1u) << "no other dialog";
  EXPECT_TRUE(wait_for([&] { return !launched().empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(launched(), folder.u8string() + "\n");

  EXPECT_EQ(eval(app->start_btn + " cget -text"), "开始检查");
  EXPECT_EQ(eval(app->start_btn + " cget -state"), "normal");
  EXPECT_EQ(eval("winfo manager " + app->stop_btn), "");
  EXPECT_EQ(eval(app->progress + " cget -value"), "0");
  EXPECT_FALSE(app->is_running);
  EXPECT_TRUE(app->report_generated);
  EXPECT_EQ(app->success_count, 1);
  EXPECT_TRUE(app->global_start_time_);
}

TEST_F(Run, ThreeFilesCountTheirStepsIntoOneBarAndReportIntoTheOutputFolder) {
  const fs::path out = *home / "输出";
  fs::create_directories(out);
  std::vector<fs::path> docs;
  for (const char* name : {"甲.docx", "乙.docx", "丙.docx"}) docs.push_back(write_docx(*home / name, p(r("正文"))));
  add_files(docs);
  app->output_dir.set(out.u8string());
  // No finding: reports, but no marked copies although the switch is on.
  eval(".main.checks.top.none invoke");
  eval(".main.checks.view.panel.r1.check invoke");
  ASSERT_TRUE(app->var_gen_marked.get());
  run_to_completion();

  expect_bar_follows_steps(3);
  int reports = 0;
  for (const auto& e : fs::directory_iterator(out / "检查报告")) {
    reports += e.path().extension() == ".html";
    EXPECT_EQ(e.path().extension(), ".html") << e.path();
  }
  EXPECT_EQ(reports, 3);
  EXPECT_FALSE(fs::exists(*home / "检查报告"));
  const Strings texts = statuses();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "正在处理：乙.docx（2/3）（33%）（已用N秒）"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "[非Windows系统，使用估算页码模式] 正在检查：丙.docx（3/3）（76%）（已用N秒）"),
            texts.end());
  EXPECT_EQ(option(dialogs("检查完成").at(0), "-message"),
            gui::dialog_text(gui::completion_text({3, {(out / "检查报告").u8string()}, {}, ""})));
  EXPECT_TRUE(wait_for([&] { return !launched().empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(launched(), (out / "检查报告").u8string() + "\n");
}

// The character sweep reports every 50 body paragraphs and at the last one; its values stay
// between the 0.5 and 0.65 steps of their own file and its status lines count the files.
TEST_F(Run, CharacterSweepProgressStaysWithinItsFile) {
  std::vector<fs::path> docs;
  for (const char* name : {"甲.docx", "乙.docx", "丙.docx"}) {
    std::string body;
    for (int i = 0; i < 120; ++i) body += p(r("第" + std::to_string(i) + "段正文"));
    docs.push_back(write_docx(*home / name, body));
  }
  add_files(docs);
  app->var_gen_marked.set(false);
  run_to_completion();

  expect_bar_follows_steps(3);
  const std::vector<int> seen = bar();
  const Strings texts = statuses();
  for (int done : {1, 51, 101, 120}) {
    const int pct = gui::character_progress(1, done, 120, 3);
    EXPECT_GE(pct, 50);
    EXPECT_LE(pct, 54);
    EXPECT_NE(std::find(seen.begin(), seen.end(), pct), seen.end()) << done;
    const std::string line = "正在检查字符格式 " + std::to_string(done) + "/120段：乙.docx（2/3）（" +
                             std::to_string(pct) + "%）（已用N秒）";
    EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << line;
  }
}

TEST_F(Run, AFileThatFailsShowsItsLineAndTheRunGoesOn) {
  const auto broken = write_junk(*home / "损坏.docx", 100);
  const fs::path legacy = write_junk(*home / "旧标书.doc", 100);
  const auto good = write_docx(*home / "好.docx", p(r("正文")));
  add_files({broken, legacy, good});
  run_to_completion();

  const Strings texts = statuses();
  auto starts_with = [&](const std::string& prefix) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
  };
  EXPECT_TRUE(starts_with("✗ 损坏.docx 检查出错：")) << ::testing::PrintToString(texts);
  EXPECT_TRUE(starts_with("✗ 旧标书.doc 转换失败：")) << ::testing::PrintToString(texts);
  EXPECT_TRUE(starts_with("✓ 好.docx 完成，报警0处，页码来源："));
  // The closing dialog lists both failed files with their reasons, not only the status line.
  const auto done = dialogs("检查完成").at(0);
  const std::string message = option(done, "-message");
  EXPECT_EQ(option(done, "-icon"), "warning");
  EXPECT_NE(message.find(gui::dialog_text("成功生成 1 份检查报告，已保存在：\n" + (*home / "检查报告").u8string())), std::string::npos)
      << message;
  EXPECT_NE(message.find(gui::dialog_text("以下 2 个文件未生成检查报告：\n· 损坏.docx：")), std::string::npos) << message;
  EXPECT_NE(message.find(gui::dialog_text("\n· 旧标书.doc：转换失败：")), std::string::npos) << message;
  EXPECT_EQ(app->success_count, 1);
  EXPECT_EQ(texts.back(), "检查完成：已生成 1 份检查报告，2 个文件未生成");
}

TEST_F(Run, ARunWithoutAnyReportSaysSoAndOpensNoFolder) {
  // Exactly 5 MB in all asks no marked-copy question.
  add_files({write_junk(*home / "a.docx", 5242880)});
  run_to_completion();
  const auto all = dialogs();
  ASSERT_EQ(all.size(), 1u);
  const std::string message = option(all[0], "-message");
  EXPECT_EQ(message.rfind(gui::dialog_text("检查完成，但未成功生成任何检查报告。\n\n以下 1 个文件未生成检查报告：\n· a.docx："), 0), 0u)
      << message;
  EXPECT_FALSE(app->report_generated);
  EXPECT_TRUE(app->var_gen_marked.get());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(launched(), "");
  EXPECT_EQ(app->status_var.get(), "检查结束：未生成任何检查报告（1 个文件失败）");
}

TEST_F(Run, OnlyAnExistingFolderIsShown) {
  const fs::path folder = *home / "报告 目录";
  fs::create_directories(folder);
  gui::CheckerApp::open_folder("");
  gui::CheckerApp::open_folder(*home / "不存在");
  gui::CheckerApp::open_folder(write_junk(*home / "a.docx", 10));
  gui::CheckerApp::open_folder(folder);
  ASSERT_TRUE(wait_for([&] { return !launched().empty(); }, std::chrono::seconds(10)));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(launched(), folder.u8string() + "\n") << "one argument, the folder's path as it is";
}

TEST_F(Run, RefusalsComeInTheirOrderAndStartNothing) {
  eval(".main.checks.top.none invoke");
  eval(app->start_btn + " invoke");
  add_files({*home / "不存在.docx"});
  eval(app->start_btn + " invoke");
  eval(".main.files.row.buttons.clear invoke");
  add_files({write_docx(*home / "a.docx", p(r("正文")))});
  eval(app->start_btn + " invoke");

  Strings messages;
  for (const auto& d : dialogs()) {
    EXPECT_EQ(option(d, "-title"), "提示");
    EXPECT_EQ(option(d, "-icon"), "warning");
    messages.push_back(option(d, "-message"));
  }
  EXPECT_EQ(messages, (Strings{"请先添加待检文件。", "文件「不存在.docx」正在被其他程序打开，请关闭后再开始检查。",
                               "请至少勾选一项检查。"}));
  EXPECT_FALSE(app->is_running);
  EXPECT_EQ(eval(app->start_btn + " cget -text"), "开始检查");
  EXPECT_EQ(app->status_var.get(), "就绪");
}

// Check 1 on and no word: one question before anything starts; "no" starts nothing, "yes"
// runs and the report says 未设置敏感词. With check 1 off nothing is asked.
TEST_F(Run, AnEmptyWordListIsAskedAboutOnce) {
  eval(app->sensitive_text + " delete 1.0 end");
  add_files({write_docx(*home / "a.docx", p(r("华信达科技有限公司")))});
  answer("no");
  eval(app->start_btn + " invoke");
  const auto asked = dialogs("敏感词为空");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(option(asked[0], "-message").rfind("敏感词为空，是否继续？", 0), 0u);
  EXPECT_EQ(option(asked[0], "-type"), "yesno");
  EXPECT_FALSE(app->is_running);
  EXPECT_EQ(eval(app->start_btn + " cget -text"), "开始检查");

  answer("yes");
  run_to_completion();
  EXPECT_EQ(dialogs("敏感词为空").size(), 2u);
  std::string report;
  for (const auto& e : fs::directory_iterator(*home / "检查报告"))
    if (e.path().extension() == ".html") report = read_file(e.path());
  EXPECT_NE(report.find("未设置敏感词"), std::string::npos);

  eval(".main.checks.view.panel.r1.check invoke");  // check 1 off
  ASSERT_FALSE(app->check_vars.at(1).get());
  run_to_completion();
  EXPECT_EQ(dialogs("敏感词为空").size(), 2u) << "not asked with check 1 off";
}

// An output folder that cannot take the reports is said before any work, in Chinese, with
// what to do.
TEST_F(Run, AnUnwritableOutputFolderIsRefusedBeforeTheRun) {
  add_files({write_docx(*home / "a.docx", p(r("正文")))});
  app->output_dir.set("/proc");
  eval(app->start_btn + " invoke");
  const auto refused = dialogs("无法写入检查报告");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(option(refused[0], "-message").find("请选择其他输出目录"), std::string::npos);
  EXPECT_EQ(dialogs().size(), 1u) << "nothing else asked";
  EXPECT_FALSE(app->is_running);
  EXPECT_EQ(eval(app->start_btn + " cget -text"), "开始检查");
}

// The elapsed time runs on while one step takes long (the worker posts nothing then).
TEST_F(Run, TheClockRunsDuringALongStep) {
  app->global_start_time_ = Clock::now() - std::chrono::seconds(3);
  app->is_running = true;
  app->start_status_clock();
  app->update_status("正在转换为 .docx 格式：a.doc（1/1）");
  ASSERT_TRUE(wait_for([&] { return app->status_var.get().find("（已用3秒）") != std::string::npos; },
                       std::chrono::seconds(2)));
  EXPECT_TRUE(wait_for([&] { return app->status_var.get() == "正在转换为 .docx 格式：a.doc（1/1）（0%）（已用4秒）"; },
                       std::chrono::seconds(3)))
      << app->status_var.get();
  app->is_running = false;
}

// After the run the line says how it ended: the file's line with the percentage it reached,
// then the reports written, or that none was.
TEST_F(Run, TheLastLinesSayHowTheRunEnded) {
  eval(".main.checks.view.panel.r1.check invoke");  // check 1 off: nothing to ask
  add_files({write_docx(*home / "a.docx", p(r("正文")))});
  run_to_completion();
  Strings texts = statuses();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_NE(texts[texts.size() - 2].find("（100%）"), std::string::npos) << texts[texts.size() - 2];
  EXPECT_EQ(texts.back(), "检查完成：已生成 1 份检查报告");

  eval(".main.files.row.buttons.clear invoke");
  add_files({write_junk(*home / "坏.docx", 100)});
  run_to_completion();
  EXPECT_EQ(statuses().back(), "检查结束：未生成任何检查报告（1 个文件失败）");
}

// A status text of several lines (a conversion failure) shows as one wrapped line, whole,
// inside the window, also in the smallest window.
TEST_F(Run, ALongStatusStaysInsideTheWindow) {
  eval("wm geometry . 1060x696");
  update();
  std::string text = "✗ 旧标书.doc 转换失败：.doc/.wps 格式转换需要在 Windows 系统上运行，且需安装 Word 或 WPS。\n"
                     "请先将文件手动另存为 .docx 后再检查。";
  for (int i = 0; i < 3; ++i) text += "很长的说明文字，" + text;
  app->update_status(text);
  for (int i = 0; i < 50; ++i) update();
  const std::string shown = app->status_var.get();
  EXPECT_EQ(shown.find('\n'), std::string::npos);
  EXPECT_NE(shown.find("WPS。；请先将文件"), std::string::npos) << shown;
  const int window_bottom = std::stoi(eval("winfo rooty .")) + std::stoi(eval("winfo height ."));
  const int bottom = std::stoi(eval("winfo rooty .main.status")) + std::stoi(eval("winfo height .main.status"));
  EXPECT_LE(bottom, window_bottom);
  EXPECT_GE(std::stoi(eval("winfo height .main.status")), std::stoi(eval("winfo reqheight .main.status")))
      << "the wrapped line is shown whole";
  EXPECT_GT(std::stoi(eval("winfo reqheight .main.status")), 30) << "it wraps";
}

TEST_F(Run, ASecondStartDuringARunDoesNothing) {
  add_files({write_large_docx(*home / "大.docx", 3000)});
  eval(app->start_btn + " invoke");
  ASSERT_TRUE(app->is_running);
  app->start_check();
  eval(app->start_btn + " invoke");
  ASSERT_TRUE(wait_for([&] { return !dialogs("检查完成").empty(); }));
  update();
  EXPECT_EQ(dialogs().size(), 1u);
  int processing = 0;
  for (const auto& s : statuses()) processing += s.rfind("正在处理：", 0) == 0;
  EXPECT_EQ(processing, 1);
}

// The question as a machine with Word or WPS asks it (on this machine the list is the
// program's own for Windows).
class PageMode : public Run {
 protected:
  void SetUp() override {
    Run::SetUp();
    app->layout_suite = office::LayoutSuite::word_or_wps;
  }
  // Runs files of these paragraph counts to the end; `on_dialog` closes the page-mode dialog
  // once it is up.
  void start_with(std::initializer_list<int> counts, const std::string& on_dialog) {
    std::vector<fs::path> files;
    int k = 0;
    for (int n : counts) files.push_back(write_docx(*home / ("f" + std::to_string(k++) + ".docx"), repeat_p(n)));
    add_files(files);
    answer_dialog(on_dialog);
    run_to_completion();
  }
  // Once the page-mode dialog is up, its properties are recorded and `script` closes it.
  void answer_dialog(const std::string& script) {
    interp->create_command("::trv_test::during_dialog", [this, script](const gui::CommandArgs&) {
      record_dialog();
      interp->eval(script);
      return std::string();
    });
    eval("bind Toplevel <Map> {if {\"%W\" eq \".page_mode\"} {after idle ::trv_test::during_dialog}}");
  }
  static std::string repeat_p(int n) {
    std::string body;
    for (int i = 0; i < n; ++i) body += "<w:p/>";
    return body;
  }
  void record_dialog() {
    const std::string d = ".page_mode";
    auto get = [&](const std::string& script) { return eval(script); };
    seen["title"] = get("wm title " + d);
    seen["geometry"] = get("wm geometry " + d);
    seen["resizable"] = get("wm resizable " + d);
    seen["grab"] = get("grab current");
    seen["protocol"] = get("wm protocol " + d + " WM_DELETE_WINDOW");
    seen["text"] = get(d + ".text cget -text");
    seen["text_size"] = get("font actual [" + d + ".text cget -font] -size");
    seen["text_pady"] = get(d + ".text cget -pady");
    seen["question"] = get(d + ".question cget -text");
    seen["question_size"] = get("font actual [" + d + ".question cget -font] -size");
    seen["question_pady"] = get(d + ".question cget -pady");
    seen["buttons_pady"] = get("dict get [pack info " + d + ".buttons] -pady");
    for (const char* b : {"fast", "exact"}) {
      const std::string w = d + ".buttons." + b;
      const std::string k = b;
      seen[k + ".text"] = get(w + " cget -text");
      seen[k + ".bg"] = get(w + " cget -background");
      seen[k + ".look"] = get("list [" + w + " cget -foreground] [" + w + " cget -width] [" + w + " cget -height] [" +
                              w + " cget -relief] [" + w + " cget -cursor] [dict get [pack info " + w +
                              "] -padx] [dict get [pack info " + w + "] -side]");
      seen[k + ".font"] = get("list [font actual [" + w + " cget -font] -size] [font actual [" + w +
                              " cget -font] -weight]");
    }
    const long long x = std::stoll(get("winfo x .")), y = std::stoll(get("winfo y ."));
    const long long w = std::stoll(get("winfo width .")), h = std::stoll(get("winfo height ."));
    auto floor_div = [](long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    seen["expected_geometry"] = "520x280+" + std::to_string(x + floor_div(w - 480, 2)) + "+" +
                                std::to_string(y + floor_div(h - 220, 2) - 30);
  }
  std::map<std::string, std::string> seen;
};

TEST_F(PageMode, AboveFiveThousandParagraphsTheUserChoosesTheExactMode) {
  start_with({2500, 2501}, ".page_mode.buttons.exact invoke");
  ASSERT_FALSE(seen.empty()) << "no page-mode dialog";
  EXPECT_EQ(seen["title"], "大文件页码定位");
  EXPECT_EQ(seen["geometry"], seen["expected_geometry"]);
  EXPECT_EQ(seen["resizable"], "0 0");
  EXPECT_EQ(seen["grab"], ".page_mode");
  EXPECT_EQ(seen["text"], "本次 2 个文件（「f0.docx」、「f1.docx」）共约 5001 段，属于大文件。");
  EXPECT_EQ(seen["text_size"], "11");
  EXPECT_EQ(seen["text_pady"], "10");
  EXPECT_EQ(seen["question"], "请选择页码定位方式：");
  EXPECT_EQ(seen["question_size"], "10");
  EXPECT_EQ(seen["question_pady"], "5");
  EXPECT_EQ(seen["buttons_pady"], "15");
  EXPECT_EQ(seen["fast.text"], "快速模式\n几秒钟完成\n页码可能偏差1-3页");
  EXPECT_EQ(seen["exact.text"], "精确模式\n逐段调Word\n约5-10分钟，页码准确");
  EXPECT_EQ(seen["fast.bg"], "#4CAF50");
  EXPECT_EQ(seen["exact.bg"], "#2196F3");
  for (const char* b : {"fast", "exact"}) {
    EXPECT_EQ(seen[std::string(b) + ".look"], "white 20 4 flat hand2 10 left") << b;
    EXPECT_EQ(seen[std::string(b) + ".font"], "10 bold") << b;
  }
  EXPECT_FALSE(app->force_estimate_);
  EXPECT_EQ(eval("winfo exists .page_mode"), "0");
  EXPECT_EQ(app->success_count, 2);
}

TEST_F(PageMode, TheFastButtonOrClosingTheDialogChoosesTheEstimate) {
  start_with({5001}, ".page_mode.buttons.fast invoke");
  EXPECT_EQ(toplevels(), (Strings{".page_mode"}));
  EXPECT_TRUE(app->force_estimate_);

  // Closing through the window frame runs the default protocol, which destroys the dialog.
  EXPECT_EQ(seen["protocol"], "") << "the default protocol destroys the window";
  app->force_estimate_ = false;
  eval("set ::trv_test::calls {}");
  answer_dialog("destroy .page_mode");
  run_to_completion();
  EXPECT_TRUE(app->force_estimate_);
}

// Where the pages can only be estimated (no Word or WPS), no button offers another mode: the
// question is not asked and the run estimates.
TEST_F(PageMode, AMachineWithOneModeAsksNothing) {
  app->layout_suite = office::LayoutSuite::none;
  start_with({6000}, "");
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(toplevels().empty());
  EXPECT_TRUE(app->force_estimate_);
  EXPECT_EQ(app->success_count, 1);
}

TEST(PageModeTexts, TheQuestionNamesTheFiles) {
  EXPECT_EQ(gui::large_run_text({"技术标.docx"}, 6000), "「技术标.docx」约 6000 段，属于大文件。");
  EXPECT_EQ(gui::large_run_text({"甲.docx", "乙.docx", "丙.docx"}, 9000),
            "本次 3 个文件（「甲.docx」、「乙.docx」等）共约 9000 段，属于大文件。");
  using office::LayoutSuite;
  for (LayoutSuite suite : {LayoutSuite::none, LayoutSuite::word_or_wps, LayoutSuite::libreoffice}) {
    for (const auto& choice : gui::page_mode_choices(suite, 6000)) {
      EXPECT_EQ(choice.text.find("Word") != std::string::npos, !choice.fast) << choice.text;
      // Only characters that the CJK fonts draw: no emoji.
      for (unsigned char c : choice.text) EXPECT_NE(c, 0xF0) << choice.text;
    }
  }
}

// LibreOffice's layout is offered with the time the run's size takes: the office process's
// start, then about ten seconds a thousand paragraphs, in whole minutes rounded up.
TEST(PageModeTexts, LibreOfficeNamesItsTime) {
  const auto choices = gui::page_mode_choices(office::LayoutSuite::libreoffice, 6000);
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_TRUE(choices[0].fast);
  EXPECT_FALSE(choices[1].fast);
  EXPECT_EQ(choices[1].text, "版面模式\n由LibreOffice排版\n约2分钟，页码接近Word");
  for (const auto& [paragraphs, text] : std::vector<std::pair<long long, std::string>>{
           {5001, "约2分钟"}, {3000, "约1分钟"}, {60000, "约11分钟"}})
    EXPECT_EQ(gui::libreoffice_time_text(paragraphs), text) << paragraphs;
}

TEST_F(PageMode, LibreOfficeModeIsOfferedWhereItIsInstalled) {
  app->layout_suite = office::LayoutSuite::libreoffice;
  start_with({6000}, ".page_mode.buttons.exact invoke");
  ASSERT_FALSE(seen.empty()) << "no page-mode dialog";
  EXPECT_EQ(seen["exact.text"], "版面模式\n由LibreOffice排版\n约2分钟，页码接近Word");
  EXPECT_FALSE(app->force_estimate_);
  EXPECT_EQ(app->success_count, 1);
}

TEST_F(PageMode, FiveThousandParagraphsAskNothing) {
  start_with({2500, 2500}, "");
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(toplevels().empty());
  EXPECT_FALSE(app->force_estimate_);
}

TEST_F(PageMode, ClosingTheMainWindowDuringTheQuestionStartsNoRun) {
  add_files({write_docx(*home / "a.docx", repeat_p(5001))});
  answer_dialog("destroy .");
  eval(app->start_btn + " invoke");
  EXPECT_EQ(seen["title"], "大文件页码定位");
  EXPECT_EQ(eval("info commands ."), "") << "the main window is gone";
  EXPECT_FALSE(app->is_running);
  EXPECT_TRUE(app->end_run_for_exit(std::chrono::seconds(0))) << "no worker is left";
  EXPECT_TRUE(dialogs().empty());
  EXPECT_FALSE(fs::exists(*home / "检查报告"));
}

TEST_F(Run, AboveFiveMegabytesTheMarkedCopyCanBeSwitchedOffForGood) {
  add_files({write_junk(*home / "a.docx", 5242000), write_junk(*home / "b.docx", 881)});
  answer("no");
  run_to_completion();
  const auto asked = dialogs("标记版文档");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(option(asked[0], "-message"), gui::marked_copy_question(5242881));
  EXPECT_EQ(option(asked[0], "-type"), "yesno");
  EXPECT_EQ(option(asked[0], "-icon"), "question");
  EXPECT_FALSE(app->var_gen_marked.get()) << "stays off after the run";

  // Switched off, nothing is asked; switched on again and answered yes, it stays on.
  eval("set ::trv_test::calls {}");
  run_to_completion();
  EXPECT_TRUE(dialogs("标记版文档").empty());
  app->var_gen_marked.set(true);
  eval("set ::trv_test::calls {}");
  answer("yes");
  run_to_completion();
  EXPECT_EQ(dialogs("标记版文档").size(), 1u);
  EXPECT_TRUE(app->var_gen_marked.get());
}

TEST_F(Run, AStopDuringALargeDocumentWritesNothing) {
  const auto large = write_large_docx(*home / "大标书.docx", 6000);
  const auto small = write_docx(*home / "小.docx", p(r("正文")));
  add_files({large, small});
  eval("bind Toplevel <Map> {if {\"%W\" eq \".page_mode\"} {after idle {.page_mode.buttons.fast invoke}}}");
  eval(app->start_btn + " invoke");
  ASSERT_TRUE(wait_for([&] { return app->status_var.get().rfind("正在处理：大标书.docx", 0) == 0; }));
  // The line behind the closing dialog, as the dialog opens.
  eval("rename tk_messageBox ::trv_test::message_box");
  eval("proc tk_messageBox args {set ::trv_test::behind $::trv::status_var; uplevel 1 [list ::trv_test::message_box {*}$args]}");
  eval(app->stop_btn + " invoke");
  EXPECT_EQ(app->status_var.get(), "正在中止...");
  ASSERT_TRUE(wait_for([&] { return !dialogs("已中止").empty(); }));
  EXPECT_EQ(interp->get_var("::trv_test::behind").value_or(""), "已中止") << "not the step the run was at";

  const auto stopped = dialogs("已中止");
  EXPECT_EQ(option(stopped[0], "-message"), "检查已被用户中止，未生成检查结果文件。");
  EXPECT_EQ(option(stopped[0], "-icon"), "info");
  EXPECT_TRUE(dialogs("检查完成").empty());
  EXPECT_FALSE(fs::exists(*home / "检查报告"));
  const Strings texts = statuses();
  EXPECT_EQ(texts.back(), "就绪");
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                          [](const std::string& s) { return s.rfind("已中止，未生成检查结果（", 0) == 0; }));
  EXPECT_TRUE(std::none_of(texts.begin(), texts.end(),
                           [](const std::string& s) { return s.find("小.docx") != std::string::npos; }));
  EXPECT_EQ(eval(app->start_btn + " cget -text"), "开始检查");
  EXPECT_EQ(eval("winfo manager " + app->stop_btn), "");
  EXPECT_EQ(eval(app->progress + " cget -value"), "0");
  EXPECT_TRUE(app->should_stop) << "kept until the next start";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(launched(), "");
}

TEST_F(Run, AStopAfterAFinishedFileSaysWhichReportsWereWritten) {
  const auto small = write_docx(*home / "小.docx", p(r("正文")));
  const auto large = write_large_docx(*home / "大标书.docx", 4000);
  add_files({small, large});
  eval(app->start_btn + " invoke");
  ASSERT_TRUE(wait_for([&] { return app->status_var.get().rfind("正在处理：大标书.docx", 0) == 0; }));
  eval(app->stop_btn + " invoke");
  ASSERT_TRUE(wait_for([&] { return !dialogs("已中止").empty(); }));
  EXPECT_EQ(option(dialogs("已中止")[0], "-message"), gui::dialog_text(gui::stopped_text(1)));
  int reports = 0;
  for (const auto& e : fs::directory_iterator(*home / "检查报告")) {
    ++reports;
    EXPECT_EQ(e.path().filename().u8string().rfind("小_", 0), 0u);
  }
  EXPECT_EQ(reports, 1);
}

TEST_F(Run, ClosingTheWindowDuringARunEndsItPromptly) {
  add_files({write_large_docx(*home / "大标书.docx", 4000), write_large_docx(*home / "大标书2.docx", 4000)});
  eval("bind Toplevel <Map> {if {\"%W\" eq \".page_mode\"} {after idle {.page_mode.buttons.fast invoke}}}");
  eval(app->start_btn + " invoke");
  ASSERT_TRUE(wait_for([&] { return app->status_var.get().rfind("正在处理：", 0) == 0; }));
  eval("destroy .");
  const auto start = Clock::now();
  EXPECT_TRUE(app->end_run_for_exit(std::chrono::seconds(5)));
  app.reset();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  // Updates the worker left behind are dropped with the window.
  for (int i = 0; i < 100; ++i) Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT);
  EXPECT_FALSE(fs::exists(*home / "检查报告"));
}

// The close box during a run asks once; "no" keeps the window and the run, "yes" closes it.
// Without a run it closes at once.
TEST_F(Run, TheCloseBoxDuringARunAsksFirst) {
  add_files({write_large_docx(*home / "大标书.docx", 4000), write_large_docx(*home / "大标书2.docx", 4000)});
  eval("bind Toplevel <Map> {if {\"%W\" eq \".page_mode\"} {after idle {.page_mode.buttons.fast invoke}}}");
  eval(app->start_btn + " invoke");
  ASSERT_TRUE(wait_for([&] { return app->status_var.get().rfind("正在处理：", 0) == 0; }));
  answer("no");
  eval("eval [wm protocol . WM_DELETE_WINDOW]");
  const auto asked = dialogs("退出");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(option(asked[0], "-message").rfind("检查正在进行，确定退出？", 0), 0u);
  EXPECT_EQ(option(asked[0], "-type"), "yesno");
  EXPECT_EQ(eval("winfo exists ."), "1");
  EXPECT_FALSE(app->should_stop);

  answer("yes");
  eval("eval [wm protocol . WM_DELETE_WINDOW]");
  EXPECT_EQ(dialogs("退出").size(), 2u);
  EXPECT_EQ(eval("info commands ."), "") << "the window is gone";
  EXPECT_TRUE(app->end_run_for_exit(std::chrono::seconds(5)));
  app.reset();
  for (int i = 0; i < 100; ++i) Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT);
}

TEST_F(Run, TheCloseBoxWithoutARunClosesAtOnce) {
  eval("eval [wm protocol . WM_DELETE_WINDOW]");
  EXPECT_TRUE(dialogs().empty());
  EXPECT_EQ(eval("info commands ."), "");
}

// The program's own start-up: closing the main window during a run returns from run().
TEST(RunAtExit, ClosingTheMainWindowDuringARunEndsTheProgram) {
  TempDir home;
  const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("HOME", home.path().c_str(), 1);
  // No file manager may open, should the run end before the window closes.
  fs::create_directories(home / "bin");
  { std::ofstream(home / "bin" / "xdg-open") << "#!/bin/sh\n"; }
  fs::permissions(home / "bin" / "xdg-open", fs::perms::owner_all);
  ::setenv("PATH", ((home / "bin").string() + ":" + saved_path).c_str(), 1);
  const auto doc = write_large_docx(home / "大标书.docx", 4000);
  bool started = false;
  gui::StartupHooks hooks;
  hooks.disclaimer_shown = [&](gui::Interp& interp) { interp.call({"after", "20", ".card.buttons.agree invoke"}); };
  hooks.main_window_built = [&](gui::Interp& interp, gui::CheckerApp& app) {
    install_stand_ins(interp);
    app.selected_files.push_back(doc.u8string());
    interp.call({app.sensitive_text, "insert", "1.0", "（无此词）"});
    interp.create_command("::trv_test::start", [&](const gui::CommandArgs&) {
      app.start_check();
      started = app.is_running;
      return std::string();
    });
    interp.call({"after", "50", "::trv_test::start; after 100 {destroy .}"});
  };
  const auto start = Clock::now();
  EXPECT_EQ(gui::run(hooks), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(started);
  ::setenv("HOME", saved_home.c_str(), 1);
  ::setenv("PATH", saved_path.c_str(), 1);
}

// Closing the window while the worker cannot stop in time ends the program without waiting
// for it; first every file the run holds under a temporary name goes. The program really ends
// here, so the test runs in a child process of its own.
TEST_F(Run, EndingTheProgramDuringARunRemovesItsTemporaryFiles) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        add_files({write_large_docx(*home / "大标书.docx", 4000)});
        eval(app->start_btn + " invoke");
        const fs::path folder = *home / "检查报告";
        // A registered file of the run's that exists on disk (or a file written beside it).
        auto temp_on_disk = [&] {
          std::error_code ec;
          for (const auto& temp : temp_files().paths())
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
              if (it->path().filename().u8string().rfind(temp.filename().u8string(), 0) == 0) return true;
          return false;
        };
        if (!wait_for(temp_on_disk, std::chrono::seconds(120))) std::_Exit(2);
        eval("destroy .");
        if (app->end_run_for_exit(std::chrono::milliseconds(0))) std::_Exit(3);
        for (const auto& e : fs::directory_iterator(folder))
          if (e.path().filename().u8string().rfind(".", 0) == 0) std::_Exit(4);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace trv::testing
