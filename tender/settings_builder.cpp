/*
 * Receives what the phrase grammar reads. Each value is written into the TenderSettings config and
 * its key is recorded in `sources` with the current sentence. begin_sentence must come before a
 * sentence's values so that record attaches the right quote and set_in_sentence counts from zero.
 * Role setters go through each_role. It expands "headings" to heading1–heading4 but skips any
 * level a sentence has named on its own, tracked in `specific_` for the builder's whole life. Body
 * fonts and the first body size go to top-level keys instead of a role.
 */
#include "tender/settings_builder.h"

#include <algorithm>

namespace trv::tender {

namespace {
// Indexed by Flag's underlying value (bold 0, italic 1, underline 2), so this order must follow
// the enum.
const char* const kFlagNames[] = {"bold", "italic", "underline"};
}

void SettingsBuilder::begin_sentence(const std::string& quote) {
  quote_ = quote;
  set_in_sentence_ = 0;
}

// Every call counts toward set_in_sentence, even a restated key. The source is replaced in place,
// so `sources` keeps the order in which each key was first set.
void SettingsBuilder::record(const std::string& key) {
  ++set_in_sentence_;
  // A later sentence restates a value: it is the one kept, with its own sentence.
  for (auto& [k, q] : out_.sources)
    if (k == key) {
      q = quote_;
      return;
    }
  out_.sources.emplace_back(key, quote_);
}

bool SettingsBuilder::was_set(const std::string& key) const { return source_of(key) != nullptr; }

const std::string* SettingsBuilder::source_of(const std::string& key) const {
  for (const auto& [k, q] : out_.sources)
    if (k == key) return &q;
  return nullptr;
}

void SettingsBuilder::margin(char side, double cm) {
  CheckConfig& c = out_.config;
  switch (side) {
    case 't': c.margin_top = cm; record("margin_top"); break;
    case 'b': c.margin_bottom = cm; record("margin_bottom"); break;
    case 'l': c.margin_left = cm; record("margin_left"); break;
    case 'r': c.margin_right = cm; record("margin_right"); break;
    // Any side other than 't', 'b', 'l' or 'r' sets and records nothing.
    default: break;
  }
}

void SettingsBuilder::text(const std::string& key, const std::string& value) {
  const auto field = text_option(key);
  // A key with no text_option member is ignored and not counted.
  if (!field) return;
  out_.config.*field = value;
  record(key);
}

void SettingsBuilder::text_from(const std::string& key, const std::string& value, const std::string& quote) {
  // The quote and the count are restored, so the borrowed sentence neither becomes the current
  // quote nor adds to this sentence's count.
  const std::string saved = quote_;
  const int count = set_in_sentence_;
  quote_ = quote;
  text(key, value);
  quote_ = saved;
  set_in_sentence_ = count;
}

template <typename F>
void SettingsBuilder::each_role(const std::string& role, const std::string& field, F&& apply) {
  if (role == "headings") {
    for (const char* level : {"heading1", "heading2", "heading3", "heading4"}) {
      const std::string path = std::string("roles.") + level + "." + field;
      // `specific_` is never cleared, so a level named in any earlier sentence keeps its value.
      // After "二级标题黑体", a later "标题宋体" sets heading1, heading3 and heading4 only. In the reverse
      // order, the named level simply overwrites.
      if (specific_.count(path)) continue;  // said of this level by name
      apply(this->role(level));
      record(path);
    }
    return;
  }
  const std::string path = "roles." + role + "." + field;
  // Only heading levels are marked as specific; other roles are never skipped.
  if (role.rfind("heading", 0) == 0) specific_.insert(path);
  apply(this->role(role));
  record(path);
}

void SettingsBuilder::font(const std::string& role, bool latin, const std::string& name) {
  if (role == "body") {
    (latin ? out_.config.english_font : out_.config.chinese_font) = name;
    record(latin ? "english_font" : "chinese_font");
    return;
  }
  each_role(role, latin ? "english_font" : "chinese_font",
            [&](RoleRequirements& r) { (latin ? r.english_font : r.chinese_font) = name; });
}

void SettingsBuilder::sizes(const std::string& role, const std::vector<double>& points) {
  if (points.empty()) return;
  if (role == "body") {
    // The first size becomes the top-level font_size. A list of several sizes is also kept whole
    // under roles.body: {12, 10.5} gives font_size 12 and roles.body.font_sizes {12, 10.5}.
    out_.config.font_size = points.front();
    record("font_size");
    if (points.size() > 1) each_role("body", "font_size", [&](RoleRequirements& r) { r.font_sizes = points; });
    return;
  }
  each_role(role, "font_size", [&](RoleRequirements& r) { r.font_sizes = points; });
}

void SettingsBuilder::flag(const std::string& role, Flag flag, const std::string& value) {
  each_role(role, kFlagNames[static_cast<int>(flag)], [&](RoleRequirements& r) {
    (flag == Flag::bold ? r.bold : flag == Flag::italic ? r.italic : r.underline) = value;
  });
}

void SettingsBuilder::alignments(const std::string& role, const std::vector<std::string>& labels) {
  // An empty list sets and records nothing, as in sizes.
  if (labels.empty()) return;
  each_role(role, "alignment", [&](RoleRequirements& r) { r.alignments = labels; });
}

void SettingsBuilder::indent(const std::string& role, double chars) {
  each_role(role, "first_line_indent", [&](RoleRequirements& r) { r.first_line_indent = chars; });
}

}  // namespace trv::tender
