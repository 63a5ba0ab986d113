// The main window's first and smallest size on a given screen.
#pragma once

namespace trv::gui {

struct WindowSize {
  int width, height, min_width, min_height;
};

// 1100 x 850 and at least 1060 x 800 where the screen has room for them; on a smaller screen
// (a 1366 x 768 laptop) the window keeps to what the screen leaves after a taskbar and the
// window's title bar, and the check panel scrolls inside it.
WindowSize main_window_size(int screen_width, int screen_height);

}  // namespace trv::gui
