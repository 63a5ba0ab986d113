/*
 * Tests explain_system_texts: each known English system message in a text gets a Chinese sentence
 * followed by the original in full-width brackets, and every occurrence is explained. A text
 * already explained, an unknown message or an empty string comes back unchanged.
 */
#include "app/core/system_texts.h"

#include <gtest/gtest.h>

namespace trv {
namespace {

TEST(SystemTexts, KnownSystemTextsGetAChineseSentenceAndKeepTheirOwn) {
  struct Case {
    const char* text;
    const char* explained;
  };
  const Case cases[] = {
      {"文件不是有效的 Word 文档（.docx），可能已损坏或是其他格式：Not a zip archive",
       "文件不是有效的 Word 文档（.docx），可能已损坏或是其他格式：不是 ZIP 压缩包，文件可能已损坏或不是 Word 文档"
       "（Not a zip archive）"},
      {"无法创建检查报告文件夹：/a/检查报告：Operation not permitted",
       "无法创建检查报告文件夹：/a/检查报告：系统不允许此操作（权限不足）（Operation not permitted）"},
      {"Permission denied; Permission denied", "没有访问权限（Permission denied）; 没有访问权限（Permission denied）"},
      // Once is enough: an explained text is not explained again.
      {"没有访问权限（Permission denied）", "没有访问权限（Permission denied）"},
      {"无法打开：Something unheard of", "无法打开：Something unheard of"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(explain_system_texts(c.text), c.explained) << c.text;
}

}  // namespace
}  // namespace trv
