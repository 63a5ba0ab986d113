// The batch checker's streamed JSON against the whole-tree JSON it replaced: byte for byte, on
// results with every kind of member, text that needs escaping and text that is not valid.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/core/result_json.h"
#include "docx/text.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The JSON as the batch checker built it before it was streamed: one tree for the whole run.
json reference(const Violation& v) {
  // nlohmann::json keeps object members in a std::map by default, so dump writes these keys in
  // alphabetical order, not in the order listed here; the streamed writer has to match that order.
  return {{"check_id", v.check_id},     {"check_name", to_utf8(v.check_name)},
          {"page_number", v.page_number}, {"content", to_utf8(v.content)},
          {"description", to_utf8(v.description)}, {"is_text_violation", v.is_text_violation},
          {"bookmark_name", v.bookmark_name},      {"paragraph_index", v.paragraph_index},
          {"keyword", to_utf8(v.keyword)}};
}

// Categories are written by name through audit_category_name, and page is written under the key
// page_number.
json reference(const AuditFinding& f) {
  return {{"category", audit_category_name(f.category)}, {"place", to_utf8(f.place)},
          {"page_number", f.page},          {"content", to_utf8(f.content)},
          {"description", to_utf8(f.description)}, {"keyword", to_utf8(f.keyword)},
          {"bookmark_name", f.bookmark_name}};
}

// Builds one file's object. Absent optionals, an ok run's error, empty copy errors and a missing
// audit become null. anonymity is [] for an audit without findings but null without an audit, and
// fixes appears only beside a fixed copy.
json reference(const std::string& given, const DocumentOutcome& o) {
  json violations = json::array();
  for (const auto& v : o.result.violations) violations.push_back(reference(v));
  json audit = nullptr;
  if (o.audit) {
    audit = json::array();
    for (const auto& f : o.audit->findings) audit.push_back(reference(f));
  }
  auto path_or_null = [](const std::optional<fs::path>& p) { return p ? json(p->u8string()) : json(nullptr); };
  auto text_or_null = [](const std::string& s) { return s.empty() ? json(nullptr) : json(s); };
  return {{"file", given},
          {"ok", o.ok},
          {"error", o.ok ? json(nullptr) : json(o.error)},
          {"total_pages", o.result.total_pages},
          {"total_chars", o.result.total_chars},
          {"page_mode", o.page_mode},
          {"report", path_or_null(o.report)},
          {"marked_copy", path_or_null(o.marked_copy)},
          {"marked_copy_error", text_or_null(o.marked_copy_error)},
          {"violations", violations},
          {"anonymity", audit},
          {"anonymity_unreadable", o.audit ? json(o.audit->unreadable) : json(nullptr)},
          {"clean_copy", path_or_null(o.clean_copy)},
          {"clean_copy_error", text_or_null(o.clean_copy_error)},
          {"fixed_copy", path_or_null(o.fixed_copy)},
          {"fixed_copy_error", text_or_null(o.fixed_copy_error)},
          {"fixed_remaining", o.fixed_remaining ? json(*o.fixed_remaining) : json(nullptr)},
          {"fixes", o.fixed_copy ? json(o.fixes.by_kind) : json(nullptr)}};
}

// Text with every class of character: quotes, escapes, other control characters, DEL,
// two-, three- and four-byte characters, and code points that are no character.
const Text kAwkward[] = {
    U"",
    U"某某公司“报价”",
    U"say \"hi\" \\ back\\slash /",
    U"\b\f\n\r\t",
    Text{U'\x01', U'\x1f', U'\x7f', U'a'},
    U"é ü \U0001F600 \U00020000",
    Text{U'A', static_cast<char32_t>(0xD800), U'B', static_cast<char32_t>(0xDFFF)},
    Text{static_cast<char32_t>(0x110000), static_cast<char32_t>(0xFFFFFFFF)},
};

// Byte strings as a command line or a system message may carry them, valid or not.
const std::string kBytes[] = {
    "", "标书/甲.docx", "C:\\temp\\\"q\".docx", "tab\there", "bad\xff\xfe end",
    "overlong \xc0\xaf", "surrogate \xed\xa0\x80", "cut \xe4\xb8", "high \xf4\x90\x80\x80", "ok \xf0\x9f\x98\x80",
};

