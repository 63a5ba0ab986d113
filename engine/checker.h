// FormatChecker: checks one .docx document. It opens the document, counts the characters it
// screens, runs the enabled checks in their fixed order and returns a CheckResult. Each check
// is one member function, defined in a file of its own beside this one.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "docx/document.h"
#include "docx/page_maps.h"
#include "engine/check_model.h"

namespace trv {

// (done, total) of the character sweep's body paragraphs.
using ProgressCallback = std::function<void(int, int)>;

class FormatChecker {
 public:
  explicit FormatChecker(CheckConfig config, PageMaps pages = {});

  // Opens the document and runs the enabled checks. Throws trv::Error when the document
  // cannot be opened; a failure inside a check ends the document the same way. After a
  // stop request honoured at a stop point the result has an empty file_name. The findings
  // move into the result.
  CheckResult check(const std::filesystem::path& docx_path);
  // The same on a document already open (the one the pages were located on); it is kept in
  // `doc`.
  CheckResult check(std::unique_ptr<docx::Document> document);

  CheckConfig config;
  PageMaps pages;
  std::vector<Violation> violations;
  std::unique_ptr<docx::Document> doc;
  long long total_chars = 0;
  StopTest should_stop;
  ProgressCallback progress_callback;

  // Services shared by the checks.
  int _para_page(int para_index) const;
  int _table_page(int table_index) const;
  // Records a finding when `check_id` is enabled; does nothing otherwise.
  void _add(int check_id, int page, Text content, Text desc, bool is_text = false, Text keyword = {},
            int para_index = -1);
  bool _enabled(int check_id) const;
  // Calls f(page, paragraph) for every paragraph of every table cell, by table, row and cell,
  // a merged cell once per appearance; `page` is the table's page.
  template <class F>
  void _for_each_cell_paragraph(F&& f) const {
    const auto& tables = doc->tables();
    for (std::size_t t = 0; t < tables.size(); ++t) {
      const int page = _table_page(static_cast<int>(t));
      for (const auto& row : tables[t].rows)
        for (docx::Element cell : row.cells)
          cell.for_each_child([&](docx::Element p) {
            if (p.is("p")) f(page, p);
          });
    }
  }
  bool _should_abort() const;
  // The result of a stopped check; the findings move into it.
  CheckResult _abort_result();
  // The page where a section begins; 0 when not located (checks 2, 3, 11 and 16).
  int _section_start_page(int section_index) const;

  // The checks, in the driver's order.
  void _check_sensitive_words();    // 1
  void _check_paper_size();         // 2
  void _check_paper_orientation();  // 3
  void _check_blank_pages();        // 5
  void _check_all_char_formats();   // 4, 6, 7, 8, 13 in one sweep; always called
  void _check_punctuation();        // 9
  void _check_chart_position();     // 10
  void _check_margins();            // 11
  void _check_line_spacing();       // 12
  void _check_alignment();          // 14
  void _check_paragraph_spacing();  // 15
  void _check_header_footer();      // 16
  void _check_encoding();           // 17
  void _check_title_space();        // 18

 private:
  long long count_characters() const;

  // The character sweep's active checks, targets and buffers, for one call.
  struct CharSweep;
  // Checks 4, 6, 7, 8 and 13 on the runs of one paragraph, then its paragraph-level special
  // formats. `prefix` heads every description ("" or "表格内"); `pi` is the body paragraph's
  // index, -1 for a table-cell paragraph.
  void _process_runs(CharSweep& sweep, docx::Element para, int page, const Text& prefix, int pi = -1);
};

// The excerpt shown for a finding: the hit with up to `radius` code points on either side,
// "..." (three full stops) where text was cut. A negative `hit_pos` means the first occurrence
// of the hit (0 when it does not occur); a given position is used as it comes.
Text extract_context(TextView full_text, TextView hit_text, long long hit_pos = -1, int radius = 5);

// A length attribute in twentieths of a point of the checks' own reading (w:line, w:pgSz/@w:w,
// …): a whole number, or a universal measure such as "12pt" or "2.5cm" converted to
// twentieths of a point. Absent when the attribute is missing, is neither, or lies outside
// the 32-bit range that the format allows, so an unreadable value counts as not set.
std::optional<long long> _twips_attr(docx::Element element, std::string_view name);

}  // namespace trv
