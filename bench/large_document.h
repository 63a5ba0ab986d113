// A generated large bid for the benchmarks: about 5000 body paragraphs of Chinese text with
// several runs each, 100 tables, several sections, a header with a page number and a footer.
#pragma once

#include <filesystem>

namespace trv::bench {

// Path of the generated .docx; written once per process into a temporary folder.
const std::filesystem::path& large_document_path();
// The two words that the large bid is checked for (null-terminated list).
const char* const* large_document_words();

// A bid that gives a finding for nearly every run: 2000 body paragraphs of 38 short runs each
// in a mix of wrong fonts, sizes, colours and bold, and 100 tables of 20 one-run cells, about
// 12 MB of main part and some 288,000 findings with every check on and the two sensitive words
// of many_findings_words(). Written once per process into a temporary folder.
const std::filesystem::path& many_findings_document_path();
// The two common words that the many-findings bid is checked for (null-terminated list).
const char* const* many_findings_words();

// Writes both generated bids into `folder` (large_bid.docx, many_findings_bid.docx), for
// measuring the batch checker on them.
void write_documents(const std::filesystem::path& folder);

}  // namespace trv::bench
