/*
 * Walks every .docx under a folder and measures how page numbers taken from the file alone agree
 * with Word's saved pages. Each document is first checked for items the estimate leaves unplaced
 * or lists out of step with the document. When its saved layout is complete and its page count
 * fits the estimate, it is compared item by item three ways: the locator without an office suite,
 * the estimate alone, and optionally the suite's own layout. PageAgreement accumulates each
 * comparison, and print_evaluation turns the totals into percentages.
 */
#include "office/page_evaluation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "docx/document.h"
#include "layout/page_estimate.h"
#include "layout/page_layout.h"
#include "layout/saved_layout.h"
#include "office/page_locator.h"
#include "office/suite_pages.h"

namespace trv::office {

namespace fs = std::filesystem;

// Page 3 against Word's 5 gives error 2: it counts in items and error_sum but not in exact or
// within_one, and worst becomes at least 2.
void PageAgreement::add(int page, int word_page) {
  const int error = std::abs(page - word_page);
  ++items;
  exact += error == 0;
  within_one += error <= 1;
  error_sum += error;
  worst = std::max(worst, error);
}

namespace {

// A directory error ends the walk quietly with what was found so far. Sorting gives the path order
// in which results are reported.
std::vector<fs::path> documents_under(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (it->is_regular_file(type_ec) && it->path().extension() == ".docx") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

void compare(PageAgreement& agreement, const std::vector<int>& pages, const std::vector<int>& word) {
  // These are positional lists: only indices present in both are compared, so extra items on
  // either side are ignored.
  for (std::size_t i = 0; i < word.size() && i < pages.size(); ++i) agreement.add(pages[i], word[i]);
}

// Word's items drive the loop: an index the other map lacks is scored as page 0, so its error is
// Word's page itself.
void compare(PageAgreement& agreement, const PageMap& pages, const PageMap& word) {
  for (const auto& [index, word_page] : word) {
    const auto it = pages.find(index);
    agreement.add(it == pages.end() ? 0 : it->second, word_page);
  }
}

// A share of 0.4567 prints as 45.7%.
std::string percent(double share) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f%%", share * 100);
  return buffer;
}

// The suite's layout of one document against Word's pages; the document's line.
std::string lay_out(PageEvaluation& evaluation, SuiteSession& suite, const fs::path& file,
                    const docx::Document& document, const PageMaps& word) {
  // Only successful layouts add to suite_seconds and suite_pages, so the per-100-page cost covers
  // measured documents only. A failure counts in suite_failed and puts its message in the line.
  const auto start = std::chrono::steady_clock::now();
  try {
    const PageMaps laid = pages_from_layout(document, suite.layout(fs::absolute(file), 100, {}));
    evaluation.suite_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    evaluation.suite_pages += word.total;
    // A per-document agreement for this line, kept alongside the run-wide ones.
    PageAgreement paragraphs;
    compare(paragraphs, laid.paragraphs, word.paragraphs);
    compare(evaluation.suite_paragraphs, laid.paragraphs, word.paragraphs);
    compare(evaluation.suite_tables, laid.tables, word.tables);
    evaluation.suite_totals.add(laid.total, word.total);
    return std::to_string(laid.total) + "页，段落同页 " + percent(paragraphs.exact_share()) + "，最大偏差 " +
           std::to_string(paragraphs.worst) + "页";
  } catch (const std::exception& e) {
    ++evaluation.suite_failed;
    return std::string("失败：") + e.what();
  }
}

// Body paragraphs, body tables and inline pictures of `document` that `pages` puts on no page.
UnlocatedItems unlocated(const docx::Document& document, const PageMaps& pages) {
  UnlocatedItems count;
  // An index absent from the map, or mapped below page 1, counts as unlocated. Indices run over
  // the document's own item counts.
  auto missing = [](const PageMap& map, std::size_t items) {
    long long n = 0;
    for (std::size_t i = 0; i < items; ++i) {
      const auto it = map.find(static_cast<int>(i));
      n += it == map.end() || it->second < 1;
    }
    return n;
  };
  count.paragraphs = missing(pages.paragraphs, document.paragraphs().size());
  count.tables = missing(pages.tables, document.tables().size());
  count.pictures = missing(pages.shapes, document.inline_pictures().size());
  return count;
}

}  // namespace

PageEvaluation evaluate_pages(const fs::path& folder, SuiteSession* suite) {
  PageEvaluation evaluation;
  // With windows false and no suite, the locator takes its file-only path: the saved layout when
  // accepted, else the estimate.
  OfficePlatform offline;  // no office suite, no diagnostics
  for (const fs::path& file : documents_under(folder)) {
    ++evaluation.documents;
    try {
      const docx::Document document(file);
      const LaidOutPages estimate = estimate_layout(document);
      // Unlocated items and misalignment are counted for every readable document, whether or not
      // Word's layout is complete.
      const UnlocatedItems lost = unlocated(document, number_pages(estimate, document));
      // A list longer or shorter than the view's puts items on the pages of others.
      const bool misaligned = estimate.paragraphs.size() != document.paragraphs().size() ||
                              estimate.tables.size() != document.tables().size() ||
                              estimate.pictures.size() != document.inline_pictures().size();
      evaluation.misaligned += misaligned;
      if (misaligned)
        evaluation.lines.push_back(file.u8string() + "\t估算的条目与文档不对应：段落 " + std::to_string(estimate.paragraphs.size()) +
                                   "/" + std::to_string(document.paragraphs().size()) + "，表格 " +
                                   std::to_string(estimate.tables.size()) + "/" + std::to_string(document.tables().size()) +
                                   "，图片 " + std::to_string(estimate.pictures.size()) + "/" +
                                   std::to_string(document.inline_pictures().size()));
      evaluation.unlocated.paragraphs += lost.paragraphs;
      evaluation.unlocated.tables += lost.tables;
      evaluation.unlocated.pictures += lost.pictures;
      const long long lost_items = lost.paragraphs + lost.tables + lost.pictures;
      if (lost_items > 0)
        evaluation.lines.push_back(file.u8string() + "	估算未定位：段落 " + std::to_string(lost.paragraphs) + " 个，表格 " +
                                   std::to_string(lost.tables) + " 个，图片 " + std::to_string(lost.pictures) + " 个");
      const auto word = saved_layout(document);
      // Without a complete saved layout there is nothing to compare against, but the counts above
      // for this document stay.
      if (!word) continue;
      ++evaluation.complete;
      // A page count far from the estimate's is a template's, left behind by another program.
      if (!saved_pages(document, estimate.total)) {
        // Stale documents count in complete but stay out of every agreement.
        ++evaluation.stale;
        evaluation.lines.push_back(file.u8string() + "\t页数与正文不符，未采用");
        continue;
      }
      // The locator reports PageMaps keyed by item index, so Word's saved pages are numbered the
      // same way for its comparison. The estimate is compared with Word's lists by position.
      const PageMaps word_pages = number_pages(*word, document);

      PageLocator locator(document, offline);
      locator.locate(true);
      // Counts documents where the locator took Word's saved layout rather than the estimate.
      evaluation.saved_used += locator.mode == PageMode::saved;
      compare(evaluation.located_paragraphs, locator.pages.paragraphs, word_pages.paragraphs);
      compare(evaluation.located_tables, locator.pages.tables, word_pages.tables);

      PageAgreement paragraphs;
      compare(paragraphs, estimate.paragraphs, word->paragraphs);
      compare(evaluation.estimated_paragraphs, estimate.paragraphs, word->paragraphs);
      compare(evaluation.estimated_tables, estimate.tables, word->tables);
      // The multipage rows keep only documents that Word spread over more than one page.
      if (word->total > 1) {
        compare(evaluation.estimated_paragraphs_multipage, estimate.paragraphs, word->paragraphs);
        compare(evaluation.estimated_tables_multipage, estimate.tables, word->tables);
      }
      std::string line = file.u8string() + "\tWord " + std::to_string(word->total) + "页，估算 " +
                         std::to_string(estimate.total) + "页，段落同页 " + percent(paragraphs.exact_share()) +
                         "，最大偏差 " + std::to_string(paragraphs.worst) + "页";
      if (suite) line += "\t" + suite->name() + " " + lay_out(evaluation, *suite, file, document, word_pages);
      evaluation.lines.push_back(std::move(line));
    } catch (const std::exception&) {
      ++evaluation.unreadable;
    }
  }
  return evaluation;
}

void print_paragraph_pages(std::ostream& out, const fs::path& file) {
  const docx::Document document(file);
  const auto word = saved_layout(document);
  if (!word) {
    out << file.u8string() << "：Word保存的版面不完整\n";
    return;
  }
  const LaidOutPages estimate = estimate_layout(document);
  const auto& texts = document.paragraph_texts();
  // Rows stop at the shorter of Word's and the estimate's paragraph lists. A row whose pages
  // differ gets an asterisk before the first 24 characters of its text.
  for (std::size_t i = 0; i < word->paragraphs.size() && i < estimate.paragraphs.size(); ++i) {
    const int w = word->paragraphs[i];
    const int e = estimate.paragraphs[i];
    out << i << "\t" << w << "\t" << e << (w == e ? "\t" : "\t*") << to_utf8(texts[i].substr(0, 24)) << "\n";
  }
  for (std::size_t i = 0; i < word->tables.size() && i < estimate.tables.size(); ++i)
    out << "表格" << i << "\t" << word->tables[i] << "\t" << estimate.tables[i] << "\n";
}

void print_evaluation(std::ostream& out, const PageEvaluation& e) {
  auto row = [&](const char* name, const PageAgreement& a) {
    out << name << "：" << a.items << "个，同页 " << percent(a.exact_share()) << "，相差不超过一页 "
        << percent(a.within_one_share()) << "，平均偏差 " << a.mean_error() << "页，最大偏差 " << a.worst << "页\n";
  };
  out << "文档 " << e.documents << " 个，无法读取 " << e.unreadable << " 个，Word保存的版面完整 " << e.complete
      << " 个，其中页数与正文不符 " << e.stale << " 个；其余 " << e.complete - e.stale << " 个参与比较，定位采用保存版面 "
      << e.saved_used << " 个\n";
  row("无办公软件定位·段落", e.located_paragraphs);
  row("无办公软件定位·表格", e.located_tables);
  row("版面估算·段落", e.estimated_paragraphs);
  row("版面估算·表格", e.estimated_tables);
  row("版面估算·多页文档·段落", e.estimated_paragraphs_multipage);
  row("版面估算·多页文档·表格", e.estimated_tables_multipage);
  out << "版面估算未定位（全部可读文档）：段落 " << e.unlocated.paragraphs << " 个，表格 " << e.unlocated.tables
      << " 个，图片 " << e.unlocated.pictures << " 个；条目与文档不对应的文档 " << e.misaligned << " 个\n";
  // Suite rows print only when a suite ran: some paragraph was measured or some layout failed.
  if (e.suite_paragraphs.items == 0 && e.suite_failed == 0) return;
  row("办公软件版面·段落", e.suite_paragraphs);
  row("办公软件版面·表格", e.suite_tables);
  row("办公软件版面·总页数", e.suite_totals);
  // 12 seconds over 300 of Word's pages prints as 4 seconds per 100; with no pages it prints 0.
  out << "办公软件版面：失败 " << e.suite_failed << " 个，排版与遍历共 " << e.suite_seconds << " 秒，每100页 "
      << (e.suite_pages ? 100 * e.suite_seconds / static_cast<double>(e.suite_pages) : 0) << " 秒\n";
}

}  // namespace trv::office
