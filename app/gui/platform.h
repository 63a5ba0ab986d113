// The few calls that differ between Windows and other systems; every #ifdef of the window
// lives in platform.cpp.
#pragma once

#include <filesystem>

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

}  // namespace trv::gui
