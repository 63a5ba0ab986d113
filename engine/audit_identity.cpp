/*
 * Finds identity traces that need no word list: document properties, comment and revision authors,
 * the people part, settings paths and variables, and external file paths in relationships. Parts
 * are read through read_part, which records a failure in the sink's unreadable list and returns an
 * empty tree so the audit goes on. Results go through IdentitySink, which adds findings and also
 * pushes text pieces, so the sensitive words are searched in these values too. A sink for an
 * embedded package relabels its findings as embedded.
 */
#include "engine/audit_identity.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>

#include "docx/error.h"
#include "docx/xml.h"

namespace trv::audit {

using docx::Element;

namespace {

// Custom properties that office suites add by themselves and that name no one.
// Custom properties that office programs set on their own, which name no one: WPS's build,
// template and document ids ("KSO…", "ICV"), Word's template id and final mark.
bool is_suite_property(std::string_view name) {
  // Matching is case-sensitive: any name beginning "KSO", or exactly one of the three listed
  // names.
  constexpr std::string_view kNames[] = {"ICV", "_TemplateID", "_MarkAsFinal"};
  if (name.substr(0, 3) == "KSO") return true;
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// The limit counts Text characters. A longer value keeps its first kMaxValueLength characters plus
// an ellipsis. Pieces always get the full value, so a word past the cut is still found.
Text shortened(std::string_view utf8) {
  Text t = from_utf8(utf8);
  if (t.size() > kMaxValueLength) t = t.substr(0, kMaxValueLength) + T("…");
  return t;
}

// std::isspace on unsigned char trims both ends; an all-space string becomes empty.
std::string trimmed(std::string s) {
  const auto not_space = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), not_space));
  s.erase(std::find_if(s.rbegin(), s.rend(), not_space).base(), s.end());
  return s;
}

// Root of an XML part of the package; empty (with the reason noted) when it cannot be read.
struct PartTree {
  docx::XmlDocPtr xml;
  Element root() const { return xml ? Element(xmlDocGetRootElement(xml.get())) : Element(); }
};

// An entry that is absent or too large yields an empty tree with no note; parse and read errors
// are noted.
PartTree read_part(const docx::ZipReader& package, const std::string& name, const IdentitySink& sink) {
  PartTree tree;
  try {
    if (auto bytes = read_bounded(package, name, kMaxXmlPartBytes)) tree.xml = docx::parse_xml(*bytes, name);
  } catch (const Error& e) {
    sink.unreadable.push_back(name + "：" + e.what());
  }
  return tree;
}

// The part that the package (or the main part) points to with a relationship of this type.
std::string related_part(const docx::ZipReader& package, const std::string& source, std::string_view type,
                         const std::string& fallback) {
  for (const auto& [id, rel] : relationships_of(package, source))
    if (!rel.external && type_is(rel, type)) return rel.target;
  return fallback;
}

// The whole name is compared case-insensitively, so "Normal.dotm" is skipped but
// "C:\t\Normal.dotm" is reported.
bool is_default_template(const std::string& value) {
  std::string lower = value;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "normal" || lower == "normal.dotm" || lower == "normal.dot" || lower == "normal.wpt" ||
         lower == "normal.dotx";
}

AuditCategory path_category(std::string_view value) {
  return is_user_path(value) ? AuditCategory::user_path : AuditCategory::path;
}

}  // namespace

void IdentitySink::add(AuditCategory category, const Text& place, const Text& value, const Text& description,
                       int page) const {
  AuditFinding f;
  // Inside an embedded package every category except picture metadata becomes embedded. The value
  // also serves as the finding's keyword.
  f.category = embedded && category != AuditCategory::picture_metadata ? AuditCategory::embedded : category;
  f.place = place;
  f.page = page;
  f.content = value;
  f.keyword = value;
  f.description = description;
  findings.push_back(std::move(f));
}

void IdentitySink::piece(const Text& place, Text text) const {
  if (!text.empty()) pieces.push_back({place, 0, std::move(text), {}});
}

Text IdentitySink::place(std::string_view what) const { return sub_place(place_prefix, what); }

// Backslashes become slashes and case is folded before the substring tests, so "C:\Users\x\a.dotx"
// becomes "c:/users/x/a.dotx" and matches. A path beginning "users/" without a leading slash does
// not.
bool is_user_path(std::string_view path) {
  std::string lower(path);
  for (char& c : lower) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("/users/") != std::string::npos || lower.find("/documents and settings/") != std::string::npos ||
         lower.find("/home/") != std::string::npos;
}

// Accepts a "file:" scheme in any case, a drive letter with a separator ("C:\" or "C:/"), a UNC
// "\\" prefix, an absolute "/", or a "../" or "..\" start. "http:" links and bare names such as
// "a.docx" are not file paths.
bool is_file_path(std::string_view path) {
  if (path.size() >= 5) {
    std::string scheme(path.substr(0, 5));
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme == "file:") return true;
  }
  if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
      (path[2] == '\\' || path[2] == '/'))
    return true;
  return path.rfind("\\\\", 0) == 0 || path.rfind("/", 0) == 0 || path.rfind("../", 0) == 0 ||
         path.rfind("..\\", 0) == 0;
}

