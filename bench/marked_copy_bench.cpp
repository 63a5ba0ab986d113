// The cost of writing the marked copy beside the cost of the full check that found its
// findings, on the large bid and on the many-findings bid (some 288,000 findings, thousands
// of bookmarks more than there are ids from 0 to 99999): the copy must cost no more than the
// check on the first and at most three times the check on the second.
// Run: build/trelvane-bench --benchmark_filter=MarkedCopy
//
// Peak memory is measured on the batch checker, a fresh process per bid (the target: at most
// 30 times the main part, which the counter main_part_MB gives):
//   build/trelvane-bench-documents /tmp/bids
//   /usr/bin/time -v build/trelvane-check --estimate --config /tmp/bids/many_findings_config.json
//       --out /tmp/bids /tmp/bids/many_findings_bid.docx
//   (and large_config.json with large_bid.docx)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "docx/zip_archive.h"

#include "bench/large_document.h"
#include "engine/checker.h"
#include "output/mark_document.h"
#include "tests/support/docx_builder.h"

namespace {

// Each copy takes a new name (an older one is never replaced): removed so the folder stays small.
void remove_copy(const std::optional<trv::MarkedCopy>& copy) {
  std::error_code ec;
  if (copy) std::filesystem::remove(copy->path, ec);
}

using trv::bench::large_document_path;

// Every check enabled, with two words for check 1: on the large bid the check records some
// 26000 findings, 5300 of them of check 1 (2000 in table cells, found by their text, all in the
// first cell that holds the word, as the engine reports them).
trv::CheckConfig full_config() {
  trv::CheckConfig config;
  for (const char* const* w = trv::bench::large_document_words(); *w; ++w) config.sensitive_words.push_back(trv::T(*w));
  return config;
}

// The first `count` findings in the engine's order (all when 0).
void keep_first(std::vector<trv::Violation>& findings, std::int64_t count) {
  if (count > 0 && findings.size() > static_cast<std::size_t>(count)) findings.resize(static_cast<std::size_t>(count));
}

// Findings in table cells keyed on each cell's own text, as the alignment and paragraph checks
// report them: each is found by searching the whole paragraph list.
std::vector<trv::Violation> cell_findings() {
  trv::docx::Document doc(large_document_path());
  std::vector<trv::Violation> out;
  for (const auto& table : doc.tables())
    for (const auto& row : table.rows)
      for (trv::docx::Element cell : row.cells)
        for (trv::docx::Element p : trv::docx::paragraphs_of(cell)) {
          trv::Violation v;
          v.check_id = 15;
          v.check_name = trv::check_name(15);
          v.is_text_violation = true;
          v.keyword = trv::docx::paragraph_text(p).substr(0, 10);
          v.content = v.keyword;
          out.push_back(std::move(v));
        }
  return out;
}

// The many-findings bid with its two common words.
trv::CheckConfig many_findings_config() {
  trv::CheckConfig config;
  for (const char* const* w = trv::bench::many_findings_words(); *w; ++w) config.sensitive_words.push_back(trv::T(*w));
  return config;
}

struct Bid {
  const std::filesystem::path& (*path)();
  trv::CheckConfig (*config)();
};
const Bid kLargeBid{large_document_path, full_config};
const Bid kManyFindingsBid{trv::bench::many_findings_document_path, many_findings_config};

double main_part_megabytes(const std::filesystem::path& path) {
  trv::docx::ZipReader zip(path);
  return static_cast<double>(zip.read("word/document.xml")->size()) / (1024.0 * 1024.0);
}

void BM_MarkedCopy_FullCheck(benchmark::State& state, const Bid& bid) {
  const auto& path = bid.path();
  const trv::CheckConfig config = bid.config();
  std::size_t findings = 0;
  for (auto _ : state) {
    trv::FormatChecker checker(config);
    findings = checker.check(path).violations.size();
  }
  state.counters["findings"] = static_cast<double>(findings);
  state.counters["main_part_MB"] = main_part_megabytes(path);
}
BENCHMARK_CAPTURE(BM_MarkedCopy_FullCheck, large_bid, kLargeBid)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MarkedCopy_FullCheck, many_findings_bid, kManyFindingsBid)->Unit(benchmark::kMillisecond);

// As the pipeline does it: the checker's view of the document is marked and saved; the time
// covers copying the file, marking, writing the copy and dropping the marked tree. The argument
// is the number of findings marked, taken in the engine's order (0: all; 1 shows the cost of
// copying and writing the package alone).
void BM_MarkedCopy_AfterTheCheck(benchmark::State& state, const Bid& bid) {
  const auto& path = bid.path();
  const trv::CheckConfig config = bid.config();
  trv::testing::TempDir out;
  std::size_t findings = 0;
  for (auto _ : state) {
    state.PauseTiming();
    trv::FormatChecker checker(config);
    auto result = checker.check(path);
    auto document = checker.release_document();
    keep_first(result.violations, state.range(0));
    trv::assign_bookmark_names(result.violations);
    findings = result.violations.size();
    state.ResumeTiming();
    const auto copy = trv::generate_marked_copy(*document, out.path(), result.violations);
    document.reset();
    state.PauseTiming();
    remove_copy(copy);
    state.ResumeTiming();
  }
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK_CAPTURE(BM_MarkedCopy_AfterTheCheck, large_bid, kLargeBid)
    ->Arg(1)
    ->Arg(3000)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MarkedCopy_AfterTheCheck, many_findings_bid, kManyFindingsBid)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

// The stand-alone form, which reads the copy once more, with the first 3000 findings.
void BM_MarkedCopy_ReadingTheCopy(benchmark::State& state) {
  const auto& path = large_document_path();
  trv::FormatChecker checker(full_config());
  auto findings = checker.check(path).violations;
  keep_first(findings, 3000);
  trv::assign_bookmark_names(findings);
  trv::testing::TempDir out;
  for (auto _ : state) {
    const auto marked = trv::generate_marked_copy(path, out.path(), findings);
    state.PauseTiming();
    remove_copy(marked);
    state.ResumeTiming();
  }
  state.counters["findings"] = static_cast<double>(findings.size());
}
BENCHMARK(BM_MarkedCopy_ReadingTheCopy)->Unit(benchmark::kMillisecond);

// 2000 findings that each need a search of the paragraph list.
void BM_MarkedCopy_TableCellsFoundByText(benchmark::State& state) {
  const auto& path = large_document_path();
  auto findings = cell_findings();
  trv::assign_bookmark_names(findings);
  trv::testing::TempDir out;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<trv::docx::Document>(path);
    state.ResumeTiming();
    const auto marked = trv::generate_marked_copy(*doc, out.path(), findings);
    doc.reset();
    state.PauseTiming();
    remove_copy(marked);
    state.ResumeTiming();
  }
  state.counters["findings"] = static_cast<double>(findings.size());
}
BENCHMARK(BM_MarkedCopy_TableCellsFoundByText)->Unit(benchmark::kMillisecond);

}  // namespace
