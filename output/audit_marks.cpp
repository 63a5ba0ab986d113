#include "output/audit_marks.h"

#include <cstdio>

#include "engine/text_helpers.h"
#include "output/mark_document.h"
#include "output/wml_edit.h"

namespace trv {

using docx::Element;

namespace {

constexpr std::string_view kAuditPrefix = "_TRV_A";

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

std::string audit_bookmark_name(std::size_t position) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%03zu", position);
  return std::string(kAuditPrefix) + digits;
}

std::optional<std::size_t> audit_bookmark_position(std::string_view name) {
  if (name.substr(0, kAuditPrefix.size()) != kAuditPrefix) return std::nullopt;
  // The digits follow the same rules as the checks' names.
  return bookmark_position("_TRV_" + std::string(name.substr(kAuditPrefix.size())));
}

void mark_audit_key(Element paragraph, TextView key, BookmarkIds& ids) {
  const Text stripped = strip(key);
  if (stripped.empty()) return;
  if (_highlight_text_in_paragraph(paragraph, stripped, "", ids)) return;
  for (Element run : all_runs(paragraph))
    if (own_text(run).find(stripped) != Text::npos) _mark_run(run);
}

}  // namespace trv
