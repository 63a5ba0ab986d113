/*
 * Gives each body paragraph a role. body_paragraph_roles walks doc.paragraphs() once, in order.
 * For each paragraph, TocFieldTracker first moves its stack of open complex fields through the
 * paragraph's tree, and RoleReader then picks the role from that answer, the w:pPr and the style
 * chain. The field stack carries over between paragraphs, so paragraphs must be fed in document
 * order; RoleReader walks each starting style's w:basedOn chain at most once.
 */
#include "engine/paragraph_roles.h"

#include <cctype>
#include <map>
#include <string>
#include <string_view>

#include "engine/raw_xml.h"

namespace trv {

namespace {

// What a paragraph style says about its paragraphs, read once per style.
struct StyleRole {
  // Set when any style on the chain, not only the nearest, has a TOC id or name.
  bool toc = false;
  int outline_level = -1;   // 0–9 from w:outlineLvl; -1 when the chain sets none
  int heading_level = 0;    // 1–9 from a built-in heading style's id or name; 0 for none
};

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The digit 1–9 that ends `s` after `prefix` (blanks between allowed); 0 otherwise.
int level_after(std::string_view s, std::string_view prefix) {
  // Example: "heading 3" after "heading" leaves " 3", the blank goes and 3 is returned;
  // "heading10" leaves two characters and "heading" alone leaves none, both 0.
  if (s.size() <= prefix.size() || s.compare(0, prefix.size(), prefix) != 0) return 0;
  s.remove_prefix(prefix.size());
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  if (s.size() != 1 || s[0] < '1' || s[0] > '9') return 0;
  return s[0] - '0';
}

bool is_toc_name(std::string_view id, std::string_view name) {
  const std::string lid = lower_ascii(id), lname = lower_ascii(name);
  return level_after(lid, "toc") > 0 || level_after(lname, "toc") > 0 || level_after(name, "目录") > 0 ||
         lname == "toc heading" || lid == "tocheading" || name == "目录标题";
}

int heading_from_name(std::string_view id, std::string_view name) {
  const std::string lid = lower_ascii(id), lname = lower_ascii(name);
  if (int level = level_after(lid, "heading")) return level;
  if (int level = level_after(lname, "heading")) return level;
  return level_after(name, "标题");
}

// Only a single digit counts: "10", "-1", a missing attribute or a null ppr give no level.
std::optional<int> outline_level(const xmlNode* ppr) {
  const auto v = xml::attr(xml::child(ppr, "outlineLvl", docx::kW), "val", docx::kW);
  if (!v) return std::nullopt;
  const std::string_view text = v.view();
  if (text.size() != 1 || text[0] < '0' || text[0] > '9') return std::nullopt;
  return text[0] - '0';
}

class RoleReader {
 public:
  explicit RoleReader(const docx::Document& doc) : doc_(doc) {}

  // A TOC answer overrides any level. Otherwise the nearest level wins: own w:outlineLvl, then the
  // chain's, then a heading style's number minus one. Example: "heading 2" with no outline level
  // gives level 1, Role::heading1 + 1; levels 3 to 8 all give heading4, and an own level 9 makes
  // body text even under a heading style.
  Role role_of(docx::Element paragraph, bool in_toc_field) {
    const xmlNode* ppr = xml::child(paragraph.node(), "pPr", docx::kW);
    const StyleRole& style = style_role(paragraph_style_id(ppr));
    if (in_toc_field || style.toc) return Role::toc;
    int level = -1;
    if (const auto own = outline_level(ppr)) level = *own;
    else if (style.outline_level >= 0) level = style.outline_level;
    else if (style.heading_level > 0) level = style.heading_level - 1;
    if (level < 0 || level >= 9) return Role::body;
    return level >= 3 ? Role::heading4 : static_cast<Role>(static_cast<int>(Role::heading1) + level);
  }

 private:
  // The paragraph's w:pStyle, else the document's default paragraph style's id.
  std::string paragraph_style_id(const xmlNode* ppr) const {
    // Without w:pPr or w:pStyle the default style is used; with no default style id the id is
    // empty, and style_role gives a default StyleRole for it.
    const auto id = xml::attr(xml::child(ppr, "pStyle", docx::kW), "val", docx::kW);
    if (id) return std::string(id.view());
    return doc_.default_paragraph_style().attr("styleId").value_or("");
  }

