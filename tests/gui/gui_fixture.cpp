/*
 * Gives each GUI test a temporary HOME, a PATH led by a recording xdg-open script, the file
 * chooser forced to Tk, and a Tk interpreter. In that interpreter the dialog commands and tk_popup
 * are replaced by procs that log each call and pop a queued answer. SetUp must run before
 * make_app, answer and calls, which all use the interpreter it creates. TearDown flushes pending
 * events, fails the test on any collected background error, then destroys the app before the
 * interpreter and restores the environment.
 */
#include "tests/gui/gui_fixture.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace trv::testing {

// TRV_SOURCE_DIR must be defined when compiling, as the root of the source tree.
std::filesystem::path source_resources() { return std::filesystem::path(TRV_SOURCE_DIR) / "resources"; }

void install_stand_ins(gui::Interp& interp) {
  // record logs each call as one list element and shifts the answer queue. On an empty queue
  // lindex gives "", which makes a cancelled dialog the default. In the proc body, $dialog is
  // filled in when the proc is defined and \$args when it is called. bgerror collects messages
  // instead of reporting them.
  interp.eval(R"tcl(
    namespace eval ::trv_test {
      variable calls {}
      variable answers {}
      variable bgerrors {}
      proc record {name args} {
        variable calls
        variable answers
        lappend calls [list $name {*}$args]
        set answer [lindex $answers 0]
        set answers [lrange $answers 1 end]
        return $answer
      }
    }
    foreach dialog {tk_getOpenFile tk_getSaveFile tk_chooseDirectory tk_messageBox tk_popup} {
      proc ::$dialog {args} "::trv_test::record $dialog {*}\$args"
    }
    proc bgerror {message} { lappend ::trv_test::bgerrors $message }
  )tcl");
}

void GuiTest::SetUp() {
  home = std::make_unique<TempDir>();
  // An unset variable is saved as "", so TearDown sets it to empty instead of removing it.
  saved_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
  saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("HOME", home->path().c_str(), 1);
  const auto bin = home->path() / "bin";
  std::filesystem::create_directories(bin);
  {
    std::ofstream script(bin / "xdg-open");
    // The script appends each argument on its own line to <home>/launched, so launched() reads ""
    // until the script has run.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" << (home->path() / "launched").string()
           << "\"; done\n";
  }
  ::chmod((bin / "xdg-open").c_str(), 0755);
  ::setenv("PATH", (bin.string() + ":" + saved_path_).c_str(), 1);
  // Tk's dialogs, which the stand-ins replace, whatever desktop chooser the machine has.
  ::setenv("TRV_FILE_CHOOSER", "tk", 1);

  interp = std::make_unique<gui::Interp>();
  interp->init_tk();
  install_stand_ins(*interp);
}

void GuiTest::TearDown() {
  // update runs only while the root window still exists, because a test may already have destroyed
  // it.
  if (interp->call({"info", "commands", "."}) == ".") update();
  EXPECT_EQ(interp->get_var("::trv_test::bgerrors").value_or(""), "") << "background errors";
  // The app is reset before the interpreter, because it holds a reference to the interpreter.
  app.reset();
  interp->try_call({"destroy", "."});
  interp.reset();
  ::setenv("HOME", saved_home_.c_str(), 1);
  ::setenv("PATH", saved_path_.c_str(), 1);
  ::unsetenv("TRV_FILE_CHOOSER");
  home.reset();
}

std::string GuiTest::launched() const {
  std::ifstream in(home->path() / "launched");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::filesystem::path GuiTest::settings_file() const {
  return home->path() / ".trelvane" / "default_config.json";
}

gui::CheckerApp& GuiTest::make_app(bool drag_and_drop, std::filesystem::path resources) {
  // package present fails unless tkdnd is already loaded, so the caller must load it first.
  if (drag_and_drop && !interp->try_call({"package", "present", "tkdnd"})) {
    throw std::runtime_error("tkdnd is not loaded");
  }
  app = std::make_unique<gui::CheckerApp>(*interp, gui::AppSetup{std::move(resources), drag_and_drop});
  return *app;
}

void GuiTest::answer(const std::string& value) {
  interp->call({"lappend", "::trv_test::answers", value});
}

std::vector<std::vector<std::string>> GuiTest::calls() {
  std::vector<std::vector<std::string>> out;
  // Each recorded call is itself a list, so it is split again into its words.
  for (const auto& call : interp->split_list(interp->get_var("::trv_test::calls").value_or(""))) {
    out.push_back(interp->split_list(call));
  }
  return out;
}

std::string GuiTest::option(const std::vector<std::string>& call, const std::string& name) {
  // The loop starts at 1 to skip the command name and stops one short, so call[i + 1] always
  // exists. An option that comes last with no value reads as absent.
  for (std::size_t i = 1; i + 1 < call.size(); ++i) {
    if (call[i] == name) return call[i + 1];
  }
  return "";
}

}  // namespace trv::testing
