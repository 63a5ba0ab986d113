#include "app/gui/window_size.h"

#include <algorithm>

namespace trv::gui {

namespace {

// Room kept free below and above the window: a taskbar of about 40 pixels and a title bar.
constexpr int kReservedHeight = 72;
constexpr int kReservedWidth = 16;
// Below this the window would show too little of the check panel to be of use.
constexpr int kSmallestHeight = 560;
constexpr int kSmallestWidth = 900;

}  // namespace

WindowSize main_window_size(int screen_width, int screen_height) {
  const int usable_width = std::max(kSmallestWidth, screen_width - kReservedWidth);
  const int usable_height = std::max(kSmallestHeight, screen_height - kReservedHeight);
  return {std::min(1100, usable_width), std::min(850, usable_height), std::min(1060, usable_width),
          std::min(800, usable_height)};
}

}  // namespace trv::gui
