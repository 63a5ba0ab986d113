// Check 1: every occurrence of a sensitive word in the body, the first of each word in each
// table-cell paragraph. Matching is exact, code point by code point.
#include "engine/checker.h"
#include "engine/checks.h"

namespace trv {

void check_sensitive_words(CheckContext& ctx) {
  const auto& words = ctx.config().sensitive_words;
  if (words.empty()) return;
  static const Text kOpen = T("「"), kClose = T("」");
  static const Text kBody = T("发现敏感词："), kTable = T("表格内发现敏感词：");

  const auto& texts = ctx.document().paragraph_texts();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Text& text = texts[i];
    if (text.empty()) continue;
    const int page = ctx.paragraph_page(static_cast<int>(i));
    for (const Text& word : words) {
      if (word.empty()) continue;
      for (std::size_t pos = text.find(word); pos != Text::npos; pos = text.find(word, pos + word.size()))
        ctx.add(1, page, extract_context(text, word, static_cast<long long>(pos)), kBody + kOpen + word + kClose,
             true, word, static_cast<int>(i));
    }
  }

  ctx.for_each_cell_paragraph([&](int page, docx::Element p) {
    const Text text = docx::paragraph_text(p);
    if (text.empty()) return;
    for (const Text& word : words) {
      if (word.empty()) continue;
      const std::size_t pos = text.find(word);
      if (pos != Text::npos)
        ctx.add(1, page, extract_context(text, word, static_cast<long long>(pos)),
             kTable + kOpen + word + kClose, true, word);
    }
  });
}

}  // namespace trv