// Fills every member of an outcome, rotating the awkward texts through the fields by different
// offsets so each field gets a different text. For i = 0 this gives check_id 1, page 0,
// paragraph_index -1, a text violation, name kAwkward[0], content kAwkward[1], and no bookmark,
// since 0 % 3 is 0.
DocumentOutcome many_kinds_of_findings(int violation_count) {
  DocumentOutcome o;
  o.ok = true;
  o.page_mode = "estimate";
  o.result.total_pages = 12;
  // This is above the 32-bit range, so the count must be written as a 64-bit integer.
  o.result.total_chars = 1234567890123LL;
  o.report = fs::u8path("/out/检查报告/a_检查报告.html");
  o.marked_copy = fs::u8path("/out/检查报告/a_标记版.docx");
  o.clean_copy_error = "无法写入\n清理版";
  o.fixed_copy = fs::u8path("/out/检查报告/a_修正版.docx");
  o.fixes.by_kind = {{"字号", 3}, {"颜色", 1}, {"页眉页脚", 2}};
  o.fixed_remaining = 0;
  for (int i = 0; i < violation_count; ++i) {
    Violation v;
    v.check_id = 1 + i % 18;
    v.page_number = i % 7;
    v.paragraph_index = i % 5 - 1;
    v.is_text_violation = i % 2 == 0;
    v.check_name = kAwkward[i % std::size(kAwkward)];
    v.content = kAwkward[(i + 1) % std::size(kAwkward)];
    v.description = kAwkward[(i + 2) % std::size(kAwkward)];
    v.keyword = kAwkward[(i + 3) % std::size(kAwkward)];
    v.bookmark_name = i % 3 ? "_TRV_" + std::to_string(i) : "";
    o.result.violations.push_back(std::move(v));
  }
  AuditResult audit;
  // Sixteen findings, two rounds through the eight texts, with the category cycling through every
  // value from 0 to embedded.
  for (int i = 0; i < 2 * static_cast<int>(std::size(kAwkward)); ++i) {
    AuditFinding f;
    f.category = static_cast<AuditCategory>(i % (static_cast<int>(AuditCategory::embedded) + 1));
    f.place = kAwkward[i % std::size(kAwkward)];
    f.page = i;
    f.content = kAwkward[(i + 4) % std::size(kAwkward)];
    f.description = kAwkward[(i + 5) % std::size(kAwkward)];
    f.keyword = kAwkward[(i + 6) % std::size(kAwkward)];
    f.bookmark_name = i % 2 ? "_TRV_A" + std::to_string(i) : "";
    audit.findings.push_back(std::move(f));
  }
  // The unreadable list holds raw bytes, including invalid UTF-8.
  audit.unreadable.assign(std::begin(kBytes), std::end(kBytes));
  o.audit = std::move(audit);
  return o;
}

// Only the error is set. The kBytes strings serve as both file name and error, so bytes that are
// not UTF-8 reach both fields.
DocumentOutcome failed(const std::string& error) {
  DocumentOutcome o;
  o.error = error;
  return o;
}

// An audit with no findings, plus copy errors set while no marked or fixed copy exists.
DocumentOutcome audit_without_findings() {
  DocumentOutcome o;
  o.ok = true;
  o.page_mode = "exact";
  o.audit = AuditResult{};
  o.clean_copy = fs::u8path("/out/检查报告/a_清理版.docx");
  o.marked_copy_error = "磁盘已满";
  o.fixed_copy_error = "无法写入修正版：磁盘已满";
  return o;
}

using Results = std::vector<std::pair<std::string, DocumentOutcome>>;

// Builds the whole tree and, separately, streams the same results through JsonResultWriter, then
// requires identical text.
void expect_same_as_reference(const Results& run) {
  json all = json::array();
  for (const auto& [given, outcome] : run) all.push_back(reference(given, outcome));
  std::ostringstream streamed;
  JsonResultWriter writer(streamed);
  for (const auto& [given, outcome] : run) writer.add(given, outcome);
  writer.finish();
  const std::string expected = all.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  // Sizes are compared first, so a mismatch fails with a short message before the full comparison.
  ASSERT_EQ(streamed.str().size(), expected.size());
  EXPECT_EQ(streamed.str(), expected);
}

// Three runs are checked: none, one full outcome, and failed files named by every byte string
// followed by two ok outcomes.
TEST(ResultJson, StreamedTextIsTheWholeTreesText) {
  expect_same_as_reference({});
  expect_same_as_reference({{"a.docx", many_kinds_of_findings(40)}});
  Results mixed;
  for (const auto& bytes : kBytes) mixed.emplace_back(bytes, failed(bytes));
  mixed.emplace_back("b.docx", audit_without_findings());
  mixed.emplace_back("c.docx", many_kinds_of_findings(0));
  expect_same_as_reference(mixed);
}

// Thousands of findings reach the stream while the file's object is written, not at its end,
// and the pieces join up.
TEST(ResultJson, LargeResultGoesToTheStreamAsItIsWritten) {
  const DocumentOutcome big = many_kinds_of_findings(5000);
  std::ostringstream streamed;
  JsonResultWriter writer(streamed);
  writer.add("big.docx", big);
  const std::string whole = reference("big.docx", big).dump(2, ' ', false, json::error_handler_t::replace);
  // Checked after add and before finish, so over half of the full text must already be in the
  // stream.
  EXPECT_GT(streamed.str().size(), whole.size() / 2) << "held back until the end";
  expect_same_as_reference({{"big.docx", big}, {"small.docx", many_kinds_of_findings(3)}});
}

}  // namespace
}  // namespace trv
