// The edit menu that the right mouse button opens on a text field.
#pragma once

#include <string>

#include "app/gui/tcl.h"

namespace trv::gui {

// Gives `field` (an entry, themed or classic, or a text widget) its pop-up menu 撤销, 剪切,
// 复制, 粘贴, 全选, opened at the pointer by the right mouse button; the press goes no further.
// Every item acts on that field, and any failure of an item is ignored. Ctrl+A in the field
// selects its whole text, as 全选 does.
void add_right_click_menu(Interp& interp, const std::string& field);

}  // namespace trv::gui
