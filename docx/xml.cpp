/*
 * Parses, serialises and navigates the package's XML parts with libxml2. parse_xml sets the
 * library up once, reads a part with a fresh parser context so any error reported belongs to that
 * part, turns failure into trv::Error, and then maps Strict names to transitional ones. Element
 * wraps a raw node and answers every lookup on a null node with an empty handle, so chained calls
 * need no checks; name_is, ns_is and find_attr carry the name and namespace matching they share.
 */
#include "docx/xml.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <cstring>
#include <mutex>

#include "docx/error.h"
#include "docx/strict_names.h"

namespace trv::docx {

namespace {

// A package never needs anything from outside itself: every external entity, DTD or
// schema that a part names is refused, whatever the parser options say.
xmlParserInputPtr refuse_external(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

// call_once makes the setup run once even when several threads parse at the same time; the entity
// loader it installs is process-wide.
void init_libxml_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    xmlSetExternalEntityLoader(refuse_external);
  });
}

struct ParserCtxtFree {
  void operator()(xmlParserCtxt* c) const noexcept { xmlFreeParserCtxt(c); }
};

// Compares the whole name, so "val" does not match "value"; a null name never matches.
bool name_is(const xmlChar* name, std::string_view local) {
  const auto* s = reinterpret_cast<const char*>(name);
  return s && std::strlen(s) == local.size() && std::memcmp(s, local.data(), local.size()) == 0;
}

// A null `uri` asks for no namespace, which a node with no xmlNs or with a null href both satisfy.
bool ns_is(const xmlNs* ns, const char* uri) {
  if (!uri) return ns == nullptr || ns->href == nullptr;
  return ns && ns->href && std::strcmp(reinterpret_cast<const char*>(ns->href), uri) == 0;
}

const xmlAttr* find_attr(const xmlNode* n, std::string_view local, const char* ns) {
  if (!n) return nullptr;
  for (const xmlAttr* a = n->properties; a; a = a->next)
    if (name_is(a->name, local) && ns_is(a->ns, ns)) return a;
  return nullptr;
}

}  // namespace

XmlDocPtr parse_xml(std::string_view bytes, std::string_view part_name, bool* strict_names) {
  init_libxml_once();
  std::unique_ptr<xmlParserCtxt, ParserCtxtFree> ctxt(xmlNewParserCtxt());
  if (!ctxt) throw Error("内存不足，无法读取文档");
  // No NOENT (entities stay references), no DTDLOAD, no network.
  const int options = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR | XML_PARSE_COMPACT;
  XmlDocPtr doc(xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()),
                                  nullptr, nullptr, options));
  // No tree, a tree flagged not well-formed, and a tree without a root element all become the same
  // damaged-part error.
  if (!doc || !ctxt->wellFormed || !xmlDocGetRootElement(doc.get())) {
    std::string reason;
    const xmlError* err = xmlCtxtGetLastError(ctxt.get());
    if (err && err->message) {
      reason = err->message;
      while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
      reason += "（第" + std::to_string(err->line) + "行）";
    }
    throw Error("文档已损坏，无法读取其中的 " + std::string(part_name) + "（XML 格式错误）", reason);
  }
  // The byte test runs first, so the tree walk happens only for parts containing the Strict
  // prefix; otherwise renamed stays false.
  const bool renamed = may_use_strict_names(bytes) && rename_strict_names(doc.get());
  if (strict_names) *strict_names = renamed;
  return doc;
}

std::string serialize_xml(xmlDoc* doc) {
  xmlChar* mem = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc, &mem, &size, "UTF-8");
  if (!mem) throw Error("内存不足，无法写出文档");
  std::unique_ptr<xmlChar, decltype(xmlFree)> guard(mem, xmlFree);
  return std::string(reinterpret_cast<const char*>(mem), static_cast<std::size_t>(size));
}

