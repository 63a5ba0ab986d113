/*
 * Rewrites a parsed part so that Strict Open XML names read as their transitional twins. rename_in
 * handles one element: the namespace declarations it carries, then any attribute whose whole value
 * is a Strict namespace, or, on a package Relationship element, a Strict relationship type.
 * rename_strict_names applies it to the root and then to every descendant through Element::walk,
 * and afterwards drops w:conformance from a main document root. Two tables drive the mapping:
 * Strict namespace URIs paired with transitional ones, and the relationship type names spelt
 * differently.
 */
#include "docx/strict_names.h"

#include <cstring>
#include <string>

#include "docx/xml.h"

namespace trv::docx {

namespace {

// Every Strict URI in the tables below begins with this prefix, so testing it first rejects most
// names without scanning a table.
constexpr std::string_view kStrictPrefix = "http://purl.oclc.org/ooxml/";

struct NamePair {
  std::string_view strict;
  const char* transitional;
};

// The namespaces a word-processing package can hold in both forms.
constexpr NamePair kNamespaces[] = {
    {"http://purl.oclc.org/ooxml/wordprocessingml/main", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships",
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {"http://purl.oclc.org/ooxml/drawingml/main", "http://schemas.openxmlformats.org/drawingml/2006/main"},
    {"http://purl.oclc.org/ooxml/drawingml/picture", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
    {"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing",
     "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"http://purl.oclc.org/ooxml/drawingml/chart", "http://schemas.openxmlformats.org/drawingml/2006/chart"},
    {"http://purl.oclc.org/ooxml/drawingml/chartDrawing", "http://schemas.openxmlformats.org/drawingml/2006/chartDrawing"},
    {"http://purl.oclc.org/ooxml/drawingml/diagram", "http://schemas.openxmlformats.org/drawingml/2006/diagram"},
    {"http://purl.oclc.org/ooxml/drawingml/lockedCanvas", "http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas"},
    {"http://purl.oclc.org/ooxml/officeDocument/math", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"http://purl.oclc.org/ooxml/officeDocument/extendedProperties",
     "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
    {"http://purl.oclc.org/ooxml/officeDocument/customProperties",
     "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties"},
    {"http://purl.oclc.org/ooxml/officeDocument/docPropsVTypes",
     "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"},
    {"http://purl.oclc.org/ooxml/officeDocument/sharedTypes", "http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes"},
    {"http://purl.oclc.org/ooxml/officeDocument/customXml", "http://schemas.openxmlformats.org/officeDocument/2006/customXml"},
    {"http://purl.oclc.org/ooxml/officeDocument/bibliography",
     "http://schemas.openxmlformats.org/officeDocument/2006/bibliography"},
};

constexpr std::string_view kStrictRelationshipTypes = "http://purl.oclc.org/ooxml/officeDocument/relationships/";
constexpr std::string_view kRelationshipTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Relationship types whose last segment is spelt differently; all others keep theirs.
constexpr NamePair kRenamedTypes[] = {
    {"extendedProperties", "extended-properties"},
    {"customProperties", "custom-properties"},
};

// A null libxml string is taken as an empty view rather than dereferenced.
std::string_view view(const xmlChar* s) { return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view(); }

// Returns nullptr for any URI outside the table, Strict prefix or not, and the caller then leaves
// that value as it is.
const char* transitional_namespace(std::string_view uri) {
  if (uri.compare(0, kStrictPrefix.size(), kStrictPrefix) != 0) return nullptr;
  for (const NamePair& pair : kNamespaces)
    if (uri == pair.strict) return pair.transitional;
  return nullptr;
}

// Expects `type` to begin with the Strict relationship prefix, which the caller checks; the Strict
// prefix plus "extendedProperties" becomes the transitional prefix plus "extended-properties",
// while a name not in kRenamedTypes keeps its spelling.
std::string transitional_type(std::string_view type) {
  std::string_view name = type.substr(kStrictRelationshipTypes.size());
  for (const NamePair& pair : kRenamedTypes)
    if (name == pair.strict) name = pair.transitional;
  return std::string(kRelationshipTypes) + std::string(name);
}

// The whole text of an attribute; attributes are rarely more than one text node.
std::string attribute_value(const xmlAttr* a) {
  std::string value;
  for (const xmlNode* c = a->children; c; c = c->next)
    if (c->content) value += reinterpret_cast<const char*>(c->content);
  return value;
}

bool rename_in(xmlNode* element) {
  bool renamed = false;
  for (xmlNs* ns = element->nsDef; ns; ns = ns->next) {
    if (const char* twin = transitional_namespace(view(ns->href))) {
      // Elements and attributes point at this xmlNs declaration, so replacing its href renames
      // every node bound to it without visiting them one by one.
      xmlFree(const_cast<xmlChar*>(ns->href));
      ns->href = xmlStrdup(reinterpret_cast<const xmlChar*>(twin));
      renamed = true;
    }
  }
  // Relationship elements are in the package relationships namespace, which has no Strict twin, so
  // this test holds before or after renaming.
  const bool relationship = node_is(element, "Relationship", kRel);
  for (xmlAttr* a = element->properties; a; a = a->next) {
    // Cheap test on the first text node before the value is put together.
    if (!a->children || view(a->children->content).compare(0, kStrictPrefix.size(), kStrictPrefix) != 0) continue;
    const std::string value = attribute_value(a);
    std::string twin;
    // A value that is a whole Strict namespace (a:graphicData/@uri) is tried first; only an
    // unqualified Type on a Relationship is read as a relationship type.
    if (const char* ns = transitional_namespace(value)) {
      twin = ns;
    } else if (relationship && !a->ns && view(a->name) == "Type" &&
               value.compare(0, kStrictRelationshipTypes.size(), kStrictRelationshipTypes) == 0) {
      twin = transitional_type(value);
    } else {
      continue;
    }
    // Writes the new value under the attribute's own name and namespace, replacing the old value.
    xmlSetNsProp(element, a->ns, a->name, reinterpret_cast<const xmlChar*>(twin.c_str()));
    renamed = true;
  }
  return renamed;
}

}  // namespace

bool may_use_strict_names(std::string_view bytes) { return bytes.find(kStrictPrefix) != std::string_view::npos; }

bool rename_strict_names(xmlDoc* doc) {
  xmlNode* root = xmlDocGetRootElement(doc);
  if (!root) return false;
  // The root is done on its own because walk visits descendants only.
  bool renamed = rename_in(root);
  Element(root).walk([&](Element e) {
    // rename_in is called before the ||, so a true result from an earlier element never
    // short-circuits this element's renaming.
    renamed = rename_in(e.node()) || renamed;
    return true;
  });
  // A transitional package that claims Strict conformance is neither.
  if (renamed && node_is(root, "document", kW)) {
    if (xmlAttr* conformance = xmlHasNsProp(root, reinterpret_cast<const xmlChar*>("conformance"),
                                            reinterpret_cast<const xmlChar*>(kW)))
      xmlRemoveProp(conformance);
  }
  return renamed;
}

}  // namespace trv::docx
