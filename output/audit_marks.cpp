#include "output/audit_marks.h"

#include "engine/text_helpers.h"
#include "output/mark_document.h"
#include "output/wml_edit.h"

namespace trv {

using docx::Element;

namespace {

// Runs of the paragraph, those inside revisions, controls and hyperlinks included, but not
// those of paragraphs nested in it (text boxes).
std::vector<Element> all_runs(Element paragraph) {
  std::vector<Element> runs;
  paragraph.walk([&](Element e) {
    if (e.is("p") || e.is("txbxContent")) return false;
    if (e.is("r")) {
      runs.push_back(e);
      return false;
    }
    return true;
  });
  return runs;
}

Text own_text(Element run) {
  Text out;
  run.for_each_child([&](Element c) {
    if (c.is("t") || c.is("delText") || c.is("instrText")) out += wml::t_text(c);
  });
  return out;
}

}  // namespace

void mark_audit_key(Element paragraph, TextView key, BookmarkIds& ids) {
  const Text stripped = strip(key);
  if (stripped.empty()) return;
  if (_highlight_text_in_paragraph(paragraph, stripped, "", ids)) return;
  for (Element run : all_runs(paragraph))
    if (own_text(run).find(stripped) != Text::npos) _mark_run(run);
}

}  // namespace trv
