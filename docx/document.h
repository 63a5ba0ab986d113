// The document view: a .docx package opened once, with the lists that every check walks.
//
// Body paragraphs and tables are the direct children of w:body; a table's rows list one cell
// per grid column they cover (a w:gridSpan cell repeated, a w:vMerge continuation standing for
// the cell where the merge starts); sections are the w:sectPr of paragraph properties in
// document order, then the body's own. Built once; lookups are hash lookups.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "docx/text.h"
#include "docx/xml.h"
#include "docx/zip_archive.h"

namespace trv::docx {

struct TableRow {
  Element tr;
  std::vector<Element> cells;  // one per covered grid column, merges resolved
};

struct Table {
  Element tbl;
  std::vector<TableRow> rows;
};

class Document {
 public:
  // Opens and parses the package. Throws trv::Error with a message for the user when the
  // file is missing, not a .docx, or its main part is not well-formed. An unreadable styles
  // part is treated as absent.
  explicit Document(const std::filesystem::path& path);
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  Document(Document&&) = default;
  Document& operator=(Document&&) = default;

  const std::filesystem::path& path() const { return path_; }

  Element body() const { return body_; }
  const std::vector<Element>& paragraphs() const { return paragraphs_; }
  const std::vector<Table>& tables() const { return tables_; }
  const std::vector<Element>& sections() const { return sections_; }
  // wp:inline drawings anywhere in the body (table cells included), in document order.
  const std::vector<Element>& inline_pictures() const { return inline_pictures_; }

  // Texts of the body paragraphs, computed once; same indices as paragraphs().
  const std::vector<Text>& paragraph_texts() const;

  // A style by w:styleId; empty handle when there is none (or no styles part).
  Element style(std::string_view id) const;
  // The last paragraph style marked w:default; empty handle when there is none.
  Element default_paragraph_style() const { return default_paragraph_style_; }
  // Root of the styles part; empty handle when the package has none.
  Element styles_root() const;

  // Root element (w:hdr or w:ftr) of the header or footer part that the main part's
  // relationship `rel_id` points to. Empty handle when the relationship or the part is
  // missing. Throws trv::Error when the part exists but is not well-formed XML.
  Element header_footer(std::string_view rel_id) const;

  // Raw bytes of the part that a relationship of the main part of this type points to, the
  // type named by its last segment ("numbering", "settings"); std::nullopt when there is
  // none. Throws trv::Error when the entry cannot be read.
  std::optional<std::string> related_part(std::string_view type) const;
  // Root element of the part that a relationship of the main part of this type points to
  // ("footnotes", "endnotes"), parsed once as part() does. Empty handle when there is none;
  // throws trv::Error when the part is not well-formed XML or cannot be read.
  Element related_root(std::string_view type) const;
  // Raw bytes of the extended properties part (docProps/app.xml); std::nullopt when absent.
  std::optional<std::string> app_properties() const;
  // The package the document was read from, for readers of its other parts.
  const ZipReader& package() const { return *zip_; }
  // Name of the main part inside the package ("word/document.xml" as a rule).
  const std::string& main_part_name() const { return main_name_; }
  // Root element of the XML part `name`, parsed once and kept (so that changes to it are
  // saved by save() after mark_changed). The main and styles parts are the view's own trees.
  // Empty handle when the package has no such entry; throws trv::Error when the entry is not
  // well-formed XML or cannot be read.
  Element part(const std::string& name) const;

  // The main part's tree, for writers that change it.
  xmlDoc* main_xml() const { return main_.get(); }
  // Records that the part holding `e` was changed, so that save() writes it anew.
  void mark_changed(Element e);
  // True when the package was saved as Strict Open XML; its parts are read with the
  // transitional names all the same.
  bool strict() const { return strict_; }
  // True once a part was recorded as changed.
  bool has_changes() const { return !changed_.empty(); }
  // Writes a new package at `target`: changed parts replaced, every other entry copied
  // unchanged. A Strict package is written as a transitional one: every XML part that uses
  // Strict names is written anew with their transitional twins, since many readers of .docx
  // files (python-docx among them) open transitional packages only. Throws trv::Error; on
  // failure nothing is left at `target`.
  void save(const std::filesystem::path& target) const;

 private:
  struct Part {
    std::string name;
    XmlDocPtr xml;
  };
  void build_view();
  std::string resolve_target(const std::string& base_part, const std::string& target) const;

  std::filesystem::path path_;
  std::unique_ptr<ZipReader> zip_;
  std::string main_name_;
  XmlDocPtr main_;
  XmlDocPtr styles_;
  std::string styles_name_;
  Element body_;
  std::vector<Element> paragraphs_;
  std::vector<Table> tables_;
  std::vector<Element> sections_;
  std::vector<Element> inline_pictures_;
  std::unordered_map<std::string, Element> styles_by_id_;
  Element default_paragraph_style_;
  std::unordered_map<std::string, std::string> main_rels_;  // id -> part name (internal only)
  std::unordered_map<std::string, std::string> main_rel_types_;  // last type segment -> part name
  std::string app_name_ = "docProps/app.xml";
  mutable std::unordered_map<std::string, std::unique_ptr<Part>> other_parts_;  // by part name
  mutable std::unique_ptr<std::vector<Text>> paragraph_texts_;
  std::vector<std::string> changed_;  // part names
  bool strict_ = false;
};

// Rows and cells of one w:tbl, with the merge rules of the view.
Table make_table(Element tbl);

// Direct w:p children of a body, cell, header or footer.
std::vector<Element> paragraphs_of(Element container);
// Direct w:r children of a paragraph (not those in hyperlinks, fields, controls, revisions).
std::vector<Element> runs_of(Element paragraph);

// Text of a run: w:t content, w:tab and w:ptab as U+0009, text-wrapping w:br and w:cr as
// U+000A, w:noBreakHyphen as '-'; everything else contributes nothing.
Text run_text(Element run);
void append_run_text(Text& out, Element run);
// Text of a paragraph: its direct runs and the runs directly inside its w:hyperlink children.
Text paragraph_text(Element paragraph);
// paragraph_text(paragraph).size(), without building the text.
std::size_t paragraph_text_length(Element paragraph);

}  // namespace trv::docx
