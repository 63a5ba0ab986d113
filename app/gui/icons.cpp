/*
 * Sets a toplevel's window icon from app_icon.ico. Where ico_window_icons() holds, the file goes
 * to "wm iconbitmap" as it is. Elsewhere the .ico directory is scanned for embedded PNG entries,
 * the widest becomes a Tk photo for "wm iconphoto", and bulb_icon.png is loaded instead when none
 * loads. Every Tk call goes through try_call, so a failure leaves the window's icon unchanged.
 */
#include "app/gui/icons.h"

#include <cstdint>
#include <fstream>
#include <iterator>

#include "app/gui/platform.h"

namespace trv::gui {

namespace {

// Reads four bytes little-endian, so bytes 10 00 00 00 give 16. The caller must make sure that
// at+3 is inside `b`.
std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::optional<std::vector<unsigned char>> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// A Tcl byte array keeps the PNG bytes binary for "image create photo -data".
TclObj bytes_obj(const std::vector<unsigned char>& bytes) {
  return TclObj(Tcl_NewByteArrayObj(bytes.data(), static_cast<int>(bytes.size())));
}

}  // namespace

std::optional<std::vector<unsigned char>> png_from_ico(const std::vector<unsigned char>& ico) {
  static const unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (ico.size() < 6 || ico[0] != 0 || ico[1] != 0 || ico[2] != 1 || ico[3] != 0) return std::nullopt;
  // The entry count is the little-endian word at bytes 4–5. Each directory entry takes 16 bytes
  // after the 6-byte header, so entry i starts at 6 + 16·i.
  const std::size_t count = ico[4] | ico[5] << 8;
  std::optional<std::vector<unsigned char>> best;
  int best_width = -1;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = 6 + 16 * i;
    // A count larger than the file holds stops at the first truncated entry and keeps the best PNG
    // found so far.
    if (entry + 16 > ico.size()) return best;
    // A width byte of 0 stands for 256 pixels in the ICO format.
    const int width = ico[entry] == 0 ? 256 : ico[entry];
    const std::size_t size = le32(ico, entry + 8);
    const std::size_t offset = le32(ico, entry + 12);
    // Written as size > ico.size() - offset, after offset has been checked, so that offset + size
    // cannot overflow.
    if (offset > ico.size() || size > ico.size() - offset || size < sizeof kPngSignature) continue;
    if (!std::equal(std::begin(kPngSignature), std::end(kPngSignature), ico.begin() + static_cast<long>(offset))) {
      continue;
    }
    // The strict comparison keeps the earlier of two entries with the same width.
    if (width > best_width) {
      best_width = width;
      best.emplace(ico.begin() + static_cast<long>(offset), ico.begin() + static_cast<long>(offset + size));
    }
  }
  return best;
}

void set_window_icon(Interp& interp, const std::string& toplevel,
                     const std::filesystem::path& resource_dir) {
  const auto ico_path = resource_dir / "app_icon.ico";
  std::error_code ec;
  if (resource_dir.empty() || !std::filesystem::is_regular_file(ico_path, ec)) return;
  if (ico_window_icons()) {
    interp.try_call({"wm", "iconbitmap", toplevel, ico_path.u8string()});
    return;
  }
  // Tk takes no .ico here: the icon's own PNG picture serves, else the bulb picture.
  const std::string image = "::trv::window_icon";
  const auto ico = read_file(ico_path);
  const auto png = ico ? png_from_ico(*ico) : std::nullopt;
  bool loaded = png && interp.try_call({"image", "create", "photo", image, "-format", "png", "-data", bytes_obj(*png)});
  // The same photo name is reused, so the bulb picture takes the place that the PNG from the .ico
  // would have held.
  if (!loaded) loaded = load_png(interp, resource_dir / "bulb_icon.png", image).has_value();
  if (loaded) interp.try_call({"wm", "iconphoto", toplevel, image});
}

std::optional<std::string> load_png(Interp& interp, const std::filesystem::path& file,
                                    const std::string& name) {
  std::error_code ec;
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  if (!interp.try_call({"image", "create", "photo", name, "-format", "png", "-file", file.u8string()})) {
    return std::nullopt;
  }
  return name;
}

}  // namespace trv::gui
