#include "app/gui/scrolled_panel.h"

namespace trv::gui {

namespace {

// Defined once per interpreter. fit: the canvas asks for the panel's whole height, or for the
// room that the other widgets packed beside its section leave, whichever is less; the panel
// follows the canvas's width, and the bar shows exactly when the canvas is lower than the panel.
// wheel: scrolls the canvas when its bar is shown.
constexpr const char* kProcs = R"tcl(
namespace eval ::trv::scrolled {
  proc pads {widget} {
    set pady [dict get [pack info $widget] -pady]
    return [expr {[lindex $pady 0] + [lindex $pady end]}]
  }
  proc fit {section view panel bar} {
    if {![winfo exists $view] || [winfo manager $section] ne "pack"} return
    set height [winfo reqheight $panel]
    $view configure -scrollregion [list 0 0 [winfo reqwidth $panel] $height]
    if {[$view cget -width] != [winfo reqwidth $panel]} { $view configure -width [winfo reqwidth $panel] }
    $view itemconfigure panel -width [winfo width $view]
    set master [winfo parent $section]
    set want $height
    if {[winfo height $master] > 1} {
      set used [pads $section]
      if {![catch {$master cget -pady} pady]} { incr used [expr {2 * $pady}] }
      foreach widget [pack slaves $master] {
        if {$widget ne $section} { incr used [expr {[winfo reqheight $widget] + [pads $widget]}] }
      }
      # The section's own title, padding and top bar.
      incr used [expr {[winfo height $section] - [winfo height $view]}]
      set room [expr {[winfo height $master] - $used}]
      if {$room < $height} { set want [expr {max($room, 60)}] }
    }
    if {[$view cget -height] != $want} { $view configure -height $want }
    set shown [expr {[winfo manager $bar] ne ""}]
    if {$want < $height && !$shown} {
      pack $bar -side right -fill y -before $view
    } elseif {$want >= $height && $shown} {
      pack forget $bar
      $view yview moveto 0
    }
  }
  proc wheel {view bar units} {
    if {[winfo manager $bar] ne ""} { $view yview scroll $units units }
  }
  proc tag {widget tag} {
    set class [winfo class $widget]
    if {$class ni {TCombobox Text Entry TEntry}} {
      bindtags $widget [linsert [bindtags $widget] end $tag]
    }
    foreach child [winfo children $widget] { tag $child $tag }
  }
}
)tcl";

std::string view_of(const std::string& panel) { return panel.substr(0, panel.rfind('.')); }
std::string bar_of(const std::string& panel) { return view_of(view_of(panel)) + ".scroll"; }

}  // namespace

std::string make_scrolled_panel(Interp& interp, const std::string& parent, const std::string& background) {
  if (interp.call({"namespace", "exists", "::trv::scrolled"}) != "1") interp.eval(kProcs);
  const std::string view = parent + ".view";
  const std::string bar = parent + ".scroll";
  const std::string panel = view + ".panel";
  interp.call({"canvas", view, "-background", background, "-highlightthickness", "0", "-borderwidth", "0",
               "-height", "1", "-yscrollcommand", TclObj::list({bar, "set"}), "-yscrollincrement", "10"});
  interp.call({"ttk::scrollbar", bar, "-orient", "vertical", "-command", TclObj::list({view, "yview"})});
  interp.call({"pack", view, "-side", "left", "-fill", "x", "-expand", "1"});
  interp.call({"frame", panel, "-background", background});
  interp.call({view, "create", "window", "0", "0", "-anchor", "nw", "-window", panel, "-tags", "panel"});
  const TclObj fit = TclObj::list({"::trv::scrolled::fit", parent, view, panel, bar});
  interp.call({"bind", panel, "<Configure>", fit});
  interp.call({"bind", view, "<Configure>", fit});
  // The window's height decides the room the panel has.
  interp.call({"bind", interp.call({"winfo", "parent", parent}), "<Configure>", fit});
  return panel;
}

void scroll_with_wheel(Interp& interp, const std::string& panel) {
  const std::string view = view_of(panel);
  const std::string bar = bar_of(panel);
  const std::string tag = "TrvWheel" + view;
  interp.call({"::trv::scrolled::tag", view, tag});
  const std::string wheel = "::trv::scrolled::wheel " + view + " " + bar;
  // Windows and macOS send <MouseWheel> with a delta; X11 sends buttons 4 and 5.
  interp.call({"bind", tag, "<MouseWheel>", wheel + " [expr {%D > 0 ? -3 : 3}]"});
  interp.call({"bind", tag, "<Button-4>", wheel + " -3"});
  interp.call({"bind", tag, "<Button-5>", wheel + " 3"});
}

}  // namespace trv::gui
