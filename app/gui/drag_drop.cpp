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

}  // namespace

bool load_drag_and_drop(Interp& interp) {
  if (!interp.try_call({"package", "require", "tkdnd"})) return false;
  // Loading the package only registers its procedures lazily in some versions: make sure the
  // original is defined before it is replaced.
  interp.try_call({"auto_load", "::tkdnd::urn_unquote"});
  interp.eval(kUriDecoding);
  return true;
}

void register_file_drop_target(Interp& interp, const std::string& widget, const std::string& command) {
  interp.call({"tkdnd::drop_target", "register", widget, "DND_Files"});
  // The binding holds only the command's name and tkdnd's %D; the command's result becomes the
  // drop action, which a "return" inside the binding would not give.
  interp.call({"bind", widget, "<<Drop:DND_Files>>", escape_percent(TclObj::list({command}).str()) + " %D"});
}

}  // namespace trv::gui
