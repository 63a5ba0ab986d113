// Marking inside a paragraph: splitting runs, red-on-yellow runs, the note run and bookmarks.
#include <exception>
#include <string>
#include <vector>

#include "docx/error.h"
#include "engine/text_helpers.h"
#include "output/mark_document.h"
#include "output/wml_edit.h"

namespace trv {

namespace {

using docx::Element;

bool is_w(const xmlNode* n, const char* local) { return docx::node_is(n, local); }

// How many code points a child of a run adds to the run's text, the way run_text reads it
// (counted without building the text: libxml2 holds well-formed UTF-8).
std::size_t text_length_of(const xmlNode* n) {
  if (n->type != XML_ELEMENT_NODE) return 0;
  if (is_w(n, "t")) {
    std::size_t length = 0;
    for (const xmlNode* c = n->children; c; c = c->next)
      if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
        length += utf8_length(reinterpret_cast<const char*>(c->content));
    return length;
  }
  if (is_w(n, "tab") || is_w(n, "ptab") || is_w(n, "cr") || is_w(n, "noBreakHyphen")) return 1;
  if (is_w(n, "br")) {
    const auto type = Element(const_cast<xmlNode*>(n)).attr("type");
    return !type || *type == "textWrapping" ? 1 : 0;
  }
  return 0;
}

// The split of a run that declares namespaces: the second piece starts as a full copy, then
// each child stays in exactly one of the two pieces.
std::pair<Element, Element> split_by_copy(Element run, std::size_t position) {
  wml::NodePtr copy = wml::clone_for(run, run.parent());
  xmlNode* a = run.node()->children;
  xmlNode* b = copy->children;
  std::size_t offset = 0;
  while (a && b) {
    xmlNode* next_a = a->next;
    xmlNode* next_b = b->next;
    if (!is_w(a, "rPr")) {
      const std::size_t len = text_length_of(a);
      if (len == 0 ? offset < position : offset + len <= position) {
        wml::remove(b);
      } else if (offset >= position) {
        wml::remove(a);
      } else {
        const Text text = wml::t_text(Element(a));
        const std::size_t cut = position - offset;
        wml::set_t_text(Element(a), TextView(text).substr(0, cut));
        wml::set_t_text(Element(b), TextView(text).substr(cut));
      }
      offset += len;
    }
    a = next_a;
    b = next_b;
  }
  Element second = wml::insert_after(run, std::move(copy));
  return {run, second};
}

// True when a direct run or a run of a hyperlink has text: the paragraph's text is not empty.
bool has_text(Element paragraph) {
  bool found = false;
  auto look = [&](Element run) {
    for (xmlNode* c = run.node()->children; c && !found; c = c->next) found = text_length_of(c) > 0;
  };
  paragraph.for_each_child([&](Element c) {
    if (found) return;
    if (c.is("r")) look(c);
    else if (c.is("hyperlink")) c.for_each_child([&](Element r) {
        if (!found && r.is("r")) look(r);
      });
  });
  return found;
}

std::size_t run_length(Element run) {
  std::size_t length = 0;
  for (const xmlNode* c = run.node()->children; c; c = c->next) length += text_length_of(c);
  return length;
}

const char32_t* const kNoteOpen = U" 【";
const char32_t* const kNoteClose = U"】";

}  // namespace

std::optional<std::pair<Element, Element>> _split_run(Element run, std::size_t position) {
  if (!run || !run.child("t")) return std::nullopt;
  const std::size_t length = run_length(run);
  if (position == 0 || position >= length) return std::nullopt;

  // The run keeps what stands before the position and a new run after it takes the rest, each
  // child whole, except the one w:t that straddles the position, which is cut in two. Content
  // without text (a drawing, a field character) at the position goes with the text after it.
  // Children are moved, not copied: they keep the namespace declarations of the paragraph and
  // above. A run that declares namespaces itself is copied whole instead, so that every moved
  // child stays in the scope of its declarations.
  if (run.node()->nsDef) return split_by_copy(run, position);
  Element second = wml::insert_after(run, wml::make_w(run, "r"));
  if (run.node()->properties) {
    // Copies made for the placed element find the part's declarations through its parents.
    second.node()->properties = xmlCopyPropList(second.node(), run.node()->properties);
    if (!second.node()->properties) throw Error("内存不足，无法生成标记版文档");
  }
  if (Element rpr = run.child("rPr")) wml::append_child(second, wml::clone_for(rpr, second));

  std::size_t offset = 0;
  for (xmlNode* c = run.node()->children; c;) {
    xmlNode* next = c->next;
    if (!is_w(c, "rPr")) {
      const std::size_t len = text_length_of(c);
      if (len == 0 ? offset >= position : offset + len > position) {
        if (offset >= position) {
          xmlUnlinkNode(c);
          xmlAddChild(second.node(), c);
        } else {
          const Text text = wml::t_text(Element(c));
          const std::size_t cut = position - offset;
          wml::set_t_text(Element(c), TextView(text).substr(0, cut));
          wml::append_child(second, wml::make_t(run, TextView(text).substr(cut)));
        }
      }
      offset += len;
    }
    c = next;
  }
  return std::make_pair(run, second);
}

void _mark_run(Element run) {
  Element rpr = wml::run_properties(run);
  wml::set_run_property(rpr, "color", "FF0000");
  wml::set_run_property(rpr, "highlight", "yellow");
}

namespace {

// The next direct run of the paragraph after `node` (the first when `node` is its w:pPr or
// any other child before the runs); nullptr after the last.
xmlNode* next_run(xmlNode* node) {
  for (node = node ? node->next : nullptr; node; node = node->next)
    if (is_w(node, "r")) return node;
  return nullptr;
}

xmlNode* first_run(Element paragraph) {
  for (xmlNode* n = paragraph.node()->children; n; n = n->next)
    if (is_w(n, "r")) return n;
  return nullptr;
}

}  // namespace

std::optional<Text> highlight_text_of(Element paragraph) {
  if (!has_text(paragraph)) return std::nullopt;
  Text joined;
  for (xmlNode* n = first_run(paragraph); n; n = next_run(n)) docx::append_run_text(joined, Element(n));
  return joined;
}

bool _highlight_text_in_paragraph(Element paragraph, TextView keyword, const std::string& bookmark_name,
                                  BookmarkIds& ids) {
  if (keyword.empty()) return false;
  const Text key = strip(keyword);
  if (key.empty()) return false;
  const auto joined = highlight_text_of(paragraph);
  if (!joined || joined->find(key) == Text::npos) return false;
  const bool marked = highlight_key(paragraph, key, *joined);
  if (!bookmark_name.empty()) _insert_bookmark(paragraph, bookmark_name, ids);
  return marked;
}

bool highlight_key(Element paragraph, const Text& key, const Text& joined) {
  std::size_t found = joined.find(key);
  if (found == Text::npos) return false;

  // One walk over the runs serves every occurrence: the occurrences lie left to right without
  // overlapping, a split keeps the joined text as it is, and the walk goes on with the piece
  // that begins where the handled part ends. It marks what walking all runs anew for each
  // occurrence would, in time linear in the paragraph, however many occurrences it has.
  bool marked = false;
  xmlNode* node = first_run(paragraph);
  std::size_t rs = 0;
  while (node && found != Text::npos) {
    const std::size_t start = found, end = found + key.size();
    const Element run(node);
    const std::size_t re = rs + run_length(run);
    auto next_occurrence = [&] { found = joined.find(key, end); };
    if (rs > end || (rs == end && re > end)) {
      // No later run touches this occurrence; this run may hold the next one.
      next_occurrence();
      continue;
    }
    if (rs >= start && re <= end) {
      _mark_run(run);
      marked = true;
    } else if (rs < start && re > end) {
      if (auto outer = _split_run(run, end - rs)) {
        if (auto inner = _split_run(outer->first, start - rs)) {
          _mark_run(inner->second);
          marked = true;
        }
        node = outer->second.node();
        rs = end;
      }
      next_occurrence();
      continue;
    } else if (rs < end && end < re) {
      if (auto pieces = _split_run(run, end - rs)) {
        _mark_run(pieces->first);
        marked = true;
        node = pieces->second.node();
        rs = end;
      }
      next_occurrence();
      continue;
    } else if (rs < start && start < re) {
      if (auto pieces = _split_run(run, start - rs)) {
        _mark_run(pieces->second);
        marked = true;
        node = pieces->second.node();
      }
    }
    rs = re;
    node = next_run(node);
  }
  return marked;
}

bool _mark_paragraph(Element paragraph, const std::string& bookmark_name, TextView check_name,
                     BookmarkIds& ids) {
  bool note = false;
  try {
    const auto runs = docx::runs_of(paragraph);
    for (Element run : runs) _mark_run(run);
    if (runs.empty()) {
      // Built in place: new elements find the part's namespace declarations through their parents.
      Element run = wml::append_child(paragraph, wml::make_w(paragraph, "r"));
      note = true;
      Element rpr = wml::append_child(run, wml::make_w(paragraph, "rPr"));
      wml::set_run_property(rpr, "color", "FF0000");
      wml::set_run_property(rpr, "sz", "18");
      wml::append_child(run, wml::make_t(paragraph, Text(kNoteOpen) + Text(check_name) + kNoteClose));
    }
    if (!bookmark_name.empty()) _insert_bookmark(paragraph, bookmark_name, ids);
  } catch (const std::exception&) {
    // The finding still counts as handled; the report keeps its bookmark name.
  }
  return note;
}

bool _insert_bookmark(Element paragraph, const std::string& name, BookmarkIds& ids) {
  try {
    // A paragraph can hold thousands of bookmarks (every table-cell finding of one word lands
    // in the first paragraph holding it): it is searched only when the name can be there.
    for (xmlNode* c = ids.may_be_placed(name) ? paragraph.node()->children : nullptr; c;) {
      xmlNode* next = c->next;
      if (is_w(c, "bookmarkStart") && wml::w_attr_equals(Element(c), "name", name)) {
        const auto id = Element(c).attr("id").value_or("");
        if (next && is_w(next, "bookmarkEnd") && wml::w_attr_equals(Element(next), "id", id)) next = next->next;
        for (xmlNode* e = c->next; e; e = e->next)
          if (is_w(e, "bookmarkEnd") && wml::w_attr_equals(Element(e), "id", id)) {
            wml::remove(e);
            break;
          }
        wml::remove(c);
      }
      c = next;
    }
    const std::string id = ids.id_for(name);
    wml::NodePtr start = wml::make_w(paragraph, "bookmarkStart");
    wml::set_w_attr(Element(start.get()), "id", id);
    wml::set_w_attr(Element(start.get()), "name", name);
    wml::NodePtr end = wml::make_w(paragraph, "bookmarkEnd");
    wml::set_w_attr(Element(end.get()), "id", id);

    // w:pPr, when there is one, is the paragraph's first child.
    const Element first = paragraph.first_child();
    if (first.is("pPr")) wml::insert_after(first, std::move(start));
    else wml::prepend_child(paragraph, std::move(start));
    wml::append_child(paragraph, std::move(end));
    return true;
  } catch (const std::exception&) {
    return false;  // the paragraph stays marked, without a bookmark
  }
}

bool insert_bookmarks(Element paragraph, const std::vector<const std::string*>& names, BookmarkIds& ids) {
  try {
    const auto prefix = wml::w_prefix(paragraph);
    if (!prefix) {
      // Elements in a default namespace: their attributes would need a prefix of their own.
      bool all = true;
      for (const std::string* name : names) all = _insert_bookmark(paragraph, *name, ids) && all;
      return all;
    }
    // Each insertion puts its start first (after w:pPr) and its end last: the starts stand in
    // the reverse of the names' order, the ends in that order.
    const std::string& w = *prefix;
    std::string starts, ends;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
      starts += "<" + w + ":bookmarkStart " + w + ":id=\"" + ids.id_for(**it) + "\" " + w + ":name=\"" + **it +
                "\"/>";
    for (const std::string* name : names) ends += "<" + w + ":bookmarkEnd " + w + ":id=\"" + ids.id_for(*name) + "\"/>";
    xmlNode* node = paragraph.node();
    const Element first = paragraph.first_child();
    wml::insert_markup(node, first.is("pPr") ? first.node() : nullptr, starts);
    wml::insert_markup(node, node->last, ends);
    return true;
  } catch (const std::exception&) {
    return false;  // the paragraph stays marked, without these bookmarks
  }
}

}  // namespace trv
