// A fixture that gives each test a fresh interpreter with Tk on the test display, modal
// dialogs replaced by recording stand-ins, and background errors collected so that any of them
// fails the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/checker_app.h"
#include "app/gui/tcl.h"
#include "tests/support/docx_builder.h"

namespace trv::testing {

// The program's resource folder in the source tree.
std::filesystem::path source_resources();

// Defines the stand-ins and the background-error collector in `interp`:
// tk_getOpenFile, tk_getSaveFile, tk_chooseDirectory, tk_messageBox and tk_popup append their call (name and
// arguments, as a list) to ::trv_test::calls and return the next queued answer ("" when none).
void install_stand_ins(gui::Interp& interp);

// Each test runs with a home folder of its own (so the window loads no settings file of the
// machine's user) and with a recording stand-in for xdg-open first on the PATH (so that no file
// manager opens); the stand-in appends each of its arguments as a line to launched().
class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the main window on this test's interpreter.
  gui::CheckerApp& make_app(bool drag_and_drop = false, std::filesystem::path resources = source_resources());

  std::string eval(const std::string& script) { return interp->eval(script); }
  // Processes pending events, idle tasks included.
  void update() { interp->call({"update"}); }
  // Queues the answer of the next stand-in dialog.
  void answer(const std::string& value);
  // The calls of the stand-ins so far, each as a list of words.
  std::vector<std::vector<std::string>> calls();
  // The value of `option` in a recorded call's words, "" when absent.
  static std::string option(const std::vector<std::string>& call, const std::string& option);

  // The folders that the xdg-open stand-in was started with, one per line, "" when none.
  std::string launched() const;
  // The settings file of this test's home folder.
  std::filesystem::path settings_file() const;

  std::unique_ptr<gui::Interp> interp;
  std::unique_ptr<gui::CheckerApp> app;
  std::unique_ptr<TempDir> home;

 private:
  std::string saved_home_, saved_path_;
};

}  // namespace trv::testing
