/*
 * Copies what the X server shows of a toplevel into a PNG. It reads the toplevel's screen
 * rectangle from the root window, unpacks each pixel into RGBA bytes with the image's channel
 * masks, and hands the bytes to a temporary Tk photo that writes the file. It needs an initialised
 * Tk main window.
 */
#include "tests/gui/screenshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <tk.h>

#include <memory>
#include <vector>

#include "docx/error.h"

namespace trv::testing {

namespace {
// Deleter for unique_ptr, so the XImage is destroyed on every path, the throws included.
struct ImageFree {
  void operator()(XImage* image) const noexcept { XDestroyImage(image); }
};

// Counts the zero bits below the mask's lowest set bit: 0xff00 gives 8, and a zero mask gives 0.
int shift_of(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}
}  // namespace

void save_screenshot(gui::Interp& interp, const std::string& toplevel, const std::filesystem::path& png) {
  // Flushes pending geometry so winfo reports where the toplevel is now.
  interp.call({"update"});
  Tk_Window main = Tk_MainWindow(interp.get());
  if (!main) throw Error("没有窗口可截图");
  Display* display = Tk_Display(main);
  const int x = std::stoi(interp.call({"winfo", "rootx", toplevel}));
  const int y = std::stoi(interp.call({"winfo", "rooty", toplevel}));
  const int w = std::stoi(interp.call({"winfo", "width", toplevel}));
  const int h = std::stoi(interp.call({"winfo", "height", toplevel}));
  // The capture comes from the root window, so anything on top of the toplevel at that moment is
  // in the image too.
  std::unique_ptr<XImage, ImageFree> image(
      XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                AllPlanes, ZPixmap));
  if (!image) throw Error("截图失败");
  const int rs = shift_of(image->red_mask), gs = shift_of(image->green_mask), bs = shift_of(image->blue_mask);
  std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 4);
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      const unsigned long p = XGetPixel(image.get(), col, row);
      unsigned char* out = &pixels[(static_cast<std::size_t>(row) * w + col) * 4];
      // For a 24-bit visual with red mask 0xff0000 the shift is 16, which leaves red in 0 to 255.
      out[0] = static_cast<unsigned char>((p & image->red_mask) >> rs);
      out[1] = static_cast<unsigned char>((p & image->green_mask) >> gs);
      out[2] = static_cast<unsigned char>((p & image->blue_mask) >> bs);
      out[3] = 255;
    }
  }
  interp.call({"image", "create", "photo", "trv_screenshot", "-width", std::to_string(w), "-height",
               std::to_string(h)});
  Tk_PhotoHandle photo = Tk_FindPhoto(interp.get(), "trv_screenshot");
  // Pitch w * 4 and pixel size 4, with channel offsets 0 to 3 for R, G, B, A as filled above.
  Tk_PhotoImageBlock block{pixels.data(), w, h, w * 4, 4, {0, 1, 2, 3}};
  if (Tk_PhotoPutBlock(interp.get(), photo, &block, 0, 0, w, h, TK_PHOTO_COMPOSITE_SET) != TCL_OK) {
    throw Error("截图失败");
  }
  interp.call({"trv_screenshot", "write", png.u8string(), "-format", "png"});
  interp.call({"image", "delete", "trv_screenshot"});
}

}  // namespace trv::testing
