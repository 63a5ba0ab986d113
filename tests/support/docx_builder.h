// Small .docx packages built in code from XML snippets, so that each test shows the XML that
// matters. Files go to a temporary folder that the TempDir removes.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace trv::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / std::filesystem::u8path(name); }

 private:
  std::filesystem::path path_;
};

// Every namespace a fixture may use, declared on the root element.
extern const char* const kNamespaces;

// word/document.xml with `body_inner` inside w:body.
std::string document_xml(const std::string& body_inner);
// word/styles.xml with `styles_inner` inside w:styles.
std::string styles_xml(const std::string& styles_inner);

// Snippets.
std::string p(const std::string& inner = "", const std::string& ppr = "");
std::string r(const std::string& text, const std::string& rpr = "");
std::string tc(const std::string& inner, const std::string& tcpr = "");
std::string tr(const std::string& inner);
std::string tbl(const std::string& rows);

// Writes a ZIP with exactly these entries (name -> content), in name order.
void write_zip(const std::filesystem::path& target, const std::map<std::string, std::string>& entries);

// A package with content types, package relationships, the given document body and any
// further parts (name -> content; e.g. "word/styles.xml", "word/_rels/document.xml.rels").
std::filesystem::path write_docx(const std::filesystem::path& target, const std::string& body_inner,
                                 std::map<std::string, std::string> extra_parts = {});

// The same package as write_docx, saved as Strict Open XML the way Word saves it: the Strict
// namespaces and relationship types in every part, w:conformance="strict" on the document.
// Units in the snippets are left as written, so a fixture can use "21pt" where Word would.
std::filesystem::path write_strict_docx(const std::filesystem::path& target, const std::string& body_inner,
                                        std::map<std::string, std::string> extra_parts = {});

// Reads one entry of a ZIP; empty when absent.
std::string read_zip_entry(const std::filesystem::path& zip, const std::string& name);

std::string read_file(const std::filesystem::path& path);

}  // namespace trv::testing