void audit_properties(const docx::ZipReader& package, const IdentitySink& sink) {
  const Text place = sink.place("文档属性");
  // Values empty after trimming are dropped. The finding shows the shortened value, while the
  // piece gets the full trimmed one.
  auto report = [&](AuditCategory category, const char* label, const std::string& raw) {
    const std::string value = trimmed(raw);
    if (value.empty()) return;
    const Text shown = shortened(value);
    sink.add(category, place, shown, T("文档属性「") + T(label) + T("」：") + shown);
    sink.piece(place, from_utf8(value));
  };

  // The fallback name is used when the package relationships name no core-properties part.
  const PartTree core = read_part(
      package, related_part(package, "", "metadata/core-properties", "docProps/core.xml"), sink);
  struct CoreField {
    const char* local;
    const char* ns;
    AuditCategory category;
    const char* label;
  };
  const CoreField core_fields[] = {
      {"creator", kDublinCore, AuditCategory::author, "作者"},
      {"lastModifiedBy", kCoreProperties, AuditCategory::author, "最后修改者"},
      {"title", kDublinCore, AuditCategory::property, "标题"},
      {"subject", kDublinCore, AuditCategory::property, "主题"},
      {"keywords", kCoreProperties, AuditCategory::property, "关键词"},
      {"description", kDublinCore, AuditCategory::property, "备注"},
      {"category", kCoreProperties, AuditCategory::property, "类别"},
  };
  for (const auto& field : core_fields)
    report(field.category, field.label, core.root().child(field.local, field.ns).text_content());

  const PartTree app = read_part(
      package, related_part(package, "", "extended-properties", "docProps/app.xml"), sink);
  report(AuditCategory::company, "单位", app.root().child("Company", kAppProperties).text_content());
  report(AuditCategory::company, "经理", app.root().child("Manager", kAppProperties).text_content());
  report(AuditCategory::path, "超链接基础", app.root().child("HyperlinkBase", kAppProperties).text_content());
  // A default template name is not reported. Any other name counts as a user path when it runs
  // through a user folder.
  const std::string template_name = trimmed(app.root().child("Template", kAppProperties).text_content());
  if (!template_name.empty() && !is_default_template(template_name))
    report(path_category(template_name), "模板", template_name);

  const PartTree custom = read_part(
      package, related_part(package, "", "custom-properties", "docProps/custom.xml"), sink);
  // Suite-set properties are skipped. The piece holds both name and value, so a word in either is
  // found.
  custom.root().for_each_child([&](Element property) {
    if (!property.is("property", kCustomProperties)) return;
    const std::string name = property.attr("name", nullptr).value_or("");
    if (is_suite_property(name)) return;
    const std::string value = trimmed(property.text_content());
    if (value.empty()) return;
    const Text shown = shortened(value);
    sink.add(AuditCategory::property, place, shown, T("自定义属性「") + from_utf8(name) + T("」：") + shown);
    sink.piece(place, from_utf8(name + " " + value));
  });
}

// Comments are grouped by trimmed author, with one finding per author in first-seen order; three
// comments by one author give a single finding with a count of 3. A comment with initials but no
// author is grouped under the empty name, and its initials are shown as the value.
void audit_comment_authors(Element comments_root, const IdentitySink& sink) {
  struct Author {
    std::string initials;
    int count = 0;
  };
  std::map<std::string, Author> authors;
  std::vector<std::string> order;
  comments_root.for_each_child([&](Element c) {
    if (!c.is("comment")) return;
    const std::string author = trimmed(c.attr("author").value_or(""));
    const std::string initials = trimmed(c.attr("initials").value_or(""));
    if (author.empty() && initials.empty()) return;
    // emplace never overwrites, so an author keeps the initials of their first comment.
    auto [it, fresh] = authors.emplace(author, Author{initials, 0});
    if (fresh) order.push_back(author);
    ++it->second.count;
  });
  for (const auto& name : order) {
    const Author& a = authors[name];
    Text description = T("批注作者：") + from_utf8(name);
    if (!a.initials.empty()) description += T("（缩写 ") + from_utf8(a.initials) + T("）");
    description += T("，共") + from_utf8(std::to_string(a.count)) + T("条批注");
    sink.add(AuditCategory::comment, sink.place("批注"), from_utf8(name.empty() ? a.initials : name), description);
  }
}

