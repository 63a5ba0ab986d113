// The about window: product name, version and the three legal texts, modal by its grab.
#include "app/gui/checker_app.h"
#include "app/gui/constants.h"
#include "app/gui/legal_texts.h"
#include "app/gui/styles.h"

namespace trv::gui {

namespace {

// Halves and rounds toward negative infinity, not toward zero: 5 gives 2, -5 gives -3, -4 gives
// -2. A main window narrower or lower than the dialog thus puts the dialog's odd leftover pixel on
// the same side as for a positive difference.
long long floor_div2(long long value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

// Adds a notebook tab holding a read-only, word-wrapped text with a vertical scrollbar; the text
// reports its view to the scrollbar's set and the scrollbar drives the text's yview.
void add_text_tab(Interp& interp, const std::string& notebook, const std::string& name,
                  const std::string& caption, const char* text) {
  const std::string page = notebook + "." + name;
  interp.call({"frame", page, "-background", "white"});
  const std::string body = page + ".text";
  const std::string scroll = page + ".scroll";
  interp.call({"text", body, "-wrap", "word", "-font", FONT_9, "-foreground", "#2D3748", "-background", "white",
               "-relief", "flat", "-borderwidth", "0", "-highlightthickness", "0", "-padx", "10", "-pady", "10",
               "-yscrollcommand", TclObj::list({scroll, "set"})});
  interp.call({"ttk::scrollbar", scroll, "-orient", "vertical", "-command", TclObj::list({body, "yview"})});
  // Packed before the text so that pack gives the scrollbar its strip first and the text only what
  // remains.
  interp.call({"pack", scroll, "-side", "right", "-fill", "y"});
  interp.call({"pack", body, "-side", "left", "-fill", "both", "-expand", "1"});
  // The text goes in while the widget is still normal; a disabled Tk text widget ignores insert.
  interp.call({body, "insert", "1.0", text});
  interp.call({body, "configure", "-state", "disabled"});
  interp.call({notebook, "add", page, "-text", caption});
}

}  // namespace

// At most one about window exists: an earlier one is destroyed first (try_call, since usually
// there is none), then a transient toplevel over root is built, centred, filled and grabbed.
void CheckerApp::show_about_dialog() {
  const std::string about = ".about";
  interp.try_call({"destroy", about});
  interp.call({"toplevel", about, "-background", "#EBF3FB"});
  interp.call({"wm", "title", about, "关于 墨衡"});
  interp.call({"wm", "transient", about, root});

  // Lets pending geometry work finish so winfo reports the main window's actual position and size.
  interp.call({"update", "idletasks"});
  const long long x = std::stoll(interp.call({"winfo", "x", root}));
  const long long y = std::stoll(interp.call({"winfo", "y", root}));
  const long long w = std::stoll(interp.call({"winfo", "width", root}));
  const long long h = std::stoll(interp.call({"winfo", "height", root}));
  // Centres 680×560 on the main window, e.g. a window at x 100 and 1000 wide gives x 100 + 160 =
  // 260.
  interp.call({"wm", "geometry", about,
               "680x560+" + std::to_string(x + floor_div2(w - 680)) + "+" + std::to_string(y + floor_div2(h - 560))});

  interp.call({"label", about + ".name", "-text", "墨衡", "-font", FONT_18_BOLD, "-foreground", "#1A365D",
               "-background", "#EBF3FB"});
  interp.call({"pack", about + ".name", "-pady", TclObj::list({"15", "2"})});
  interp.call({"label", about + ".version", "-text", std::string("Trelvane  ") + APP_VERSION, "-font", FONT_10,
               "-foreground", "#718096", "-background", "#EBF3FB"});
  interp.call({"pack", about + ".version", "-pady", TclObj::list({"0", "5"})});

  // Packed before the notebook so that the notebook only takes the space above it.
  const std::string close = about + ".close";
  interp.call({"button", close, "-text", "关闭", "-background", "#1677D9", "-foreground", "white", "-font",
               FONT_10_BOLD, "-relief", "flat", "-cursor", "hand2", "-width", "10", "-borderwidth", "0",
               "-highlightthickness", "0", "-padx", "10", "-pady", "5", "-activebackground", "#0D5BBF",
               "-activeforeground", "white", "-command", TclObj::list({"destroy", about})});
  interp.call({"pack", close, "-side", "bottom", "-pady", TclObj::list({"0", "12"})});

  const std::string notebook = about + ".tabs";
  interp.call({"ttk::notebook", notebook});
  interp.call({"pack", notebook, "-fill", "both", "-expand", "1", "-padx", "15", "-pady", TclObj::list({"0", "10"})});
  add_text_tab(interp, notebook, "license", "  许可协议  ", LICENSE_TEXT);
  add_text_tab(interp, notebook, "privacy", "  隐私政策  ", PRIVACY_TEXT);
  add_text_tab(interp, notebook, "disclaimer", "  免责声明  ", FULL_DISCLAIMER_TEXT);

  // X takes a grab only on a viewable window, so the grab is set as soon as the window is mapped;
  // it ends when the window is destroyed. The handler itself returns at once.
  interp.call({"bind", about, "<Map>", "if {\"%W\" eq \".about\"} {catch {grab set .about}}"});
  // Usually fails because the window is not viewable yet; try_call swallows that, and the <Map>
  // binding sets the grab then.
  interp.try_call({"grab", "set", about});
}

}  // namespace trv::gui
