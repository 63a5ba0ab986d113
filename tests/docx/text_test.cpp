#include "docx/text.h"

#include <gtest/gtest.h>

namespace trv {
namespace {

TEST(Text, RoundTripsEveryPlane) {
  const std::string s = "aé中𠀀😀";
  const Text t = from_utf8(s);
  EXPECT_EQ(t, (Text{U'a', U'é', U'中', U'\U00020000', U'\U0001F600'}));
  EXPECT_EQ(to_utf8(t), s);
  EXPECT_EQ(utf8_length(s), 5u);
}

TEST(Text, IllFormedBytesBecomeReplacementCharacters) {
  EXPECT_EQ(from_utf8("a\xff" "b"), (Text{U'a', U'\uFFFD', U'b'}));
  EXPECT_EQ(from_utf8("\xe4\xb8"), Text(U"\uFFFD"));
  EXPECT_EQ(to_utf8(Text{char32_t(0xD800)}), "\xef\xbf\xbd");
}

}  // namespace
}  // namespace trv
