/*
 * Edits libxml2 trees of WordprocessingML parts: makes w: elements with the part's own namespace
 * declaration, clones elements, reads and sets w: attributes, places and removes nodes, and keeps
 * w:rPr and w:pPr children in schema order through two rank tables. A new node is owned by its
 * NodePtr until a placing function releases it into the tree. insert_markup and write_out trade
 * nodes for serialised text: a finished element is written as UTF-8 markup and replaced in place
 * by one unescaped text node, which the part's serialiser later emits verbatim.
 */
#include "output/wml_edit.h"

#include <libxml/parserInternals.h>
#include <libxml/xmlsave.h>

#include <array>
#include <cstring>
#include <string_view>

#include "docx/error.h"

namespace trv::wml {

namespace {

// libxml2 takes names as unsigned xmlChar; this only reinterprets the pointer.
const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

xmlNs* w_namespace(docx::Element context) {
  xmlNode* node = context.node();
  // A w: element carries the declaration it uses, also before it is placed in a tree.
  if (node && node->ns && node->ns->href && std::strcmp(reinterpret_cast<const char*>(node->ns->href), docx::kW) == 0)
    return node->ns;
  // Otherwise a declaration in scope from this node upward is looked for; a null handle or a part
  // without one throws, since no w: element could be made there.
  xmlNs* ns = node ? xmlSearchNsByHref(node->doc, node, X(docx::kW)) : nullptr;
  if (!ns) throw Error("无法生成标记版文档：文档部分未声明 WordprocessingML 命名空间");
  return ns;
}

// Children of w:rPr in schema order (EG_RPrBase); anything else (w:rPrChange, extensions of
// later Word versions) stays after them.
constexpr std::array<std::string_view, 39> kRunPropertyOrder = {
    "rStyle", "rFonts", "b",        "bCs",       "i",          "iCs",      "caps",    "smallCaps",
    "strike", "dstrike", "outline", "shadow",    "emboss",     "imprint",  "noProof", "snapToGrid",
    "vanish", "webHidden", "color", "spacing",   "w",          "kern",     "position", "sz",
    "szCs",   "highlight", "u",     "effect",    "bdr",        "shd",      "fitText", "vertAlign",
    "rtl",    "cs",        "em",    "lang",      "eastAsianLayout", "specVanish", "oMath",
};

std::size_t rank_of(const xmlNode* n) {
  const std::size_t last = kRunPropertyOrder.size();
  // Nodes outside the w: namespace and unknown w: names get the table's size, which ranks them
  // after every known property and so keeps them at the end.
  if (n->type != XML_ELEMENT_NODE || !n->ns || !n->ns->href ||
      std::strcmp(reinterpret_cast<const char*>(n->ns->href), docx::kW) != 0)
    return last;
  const std::string_view name(reinterpret_cast<const char*>(n->name));
  for (std::size_t i = 0; i < last; ++i)
    if (kRunPropertyOrder[i] == name) return i;
  return last;
}

}  // namespace

NodePtr make_w(docx::Element context, const char* local) {
  xmlNs* ns = w_namespace(context);
  // The node belongs to the context's document but stays unlinked until a placing function takes
  // it.
  NodePtr node(xmlNewDocNode(context.node()->doc, ns, X(local), nullptr));
  if (!node) throw Error("内存不足，无法生成标记版文档");
  return node;
}

NodePtr clone_for(docx::Element source, docx::Element new_parent) {
  xmlNode* copy = nullptr;
  // Deep clone (recursive flag 1) into new_parent's document, with new_parent as the place where
  // namespace references resolve; a partial copy left by a failure is freed before throwing.
  if (xmlDOMWrapCloneNode(nullptr, source.node()->doc, source.node(), &copy, new_parent.node()->doc,
                          new_parent.node(), 1, 0) != 0 ||
      !copy) {
    if (copy) xmlFreeNode(copy);
    throw Error("无法生成标记版文档：复制文档元素失败");
  }
  return NodePtr(copy);
}

bool w_attr_equals(docx::Element e, const char* local, std::string_view value) {
  for (const xmlAttr* a = e.node()->properties; a; a = a->next) {
    if (!a->ns || !a->ns->href || std::strcmp(reinterpret_cast<const char*>(a->ns->href), docx::kW) != 0 ||
        std::strcmp(reinterpret_cast<const char*>(a->name), local) != 0)
      continue;
    // An attribute without children has the empty value.
    const xmlNode* text = a->children;
    if (!text) return value.empty();
    // A value spread over several children, or one without content, is read whole through
    // Element::attr; only the first matching attribute decides.
    if (text->next || !text->content) {
      const auto whole = docx::Element(const_cast<xmlNode*>(e.node())).attr(local);
      return whole && *whole == value;
    }
    return std::string_view(reinterpret_cast<const char*>(text->content)) == value;
  }
  return false;
}

void set_w_attr(docx::Element e, const char* local, const std::string& value) {
  // xmlSetNsProp replaces an attribute of the same name and namespace, so repeated calls leave
  // one.
  if (!xmlSetNsProp(e.node(), w_namespace(e), X(local), X(value.c_str())))
    throw Error("内存不足，无法生成标记版文档");
}

docx::Element append_child(docx::Element parent, NodePtr child) {
  // Released before linking: from here the tree owns the node, and the returned handle points into
  // it.
  xmlNode* n = child.release();
  xmlAddChild(parent.node(), n);
  return docx::Element(n);
}

docx::Element prepend_child(docx::Element parent, NodePtr child) {
  xmlNode* first = parent.node()->children;
  // An empty parent has no first child to insert before, and appending gives the same result.
  if (!first) return append_child(parent, std::move(child));
  xmlNode* n = child.release();
  xmlAddPrevSibling(first, n);
  return docx::Element(n);
}

docx::Element insert_after(docx::Element anchor, NodePtr node) {
  xmlNode* n = node.release();
  xmlAddNextSibling(anchor.node(), n);
  return docx::Element(n);
}

docx::Element insert_before(docx::Element anchor, NodePtr node) {
  xmlNode* n = node.release();
  xmlAddPrevSibling(anchor.node(), n);
  return docx::Element(n);
}

void remove(xmlNode* node) {
  // Null is accepted so that callers can pass an optional child directly.
  if (!node) return;
  // Unlinking first repairs the parent's and siblings' pointers; xmlFreeNode then frees the node
  // with all its children.
  xmlUnlinkNode(node);
  xmlFreeNode(node);
}

xmlNode* insert_markup(xmlNode* parent, xmlNode* anchor, std::string_view markup) {
  xmlNode* node = xmlNewDocTextLen(parent->doc, reinterpret_cast<const xmlChar*>(markup.data()),
                                   static_cast<int>(markup.size()));
  if (!node) throw Error("内存不足，无法生成标记版文档");
  // libxml2 writes a text node of this name unescaped (its form of XSLT's
  // disable-output-escaping). Linked by hand: xmlAddNextSibling would merge it into a
  // neighbouring text node, escaped.
  node->name = xmlStringTextNoenc;
  // These updates splice the node after anchor, or at the head when anchor is null; with children
  // A, B and anchor A the order becomes A, node, B, and parent->last changes only when the node
  // ends the list.
  node->parent = parent;
  node->prev = anchor;
  node->next = anchor ? anchor->next : parent->children;
  if (node->next) node->next->prev = node;
  else parent->last = node;
  if (anchor) anchor->next = node;
  else parent->children = node;
  return node;
}

void write_out(docx::Element element) {
  xmlNode* node = element.node();
  struct BufferFree {
    void operator()(xmlBuffer* b) const noexcept { xmlBufferFree(b); }
  };
  // The unique_ptr frees the buffer on every exit, including the throws below.
  std::unique_ptr<xmlBuffer, BufferFree> buffer(xmlBufferCreate());
  if (!buffer) throw Error("内存不足，无法生成标记版文档");
  // UTF-8 as the whole part is saved: characters stay as they are, only markup is escaped.
  xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer.get(), "UTF-8", 0);
  if (!save) throw Error("内存不足，无法生成标记版文档");
  const long written = xmlSaveTree(save, node);
  // The save context is closed before the results are checked, so it is freed even when writing
  // failed.
  if (xmlSaveClose(save) < 0 || written < 0) throw Error("无法生成标记版文档：写出段落失败");
  const auto* content = reinterpret_cast<const char*>(xmlBufferContent(buffer.get()));
  // node->prev and node->parent are read before remove, so the markup takes the element's exact
  // place; for a first child prev is null and the markup becomes the first child again.
  insert_markup(node->parent, node->prev, std::string_view(content, static_cast<std::size_t>(xmlBufferLength(buffer.get()))));
  remove(node);
}

