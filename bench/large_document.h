// A generated large bid for the benchmarks: about 5000 body paragraphs of Chinese text with
// several runs each, 100 tables, several sections, a header with a page number and a footer.
#pragma once

#include <filesystem>

namespace trv::bench {

// Path of the generated .docx; written once per process into a temporary folder.
const std::filesystem::path& large_document_path();

}  // namespace trv::bench
