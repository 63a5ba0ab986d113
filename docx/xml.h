// libxml2 trees of the package's XML parts, and `Element`, a non-owning handle to one
// element whose lookups chain without checks: a missing element is an empty handle.
#pragma once

#include <libxml/tree.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trv::docx {

// Namespaces of WordprocessingML and its companions.
inline constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kWP = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr const char* kW14 = "http://schemas.microsoft.com/office/word/2010/wordml";
inline constexpr const char* kRel = "http://schemas.openxmlformats.org/package/2006/relationships";

struct XmlDocFree {
  void operator()(xmlDoc* d) const noexcept { xmlFreeDoc(d); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;

// Parses one part. Never touches the network, loads no DTD and substitutes no external
// entity. Throws trv::Error naming `part_name` when the bytes are not well-formed XML.
// Strict Open XML names come out as their transitional twins (docx/strict_names.h);
// `strict_names`, when given, is set to whether the part had any.
XmlDocPtr parse_xml(std::string_view bytes, std::string_view part_name, bool* strict_names = nullptr);

// Serialises a tree as UTF-8 with its XML declaration.
std::string serialize_xml(xmlDoc* doc);
// The same text written to `out` as it is made, never held whole. Throws trv::Error when it
// cannot be written.
void serialize_xml_to(xmlDoc* doc, std::FILE* out);

// Whether attribute `a` is in namespace `ns` (nullptr: unqualified).
bool attr_in(const xmlAttr* a, const char* ns);
// The text of attribute `a`: its one text node, or its nodes joined in `scratch`.
std::string_view attr_value(const xmlAttr* a, std::string& scratch);

class Element {
 public:
  Element() = default;
  explicit Element(xmlNode* node) : node_(node && node->type == XML_ELEMENT_NODE ? node : nullptr) {}

  explicit operator bool() const { return node_ != nullptr; }
  bool operator==(const Element& o) const { return node_ == o.node_; }
  bool operator!=(const Element& o) const { return node_ != o.node_; }
  xmlNode* node() const { return node_; }

  std::string_view local_name() const;
  // Namespace URI; empty when the element has none.
  std::string_view ns() const;
  // True when the element has this local name in namespace `ns` (default: WordprocessingML).
  bool is(std::string_view local, const char* ns = kW) const;

  Element parent() const;
  Element first_child() const;   // first child element of any name
  Element next_sibling() const;  // next sibling element of any name
  // First child element with this name; empty handle when there is none.
  Element child(std::string_view local, const char* ns = kW) const;
  // All child elements with this name, in document order.
  std::vector<Element> children(std::string_view local, const char* ns = kW) const;
  // All descendant elements with this name, in document order (not the element itself).
  std::vector<Element> descendants(std::string_view local, const char* ns = kW) const;
  // First descendant with this name, depth first.
  Element descendant(std::string_view local, const char* ns = kW) const;

  // True when the element is in namespace `ns` (default: WordprocessingML), whatever its name.
  bool in(const char* ns = kW) const;

  // Attribute value; std::nullopt when absent. `ns` nullptr means an unqualified attribute.
  std::optional<std::string> attr(std::string_view local, const char* ns = kW) const;
  bool has_attr(std::string_view local, const char* ns = kW) const;
  // w:val, the attribute most properties carry.
  std::optional<std::string> val() const { return attr("val"); }

  // Concatenated text content of the element and its descendants (UTF-8).
  std::string text_content() const;

  // Calls f(local name, value) for every attribute in namespace `ns` (default:
  // WordprocessingML), in document order: one pass where an element's attributes are many and
  // several are wanted. The value is valid during the call.
  template <class F>
  void for_each_attr(F&& f, const char* ns = kW) const {
    if (!node_) return;
    std::string joined;
    for (const xmlAttr* a = node_->properties; a; a = a->next) {
      if (!attr_in(a, ns)) continue;
      f(std::string_view(reinterpret_cast<const char*>(a->name)), attr_value(a, joined));
    }
  }

  // Calls f(Element) for every child element, in order.
  template <class F>
  void for_each_child(F&& f) const {
    if (!node_) return;
    for (xmlNode* n = node_->children; n; n = n->next)
      if (n->type == XML_ELEMENT_NODE) f(Element(n));
  }

  // Calls f(Element) for every descendant element in document order; f returns false to
  // skip the subtree below the element it was given.
  template <class F>
  void walk(F&& f) const {
    if (!node_) return;
    xmlNode* n = node_->children;
    while (n) {
      // Only elements are descended into: an entity reference's children belong to the DTD.
      const bool descend = n->type == XML_ELEMENT_NODE && f(Element(n));
      if (descend && n->children) {
        n = n->children;
        continue;
      }
      while (n && !n->next && n != node_) n = n->parent;
      if (!n || n == node_) break;
      n = n->next;
    }
  }

 private:
  xmlNode* node_ = nullptr;
};

// Name check on a raw node: element of `local` in namespace `ns`.
bool node_is(const xmlNode* n, std::string_view local, const char* ns = kW);

}  // namespace trv::docx
