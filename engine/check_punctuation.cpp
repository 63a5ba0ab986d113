// Check 9: Western punctuation in text that must use Chinese punctuation. One finding per
// paragraph, naming every distinct mark and counting every occurrence; the excerpt and the
// keyword point at the first mark.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/checker.h"
#include "engine/checks.h"
#include "engine/text_helpers.h"

namespace trv {

namespace {

// "{marks}（共{count}处）" for the hits of one paragraph; `hits` is not empty.
Text describe_hits(const std::vector<std::pair<std::size_t, char32_t>>& hits) {
  std::vector<char32_t> marks;
  marks.reserve(hits.size());
  for (const auto& hit : hits) marks.push_back(hit.second);
  std::sort(marks.begin(), marks.end());
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  Text out;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (i > 0) out += U'、';
    out += marks[i];
  }
  out += T("（共" + std::to_string(hits.size()) + "处）");
  return out;
}

// Most paragraphs of a Chinese bid hold no ASCII punctuation at all; they are passed over
// without the finder's exemption rules.
bool may_hold_western_punctuation(const Text& text) {
  for (char32_t c : text)
    if (c < 0x80 && is_western_punctuation(c)) return true;
  return false;
}

}  // namespace

void check_punctuation(CheckContext& ctx) {
  if (ctx.options().punctuation != Punctuation::chinese_only) return;
  static const Text kBody = T("出现西文标点：");
  static const Text kTable = T("表格内出现西文标点：");

  // Hits come in text order, so the first is the lowest position.
  auto check_text = [&](const Text& text, int page, const Text& prefix, int para_index) {
    if (!may_hold_western_punctuation(text)) return;
    const auto hits = find_western_punctuation(text);
    if (hits.empty()) return;
    const auto [position, mark] = hits.front();
    const Text keyword(1, mark);
    ctx.add(9, page, extract_context(text, keyword, static_cast<long long>(position)), prefix + describe_hits(hits),
         true, keyword, para_index);
  };

  const auto& texts = ctx.document().paragraph_texts();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const int index = static_cast<int>(i);
    check_text(texts[i], ctx.paragraph_page(index), kBody, index);
  }

  ctx.for_each_cell_paragraph(
      [&](int page, docx::Element p) { check_text(docx::paragraph_text(p), page, kTable, -1); });
}

}  // namespace trv
