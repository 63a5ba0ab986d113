/*
 * Builds small .docx packages for tests from XML strings. The snippet helpers wrap text in
 * paragraph, run and table elements. docx_entries assembles the minimal set of parts and merges in
 * the caller's parts, and write_zip stores them with libzip. write_strict_docx runs the same
 * entries through textual namespace replacement before writing. read_zip_entry and read_file read
 * results back, and TempDir provides a per-test folder that its destructor deletes.
 */
#include "tests/support/docx_builder.h"

#include <zip.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <new>
#include <random>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace trv::testing {

namespace fs = std::filesystem;

// The process id separates concurrent test processes, the counter separates folders within one
// process, and the random number guards against a reused pid. Together they keep
// create_directories from landing on an existing folder.
TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  path_ = fs::temp_directory_path() /
          ("trv-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(rd()));
  fs::create_directories(path_);
}

// The error_code overload keeps the destructor from throwing. A failed removal is ignored and
// leaves the folder behind.
TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

// Each declaration starts with a space so the string can follow an element name directly.
const char* const kNamespaces =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture")"
    R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")"
    R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")";

std::string document_xml(const std::string& body_inner) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + "\n<w:document" +
         kNamespaces + "><w:body>" + body_inner + "</w:body></w:document>";
}

std::string styles_xml(const std::string& styles_inner) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + "\n<w:styles" +
         kNamespaces + ">" + styles_inner + "</w:styles>";
}

// ppr is emitted only when non-empty, and always before the content as the schema order requires.
// For example, p("x") gives "<w:p>x</w:p>".
std::string p(const std::string& inner, const std::string& ppr) {
  return "<w:p>" + (ppr.empty() ? "" : "<w:pPr>" + ppr + "</w:pPr>") + inner + "</w:p>";
}

// xml:space="preserve" keeps leading and trailing spaces in `text`. Text is inserted unescaped.
std::string r(const std::string& text, const std::string& rpr) {
  return "<w:r>" + (rpr.empty() ? "" : "<w:rPr>" + rpr + "</w:rPr>") + R"(<w:t xml:space="preserve">)" + text +
         "</w:t></w:r>";
}

std::string tc(const std::string& inner, const std::string& tcpr) {
  return "<w:tc>" + (tcpr.empty() ? "" : "<w:tcPr>" + tcpr + "</w:tcPr>") + inner + "</w:tc>";
}

std::string tr(const std::string& inner) { return "<w:tr>" + inner + "</w:tr>"; }

// An empty w:tblPr is always written first, since a table needs its properties element ahead of
// the rows.
std::string tbl(const std::string& rows) { return "<w:tbl><w:tblPr/>" + rows + "</w:tbl>"; }

void write_zip(const fs::path& target, const std::map<std::string, std::string>& entries) {
  int code = 0;
  // ZIP_TRUNCATE discards any archive already at target, so the result holds only `entries`.
  zip_t* z = zip_open(target.u8string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!z) throw std::runtime_error("cannot create " + target.u8string());
  // std::map iterates in key order, which gives the name order of the entries in the archive.
  for (const auto& [name, content] : entries) {
    // libzip reads the buffer at close time: keep a copy alive until then, freed by libzip. An
    // empty entry has no buffer (libzip would not free one of no length).
    char* copy = nullptr;
    if (!content.empty()) {
      copy = static_cast<char*>(malloc(content.size()));
      if (!copy) throw std::bad_alloc();
      std::copy(content.begin(), content.end(), copy);
    }
    // The last argument, 1, hands the copy to libzip, which frees it; no copy means nothing to
    // free.
    zip_source_t* src = zip_source_buffer(z, copy, content.size(), copy ? 1 : 0);
    // If no source was created, libzip never took the copy, so it is freed here.
    if (!src) free(copy);
    if (!src || zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      // Nothing is left behind: the source (and its copy) and the unwritten archive go.
      if (src) zip_source_free(src);
      zip_discard(z);
      throw std::runtime_error("cannot add " + name);
    }
  }
  // The data is written only at close. On failure the handle stays open, so it is discarded to
  // release it.
  if (zip_close(z) != 0) {
    zip_discard(z);
    throw std::runtime_error("cannot write " + target.u8string());
  }
}

