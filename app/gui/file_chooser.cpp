/*
 * Picks one of the desktop's own choosers (zenity or kdialog) or Tk's dialog, and runs a desktop
 * chooser as a child process through a Tcl procedure. That procedure waits in a nested vwait, so
 * the event loop keeps running, and the output is split into one path per line. The Tcl helper
 * namespace is evaluated on first use in each interpreter. Callers get the chooser from
 * file_chooser_of_session, then call choose_files_on_desktop or choose_folder_on_desktop. A
 * ChooserAnswer with `ran` false tells them to open Tk's dialog instead. On X11,
 * mend_tk_file_dialog separately replaces one procedure of Tk's own dialog.
 */
#include "app/gui/file_chooser.h"

#include <cstdlib>

namespace trv::gui {

namespace {

// Runs a chooser as a child process (its arguments as separate words, never through a shell)
// while the event loop goes on, and answers its exit status and standard output.
constexpr const char* kDesktopDialog = R"tcl(
namespace eval ::trv::chooser {
  variable output {}
  variable done 0
  proc read_output {chan} {
    variable output
    variable done
    append output [read $chan]
    if {[eof $chan]} {
      fileevent $chan readable {}
      set done 1
    }
  }
  proc run {busy argv} {
    variable output {}
    variable done 0
    if {[catch {open |$argv r} chan]} { return [list -1 {}] }
    fconfigure $chan -blocking 0 -encoding utf-8 -translation auto
    fileevent $chan readable [list ::trv::chooser::read_output $chan]
    set held [expr {[winfo exists $busy] && ![catch {tk busy hold $busy}]}]
    vwait ::trv::chooser::done
    if {$held && [winfo exists $busy]} { tk busy forget $busy }
    fconfigure $chan -blocking 1
    # Text on standard error alone (GTK and dconf warnings) makes close fail with the error
    # code NONE; the exit status and standard output are the chooser's answer.
    set status 0
    if {[catch {close $chan} message options]} {
      set code [dict get $options -errorcode]
      switch -- [lindex $code 0] {
        NONE { set status 0 }
        CHILDSTATUS { set status [lindex $code 2] }
        default { set status -1 }
      }
    }
    return [list $status $output]
  }
}
)tcl";

// Tk's ActivateEnt with one change: with -multiple, a text that names an existing file or
// folder, or that is no list, is one name.
constexpr const char* kTypedNameFix = R"tcl(
proc ::tk::dialog::file::ActivateEnt {w} {
  upvar ::tk::dialog::file::[winfo name $w] data
  set text [$data(ent) get]
  if {$data(-multiple)} {
    if {[catch {llength $text}] || [file exists [file join $data(selectPath) $text]]} {
      set text [list $text]
    }
    foreach t $text { VerifyFileName $w $t }
  } else {
    VerifyFileName $w $text
  }
}
)tcl";

// A case-sensitive substring test, which is why the KDE check below tries both spellings.
bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// An unset variable reads as empty, which pick_file_chooser treats like any other unrecognised
// setting: it chooses on its own.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The Tcl run procedure answers a two-element list {status output}. The status is -1 when the pipe
// cannot be opened or close fails for a reason other than standard-error text or the exit status.
ChooserAnswer run_chooser(Interp& interp, const std::string& busy_window, const std::vector<std::string>& argv) {
  if (interp.call({"namespace", "exists", "::trv::chooser"}) != "1") interp.eval(kDesktopDialog);
  const auto answer = interp.split_list(interp.call({"::trv::chooser::run", busy_window, TclObj::list(argv)}));
  ChooserAnswer out;
  // A malformed answer leaves `ran` false, so the caller falls back to Tk's dialog.
  if (answer.size() != 2) return out;
  // 0: chosen; 1: cancelled; anything else: the chooser could not do its work.
  if (answer[0] != "0" && answer[0] != "1") return out;
  // A cancel (status 1) still counts as ran, with no paths, so the caller does not open Tk's
  // dialog after the user closed the desktop one.
  out.ran = true;
  if (answer[0] != "0") return out;
  // Splits on newlines; the appended "\n" flushes a last line that has none, and empty lines are
  // dropped, so "a\n\nb" gives two paths. The channel's auto translation has already turned CRLF
  // into LF.
  std::string line;
  for (char c : answer[1] + "\n") {
    if (c != '\n') {
      line += c;
      continue;
    }
    if (!line.empty()) out.paths.push_back(line);
    line.clear();
  }
  return out;
}

