// Fonts, Tk's own dialog language and the named widget styles of the window.
#pragma once

#include <string>

#include "app/gui/tcl.h"

namespace trv::gui {

// Named Tk fonts of the program, all in the family that font_family() picked: the program's
// texts are 宋体 at these sizes.
inline constexpr const char* FONT_9 = "TrvFont9";
inline constexpr const char* FONT_9_BOLD = "TrvFont9Bold";
inline constexpr const char* FONT_10 = "TrvFont10";
inline constexpr const char* FONT_10_BOLD = "TrvFont10Bold";
inline constexpr const char* FONT_11_BOLD = "TrvFont11Bold";
inline constexpr const char* FONT_16_BOLD = "TrvFont16Bold";
inline constexpr const char* FONT_18_BOLD = "TrvFont18Bold";

// The first installed family of 宋体, SimSun, NSimSun and then the CJK fallbacks
// ("Noto Serif CJK SC", "Noto Sans CJK SC", …); Tk's default family when none is installed.
std::string font_family(Interp& interp);

// Creates the program's named fonts and moves Tk's own named fonts (TkDefaultFont, TkTextFont,
// TkMenuFont, …) to the chosen family, so that every text, dialogs included, shows Chinese.
// Safe to call again in the same interpreter.
void setup_fonts(Interp& interp);

// Switches Tk's message catalogue to Chinese, so that its dialogs say 确定 and 取消.
void use_chinese_messages(Interp& interp);

// Selects the theme "clam" where Tk has it and creates the named styles (Primary.TButton,
// Secondary.TButton, Card.TLabelframe, …). Needs setup_fonts first.
void setup_styles(Interp& interp);

}  // namespace trv::gui
