// Small edits of WordprocessingML trees for the writers: creating w: elements in the part
// that holds a given element, placing and removing them, and run properties in the order
// that Word's schema requires (Word refuses some documents whose w:rPr children are out of
// order; LibreOffice does not care).
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "docx/text.h"
#include "docx/xml.h"

namespace trv::wml {

struct NodeFree {
  void operator()(xmlNode* n) const noexcept { xmlFreeNode(n); }
};
// A node not (yet) in a tree; freed unless handed to one of the placing functions below.
using NodePtr = std::unique_ptr<xmlNode, NodeFree>;

// A new w:{local} element for the part that holds `context`, using the prefix that the part
// declares for WordprocessingML. Throws trv::Error when the part does not declare it.
NodePtr make_w(docx::Element context, const char* local);
// A deep copy of `source` ready to be placed under `new_parent` (same part): namespace
// references resolve against the declarations in scope there, so no declaration is repeated.
NodePtr clone_for(docx::Element source, docx::Element new_parent);

// True when the attribute w:{local} is present with exactly this value; nothing is copied.
bool w_attr_equals(docx::Element e, const char* local, std::string_view value);
// Sets (or replaces) the attribute w:{local}.
void set_w_attr(docx::Element e, const char* local, const std::string& value);

docx::Element append_child(docx::Element parent, NodePtr child);
docx::Element prepend_child(docx::Element parent, NodePtr child);
docx::Element insert_after(docx::Element anchor, NodePtr node);
docx::Element insert_before(docx::Element anchor, NodePtr node);
// Unlinks and frees.
void remove(xmlNode* node);

// Markup that the part's serialiser writes out as it stands (a text node it does not escape),
// placed after `anchor`, a child of `parent` (first when `anchor` is null), never merged into a
// neighbouring text node. For many small elements that nothing reads before the part is saved:
// one node holds them all. `markup` must be well-formed and use the prefixes in scope there.
xmlNode* insert_markup(xmlNode* parent, xmlNode* anchor, std::string_view markup);
// Replaces `element` in its tree by its markup, as the part's serialiser would write it there,
// and frees the element with everything in it. For a finished part of a large tree: its text
// takes a fraction of the memory of its nodes.
void write_out(docx::Element element);
// The prefix that the part declares for WordprocessingML at `context`; std::nullopt when it
// is declared as the default namespace or not at all.
std::optional<std::string> w_prefix(docx::Element context);

// The text of a w:t (its text and CDATA children).
Text t_text(docx::Element t);
// Replaces the content of a w:t by `text`, taken literally, and marks it xml:space="preserve".
void set_t_text(docx::Element t, TextView text);
// A new w:t holding `text` literally, xml:space="preserve".
NodePtr make_t(docx::Element context, TextView text);

// Sets w:{local} w:val="{value}" in a w:rPr: every child of that name is removed and one new
// child is placed where the schema orders it.
void set_run_property(docx::Element rpr, const char* local, const std::string& value);
// The run's w:rPr, created as its first child when missing.
docx::Element run_properties(docx::Element run);

// The paragraph's w:pPr, made as its first child when missing.
docx::Element paragraph_properties(docx::Element paragraph);
// The w:{local} child of a w:pPr, made where the schema orders it when missing.
docx::Element paragraph_child(docx::Element ppr, const char* local);
// Removes the attribute w:{local} when present; nothing for an empty handle.
void remove_w_attr(docx::Element e, const char* local);

}  // namespace trv::wml