// A start folder for the chooser: only an absolute path, which no child-process word can take
// for a redirection.
std::string start_folder(const std::string& start) { return !start.empty() && start[0] == '/' ? start : ""; }

}  // namespace

// Precedence, traced: with setting "" and both programs installed, desktop "KDE" gives kdialog and
// "GNOME" gives zenity. With only kdialog installed, it gives kdialog. An explicit "zenity" is
// returned even when zenity is not installed; running it then fails, `ran` stays false, and Tk's
// dialog is used.
FileChooser pick_file_chooser(const std::string& setting, const std::string& desktop, bool x11, bool has_zenity,
                              bool has_kdialog) {
  if (!x11 || setting == "tk") return FileChooser::tk;
  if (setting == "zenity") return FileChooser::zenity;
  if (setting == "kdialog") return FileChooser::kdialog;
  if (has_kdialog && (contains(desktop, "KDE") || contains(desktop, "kde"))) return FileChooser::kdialog;
  if (has_zenity) return FileChooser::zenity;
  if (has_kdialog) return FileChooser::kdialog;
  return FileChooser::tk;
}

FileChooser file_chooser_of_session(Interp& interp) {
  const bool x11 = interp.call({"tk", "windowingsystem"}) == "x11";
  // auto_execok answers empty for a program not found on the PATH. The x11 test short-circuits, so
  // off X11 the PATH is never searched.
  auto installed = [&](const char* program) { return x11 && !interp.call({"auto_execok", program}).empty(); };
  return pick_file_chooser(environment("TRV_FILE_CHOOSER"), environment("XDG_CURRENT_DESKTOP"), x11,
                           installed("zenity"), installed("kdialog"));
}

// Both command lines make the chooser print one path per line, matching the split in run_chooser.
// For FileChooser::tk the default answer has `ran` false, so the caller opens Tk's dialog.
ChooserAnswer choose_files_on_desktop(Interp& interp, FileChooser chooser, const std::string& busy_window) {
  if (chooser == FileChooser::zenity)
    return run_chooser(interp, busy_window,
                       {"zenity", "--file-selection", "--multiple", "--separator=\n", "--title=选择待检文件",
                        "--file-filter=Word文档 | *.docx *.doc *.wps *.DOCX *.DOC *.WPS", "--file-filter=所有文件 | *"});
  if (chooser == FileChooser::kdialog)
    return run_chooser(interp, busy_window,
                       {"kdialog", "--title", "选择待检文件", "--getopenfilename", ".",
                        "Word文档 (*.docx *.doc *.wps *.DOCX *.DOC *.WPS)\n所有文件 (*)", "--multiple",
                        "--separate-output"});
  return {};
}

ChooserAnswer choose_folder_on_desktop(Interp& interp, FileChooser chooser, const std::string& busy_window,
                                       const std::string& start) {
  // An empty folder means kdialog starts in "." and zenity gets no --filename at all.
  const std::string folder = start_folder(start);
  if (chooser == FileChooser::zenity) {
    std::vector<std::string> argv = {"zenity", "--file-selection", "--directory", "--title=选择检查报告输出目录"};
    if (!folder.empty()) argv.push_back("--filename=" + folder + "/");
    return run_chooser(interp, busy_window, argv);
  }
  if (chooser == FileChooser::kdialog)
    return run_chooser(interp, busy_window,
                       {"kdialog", "--title", "选择检查报告输出目录", "--getexistingdirectory",
                        folder.empty() ? "." : folder});
  return {};
}

void mend_tk_file_dialog(Interp& interp) {
  if (interp.call({"tk", "windowingsystem"}) != "x11") return;
  // Tk's file dialog procedures are loaded on first use; load them now so the fix replaces them.
  interp.call({"auto_load", "::tk::dialog::file::ActivateEnt"});
  // The script redefines the procedure each time, so a repeated call leaves the same definition.
  interp.eval(kTypedNameFix);
}

}  // namespace trv::gui