namespace {

// extra_parts is taken by value so its contents can be moved into the result.
std::map<std::string, std::string> docx_entries(const std::string& body_inner,
                                                std::map<std::string, std::string> extra_parts) {
  // The content types list overrides for styles, headers and footers even when those parts are
  // absent. A fixture adding word/header1.xml then needs no content type of its own.
  std::map<std::string, std::string> entries = {
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
       R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
       R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
       R"(<Default Extension="xml" ContentType="application/xml"/>)"
       R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
       R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
       R"(<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>)"
       R"(<Override PartName="/word/header2.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>)"
       R"(<Override PartName="/word/footer1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"/>)"
       R"(<Override PartName="/word/footer2.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"/>)"
       R"(</Types>)"},
      {"_rels/.rels",
       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
       R"(</Relationships>)"},
      {"word/document.xml", document_xml(body_inner)},
  };
  // A caller's part replaces a default one of the same name, so a supplied [Content_Types].xml
  // wins.
  for (auto& [name, content] : extra_parts) entries[name] = std::move(content);
  return entries;
}

void replace_all(std::string& s, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // matched again. For example, "<w:document " becomes "<w:document w:conformance=\"strict\" "
  // only once.
  for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}

}  // namespace

fs::path write_docx(const fs::path& target, const std::string& body_inner,
                    std::map<std::string, std::string> extra_parts) {
  write_zip(target, docx_entries(body_inner, std::move(extra_parts)));
  return target;
}

fs::path write_strict_docx(const fs::path& target, const std::string& body_inner,
                           std::map<std::string, std::string> extra_parts) {
  // Transitional name -> Strict name; the relationships namespace is also the stem of the
  // relationship types.
  const std::pair<const char*, const char*> names[] = {
      {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "http://purl.oclc.org/ooxml/wordprocessingml/main"},
      {"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
       "http://purl.oclc.org/ooxml/officeDocument/relationships"},
      {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
       "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing"},
      {"http://schemas.openxmlformats.org/drawingml/2006/main", "http://purl.oclc.org/ooxml/drawingml/main"},
      {"http://schemas.openxmlformats.org/drawingml/2006/picture", "http://purl.oclc.org/ooxml/drawingml/picture"},
      {"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties",
       "http://purl.oclc.org/ooxml/officeDocument/extendedProperties"},
      {"/relationships/extended-properties", "/relationships/extendedProperties"},
      {"<w:document ", "<w:document w:conformance=\"strict\" "},
  };
  // Replacement runs over every part, content types and relationships included. The relationships
  // namespace swap turns ".../2006/relationships/officeDocument" into
  // ".../ooxml/officeDocument/relationships/officeDocument". Only afterwards does the
  // extended-properties pair rename the type's last segment.
  auto entries = docx_entries(body_inner, std::move(extra_parts));
  for (auto& [name, content] : entries)
    for (const auto& [from, to] : names) replace_all(content, from, to);
  write_zip(target, entries);
  return target;
}

// Returns an empty string when the archive cannot be opened, the entry is absent or cannot be
// opened. An empty entry looks the same.
std::string read_zip_entry(const fs::path& zip, const std::string& name) {
  int code = 0;
  zip_t* z = zip_open(zip.u8string().c_str(), ZIP_RDONLY, &code);
  if (!z) return {};
  std::string out;
  zip_stat_t st;
  if (zip_stat(z, name.c_str(), 0, &st) == 0) {
    zip_file_t* f = zip_fopen(z, name.c_str(), 0);
    if (f) {
      out.resize(st.size);
      zip_fread(f, out.data(), st.size);
      zip_fclose(f);
    }
  }
  // The archive was opened read-only, so discarding it only closes it.
  zip_discard(z);
  return out;
}

std::string read_file(const fs::path& path) {
  // Binary mode returns the bytes unchanged. If the file cannot be opened, the result is empty.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace trv::testing
