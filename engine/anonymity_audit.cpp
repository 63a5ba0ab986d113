/*
 * Runs the anonymity audit over an open document. Every stage writes into one Gathered state: text
 * pieces for the word search, identity findings and unreadable notes. The stages run in order: the
 * body through a StoryWalker with pages from the page maps, then headers and footers, notes and
 * comments, the glossary and custom XML parts. After them come settings, properties, people,
 * external paths, the revision authors of every walked story, pictures and embedded packages. The
 * stop test is polled between stages. A failing part only adds an unreadable note. At the end each
 * piece is searched for each sensitive word, and those hits come before the harvested and identity
 * findings.
 */
#include "engine/anonymity_audit.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

#include "docx/error.h"
#include "engine/audit_identity.h"
#include "engine/audit_package.h"
#include "engine/audit_pictures.h"
#include "engine/audit_stories.h"

namespace trv {

using docx::Element;
using namespace trv::audit;

namespace {

// State shared by every stage. revision_roots gathers the root of each story walked for the final
// revision-author pass. The two budgets count across the whole audit, nested packages included.
struct Gathered {
  StoryHarvest harvest;
  std::vector<AuditFinding> identity;
  std::vector<Element> revision_roots;
  int embedded_budget = kMaxEmbeddedPackages;
  std::size_t picture_bytes_left = kMaxPictureBytesInAll;
  // Each sink writes into the same identity, pieces and unreadable lists. The prefix and the
  // embedded flag only change how places and categories are labelled.
  IdentitySink sink(Text prefix = {}, bool embedded = false) {
    return IdentitySink{identity, harvest.pieces, harvest.unreadable, std::move(prefix), embedded};
  }
};

// Text after the last dot, lowercased: "word/a.DOCX" gives "docx", "README" gives an empty string.
std::string lower_extension(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

bool is_office_package_name(const std::string& name) {
  static const std::set<std::string> kinds = {"docx", "docm", "dotx", "dotm", "xlsx", "xlsm", "xltx",
                                              "xltm", "pptx", "pptm", "ppsx", "potx"};
  return kinds.count(lower_extension(name)) != 0;
}

// "word/embeddings/x.xlsx" gives "x.xlsx"; a name without a slash is returned whole.
std::string file_part_of(const std::string& entry) {
  const auto slash = entry.rfind('/');
  return slash == std::string::npos ? entry : entry.substr(slash + 1);
}

// Stops after kMaxPictures pictures. Each read is capped by the smaller of the per-picture limit
// and the shared remainder, so once the remainder is spent later pictures are refused with a note.
// Every tag becomes both a finding and a text piece, so sensitive words are also searched in
// picture metadata.
void audit_pictures(const docx::ZipReader& package, const Text& prefix, Gathered& g) {
  int seen = 0;
  for (const auto& entry : package.names()) {
    if (!is_picture_name(entry)) continue;
    if (++seen > kMaxPictures) break;
    const Text place = sub_place(prefix, "图片元数据（" + entry + "）");
    try {
      const auto bytes = read_bounded(package, entry, std::min(kMaxPictureBytes, g.picture_bytes_left));
      if (!bytes) {
        g.harvest.unreadable.push_back(entry + "：图片过大，未读取其元数据");
        continue;
      }
      g.picture_bytes_left -= bytes->size();
      const PictureMetadata meta = read_picture_metadata(*bytes);
      if (!meta.error.empty()) g.harvest.unreadable.push_back(entry + "：" + meta.error);
      for (const auto& tag : meta.tags) {
        const Text value = from_utf8(tag.value);
        g.sink().add(AuditCategory::picture_metadata, place, value,
                     T("图片「") + from_utf8(tag.label) + T("」：") + value);
        g.harvest.pieces.push_back({place, 0, value, {}});
      }
    } catch (const Error& e) {
      g.harvest.unreadable.push_back(entry + "：" + e.what());
    }
  }
}

// Properties, authors, texts and pictures of an Office package embedded in the checked one,
// and of those embedded in it, down to the depth limit.
void audit_embedded(const docx::ZipReader& package, const Text& prefix, int depth, Gathered& g) {
  // The embedded file's name is added as a piece even when the package is not opened. depth starts
  // at 1, so at kMaxEmbeddingDepth a package's entries are listed but not opened.
  for (const auto& entry : package.names()) {
    if (!is_office_package_name(entry)) continue;
    const Text place = sub_place(prefix, "内嵌对象（" + file_part_of(entry) + "）");
    g.harvest.pieces.push_back({place, 0, from_utf8(file_part_of(entry)), {}});
    if (depth >= kMaxEmbeddingDepth || g.embedded_budget <= 0) {
      g.harvest.unreadable.push_back(entry + "：内嵌层数或数量过多，未再深入");
      continue;
    }
    // The budget is spent before reading, so an embedded package that fails to open still uses
    // one.
    --g.embedded_budget;
    try {
      auto bytes = read_bounded(package, entry, kMaxEmbeddedBytes);
      if (!bytes) {
        g.harvest.unreadable.push_back(entry + "：内嵌文档过大，未读取");
        continue;
      }
      const docx::ZipReader inner(std::move(*bytes), entry);
      const IdentitySink sink = g.sink(place, true);
      audit_properties(inner, sink);
      // Every XML part's text for the words, and the tracked-change authors of its stories.
      std::vector<docx::XmlDocPtr> trees;
      std::vector<Element> roots;
      Text text;
      for (const auto& name : inner.names()) {
        // Properties are audited by audit_properties and the content types hold no text.
        // rfind(..., 0) == 0 is a prefix test.
        if (lower_extension(name) != "xml" || name.rfind("docProps/", 0) == 0 || name == "[Content_Types].xml")
          continue;
        const auto part = read_bounded(inner, name, kMaxXmlPartBytes);
        if (!part) continue;
        trees.push_back(docx::parse_xml(*part, name));
        Element root(xmlDocGetRootElement(trees.back().get()));
        roots.push_back(root);
        // Direct non-blank text children of each element are joined with spaces into one piece for
        // the whole package.
        root.walk([&](Element e) {
          for (xmlNode* n = e.node()->children; n; n = n->next)
            if (n->type == XML_TEXT_NODE && n->content && n->content[0] && !xmlIsBlankNode(n)) {
              if (!text.empty()) text.push_back(U' ');
              append_utf8(text, reinterpret_cast<const char*>(n->content));
            }
          return true;
        });
      }
      if (!text.empty()) g.harvest.pieces.push_back({place, 0, std::move(text), {}});
      audit_revision_authors(roots, sink);
      audit_pictures(inner, place, g);
      // The recursion shares g, so the embedding and picture budgets hold across every level.
      audit_embedded(inner, place, depth + 1, g);
    } catch (const Error& e) {
      g.harvest.unreadable.push_back(entry + "：" + e.what());
    }
  }
}

// Any type other than "first" or "even" is labelled as the default kind; the caller passes
// "default" when the attribute is missing.
const char* reference_kind(const std::string& type) {
  if (type == "first") return "首页";
  if (type == "even") return "偶数页";
  return "默认";
}

// Headers and footers of every section and type, each part once (at its first reference),
// then those that no section uses.
void audit_headers_footers(const docx::Document& doc, const std::map<std::string, Relationship>& main_rels,
                           const std::function<void(const std::string&, const Text&)>& walk_part) {
  // done is keyed by target, so a part used by several sections is walked once, labelled with its
  // first section. The loop below then walks header and footer relationships that no section
  // references.
  std::set<std::string> done;
  int section = 0;
  for (Element sect : doc.sections()) {
    ++section;
    sect.for_each_child([&](Element ref) {
      const bool header = ref.is("headerReference");
      if (!header && !ref.is("footerReference")) return;
      auto rel = main_rels.find(ref.attr("id", docx::kR).value_or(""));
      // References with an unknown id or an external target are skipped.
      if (rel == main_rels.end() || rel->second.external || !done.insert(rel->second.target).second) return;
      const std::string place = std::string(header ? "页眉" : "页脚") + "（第" + std::to_string(section) + "节，" +
                                reference_kind(ref.attr("type").value_or("default")) + "）";
      walk_part(rel->second.target, from_utf8(place));
    });
  }
  for (const auto& [id, rel] : main_rels) {
    const bool header = type_is(rel, "header");
    if ((!header && !type_is(rel, "footer")) || rel.external || !done.insert(rel.target).second) continue;
    walk_part(rel.target, from_utf8(std::string(header ? "页眉" : "页脚") + "（未使用：" + file_part_of(rel.target) + "）"));
  }
}

}  // namespace

AuditResult run_anonymity_audit(const docx::Document& doc, const AuditOptions& options) {
  Gathered g;
  const docx::ZipReader& package = doc.package();
  const std::string& main_part = doc.main_part_name();
  const auto main_rels = relationships_of(package, main_part);
  auto stopped = [&] { return options.should_stop && options.should_stop(); };

  // White unless the background colour has exactly six characters; "ffff00" becomes "FFFF00",
  // while "auto" keeps white. Every walker gets the same colour.
  std::string page_colour = "FFFFFF";
  const Element main_root = doc.part(main_part);
  if (auto colour = main_root.child("background").attr("color"); colour && colour->size() == 6) {
    page_colour = *colour;
    for (char& c : page_colour) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }

  if (!options.file_name.empty()) g.harvest.pieces.push_back({T("文件名"), 0, from_utf8(options.file_name), {}});

  // The body: what its check reads is left out; everything hidden around it is collected.
  StoryWalker body(package, main_part, &doc, g.harvest);
  body.set_page_colour(page_colour);
  // Paragraphs and tables are counted separately, and each count is the key into its own page map.
  // A missing key gives page 0.
  int paragraph_index = 0, table_index = 0, page = 0;
  auto lookup = [](const PageMap& map, int key) {
    auto it = map.find(key);
    return it == map.end() ? 0 : it->second;
  };
  doc.body().for_each_child([&](Element e) {
    if (e.is("p")) page = lookup(options.page_map, paragraph_index++);
    else if (e.is("tbl")) page = lookup(options.table_pages, table_index++);
    // Other children (content controls, tracked-change wrappers) take the page before them.
    body.walk_element(e, {}, page, true);
  });
  // Added so revision authors in the body are counted in the final pass.
  g.revision_roots.push_back(main_root);

  // A part with no root is skipped silently. A read or walk error becomes an unreadable note
  // labelled with the place, and only a successful walk adds the root to revision_roots.
  auto walk_part = [&](const std::string& name, const Text& place) {
    try {
      const Element root = doc.part(name);
      if (!root) return;
      StoryWalker walker(package, name, &doc, g.harvest);
      walker.set_page_colour(page_colour);
      walker.walk(root, place, 0, false);
      g.revision_roots.push_back(root);
    } catch (const Error& e) {
      g.harvest.unreadable.push_back(to_utf8(place) + "：" + e.what());
    }
  };
  if (!stopped()) audit_headers_footers(doc, main_rels, walk_part);

  // Notes and comments, numbered as the reader sees them, on the page of their first reference.
  auto walk_items = [&](std::string_view rel_type, const char* item, const char* label,
                        const std::map<std::string, int>& pages, bool notes) {
    for (const auto& [id, rel] : main_rels) {
      if (rel.external || !type_is(rel, rel_type)) continue;
      try {
        const Element root = doc.part(rel.target);
        if (!root) continue;
        // The root is recorded before walking, so its revision authors count even if the walk
        // throws later.
        g.revision_roots.push_back(root);
        StoryWalker walker(package, rel.target, &doc, g.harvest);
        walker.set_page_colour(page_colour);
        int n = 0;
        root.for_each_child([&](Element note) {
          if (!note.is(item)) return;
          const std::string type = note.attr("type").value_or("normal");
          if (notes && type != "normal") return;  // separators
          const std::string note_id = note.attr("id").value_or("");
          walker.walk(note, from_utf8(std::string(label) + " " + std::to_string(++n)), (pages.count(note_id) ? pages.at(note_id) : 0),
                      false);
        });
        // Only the comments part lists comment authors.
        if (!notes) audit_comment_authors(root, g.sink());
      } catch (const Error& e) {
        g.harvest.unreadable.push_back(rel.target + "：" + e.what());
      }
    }
  };
  if (!stopped()) {
    walk_items("footnotes", "footnote", "脚注", g.harvest.footnote_pages, true);
    walk_items("endnotes", "endnote", "尾注", g.harvest.endnote_pages, true);
    walk_items("comments", "comment", "批注", g.harvest.comment_pages, false);
  }

  // The glossary document (building blocks) is a document of its own inside the package.
  for (const auto& [id, rel] : main_rels)
    if (!rel.external && type_is(rel, "glossaryDocument") && !stopped()) walk_part(rel.target, T("构建基块"));

  // Custom XML parts: every text and attribute value.
  for (const auto& entry : package.names()) {
    // The prefix test matches "customXml/itemProps1.xml" as well as "customXml/item1.xml".
    if (entry.rfind("customXml/item", 0) != 0 || lower_extension(entry) != "xml") continue;
    try {
      const auto bytes = read_bounded(package, entry, kMaxXmlPartBytes);
      if (!bytes) continue;
      const docx::XmlDocPtr xml = docx::parse_xml(*bytes, entry);
      Text text;
      auto add = [&](const std::string& s) {
        if (s.empty()) return;
        if (!text.empty()) text.push_back(U' ');
        append_utf8(text, s);
      };
      Element root(xmlDocGetRootElement(xml.get()));
      // Each element's attribute values and its direct non-blank text or CDATA children are joined
      // by spaces, giving one piece per custom XML part.
      auto take = [&](Element e) {
        for (xmlAttr* a = e.node()->properties; a; a = a->next)
          if (a->children && a->children->content) add(reinterpret_cast<const char*>(a->children->content));
        for (xmlNode* n = e.node()->children; n; n = n->next)
          if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content && !xmlIsBlankNode(n))
            add(reinterpret_cast<const char*>(n->content));
        return true;
      };
      take(root);
      root.walk(take);
      if (!text.empty()) g.harvest.pieces.push_back({from_utf8("自定义XML（" + entry + "）"), 0, std::move(text), {}});
    } catch (const Error& e) {
      g.harvest.unreadable.push_back(entry + "：" + e.what());
    }
  }

