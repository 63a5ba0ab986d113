/*
 * Reads the relationships of one package part into a map keyed by Id. Internal targets are
 * resolved to part names relative to the source part's folder. read_bounded reads an entry only
 * when the zip directory records a size within the limit. relationships_of builds on both, and
 * swallows read and parse errors so that callers get an empty or partial map instead of an
 * exception.
 */
#include "engine/audit_package.h"

#include <vector>

#include "docx/error.h"
#include "docx/package_names.h"
#include "docx/xml.h"

namespace trv::audit {

using docx::Element;

using docx::rels_name_of;

// The folder is everything up to and including the last slash, so "word/document.xml" with
// "media/a.png" joins "word/" and the target; a part name without a slash joins from an empty
// base.
std::string resolve_part(const std::string& source_part, const std::string& target) {
  const auto slash = source_part.rfind('/');
  return docx::join_part_name(slash == std::string::npos ? std::string() : source_part.substr(0, slash + 1), target);
}

// A slash must sit just before the suffix, with at least one character before that: ".../image"
// matches "image", ".../relimage" does not, and a type equal to the suffix is refused.
bool type_is(const Relationship& rel, std::string_view suffix) {
  const std::string_view type = rel.type;
  return type.size() > suffix.size() && type.substr(type.size() - suffix.size()) == suffix &&
         type[type.size() - suffix.size() - 1] == '/';
}

std::optional<std::string> read_bounded(const docx::ZipReader& package, const std::string& name,
                                        std::size_t limit) {
  const auto index = package.index_of(name);
  if (!index) return std::nullopt;
  zip_stat_t st;
  zip_stat_init(&st);
  // The size comes from the zip directory before any byte is read; an entry whose size is not
  // recorded is refused like an oversized one.
  if (zip_stat_index(package.handle(), *index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > limit)
    return std::nullopt;
  return package.read(name);
}

std::map<std::string, Relationship> relationships_of(const docx::ZipReader& package, const std::string& part_name) {
  std::map<std::string, Relationship> out;
  try {
    const auto bytes = read_bounded(package, rels_name_of(part_name), kMaxXmlPartBytes);
    if (!bytes) return out;
    const docx::XmlDocPtr xml = docx::parse_xml(*bytes, rels_name_of(part_name));
    Element(xmlDocGetRootElement(xml.get())).for_each_child([&](Element rel) {
      if (!rel.is("Relationship", docx::kRel)) return;
      const auto id = rel.attr("Id", nullptr);
      const auto target = rel.attr("Target", nullptr);
      // Entries lacking an Id or a Target are skipped; for a repeated Id the first entry stays,
      // since emplace does not overwrite.
      if (!id || !target) return;
      Relationship r;
      r.type = rel.attr("Type", nullptr).value_or("");
      r.external = rel.attr("TargetMode", nullptr).value_or("") == "External";
      // External targets stay as written, URLs or file paths alike; internal ones become part
      // names.
      r.target = r.external ? *target : resolve_part(part_name, *target);
      out.emplace(*id, std::move(r));
    });
  } catch (const Error&) {
    // Unreadable relationships hide nothing the audit could still reach; the part is read without them.
  }
  return out;
}

}  // namespace trv::audit
