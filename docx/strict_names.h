// Strict Open XML: the same vocabulary as a transitional package under other names. Its
// namespaces (http://purl.oclc.org/ooxml/…) and relationship types are renamed, part by part as
// the parts are parsed, to their transitional twins, so that everything downstream — checks,
// page locator, marked copy — reads one set of names.
#pragma once

#include <libxml/tree.h>

#include <string_view>

namespace trv::docx {

// True when the bytes of a part may use Strict names (a quick test before any renaming).
bool may_use_strict_names(std::string_view bytes);

// Renames, in a parsed part, every Strict namespace to its transitional twin, every attribute
// value that is a Strict namespace (a:graphicData/@uri) likewise, every Strict relationship
// type of a relationships part to its transitional type, and drops the w:conformance="strict"
// of a main part's root. Returns true when it renamed anything.
bool rename_strict_names(xmlDoc* doc);

}  // namespace trv::docx