std::optional<std::string> w_prefix(docx::Element context) {
  const xmlNs* ns = xmlSearchNsByHref(context.node()->doc, context.node(), X(docx::kW));
  // A null prefix means WordprocessingML is the default namespace there.
  if (!ns || !ns->prefix) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(ns->prefix));
}

Text t_text(docx::Element t) {
  Text out;
  // An empty handle yields empty text.
  if (!t) return out;
  for (xmlNode* c = t.node()->children; c; c = c->next)
    if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
      append_utf8(out, reinterpret_cast<const char*>(c->content));
  return out;
}

void set_t_text(docx::Element t, TextView text) {
  xmlNode* node = t.node();
  while (node->children) remove(node->children);
  const std::string utf8 = to_utf8(text);
  // A text node is written escaped on output; its content is never read as markup.
  xmlNode* content = xmlNewDocTextLen(node->doc, X(utf8.c_str()), static_cast<int>(utf8.size()));
  if (!content) throw Error("内存不足，无法生成标记版文档");
  xmlAddChild(node, content);
  // xml:space="preserve" tells readers to keep leading, trailing and repeated spaces.
  xmlNodeSetSpacePreserve(node, 1);
}

NodePtr make_t(docx::Element context, TextView text) {
  NodePtr t = make_w(context, "t");
  set_t_text(docx::Element(t.get()), text);
  return t;
}

