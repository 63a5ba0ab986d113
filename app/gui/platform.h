// The few calls that differ between Windows and other systems; every #ifdef of the window
// lives in platform.cpp.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace trv::gui {

// The folder that holds the running program; empty when the system cannot tell.
std::filesystem::path executable_dir();

// Declares the process DPI-aware (shcore SetProcessDpiAwareness(1)) on Windows; does nothing
// elsewhere. Every failure is ignored.
void declare_dpi_aware();

// On Windows, where the window program has no console, appends standard output and standard
// error to "trelvane.log" in the settings folder (created when missing); elsewhere they stay
// where they are. Without the folder or the file the diagnostics are lost, which is no reason
// not to start: nothing is reported.
void send_output_to_log();

// True when the file opens for reading and writing in binary mode without being created or
// truncated; the file is closed again at once and nothing is written.
bool can_open_read_write(const std::filesystem::path& path);

// True on Windows, where Tk takes an .ico file as a window icon.
bool ico_window_icons();

// Shows `folder` in the system's file manager without waiting for it: the shell's default
// action on Windows, "open" on macOS, "xdg-open" elsewhere, the path passed as an argument of
// its own (never through a shell). False when the program could not be started.
bool open_in_file_manager(const std::filesystem::path& folder);

// True on Windows, where files dropped from Explorer reach the window through the shell
// (accept_dropped_files) rather than through tkdnd.
bool native_file_drop();

// On Windows, makes the top-level window whose handle Tk's "wm frame" gives (`frame`, "0x…")
// accept files dropped from Explorer (DragAcceptFiles): each drop calls `on_drop` with the
// dropped paths in UTF-8, on the thread that runs the window's event loop; an exception from
// it is swallowed, since it must not cross the window procedure. Once per window; the window's
// destruction ends it. Returns false, with nothing changed, elsewhere (X11 drops come through
// tkdnd), when `frame` is not a window's handle, or when the window accepts drops already.
bool accept_dropped_files(const std::string& frame,
                          std::function<void(const std::vector<std::string>&)> on_drop);

}  // namespace trv::gui
