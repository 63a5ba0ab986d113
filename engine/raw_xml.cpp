/*
 * Reads libxml2 nodes in place: name and namespace matching, first-child lookup, attribute values
 * and direct text.
 */
#include "engine/raw_xml.h"

#include <cstring>

namespace trv::xml {

bool ns_equals(const xmlNs* ns, const char* uri) {
  // A null uri matches only a node with no namespace or one whose href is null.
  if (!uri) return !ns || !ns->href;
  return ns && ns->href && std::strcmp(reinterpret_cast<const char*>(ns->href), uri) == 0;
}

const xmlNode* child(const xmlNode* parent, std::string_view local, const char* ns) {
  if (!parent) return nullptr;
  // Only the first match is returned; later siblings of the same name are passed over.
  for (const xmlNode* c = parent->children; c; c = c->next)
    if (has_name(c, local, ns)) return c;
  return nullptr;
}

const xmlNode* child_any_ns(const xmlNode* parent, std::string_view local) {
  if (!parent) return nullptr;
  for (const xmlNode* c = parent->children; c; c = c->next)
    if (has_local_name(c, local)) return c;
  return nullptr;
}

AttrText::AttrText(const xmlAttr* a) {
  // No attribute stays absent; no children gives a present empty value; one text child is viewed
  // in place; anything else is joined by libxml2, copied into owned_ and the libxml2 buffer freed.
  if (!a) return;
  present_ = true;
  const xmlNode* c = a->children;
  if (!c) return;  // an empty value
  if (!c->next && c->type == XML_TEXT_NODE) {
    if (c->content) view_ = reinterpret_cast<const char*>(c->content);
    return;
  }
  // Entity references left in place by the parser: expand them once into an owned copy.
  xmlChar* joined = xmlNodeListGetString(a->doc, a->children, 1);
  owned_ = joined ? std::string(reinterpret_cast<const char*>(joined)) : std::string();
  if (joined) xmlFree(joined);
}

AttrText attr(const xmlNode* n, std::string_view local, const char* ns) {
  if (!n || n->type != XML_ELEMENT_NODE) return AttrText();
  for (const xmlAttr* a = n->properties; a; a = a->next)
    if (name_equals(a->name, local) && ns_equals(a->ns, ns)) return AttrText(a);
  return AttrText();
}

AttrText own_attr(const xmlNode* n, std::string_view local) {
  if (!n) return AttrText();
  // An element without a namespace looks for an unqualified attribute.
  return attr(n, local, n->ns && n->ns->href ? reinterpret_cast<const char*>(n->ns->href) : nullptr);
}

void append_own_text(const xmlNode* n, std::string& out) {
  if (!n) return;
  for (const xmlNode* c = n->children; c; c = c->next)
    if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
      out += reinterpret_cast<const char*>(c->content);
}

}  // namespace trv::xml
