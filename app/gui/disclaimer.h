// The disclaimer that every start shows before the main window.
#pragma once

#include <filesystem>
#include <functional>

#include "app/gui/tcl.h"

namespace trv::gui {

// The disclaimer built on the root window "." of an interpreter of its own (Tk loaded), which
// no other window shares: destroying it ends that interpreter's windows.
class DisclaimerWindow {
 public:
  DisclaimerWindow(Interp& interp, const std::filesystem::path& resource_dir);
  ~DisclaimerWindow();
  DisclaimerWindow(const DisclaimerWindow&) = delete;
  DisclaimerWindow& operator=(const DisclaimerWindow&) = delete;

  // Runs the event loop until the window is gone; true when "我已阅读并同意" was pressed.
  // Closing the window or pressing "不同意" gives false.
  bool wait();

 private:
  Interp& interp_;
  bool agreed_ = false;
};

// Shows the disclaimer in a window and interpreter of its own and returns true when the user
// agrees. `on_shown`, when given, is called with the interpreter once the window is built and
// before its event loop runs. Throws trv::Error when no window can be opened.
bool show_disclaimer(const std::filesystem::path& resource_dir,
                     const std::function<void(Interp&)>& on_shown = {});

}  // namespace trv::gui
