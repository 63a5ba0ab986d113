/*
 * Checks the icon helpers against the real resource files. png_from_ico must pull a 256-pixel-wide
 * PNG out of the app's .ico and give nothing for empty, non-ico or truncated input.
 * set_window_icon must create the image from a folder that holds the icon and create none from a
 * folder that does not exist.
 */
#include "app/gui/icons.h"

#include <fstream>
#include <iterator>

#include "tests/gui/gui_fixture.h"

namespace trv::testing {
namespace {

std::vector<unsigned char> read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PngFromIco, TakesTheLargestPngEntryAndRejectsBrokenFiles) {
  const auto ico = read(source_resources() / "app_icon.ico");
  const auto png = gui::png_from_ico(ico);
  ASSERT_TRUE(png.has_value());
  ASSERT_GT(png->size(), 24u);
  EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");
  // A PNG's IHDR width is big-endian in bytes 16 to 19; only the low two bytes are read, so 0x01
  // 0x00 gives 256.
  EXPECT_EQ((*png)[18] << 8 | (*png)[19], 256) << "IHDR width";

  EXPECT_FALSE(gui::png_from_ico({}).has_value());
  EXPECT_FALSE(gui::png_from_ico(read(source_resources() / "bulb_icon.png")).has_value());
  auto truncated = ico;
  truncated.resize(40);
  EXPECT_FALSE(gui::png_from_ico(truncated).has_value());
  auto bad_offset = ico;
  // In an ICO, bytes 18 to 21 hold the first directory entry's little-endian data offset. Setting
  // it to 0x7FFFFFFF points far past the end of the file, and the call must not throw.
  bad_offset[18] = 0xFF;
  bad_offset[19] = 0xFF;
  bad_offset[20] = 0xFF;
  bad_offset[21] = 0x7F;
  EXPECT_NO_THROW(gui::png_from_ico(bad_offset));
}

using Icons = GuiTest;

TEST_F(Icons, WindowIconComesFromTheIcoAndMissingFilesAreIgnored) {
  gui::set_window_icon(*interp, ".", source_resources());
  EXPECT_EQ(eval("image width ::trv::window_icon"), "256");
  // Deleting the image makes the lsearch below prove that the second call created nothing.
  eval("image delete ::trv::window_icon");

  gui::set_window_icon(*interp, ".", "/nonexistent");
  EXPECT_EQ(eval("lsearch [image names] ::trv::window_icon"), "-1");
  EXPECT_FALSE(gui::load_png(*interp, "/nonexistent/bulb_icon.png", "bulb").has_value());
}

}  // namespace
}  // namespace trv::testing
