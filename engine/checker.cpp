/*
 * Runs one document through the checks and collects their findings. FormatChecker parses the
 * options once, in its constructor, then check() takes ownership of the document and builds a
 * CheckContext. That context holds references to the checker's config, options, page maps, stop
 * test, progress callback and document, so it must not outlive them. Checks report through
 * CheckContext::add, which drops findings of switched-off checks, and the driver takes the
 * findings out at a stop point or at the end. The file also holds the shared helpers that locate
 * pages, cut excerpts and read twip-valued attributes.
 */
#include "engine/checker.h"
#include "engine/paragraph_roles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <utility>

#include "docx/measure.h"
#include "engine/checks.h"

namespace trv {

// options_ is parsed from the moved-in config_, which works only because config_ is declared
// before options_. Swapping the two members would parse a config_ that has not been constructed
// yet.
FormatChecker::FormatChecker(CheckConfig config, PageMaps pages)
    : config_(std::move(config)), options_(parse_check_options(config_)), pages_(std::move(pages)) {}

CheckResult FormatChecker::check(const std::filesystem::path& docx_path) {
  return check(std::make_unique<docx::Document>(docx_path));
}

CheckResult FormatChecker::check(std::unique_ptr<docx::Document> document) {
  // Replaces the document of any earlier run, and the checker keeps owning it until
  // release_document.
  document_ = std::move(document);
  CheckContext ctx(config_, options_, pages_, *document_, stop_, progress_);
  CheckResult result;
  result.total_pages = pages_.total;
  // Characters are counted before any check runs, so even a stopped result carries both totals.
  result.total_chars = count_characters(ctx);

  // The checks in their fixed order; a stop is honoured only at the stop points A, B and C.
  const auto stopped = [&] {
    if (!ctx.stop_requested()) return false;
    // Moves out the findings gathered so far, leaving file_name unset.
    result.violations = ctx.take_findings();
    return true;
  };
  if (ctx.enabled(1)) check_sensitive_words(ctx);
  if (stopped()) return result;  // A

  if (ctx.enabled(2)) check_paper_size(ctx);
  if (ctx.enabled(3)) check_paper_orientation(ctx);
  if (ctx.enabled(5)) check_blank_pages(ctx);
  // This call is not gated, because the sweep filters its own checks.
  check_char_formats(ctx);  // decides itself which of checks 4, 6, 7, 8 and 13 run
  if (stopped()) return result;  // B

  if (ctx.enabled(9)) check_punctuation(ctx);
  if (ctx.enabled(10)) check_chart_position(ctx);
  if (ctx.enabled(11)) check_margins(ctx);
  if (ctx.enabled(12)) check_line_spacing(ctx);
  if (stopped()) return result;  // C

  // No stop point after C: once these begin, the full result is returned.
  if (ctx.enabled(14)) check_alignment(ctx);
  if (ctx.enabled(15)) check_paragraph_spacing(ctx);
  if (ctx.enabled(16)) check_header_footer(ctx);
  if (ctx.enabled(17)) check_encoding(ctx);
  if (ctx.enabled(18)) check_title_space(ctx);

  // Set only on a complete run, which is what marks a result as not stopped.
  result.file_name = document_->path().filename().u8string();
  result.violations = ctx.take_findings();  // tens of thousands of findings on a large bid
  return result;
}

// Text holds code points, so this sums code points over body paragraphs and table-cell paragraphs
// alike.
long long FormatChecker::count_characters(const CheckContext& ctx) const {
  long long n = 0;
  for (const Text& t : document_->paragraph_texts()) n += static_cast<long long>(t.size());
  ctx.for_each_cell_paragraph(
      [&](int, docx::Element p) { n += static_cast<long long>(docx::paragraph_text_length(p)); });
  return n;
}

CheckContext::CheckContext(const CheckConfig& config, const CheckOptions& options, const PageMaps& pages,
                           const docx::Document& document, const StopTest& stop, const ProgressCallback& progress)
    : config_(config),
      options_(options),
      pages_(pages),
      document_(document),
      stop_(stop),
      progress_(progress) {}

namespace {
// Returns 0 for an index the page maps do not hold, which means the item was not located.
int page_in(const std::map<int, int>& map, int index) {
  auto it = map.find(index);
  return it == map.end() ? 0 : it->second;
}
}  // namespace

int CheckContext::paragraph_page(int paragraph_index) const { return page_in(pages_.paragraphs, paragraph_index); }
int CheckContext::table_page(int table_index) const { return page_in(pages_.tables, table_index); }
int CheckContext::section_start_page(int section_index) const {
  return page_in(pages_.section_starts, section_index);
}

void CheckContext::add(int check_id, int page, Text content, Text description, bool is_text, Text keyword,
                       int paragraph_index) {
  // Any check may add findings under an id that is switched off, and they are discarded here.
  if (!enabled(check_id)) return;
  Violation v;
  v.check_id = check_id;
  v.check_name = check_name(check_id);
  v.page_number = page;
  v.content = std::move(content);
  v.description = std::move(description);
  v.is_text_violation = is_text;
  v.keyword = std::move(keyword);
  v.paragraph_index = paragraph_index;
  findings_.push_back(std::move(v));
}

// Without role rules in use, every paragraph counts as body and role detection never runs.
Role CheckContext::body_role(int index) const { return options_.roles.in_use ? detected_role(index) : Role::body; }

Role CheckContext::detected_role(int index) const {
  // Roles are computed on the first request and cached for the rest of this context's life. An
  // index outside the list falls back to body.
  if (!body_roles_) body_roles_ = body_paragraph_roles(document_);
  return index >= 0 && static_cast<std::size_t>(index) < body_roles_->size() ? (*body_roles_)[static_cast<std::size_t>(index)]
                                                                              : Role::body;
}

// The findings are moved out, so a second call returns an empty vector.
std::vector<Violation> CheckContext::take_findings() { return std::exchange(findings_, {}); }

Text extract_context(TextView full_text, TextView hit_text, long long hit_pos, int radius) {
  if (full_text.empty()) return Text(hit_text);
  const long long length = static_cast<long long>(full_text.size());
  long long pos = hit_pos;
  if (pos < 0) {
    const auto found = full_text.find(hit_text);
    pos = found == TextView::npos ? 0 : static_cast<long long>(found);
  }
  // Example: for a 16-character text "abcdefghijklmnop" with hit "h" at 7 and radius 5, start is 2
  // and end is min(16, 13) = 13, giving "...cdefghijklm...".
  const long long start = std::max<long long>(0, pos - radius);
  const long long end = std::min<long long>(length, pos + static_cast<long long>(hit_text.size()) + radius);
  Text out;
  if (start > 0) out += U"...";
  // A given position past the text can make start reach end, in which case no text is copied and
  // only the leading "..." remains.
  if (end > start) out += full_text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  if (end < length) out += U"...";
  return out;
}

std::optional<long long> twips_attr(docx::Element element, std::string_view name) {
  const auto value = element.attr(name);
  if (!value) return std::nullopt;
  // Schema integers may carry surrounding white space; nothing else is allowed.
  const auto first = value->find_first_not_of(" \t\r\n");
  // A value of blanks only counts as not set.
  if (first == std::string::npos) return std::nullopt;
  const auto last = value->find_last_not_of(" \t\r\n");
  const std::string digits = value->substr(first, last - first + 1);
  // strtoll sets errno only on overflow, so errno is cleared first. A stale value would otherwise
  // send a valid number to the measure path.
  errno = 0;
  char* end = nullptr;
  long long parsed = std::strtoll(digits.c_str(), &end, 10);
  // A value with trailing units, such as "12pt", fails the whole-number test and is tried as a
  // universal measure converted to twips.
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
