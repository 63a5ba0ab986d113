// Reading libxml2 nodes in place, for the per-run hot paths of the character checks:
// attribute values are viewed as the UTF-8 bytes the tree holds, not copied into strings.
#pragma once

#include <libxml/tree.h>

#include <optional>
#include <string>
#include <string_view>

namespace trv::xml {

// True when the NUL-terminated `name` equals `local`. Reads at most local.size() + 1 bytes.
inline bool name_equals(const xmlChar* name, std::string_view local) {
  if (!name) return false;
  const auto* s = reinterpret_cast<const char*>(name);
  for (char c : local)
    if (*s++ != c) return false;
  return *s == '\0';
}

bool ns_equals(const xmlNs* ns, const char* uri);

// True when `n` is an element with this local name, in any namespace.
inline bool has_local_name(const xmlNode* n, std::string_view local) {
  return n && n->type == XML_ELEMENT_NODE && name_equals(n->name, local);
}
// True when `n` is an element with this local name in namespace `ns` (nullptr: no namespace).
inline bool has_name(const xmlNode* n, std::string_view local, const char* ns) {
  return has_local_name(n, local) && ns_equals(n->ns, ns);
}

// First child element with this local name in namespace `ns`; nullptr when there is none.
const xmlNode* child(const xmlNode* parent, std::string_view local, const char* ns);
// First child element with this local name, in any namespace; nullptr when there is none.
const xmlNode* child_any_ns(const xmlNode* parent, std::string_view local);

// An attribute's value, or its absence. The view points into the tree (valid while the
// document lives), except for a value built from several nodes (entity references), which
// the object owns; view() stays valid while the object lives and is not changed.
class AttrText {
 public:
  AttrText() = default;
  explicit AttrText(const xmlAttr* attr);

  bool present() const { return present_; }
  explicit operator bool() const { return present_; }
  std::string_view view() const { return owned_ ? std::string_view(*owned_) : view_; }

 private:
  bool present_ = false;
  std::string_view view_;
  std::optional<std::string> owned_;
};

// The attribute `local` in namespace `ns` of element `n`; `ns` nullptr means an unqualified
// attribute. Absent for a null node.
AttrText attr(const xmlNode* n, std::string_view local, const char* ns);
// The attribute `local` in the element's own namespace (w:val on a w: element, w14:val on a
// w14: element; unqualified on an element without namespace).
AttrText own_attr(const xmlNode* n, std::string_view local);

// True when f(node) is true for `root` or for any element below it, visited in document order
// (the visit stops at the first).
template <class F>
bool any_in_tree(const xmlNode* root, F&& f) {
  if (!root || root->type != XML_ELEMENT_NODE) return false;
  if (f(root)) return true;
  const xmlNode* n = root->children;
  while (n) {
    if (n->type == XML_ELEMENT_NODE) {
      if (f(n)) return true;
      if (n->children) {
        n = n->children;
        continue;
      }
    }
    while (n != root && !n->next) n = n->parent;
    if (n == root) break;
    n = n->next;
  }
  return false;
}

// Concatenated character data directly under `n` (text and CDATA children), appended to `out`.
void append_own_text(const xmlNode* n, std::string& out);

}  // namespace trv::xml