docx::Element run_properties(docx::Element run) {
  if (docx::Element rpr = run.child("rPr")) return rpr;
  // Made as the first child because the schema puts w:rPr before a run's content.
  return prepend_child(run, make_w(run, "rPr"));
}

void set_run_property(docx::Element rpr, const char* local, const std::string& value) {
  // All children of this name are removed, so even duplicates in the input end as one.
  for (docx::Element old : rpr.children(local)) remove(old.node());
  NodePtr property = make_w(rpr, local);
  set_w_attr(docx::Element(property.get()), "val", value);
  const std::size_t rank = rank_of(property.get());
  // Placed before the first element that ranks later: with rFonts (1) and sz (23) present, color
  // (18) goes between them; unknown children rank 39, so a known property lands before them.
  for (xmlNode* c = rpr.node()->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && rank_of(c) > rank) {
      insert_before(docx::Element(c), std::move(property));
      return;
    }
  append_child(rpr, std::move(property));
}

namespace {

// Children of w:pPr in schema order; anything else keeps its place at the end.
constexpr const char* kParagraphOrder[] = {
    "pStyle",        "keepNext",     "keepLines",    "pageBreakBefore", "framePr",         "widowControl",
    "numPr",         "suppressLineNumbers", "pBdr",  "shd",             "tabs",            "suppressAutoHyphens",
    "kinsoku",       "wordWrap",     "overflowPunct", "topLinePunct",   "autoSpaceDE",     "autoSpaceDN",
    "bidi",          "adjustRightInd", "snapToGrid", "spacing",         "ind",             "contextualSpacing",
    "mirrorIndents", "suppressOverlap", "jc",        "textDirection",   "textAlignment",   "textboxTightWrap",
    "outlineLvl",    "divId",        "cnfStyle",     "rPr",             "sectPr",          "pPrChange"};

std::size_t paragraph_rank(const xmlNode* n) {
  const std::size_t count = sizeof kParagraphOrder / sizeof kParagraphOrder[0];
  // Unlike rank_of, only the local name is compared; names outside the table rank at its length,
  // after every listed one.
  const std::string_view local = docx::Element(const_cast<xmlNode*>(n)).local_name();
  for (std::size_t i = 0; i < count; ++i)
    if (local == kParagraphOrder[i]) return i;
  return count;
}

}  // namespace

docx::Element paragraph_properties(docx::Element paragraph) {
  if (docx::Element ppr = paragraph.child("pPr")) return ppr;
  // Made as the first child because the schema puts w:pPr before a paragraph's content.
  return prepend_child(paragraph, make_w(paragraph, "pPr"));
}

docx::Element paragraph_child(docx::Element ppr, const char* local) {
  if (docx::Element existing = ppr.child(local)) return existing;
  NodePtr made = make_w(ppr, local);
  const std::size_t rank = paragraph_rank(made.get());
  // With pStyle (0) and jc (26) present, asking for ind (22) inserts it before jc; when nothing
  // ranks later it is appended.
  for (xmlNode* c = ppr.node()->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && paragraph_rank(c) > rank) return insert_before(docx::Element(c), std::move(made));
  return append_child(ppr, std::move(made));
}

void remove_w_attr(docx::Element e, const char* local) {
  if (!e) return;
  // xmlHasNsProp matches both the name and the namespace URI, so a same-named attribute outside
  // the w: namespace stays.
  if (xmlAttr* a = xmlHasNsProp(e.node(), BAD_CAST local, BAD_CAST docx::kW)) xmlRemoveProp(a);
}

}  // namespace trv::wml