void serialize_xml_to(xmlDoc* doc, std::FILE* out) {
  struct Sink {
    std::FILE* file;
    bool failed = false;
  } sink{out};
  // A lambda without captures converts to the plain function pointer libxml expects; returning -1
  // on a short write makes the save fail.
  auto write = [](void* context, const char* buffer, int len) -> int {
    auto* s = static_cast<Sink*>(context);
    if (len > 0 && std::fwrite(buffer, 1, static_cast<std::size_t>(len), s->file) != static_cast<std::size_t>(len)) {
      s->failed = true;
      return -1;
    }
    return len;
  };
  // No close callback is given, so the FILE stays open and remains the caller's to close.
  xmlSaveCtxtPtr save = xmlSaveToIO(write, nullptr, &sink, "UTF-8", 0);
  if (!save) throw Error("内存不足，无法写出文档");
  const long written = xmlSaveDoc(save, doc);
  const int closed = xmlSaveClose(save);
  // fflush pushes the stdio buffer to the file, so a full disk that no fwrite reported still
  // surfaces here.
  if (written < 0 || closed < 0 || sink.failed || std::fflush(out) != 0)
    throw Error("无法写出文档：磁盘已满或没有写入权限");
}

bool node_is(const xmlNode* n, std::string_view local, const char* ns) {
  return n && n->type == XML_ELEMENT_NODE && name_is(n->name, local) && ns_is(n->ns, ns);
}

std::string_view Element::local_name() const {
  return node_ ? std::string_view(reinterpret_cast<const char*>(node_->name)) : std::string_view();
}

std::string_view Element::ns() const {
  if (!node_ || !node_->ns || !node_->ns->href) return {};
  return reinterpret_cast<const char*>(node_->ns->href);
}

bool Element::is(std::string_view local, const char* ns) const { return node_is(node_, local, ns); }

bool Element::in(const char* ns) const { return node_ && ns_is(node_->ns, ns); }

bool attr_in(const xmlAttr* a, const char* ns) { return a && ns_is(a->ns, ns); }

// With one text node the view points into the tree and nothing is copied; with several it points
// into `scratch`, valid until scratch changes.
std::string_view attr_value(const xmlAttr* a, std::string& scratch) {
  const xmlNode* c = a ? a->children : nullptr;
  if (!c) return {};
  if (!c->next) return c->content ? std::string_view(reinterpret_cast<const char*>(c->content)) : std::string_view();
  scratch.clear();
  for (; c; c = c->next)
    if (c->content) scratch += reinterpret_cast<const char*>(c->content);
  return scratch;
}

// The root's parent is the document node, not an element, so the root gets an empty handle.
Element Element::parent() const {
  return node_ && node_->parent && node_->parent->type == XML_ELEMENT_NODE ? Element(node_->parent)
                                                                            : Element();
}

Element Element::first_child() const {
  if (!node_) return {};
  for (xmlNode* n = node_->children; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE) return Element(n);
  return {};
}

Element Element::next_sibling() const {
  if (!node_) return {};
  for (xmlNode* n = node_->next; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE) return Element(n);
  return {};
}

Element Element::child(std::string_view local, const char* ns) const {
  if (!node_) return {};
  for (xmlNode* n = node_->children; n; n = n->next)
    if (node_is(n, local, ns)) return Element(n);
  return {};
}

std::vector<Element> Element::children(std::string_view local, const char* ns) const {
  std::vector<Element> out;
  if (!node_) return out;
  for (xmlNode* n = node_->children; n; n = n->next)
    if (node_is(n, local, ns)) out.emplace_back(n);
  return out;
}

std::vector<Element> Element::descendants(std::string_view local, const char* ns) const {
  std::vector<Element> out;
  walk([&](Element e) {
    if (e.is(local, ns)) out.push_back(e);
    return true;
  });
  return out;
}

Element Element::descendant(std::string_view local, const char* ns) const {
  Element found;
  // Returning false after the match prunes later subtrees, but walk still steps over the remaining
  // siblings; the !found test keeps the first match.
  walk([&](Element e) {
    if (!found && e.is(local, ns)) found = e;
    return !found;
  });
  return found;
}

std::optional<std::string> Element::attr(std::string_view local, const char* ns) const {
  const xmlAttr* a = find_attr(node_, local, ns);
  if (!a) return std::nullopt;
  std::string scratch;
  return std::string(attr_value(a, scratch));
}

bool Element::has_attr(std::string_view local, const char* ns) const {
  return find_attr(node_, local, ns) != nullptr;
}

std::string Element::text_content() const {
  if (!node_) return {};
  // xmlNodeGetContent returns an allocated copy, freed here once it has been copied into the
  // std::string.
  xmlChar* s = xmlNodeGetContent(node_);
  if (!s) return {};
  std::string out(reinterpret_cast<const char*>(s));
  xmlFree(s);
  return out;
}

}  // namespace trv::docx