  const IdentitySink sink = g.sink();
  if (!stopped()) {
    audit_settings(package, main_part, sink);
    audit_properties(package, sink);
    audit_people(package, main_part, sink);
    audit_external_paths(package, sink);
    // Runs over every root gathered so far: the body, walked headers and footers, notes, comments
    // and the glossary.
    audit_revision_authors(g.revision_roots, sink);
  }
  if (!stopped()) audit_pictures(package, {}, g);
  if (!stopped()) audit_embedded(package, {}, 1, g);

  AuditResult result;
  static const Text kOpen = T("发现敏感词：「"), kClose = T("」");
  for (const TextPiece& piece : g.harvest.pieces)
    for (const Text& word : options.sensitive_words) {
      // An empty word is skipped: find("") matches at every position, so one piece would yield a
      // hit per character.
      if (word.empty()) continue;
      // The next search starts after the match, so hits never overlap: the word "aa" in "aaa"
      // yields one finding, at 0.
      for (std::size_t pos = piece.text.find(word); pos != Text::npos; pos = piece.text.find(word, pos + word.size())) {
        AuditFinding f;
        f.category = AuditCategory::sensitive_word;
        f.place = piece.place;
        f.page = piece.page;
        f.content = extract_context(piece.text, word, static_cast<long long>(pos));
        f.description = kOpen + word + kClose;
        f.keyword = word;
        f.paragraph = piece.paragraph;
        result.findings.push_back(std::move(f));
      }
    }
  // Harvested findings follow the word hits, then the identity findings, keeping the order the
  // header promises.
  for (auto& f : g.harvest.findings) result.findings.push_back(std::move(f));
  for (auto& f : g.identity) result.findings.push_back(std::move(f));
  result.unreadable = std::move(g.harvest.unreadable);
  return result;
}

}  // namespace trv
