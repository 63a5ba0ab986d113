// The cost of writing the marked copy of the large bid beside the cost of the full check that
// found its findings: the copy must cost no more than the check.
// Run: build/trelvane-bench --benchmark_filter=MarkedCopy
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "bench/large_document.h"
#include "engine/checker.h"
#include "output/mark_document.h"
#include "tests/support/docx_builder.h"

namespace {

using trv::bench::large_document_path;

// Every check enabled, with two words for check 1: on the large bid the check records some
// 26000 findings, 5300 of them of check 1 (2000 in table cells, found by their text, all in the
// first cell that holds the word, as the engine reports them).
trv::CheckConfig full_config() {
  trv::CheckConfig config;
  for (const char* w : {"监理单位", "行内容"}) config.sensitive_words.push_back(trv::T(w));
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

void BM_MarkedCopy_FullCheck(benchmark::State& state) {
  const auto& path = large_document_path();
  const trv::CheckConfig config = full_config();
  std::size_t findings = 0;
  for (auto _ : state) {
    trv::FormatChecker checker(config);
    findings = checker.check(path).violations.size();
  }
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_MarkedCopy_FullCheck)->Unit(benchmark::kMillisecond);

// As the pipeline does it: the checker's view of the document is marked and saved; the time
// covers copying the file, marking, writing the copy and dropping the marked tree. The argument
// is the number of findings marked, taken in the engine's order (0: all; 1 shows the cost of
// copying and writing the package alone).
void BM_MarkedCopy_AfterTheCheck(benchmark::State& state) {
  const auto& path = large_document_path();
  const trv::CheckConfig config = full_config();
  trv::testing::TempDir out;
  std::size_t findings = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto checker = std::make_unique<trv::FormatChecker>(config);
    auto result = checker->check(path);
    keep_first(result.violations, state.range(0));
    findings = result.violations.size();
    state.ResumeTiming();
    benchmark::DoNotOptimize(trv::generate_marked_copy(*checker->doc, out.path(), result.violations));
    checker.reset();
  }
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_MarkedCopy_AfterTheCheck)->Arg(1)->Arg(3000)->Arg(0)->Unit(benchmark::kMillisecond);

// The stand-alone form, which reads the copy once more, with the first 3000 findings.
void BM_MarkedCopy_ReadingTheCopy(benchmark::State& state) {
  const auto& path = large_document_path();
  trv::FormatChecker checker(full_config());
  auto findings = checker.check(path).violations;
  keep_first(findings, 3000);
  trv::testing::TempDir out;
  for (auto _ : state) {
    std::vector<trv::Violation> copy = findings;
    benchmark::DoNotOptimize(trv::generate_marked_copy(path, out.path(), copy));
  }
  state.counters["findings"] = static_cast<double>(findings.size());
}
BENCHMARK(BM_MarkedCopy_ReadingTheCopy)->Unit(benchmark::kMillisecond);

// 2000 findings that each need a search of the paragraph list.
void BM_MarkedCopy_TableCellsFoundByText(benchmark::State& state) {
  const auto& path = large_document_path();
  const auto findings = cell_findings();
  trv::testing::TempDir out;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<trv::docx::Document>(path);
    std::vector<trv::Violation> copy = findings;
    state.ResumeTiming();
    benchmark::DoNotOptimize(trv::generate_marked_copy(*doc, out.path(), copy));
    doc.reset();
  }
  state.counters["findings"] = static_cast<double>(findings.size());
}
BENCHMARK(BM_MarkedCopy_TableCellsFoundByText)->Unit(benchmark::kMillisecond);

}  // namespace
