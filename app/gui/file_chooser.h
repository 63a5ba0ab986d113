// The file and folder dialogs of the window. On Linux desktops the desktop's own chooser is
// used when one is installed (zenity, kdialog): it takes typed paths with spaces and looks like
// the rest of the desktop. Otherwise, and on Windows and macOS, Tk's dialog is used; on X11 it
// is mended so that a typed path with spaces is one file, not several.
#pragma once

#include <string>
#include <vector>

#include "app/gui/tcl.h"

namespace trv::gui {

enum class FileChooser { tk, zenity, kdialog };

// The chooser for this session. `setting` is the TRV_FILE_CHOOSER variable: "tk", "zenity" or
// "kdialog" choose that one; anything else chooses kdialog under KDE (per `desktop`, the
// XDG_CURRENT_DESKTOP variable) when it is installed, else zenity, else kdialog, else Tk's own.
// Off X11 (`x11` false) it is always Tk's own.
FileChooser pick_file_chooser(const std::string& setting, const std::string& desktop, bool x11, bool has_zenity,
                              bool has_kdialog);
// pick_file_chooser for this process: its environment, the windowing system and the PATH.
FileChooser file_chooser_of_session(Interp& interp);

// What a desktop chooser answered. `ran` is false when the program could not be run or failed
// (the caller then falls back to Tk's dialog); `paths` is empty when the user cancelled.
struct ChooserAnswer {
  bool ran = false;
  std::vector<std::string> paths;
};

// Several existing documents, titled "选择待检文件", filtered to Word documents with "所有文件"
// as the second filter. The window stays drawn but takes no input while the chooser is open.
ChooserAnswer choose_files_on_desktop(Interp& interp, FileChooser chooser, const std::string& busy_window);
// One folder, titled "选择检查报告输出目录", starting in `start` when it is an absolute path.
ChooserAnswer choose_folder_on_desktop(Interp& interp, FileChooser chooser, const std::string& busy_window,
                                       const std::string& start);

// On X11, makes Tk's own open dialog take a typed name that holds spaces as one name when it
// names an existing file or folder (with -multiple it would otherwise split the text into
// several names). Safe to call again; does nothing elsewhere.
void mend_tk_file_dialog(Interp& interp);

}  // namespace trv::gui
