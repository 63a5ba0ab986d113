// Pages from the file alone on the large bid, beside the full check they must stay far below.
// Run: build/trelvane-bench --benchmark_filter='PageLocator|Check_'
#include <benchmark/benchmark.h>

#include "bench/large_document.h"
#include "docx/document.h"
#include "layout/page_estimate.h"
#include "office/page_locator.h"

namespace {

using trv::bench::large_document_path;

// The estimate's layout over an opened document.
void BM_PageLocator_Layout(benchmark::State& state) {
  const trv::docx::Document doc(large_document_path());
  int pages = 0;
  for (auto _ : state) {
    pages = trv::office::estimate_pages(doc).total;
    benchmark::DoNotOptimize(pages);
  }
  state.counters["pages"] = pages;
  state.counters["paragraphs"] = static_cast<double>(doc.paragraphs().size());
}
BENCHMARK(BM_PageLocator_Layout)->Unit(benchmark::kMillisecond);

// What the run pays without an office suite on an opened document: the saved layout is
// looked for, then the estimate is made.
void BM_PageLocator_LocateWithoutSuite(benchmark::State& state) {
  const trv::docx::Document doc(large_document_path());
  trv::office::OfficePlatform quiet = trv::office::system_platform();
  quiet.diagnostics = nullptr;
  for (auto _ : state) {
    trv::office::PageLocator locator(doc, quiet);
    benchmark::DoNotOptimize(locator.locate(/*force_estimate=*/true));
  }
}
BENCHMARK(BM_PageLocator_LocateWithoutSuite)->Unit(benchmark::kMillisecond);

}  // namespace