  // The cache is keyed by the starting id, the empty id included, and the returned reference stays
  // valid because std::map insertion moves no element. Outline and heading levels keep the nearest
  // value found.
  const StyleRole& style_role(const std::string& id) {
    auto it = styles_.find(id);
    if (it != styles_.end()) return it->second;
    StyleRole role;
    std::string next = id;
    // The w:basedOn chain, nearest first; a loop or a long chain ends the walk.
    for (int depth = 0; depth < 16 && !next.empty(); ++depth) {
      const docx::Element style = doc_.style(next);
      if (!style) break;
      const std::string name = style.child("name").val().value_or("");
      if (is_toc_name(next, name)) role.toc = true;
      if (role.outline_level < 0)
        if (const auto level = outline_level(xml::child(style.node(), "pPr", docx::kW))) role.outline_level = *level;
      if (role.heading_level == 0) role.heading_level = heading_from_name(next, name);
      next = style.child("basedOn").val().value_or("");
    }
    return styles_.emplace(id, role).first->second;
  }

  const docx::Document& doc_;
  std::map<std::string, StyleRole> styles_;
};

// Follows the complex fields of the body from paragraph to paragraph and tells whether a TOC
// field is open anywhere in a paragraph.
class TocFieldTracker {
 public:
  // touched starts true when an earlier paragraph left a TOC field open, and it is refreshed after
  // every node, so a TOC field that begins or ends here also marks this paragraph. The lambda
  // returns false so every field mark is visited.
  bool paragraph_in_toc(const xmlNode* paragraph) {
    bool touched = toc_open();
    xml::any_in_tree(paragraph, [&](const xmlNode* n) {
      if (xml::has_local_name(n, "fldChar")) {
        const auto type = xml::own_attr(n, "fldCharType");
        if (type && type.view() == "begin") fields_.push_back({});
        else if (type && type.view() == "separate" && !fields_.empty()) fields_.back().separated = true;
        else if (type && type.view() == "end" && !fields_.empty()) fields_.pop_back();
      } else if (xml::has_local_name(n, "instrText") && !fields_.empty() && !fields_.back().separated) {
        // Only direct text children go to the innermost field not yet separated, so an instruction
        // split over several instrText elements joins up.
        for (const xmlNode* t = n->children; t; t = t->next)
          if (t->type == XML_TEXT_NODE && t->content) fields_.back().instruction += reinterpret_cast<const char*>(t->content);
      } else if (xml::has_local_name(n, "fldSimple")) {
        const auto instr = xml::own_attr(n, "instr");
        if (instr && is_toc_instruction(instr.view())) touched = true;
      }
      touched = touched || toc_open();
      return false;
    });
    // Deep nesting of unterminated fields in a hostile file stays bounded.
    if (fields_.size() > 64) fields_.erase(fields_.begin(), fields_.end() - 64);
    return touched;
  }

 private:
  struct Field {
    std::string instruction;
    bool separated = false;
  };

  static bool is_toc_instruction(std::string_view instruction) {
    while (!instruction.empty() && (instruction.front() == ' ' || instruction.front() == '\t'))
      instruction.remove_prefix(1);
    return instruction.size() >= 3 && lower_ascii(instruction.substr(0, 3)) == "toc" &&
           (instruction.size() == 3 || instruction[3] == ' ' || instruction[3] == '\\');
  }

  // Any open field counts, not only the innermost, so a field nested inside a TOC field keeps the
  // paragraph in the TOC.
  bool toc_open() const {
    for (const Field& f : fields_)
      if (is_toc_instruction(f.instruction)) return true;
    return false;
  }

  std::vector<Field> fields_;
};

}  // namespace

std::vector<Role> body_paragraph_roles(const docx::Document& doc) {
  RoleReader reader(doc);
  TocFieldTracker toc;
  std::vector<Role> roles;
  roles.reserve(doc.paragraphs().size());
  for (docx::Element p : doc.paragraphs()) roles.push_back(reader.role_of(p, toc.paragraph_in_toc(p.node())));
  return roles;
}

}  // namespace trv
