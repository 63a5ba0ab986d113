// The program's pictures: the window icon from app_icon.ico and the bulb from bulb_icon.png.
// Both are optional: every failure leaves things as they were.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/tcl.h"

namespace trv::gui {

// The PNG image stored in an .ico file (the largest, when there are several); nothing when the
// file holds no PNG entry or is not an icon file.
std::optional<std::vector<unsigned char>> png_from_ico(const std::vector<unsigned char>& ico);

// When app_icon.ico exists in `resource_dir`, makes it the icon of `toplevel`: as an .ico on
// Windows; elsewhere through "wm iconphoto" with the PNG inside the .ico, or bulb_icon.png when
// the .ico holds none. Missing or unreadable files are ignored.
void set_window_icon(Interp& interp, const std::string& toplevel,
                     const std::filesystem::path& resource_dir);

// Loads a PNG file into the photo image `name`; nothing when it is missing or unreadable.
std::optional<std::string> load_png(Interp& interp, const std::filesystem::path& file,
                                    const std::string& name);

}  // namespace trv::gui
