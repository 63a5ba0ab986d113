#include "app/gui/edit_menu.h"

#include "app/gui/styles.h"

namespace trv::gui {

namespace {

// The items' actions. Cut, copy and paste send Tk's standard virtual events, so they behave as
// the keyboard shortcuts do; entries keep no undo history, so 撤销 only acts on text widgets.
const char* const kEditProcs = R"tcl(
namespace eval ::trv::edit {
  proc run {action w} {
    catch {
      switch -- $action {
        undo  { if {[winfo class $w] eq "Text"} { $w edit undo } }
        cut   { event generate $w <<Cut>> }
        copy  { event generate $w <<Copy>> }
        paste { event generate $w <<Paste>> }
        selectall {
          if {[winfo class $w] eq "Text"} {
            $w tag add sel 1.0 end-1c
          } else {
            $w selection range 0 end
            $w icursor end
          }
        }
      }
    }
  }
  proc popup {menu x y} { tk_popup $menu $x $y }
}
)tcl";

}  // namespace

void add_right_click_menu(Interp& interp, const std::string& field) {
  if (interp.call({"info", "commands", "::trv::edit::run"}).empty()) interp.eval(kEditProcs);
  const std::string menu = field + ".edit_menu";
  interp.call({"menu", menu, "-tearoff", "0", "-font", FONT_9});
  struct Item {
    const char* label;
    const char* action;
  };
  const Item kItems[] = {{"撤销", "undo"}, {nullptr, nullptr}, {"剪切", "cut"}, {"复制", "copy"},
                         {"粘贴", "paste"}, {nullptr, nullptr}, {"全选", "selectall"}};
  for (const auto& item : kItems) {
    if (!item.label) {
      interp.call({menu, "add", "separator"});
    } else {
      interp.call({menu, "add", "command", "-label", item.label, "-command",
                   TclObj::list({"::trv::edit::run", item.action, field})});
    }
  }
  const std::string script = escape_percent(TclObj::list({"::trv::edit::popup", menu}).str()) + " %X %Y; break";
  interp.call({"bind", field, "<Button-3>", script});
  // Ctrl+A selects the whole text, as on Windows, rather than moving to the line's start.
  const std::string select_all = escape_percent(TclObj::list({"::trv::edit::run", "selectall", field}).str()) + "; break";
  for (const char* key : {"<Control-a>", "<Control-A>"}) interp.call({"bind", field, key, select_all});
}

}  // namespace trv::gui
