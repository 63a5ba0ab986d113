// Check 1: every occurrence of a sensitive word in the body, the first of each word in each
// table-cell paragraph. Matching is exact, code point by code point.
#include "engine/checker.h"

namespace trv {

void FormatChecker::_check_sensitive_words() {
  const auto& words = config.sensitive_words;
  if (words.empty()) return;
  static const Text kOpen = T("「"), kClose = T("」");
  static const Text kBody = T("发现敏感词："), kTable = T("表格内发现敏感词：");

  const auto& texts = doc->paragraph_texts();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Text& text = texts[i];
    if (text.empty()) continue;
    const int page = _para_page(static_cast<int>(i));
    for (const Text& word : words) {
      if (word.empty()) continue;
      for (std::size_t pos = text.find(word); pos != Text::npos; pos = text.find(word, pos + word.size()))
        _add(1, page, extract_context(text, word, static_cast<long long>(pos)), kBody + kOpen + word + kClose,
             true, word, static_cast<int>(i));
    }
  }

  _for_each_cell_paragraph([&](int page, docx::Element p) {
    const Text text = docx::paragraph_text(p);
    if (text.empty()) return;
    for (const Text& word : words) {
      if (word.empty()) continue;
      const std::size_t pos = text.find(word);
      if (pos != Text::npos)
        _add(1, page, extract_context(text, word, static_cast<long long>(pos)),
             kTable + kOpen + word + kClose, true, word);
    }
  });
}

}  // namespace trv
