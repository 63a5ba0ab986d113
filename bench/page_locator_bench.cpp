// The page estimate on the large bid, beside the full check it must stay far below.
// Run: build/trelvane-bench --benchmark_filter='PageLocator|Check_'
#include <benchmark/benchmark.h>

#include "bench/large_document.h"
#include "docx/document.h"
#include "office/page_estimate.h"
#include "office/page_locator.h"

namespace {

using trv::bench::large_document_path;

// The estimate's own pass over an opened document: the paragraph texts, then the line rule.
// (The view caches its texts, so they are read here as the view reads them.)
void BM_PageLocator_EstimatePass(benchmark::State& state) {
  const trv::docx::Document doc(large_document_path());
  int pages = 0;
  for (auto _ : state) {
    std::vector<trv::Text> texts;
    texts.reserve(doc.paragraphs().size());
    for (trv::docx::Element p : doc.paragraphs()) texts.push_back(trv::docx::paragraph_text(p));
    pages = trv::office::estimate_pages(texts, doc.tables().size(), doc.inline_pictures().size()).total_pages;
    benchmark::DoNotOptimize(pages);
  }
  state.counters["pages"] = pages;
  state.counters["paragraphs"] = static_cast<double>(doc.paragraphs().size());
}
BENCHMARK(BM_PageLocator_EstimatePass)->Unit(benchmark::kMillisecond);

// The line rule alone, over texts already read.
void BM_PageLocator_LineRule(benchmark::State& state) {
  const trv::docx::Document doc(large_document_path());
  const auto& texts = doc.paragraph_texts();
  for (auto _ : state)
    benchmark::DoNotOptimize(trv::office::estimate_pages(texts, doc.tables().size(), doc.inline_pictures().size()));
}
BENCHMARK(BM_PageLocator_LineRule)->Unit(benchmark::kMillisecond);

// What the run pays: locate(true) on the path, opening the document included.
void BM_PageLocator_LocateEstimate(benchmark::State& state) {
  trv::office::OfficePlatform quiet = trv::office::system_platform();
  quiet.diagnostics = nullptr;
  for (auto _ : state) {
    trv::office::PageLocator locator(large_document_path(), quiet);
    benchmark::DoNotOptimize(locator.locate(/*force_estimate=*/true));
  }
}
BENCHMARK(BM_PageLocator_LocateEstimate)->Unit(benchmark::kMillisecond);

}  // namespace
