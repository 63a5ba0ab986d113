// Measures the pages read from the file alone against Word's own: for every document whose
// saved layout is complete, the locator's pages (which use that layout) and the estimate's
// (which ignores it) are compared item by item with the saved pages; so, when an office suite
// is given, are the pages of its own layout (which never reads Word's).
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "office/suite_session.h"

namespace trv::office {

// Agreement of one kind of item (body paragraphs or body tables) with Word's pages.
struct PageAgreement {
  long long items = 0;
  long long exact = 0;
  long long within_one = 0;
  long long error_sum = 0;  // sum of |page - Word's page|
  int worst = 0;

  void add(int page, int word_page);
  double exact_share() const { return items ? static_cast<double>(exact) / items : 0; }
  double within_one_share() const { return items ? static_cast<double>(within_one) / items : 0; }
  double mean_error() const { return items ? static_cast<double>(error_sum) / items : 0; }
};

// Items that a layout puts on no page.
struct UnlocatedItems {
  long long paragraphs = 0;
  long long tables = 0;
  long long pictures = 0;
};

struct PageEvaluation {
  int documents = 0;       // .docx files read
  int complete = 0;        // with a complete saved layout
  int stale = 0;           // of these, with a page count that belongs to other text: not measured
  int saved_used = 0;      // of these, where the locator used the saved layout
  int unreadable = 0;
  PageAgreement located_paragraphs, located_tables;    // the locator, no office suite
  PageAgreement estimated_paragraphs, estimated_tables;  // the estimate alone
  // The estimate on the documents of more than one page by Word's count, where it can err.
  PageAgreement estimated_paragraphs_multipage, estimated_tables_multipage;
  // The office suite's layout, when one was given: items, page counts, and its cost.
  PageAgreement suite_paragraphs, suite_tables, suite_totals;
  int suite_failed = 0;
  double suite_seconds = 0;  // laying out and walking the measured documents
  long long suite_pages = 0;  // Word's pages of those documents
  UnlocatedItems unlocated;  // by the estimate, over every readable document
  int misaligned = 0;        // documents whose estimate lists other items than the document view
  std::vector<std::string> lines;  // one per measured document, and one per document with unlocated items
};

// Every .docx under `folder` (recursively, in path order); `suite` lays each out too when given.
PageEvaluation evaluate_pages(const std::filesystem::path& folder, SuiteSession* suite = nullptr);

// For one document: every body paragraph with Word's page, the estimate's page and its
// opening text, to see where the estimate drifts. Nothing when the saved layout is incomplete.
void print_paragraph_pages(std::ostream& out, const std::filesystem::path& file);

// The summary as a few lines of text.
void print_evaluation(std::ostream& out, const PageEvaluation& evaluation);

}  // namespace trv::office
