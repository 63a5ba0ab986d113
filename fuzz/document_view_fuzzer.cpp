// Opening a package and building the document view, with the texts and the parts that the
// checks read on demand. A malformed package may only end in trv::Error.
#include <cstdint>

#include "docx/document.h"
#include "docx/error.h"
#include "fuzz/fuzz_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trv;
  const auto path = fuzz::work_dir() / "view.docx";
  if (!fuzz::write_package(data, size, path)) return -1;
  try {
    docx::Document doc(path);
    doc.paragraph_texts();
    for (const auto& table : doc.tables())
      for (const auto& row : table.rows)
        for (docx::Element cell : row.cells)
          for (docx::Element p : docx::paragraphs_of(cell)) docx::paragraph_text(p);
    for (docx::Element section : doc.sections())
      section.for_each_child([&](docx::Element ref) {
        if (auto id = ref.attr("id", docx::kR)) docx::paragraphs_of(doc.header_footer(*id));
      });
    doc.style("Normal");
  } catch (const Error&) {
  }
  return 0;
}
