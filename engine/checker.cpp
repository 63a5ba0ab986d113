#include "engine/checker.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "docx/measure.h"

namespace trv {

FormatChecker::FormatChecker(CheckConfig config_, PageMaps pages_)
    : config(std::move(config_)), pages(std::move(pages_)) {}

CheckResult FormatChecker::check(const std::filesystem::path& docx_path) {
  return check(std::make_unique<docx::Document>(docx_path));
}

CheckResult FormatChecker::check(std::unique_ptr<docx::Document> document) {
  doc = std::move(document);
  const std::filesystem::path& docx_path = doc->path();
  violations.clear();
  total_chars = count_characters();

  if (_enabled(1)) _check_sensitive_words();
  if (_should_abort()) return _abort_result();  // stop point A

  if (_enabled(2)) _check_paper_size();
  if (_enabled(3)) _check_paper_orientation();
  if (_enabled(5)) _check_blank_pages();
  _check_all_char_formats();  // decides itself which of checks 4, 6, 7, 8 and 13 run
  if (_should_abort()) return _abort_result();  // stop point B

  if (_enabled(9)) _check_punctuation();
  if (_enabled(10)) _check_chart_position();
  if (_enabled(11)) _check_margins();
  if (_enabled(12)) _check_line_spacing();
  if (_should_abort()) return _abort_result();  // stop point C

  // No stop point after C: once these begin, the full result is returned.
  if (_enabled(14)) _check_alignment();
  if (_enabled(15)) _check_paragraph_spacing();
  if (_enabled(16)) _check_header_footer();
  if (_enabled(17)) _check_encoding();
  if (_enabled(18)) _check_title_space();

  CheckResult result;
  result.file_name = docx_path.filename().u8string();
  result.violations = std::move(violations);  // tens of thousands of findings on a large bid
  result.total_pages = pages.total;
  result.total_chars = total_chars;
  violations.clear();
  return result;
}

long long FormatChecker::count_characters() const {
  long long n = 0;
  for (const Text& t : doc->paragraph_texts()) n += static_cast<long long>(t.size());
  _for_each_cell_paragraph(
      [&](int, docx::Element p) { n += static_cast<long long>(docx::paragraph_text_length(p)); });
  return n;
}

int FormatChecker::_para_page(int para_index) const {
  auto it = pages.paragraphs.find(para_index);
  return it == pages.paragraphs.end() ? 0 : it->second;
}

int FormatChecker::_table_page(int table_index) const {
  auto it = pages.tables.find(table_index);
  return it == pages.tables.end() ? 0 : it->second;
}

int FormatChecker::_section_start_page(int section_index) const {
  auto it = pages.section_starts.find(section_index);
  return it == pages.section_starts.end() ? 0 : it->second;
}

void FormatChecker::_add(int check_id, int page, Text content, Text desc, bool is_text, Text keyword,
                         int para_index) {
  if (!_enabled(check_id)) return;
  Violation v;
  v.check_id = check_id;
  v.check_name = check_name(check_id);
  v.page_number = page;
  v.content = std::move(content);
  v.description = std::move(desc);
  v.is_text_violation = is_text;
  v.keyword = std::move(keyword);
  v.paragraph_index = para_index;
  violations.push_back(std::move(v));
}

bool FormatChecker::_enabled(int check_id) const { return config.enabled_checks.count(check_id) != 0; }

bool FormatChecker::_should_abort() const { return should_stop && should_stop(); }

CheckResult FormatChecker::_abort_result() {
  CheckResult result;
  result.violations = std::move(violations);
  violations.clear();
  result.total_pages = pages.total;
  result.total_chars = total_chars;
  return result;
}

Text extract_context(TextView full_text, TextView hit_text, long long hit_pos, int radius) {
  if (full_text.empty()) return Text(hit_text);
  const long long length = static_cast<long long>(full_text.size());
  long long pos = hit_pos;
  if (pos < 0) {
    const auto found = full_text.find(hit_text);
    pos = found == TextView::npos ? 0 : static_cast<long long>(found);
  }
  const long long start = std::max<long long>(0, pos - radius);
  const long long end = std::min<long long>(length, pos + static_cast<long long>(hit_text.size()) + radius);
  Text out;
  if (start > 0) out += U"...";
  if (end > start) out += full_text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  if (end < length) out += U"...";
  return out;
}

std::optional<long long> _twips_attr(docx::Element element, std::string_view name) {
  const auto value = element.attr(name);
  if (!value) return std::nullopt;
  // Schema integers may carry surrounding white space; nothing else is allowed.
  const auto first = value->find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::nullopt;
  const auto last = value->find_last_not_of(" \t\r\n");
  const std::string digits = value->substr(first, last - first + 1);
  errno = 0;
  char* end = nullptr;
  long long parsed = std::strtoll(digits.c_str(), &end, 10);
  if (errno != 0 || end != digits.c_str() + digits.size()) {
    const auto measure = docx::universal_measure(digits, docx::LengthUnit::twips);
    if (!measure) return std::nullopt;
    parsed = *measure;
  }
  // WordprocessingML stores these as 32-bit numbers; a larger one is forged and unusable.
  if (parsed < -2147483648LL || parsed > 4294967295LL) return std::nullopt;
  return parsed;
}

}  // namespace trv