void audit_revision_authors(const std::vector<Element>& roots, const IdentitySink& sink) {
  std::map<std::string, int> counts;
  std::vector<std::string> order;
  for (Element root : roots)
    root.walk([&](Element e) {
      // Only w-namespace elements carrying a non-empty author count, skipping comment elements,
      // whose authors audit_comment_authors reports. Returning true continues the walk. Counts are
      // per trimmed name across all roots.
      if (e.ns() != docx::kW || e.is("comment")) return true;
      if (!e.has_attr("author")) return true;
      const std::string author = trimmed(e.attr("author").value_or(""));
      if (author.empty()) return true;
      if (counts[author]++ == 0) order.push_back(author);
      return true;
    });
  for (const auto& name : order)
    sink.add(AuditCategory::revision, sink.place("修订"), from_utf8(name),
             T("修订作者：") + from_utf8(name) + T("，共") + from_utf8(std::to_string(counts[name])) + T("处修订"));
}

void audit_people(const docx::ZipReader& package, const std::string& main_part, const IdentitySink& sink) {
  // Without a people relationship from the main part nothing is reported.
  const std::string name = related_part(package, main_part, "people", "");
  if (name.empty()) return;
  const PartTree people = read_part(package, name, sink);
  const Text place = sink.place("用户信息（people.xml）");
  people.root().for_each_child([&](Element person) {
    if (!person.is("person", kW15)) return;
    const std::string author = trimmed(person.attr("author", kW15).value_or(""));
    Element presence = person.child("presenceInfo", kW15);
    const std::string provider = presence.attr("providerId", kW15).value_or("");
    const std::string user = presence.attr("userId", kW15).value_or("");
    Text description = T("用户：") + from_utf8(author);
    if (!user.empty()) description += T("（") + from_utf8(provider.empty() ? user : provider + "：" + user) + T("）");
    // The author is shown, or the user id when the author is empty; the provider prefixes the id
    // only when present.
    sink.add(AuditCategory::people, place, from_utf8(author.empty() ? user : author), description);
    sink.piece(place, from_utf8(author + " " + user));
  });
}

void audit_settings(const docx::ZipReader& package, const std::string& main_part, const IdentitySink& sink) {
  const std::string name = related_part(package, main_part, "settings", "");
  if (name.empty()) return;
  const PartTree settings = read_part(package, name, sink);
  const Element root = settings.root();
  if (!root) return;
  const auto rels = relationships_of(package, name);
  // r:id is resolved through the settings part's own relationships. A missing or unknown id gives
  // an empty string, which report_path then skips.
  auto target_of = [&](Element e) -> std::string {
    const auto id = e.attr("id", docx::kR);
    if (!id) return {};
    auto it = rels.find(*id);
    return it == rels.end() ? std::string() : it->second.target;
  };
  auto report_path = [&](const char* label, const std::string& value) {
    if (value.empty()) return;
    const Text shown = shortened(value);
    sink.add(path_category(value), sink.place("文档设置"), shown, T(label) + shown);
    sink.piece(sink.place("文档设置"), from_utf8(value));
  };
  report_path("附加模板路径：", target_of(root.child("attachedTemplate")));
  Element merge = root.child("mailMerge");
  report_path("邮件合并数据源：", target_of(merge.child("dataSource")));
  report_path("邮件合并数据源：", target_of(merge.child("headerSource")));
  // The connection string and query come from w:val rather than a relationship.
  report_path("邮件合并连接：", merge.child("connectString").val().value_or(""));
  report_path("邮件合并查询：", merge.child("query").val().value_or(""));

  const Text variables = sink.place("文档变量");
  // Document variables only become pieces, so they are reported only when a sensitive word occurs
  // in them.
  root.child("docVars").for_each_child([&](Element var) {
    if (!var.is("docVar")) return;
    sink.piece(variables, from_utf8(var.attr("name").value_or("") + " " + var.attr("val").value_or("")));
  });
}

// Only external targets that look like file paths are reported, so web links pass.
void audit_external_paths(const docx::ZipReader& package, const IdentitySink& sink) {
  const std::string suffix = ".rels";
  for (const auto& entry : package.names()) {
    if (entry.size() < suffix.size() || entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    // "{folder}_rels/{file}.rels" belongs to "{folder}{file}".
    const auto marker = entry.rfind("_rels/");
    if (marker == std::string::npos) continue;
    // "word/_rels/document.xml.rels" gives "word/" plus "document.xml", that is
    // "word/document.xml"; "_rels/.rels" gives "", the package root.
    const std::string source =
        entry.substr(0, marker) + entry.substr(marker + 6, entry.size() - marker - 6 - suffix.size());
    for (const auto& [id, rel] : relationships_of(package, source)) {
      if (!rel.external || !is_file_path(rel.target)) continue;
      // These types are the settings' template and mail-merge paths, which audit_settings reports
      // with their meaning.
      if (type_is(rel, "attachedTemplate") || type_is(rel, "mailMergeSource") || type_is(rel, "mailMergeHeaderSource"))
        continue;  // the settings' own paths are reported with their meaning
      const Text shown = shortened(rel.target);
      sink.add(path_category(rel.target), sink.place("外部链接"), shown,
               T("文件中保存了外部文件路径：") + shown);
    }
  }
}

}  // namespace trv::audit
