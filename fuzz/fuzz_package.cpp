/*
 * Turns fuzzer bytes into .docx files inside a temporary folder that belongs to this process.
 * Input that starts with the ZIP signature is written unchanged. Any other input is cut by
 * split_parts at "@@@ " lines into named parts, which are laid over the default content types and
 * package relationship and zipped with testing::write_zip. The defaults are read once from a
 * fixture written by testing::write_docx. The folder is made on the first call to work_dir and
 * removed when the process exits.
 */
#include "fuzz/fuzz_package.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

#include "tests/support/docx_builder.h"

namespace trv::fuzz {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "@@@ ";

class WorkDir {
 public:
  // The process id in the name keeps parallel fuzzing processes apart. Leftovers from an earlier
  // process with the same id are removed first.
  WorkDir() : path_(fs::temp_directory_path() / ("trv-fuzz-" + std::to_string(::getpid()))) {
    std::error_code ec;
    fs::remove_all(path_, ec);
    fs::create_directories(path_);
  }
  ~WorkDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

std::map<std::string, std::string> split_parts(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string> parts;
  std::string name = "word/document.xml";
  std::size_t start = 0;
  auto close_part = [&](std::size_t end) {
    // A bare "@@@ " line gives an empty name, so the content that follows it is dropped.
    if (!name.empty()) parts[name] = std::string(input.substr(start, end - start));
  };
  std::size_t pos = 0;
  while (pos < input.size()) {
    const bool at_line_start = pos == 0 || input[pos - 1] == '\n';
    if (at_line_start && input.compare(pos, kHeader.size(), kHeader) == 0) {
      // The part ends before the newline that comes before the header, and a header at the very
      // start leaves word/document.xml empty. For example, "A\n@@@ x\nB" gives word/document.xml =
      // "A" and x = "B".
      close_part(pos == 0 ? 0 : pos - 1);
      const std::size_t eol = input.find('\n', pos);
      const std::size_t name_end = eol == std::string_view::npos ? input.size() : eol;
      // The name runs to the end of the line, or to the end of the input when no newline follows,
      // and in that case the part is empty.
      name = std::string(input.substr(pos + kHeader.size(), name_end - pos - kHeader.size()));
      start = pos = eol == std::string_view::npos ? input.size() : eol + 1;
      continue;
    }
    ++pos;
  }
  close_part(input.size());
  return parts;
}

const fs::path& work_dir() {
  static const WorkDir dir;
  return dir.path();
}

// The content types and package relationship of the test fixtures, read once.
static const std::map<std::string, std::string>& default_entries() {
  static const std::map<std::string, std::string> entries = [] {
    const fs::path scratch = work_dir() / "defaults.docx";
    testing::write_docx(scratch, "");
    std::map<std::string, std::string> out;
    for (const char* name : {"[Content_Types].xml", "_rels/.rels"}) out[name] = testing::read_zip_entry(scratch, name);
    std::error_code ec;
    fs::remove(scratch, ec);
    return out;
  }();
  return entries;
}

bool write_package(const std::uint8_t* data, std::size_t size, const fs::path& target) {
  // "PK\3\4" is the ZIP local file header signature.
  if (size >= 4 && data[0] == 'P' && data[1] == 'K' && data[2] == 3 && data[3] == 4) {
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
  }
  std::map<std::string, std::string> entries = default_entries();
  // Input parts replace defaults of the same name. Within split_parts, a repeated name keeps its
  // last content.
  for (auto& [name, content] : split_parts(data, size)) entries[name] = std::move(content);
  try {
    testing::write_zip(target, entries);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace trv::fuzz
