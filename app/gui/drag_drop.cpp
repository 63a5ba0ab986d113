#include "app/gui/drag_drop.h"

namespace trv::gui {

namespace {

// tkdnd 2.6 turns each %XX of a file URI into the character with that code, so the UTF-8
// bytes of 中文.docx become Latin-1 letters. This version gathers the bytes, escaped or not,
// and decodes them once as UTF-8.
const char* const kUriDecoding = R"tcl(
proc ::tkdnd::urn_unquote {url} {
  set bytes ""
  set start 0
  while {[regexp -start $start -indices {%[0-9a-fA-F]{2}} $url match]} {
    lassign $match first last
    append bytes [encoding convertto utf-8 [string range $url $start [expr {$first - 1}]]]
    append bytes [binary format H2 [string range $url [expr {$first + 1}] $last]]
    set start [expr {$last + 1}]
  }
  append bytes [encoding convertto utf-8 [string range $url $start end]]
  return [encoding convertfrom utf-8 $bytes]
}
)tcl";

// Whether the pointer is over the area is known only while it moves (the drop itself carries
// no position), so the last answer is kept per outer widget and the drop obeys it.
const char* const kDropArea = R"tcl(
namespace eval ::trv::dnd {
  variable accepted
  array set accepted {}
  proc position {outer area x y} {
    variable accepted
    set w [winfo containing $x $y]
    set inside [expr {$w ne "" && ($w eq $area || [string first "$area." $w] == 0)}]
    set accepted($outer) $inside
    return [expr {$inside ? "copy" : "refuse_drop"}]
  }
  proc leave {outer} {
    variable accepted
    set accepted($outer) 0
  }
  proc drop {outer command data} {
    variable accepted
    if {![info exists accepted($outer)] || !$accepted($outer)} { return refuse_drop }
    set accepted($outer) 0
    return [{*}$command $data]
  }
}
)tcl";

// A bind script that calls `words` followed by the %-fields `fields`; the words are quoted as
// a list and their % signs doubled, so tkdnd's substitution leaves them as they are.
std::string bind_script(std::initializer_list<TclObj> words, const std::string& fields) {
  return escape_percent(TclObj::list(words).str()) + " " + fields;
}

}  // namespace

bool load_drag_and_drop(Interp& interp) {
  if (!interp.try_call({"package", "require", "tkdnd"})) return false;
  interp.eval(kUriDecoding);
  return true;
}

void register_file_drop_target(Interp& interp, const std::string& widget, const std::string& command) {
  interp.call({"tkdnd::drop_target", "register", widget, "DND_Files"});
  // The binding holds only the command's name and tkdnd's %D; the command's result becomes the
  // drop action, which a "return" inside the binding would not give.
  interp.call({"bind", widget, "<<Drop:DND_Files>>", bind_script({command}, "%D")});
}

void register_file_drop_area(Interp& interp, const std::string& outer, const std::string& area,
                             const std::string& command) {
  if (interp.call({"info", "commands", "::trv::dnd::drop"}).empty()) interp.eval(kDropArea);
  interp.call({"tkdnd::drop_target", "register", outer, "DND_Files"});
  interp.call({"bind", outer, "<<DropPosition>>", bind_script({"::trv::dnd::position", outer, area}, "%X %Y")});
  interp.call({"bind", outer, "<<DropLeave>>", bind_script({"::trv::dnd::leave", outer}, "")});
  interp.call({"bind", outer, "<<Drop:DND_Files>>", bind_script({"::trv::dnd::drop", outer, command}, "%D")});
}

}  // namespace trv::gui
