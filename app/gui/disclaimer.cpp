/*
 * Builds the disclaimer on the root window of an interpreter of its own and reports whether the
 * user agreed. The constructor centres a fixed 800x700 window and registers two Tcl commands that
 * record the choice and destroy the root. It then lays out the title, banner, buttons and
 * read-only text. wait() runs the event loop until Tk's main window is gone, and the destructor
 * removes the two commands.
 */
#include "app/gui/disclaimer.h"

#include <tk.h>

#include "app/gui/constants.h"
#include "app/gui/icons.h"
#include "app/gui/legal_texts.h"
#include "app/gui/styles.h"

namespace trv::gui {

namespace {

// Halves and rounds toward negative infinity, where C++ division truncates toward zero: 5 gives 2,
// but -5 gives -3 rather than -2.
long long floor_half(long long value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

}  // namespace

DisclaimerWindow::DisclaimerWindow(Interp& interp, const std::filesystem::path& resource_dir)
    : interp_(interp) {
  setup_fonts(interp_);
  use_chinese_messages(interp_);
  setup_styles(interp_);

  // On a 1920x1080 screen the geometry becomes 800x700+560+190, which centres the window. A screen
  // smaller than the window gives offsets such as "+-50", which Tk accepts as positions.
  const long long screen_w = std::stoll(interp_.call({"winfo", "screenwidth", "."}));
  const long long screen_h = std::stoll(interp_.call({"winfo", "screenheight", "."}));
  const std::string geometry = "800x700+" + std::to_string(floor_half(screen_w - 800)) + "+" +
                               std::to_string(floor_half(screen_h - 700));
  interp_.call({"wm", "title", ".", "免责声明"});
  interp_.call({"wm", "geometry", ".", geometry});
  interp_.call({"wm", "resizable", ".", "0", "0"});
  interp_.call({".", "configure", "-background", COLOR_BG});
  set_window_icon(interp_, ".", resource_dir);

  // Both commands set agreed_ before destroying ".", because that destruction ends the loop in
  // wait(), which then reads agreed_. They capture this, so the destructor deletes them.
  interp_.create_command("::trv::disclaimer::agree", [this](const CommandArgs&) {
    agreed_ = true;
    interp_.call({"destroy", "."});
    return std::string();
  });
  interp_.create_command("::trv::disclaimer::decline", [this](const CommandArgs&) {
    agreed_ = false;
    interp_.call({"destroy", "."});
    return std::string();
  });
  // The close box goes through decline, so closing the window counts as refusal and tears the
  // window down the same way.
  interp_.call({"wm", "protocol", ".", "WM_DELETE_WINDOW", "::trv::disclaimer::decline"});

  const std::string card = ".card";
  interp_.call({"frame", card, "-background", COLOR_CARD, "-padx", "25", "-pady", "12"});
  interp_.call({"pack", card, "-fill", "both", "-expand", "1", "-padx", "10", "-pady", "10"});

  interp_.call({"label", card + ".title", "-text", "免责声明", "-font", FONT_16_BOLD, "-foreground", COLOR_TITLE,
                "-background", COLOR_CARD});
  interp_.call({"pack", card + ".title", "-pady", TclObj::list({"0", "8"})});

  const std::string banner = card + ".banner";
  interp_.call({"frame", banner, "-background", "#D32F2F", "-padx", "15", "-pady", "12"});
  interp_.call({"pack", banner, "-fill", "x", "-pady", TclObj::list({"0", "10"})});
  interp_.call({"label", banner + ".core", "-text", DISCLAIMER_CORE, "-font", FONT_11_BOLD, "-foreground",
                "#FFEB3B", "-background", "#D32F2F", "-wraplength", "660", "-justify", "center"});
  interp_.call({"pack", banner + ".core"});

  // The button row is packed before the body so that the body takes only what is left.
  const std::string buttons = card + ".buttons";
  // Packed at the bottom first, so the button row keeps its space when the window is too small for
  // everything.
  interp_.call({"frame", buttons, "-background", COLOR_CARD});
  interp_.call({"pack", buttons, "-side", "bottom", "-fill", "x"});
  interp_.call({"ttk::button", buttons + ".agree", "-text", "我已阅读并同意", "-style", "Primary.TButton", "-width",
                "18", "-command", "::trv::disclaimer::agree"});
  interp_.call({"ttk::button", buttons + ".decline", "-text", "不同意", "-style", "Secondary.TButton", "-width",
                "12", "-command", "::trv::disclaimer::decline"});
  interp_.call({"pack", buttons + ".agree", "-side", "right"});
  interp_.call({"pack", buttons + ".decline", "-side", "right", "-padx", TclObj::list({"0", "8"})});

  const std::string body = card + ".body";
  interp_.call({"text", body, "-wrap", "word", "-font", FONT_9, "-foreground", COLOR_TEXT, "-background",
                COLOR_CARD, "-relief", "flat", "-borderwidth", "0", "-highlightthickness", "0", "-height", "28",
                "-spacing1", "1", "-spacing3", "1"});
  // The text is inserted before the widget is disabled, because a disabled text widget ignores
  // insert; once disabled, the user cannot edit it.
  interp_.call({body, "insert", "1.0", DISCLAIMER_TEXT});
  interp_.call({body, "configure", "-state", "disabled"});
  interp_.call({"pack", body, "-fill", "both", "-expand", "1", "-pady", TclObj::list({"0", "8"})});
}

DisclaimerWindow::~DisclaimerWindow() {
  interp_.delete_command("::trv::disclaimer::agree");
  interp_.delete_command("::trv::disclaimer::decline");
}

bool DisclaimerWindow::wait() {
  Tcl_Interp* raw = interp_.get();
  // Tk_MainWindow returns null once "." has been destroyed, which either command does.
  interp_.run_until([raw] { return Tk_MainWindow(raw) == nullptr; });
  return agreed_;
}

bool show_disclaimer(const std::filesystem::path& resource_dir, const std::function<void(Interp&)>& on_shown) {
  Interp interp;
  interp.init_tk();
  // Declared after interp, so the window's destructor removes its commands while the interpreter
  // still exists.
  DisclaimerWindow window(interp, resource_dir);
  if (on_shown) on_shown(interp);
  return window.wait();
}

}  // namespace trv::gui
