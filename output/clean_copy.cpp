/*
 * Writes an anonymised copy of a .docx package. Each cleaning step edits parsed part trees held by
 * Edits or queues byte replacements and part removals. The steps run in one try block, so a part
 * that cannot be parsed becomes a single user-facing error before anything is written. The package
 * is then rewritten once into a temporary file, which is moved to the first free name.
 */
#include "output/clean_copy.h"

#include <atomic>
#include <map>
#include <random>
#include <set>
#include <system_error>

#include "docx/error.h"
#include "docx/package_names.h"
#include "docx/temp_files.h"
#include "docx/xml.h"
#include "docx/zip_archive.h"
#include "engine/audit_package.h"
#include "engine/audit_pictures.h"
#include "output/atomic_file.h"

namespace trv {

namespace fs = std::filesystem;
using docx::Element;
using namespace trv::audit;

namespace {

// The parts of the package that the copy changes, parsed once, serialised at the end.
class Edits {
 public:
  explicit Edits(const docx::ZipReader& package) : package_(package) {}

  // The part's tree for editing; empty when the package has no such part. A part that is
  // not well-formed throws: the copy could not be said to be clean.
  Element open(const std::string& name) {
    // Each part is parsed at most once, and later open calls return the same tree, so edits made
    // to one part by different steps accumulate.
    auto it = trees_.find(name);
    if (it == trees_.end()) {
      auto bytes = package_.read(name);
      if (!bytes) return {};
      it = trees_.emplace(name, docx::parse_xml(*bytes, name)).first;
    }
    return Element(xmlDocGetRootElement(it->second.get()));
  }
  // changed must name a part already opened: replaced() looks its tree up with at(), which throws
  // for any other name.
  void changed(const std::string& name) { changed_.insert(name); }
  void remove(const std::string& name) { removed_.insert(name); }
  void replace(const std::string& name, std::string bytes) { bytes_[name] = std::move(bytes); }

  std::map<std::string, std::string> replaced() const {
    std::map<std::string, std::string> out = bytes_;
    // A part that is both replaced as bytes and marked changed ends up with its serialised tree,
    // because the tree is written over the byte copy.
    for (const auto& name : changed_) out[name] = docx::serialize_xml(trees_.at(name).get());
    return out;
  }
  const std::set<std::string>& removed() const { return removed_; }

 private:
  const docx::ZipReader& package_;
  std::map<std::string, docx::XmlDocPtr> trees_;
  std::set<std::string> changed_;
  std::set<std::string> removed_;
  std::map<std::string, std::string> bytes_;
};

std::string related(const docx::ZipReader& package, const std::string& source, std::string_view type,
                    const std::string& fallback) {
  // The first internal relationship of the type wins, and the given fallback name is used when
  // none matches. An empty source means the package-level relationships.
  for (const auto& [id, rel] : relationships_of(package, source))
    if (!rel.external && type_is(rel, type)) return rel.target;
  return fallback;
}

void empty_text(Element e, bool& changed) {
  // A null or already empty element leaves `changed` untouched, so a part with nothing to clear is
  // not serialised again.
  if (!e || e.text_content().empty()) return;
  xmlNodeSetContent(e.node(), reinterpret_cast<const xmlChar*>(""));
  changed = true;
}

void clean_properties(const docx::ZipReader& package, Edits& edits) {
  const std::string core = related(package, "", "metadata/core-properties", "docProps/core.xml");
  if (Element root = edits.open(core)) {
    bool changed = false;
    for (const char* local : {"creator", "title", "subject", "description"}) empty_text(root.child(local, kDublinCore), changed);
    for (const char* local : {"lastModifiedBy", "keywords", "category"}) empty_text(root.child(local, kCoreProperties), changed);
    if (changed) edits.changed(core);
  }
  const std::string app = related(package, "", "extended-properties", "docProps/app.xml");
  if (Element root = edits.open(app)) {
    bool changed = false;
    for (const char* local : {"Company", "Manager", "Template", "HyperlinkBase"}) empty_text(root.child(local, kAppProperties), changed);
    if (changed) edits.changed(app);
  }
  const std::string custom = related(package, "", "custom-properties", "docProps/custom.xml");
  if (Element root = edits.open(custom)) {
    bool changed = false;
    // Every custom property is dropped, whatever it holds.
    for (Element property : root.children("property", kCustomProperties)) {
      xmlUnlinkNode(property.node());
      xmlFreeNode(property.node());
      changed = true;
    }
    if (changed) edits.changed(custom);
  }
}

// Every w:author (tracked changes, comments) and comment w:initials of the WordprocessingML
// parts becomes the neutral name.
void neutralise_authors(const docx::ZipReader& package, Edits& edits) {
  for (const auto& name : package.names()) {
    // Only XML parts under word/ are considered, and relationship parts are excluded.
    if (name.rfind("word/", 0) != 0 || name.size() < 4 || name.compare(name.size() - 4, 4, ".xml") != 0) continue;
    if (name.find("/_rels/") != std::string::npos) continue;
    // Only parts that can hold an author are parsed; the test is on the bytes, cheaply.
    const auto bytes = package.read(name);
    // A part whose bytes contain neither attribute text is skipped without being parsed.
    if (!bytes || (bytes->find("author=") == std::string::npos && bytes->find("initials=") == std::string::npos))
      continue;
    Element root = edits.open(name);
    bool changed = false;
    // The attribute is set in the WordprocessingML namespace found in scope at the element, and
    // its value becomes kNeutralAuthor. Initials are replaced only on w:comment elements.
    auto neutral = [&](Element e, const char* attribute) {
      if (!e.has_attr(attribute)) return;
      xmlSetNsProp(e.node(), xmlSearchNsByHref(e.node()->doc, e.node(), BAD_CAST docx::kW), BAD_CAST attribute,
                   BAD_CAST kNeutralAuthor);
      changed = true;
    };
    auto visit = [&](Element e) {
      if (e.ns() != docx::kW) return true;
      neutral(e, "author");
      if (e.is("comment")) neutral(e, "initials");
      return true;
    };
    // walk never calls the visitor on the element it starts from (all_runs relies on this), so the
    // root is visited by hand first.
    visit(root);
    root.walk(visit);
    if (changed) edits.changed(name);
  }
}

void remove_people(const std::string& main_part, Edits& edits) {
  const auto rels_name = docx::rels_name_of(main_part);
  Element rels = edits.open(rels_name);
  bool changed = false;
  for (Element rel : rels.children("Relationship", docx::kRel)) {
    // A Relationship that holds only the type is built so that type_is can test the raw element.
    Relationship r;
    r.type = rel.attr("Type", nullptr).value_or("");
    if (!type_is(r, "people") || rel.attr("TargetMode", nullptr).value_or("") == "External") continue;
    // The target is resolved against the main part and queued for removal. Its relationship and
    // any content-type override for "/" plus the part name are then unlinked.
    const std::string part = resolve_part(main_part, rel.attr("Target", nullptr).value_or(""));
    edits.remove(part);
    xmlUnlinkNode(rel.node());
    xmlFreeNode(rel.node());
    changed = true;
    if (Element types = edits.open("[Content_Types].xml")) {
      for (Element o : types.children("Override", kContentTypes))
        if (o.attr("PartName", nullptr).value_or("") == "/" + part) {
          xmlUnlinkNode(o.node());
          xmlFreeNode(o.node());
          edits.changed("[Content_Types].xml");
        }
    }
  }
  if (changed) edits.changed(rels_name);
}

std::vector<std::string> strip_pictures(const docx::ZipReader& package, Edits& edits) {
  std::vector<std::string> notes;
  int seen = 0;
  for (const auto& name : package.names()) {
    // seen counts every picture name, so pictures beyond kMaxPictures are skipped without a note.
    if (!is_picture_name(name) || ++seen > kMaxPictures) continue;
    const auto bytes = read_bounded(package, name, kMaxPictureBytes);
    // A picture larger than kMaxPictureBytes yields no bytes. It is kept as it is and reported.
    if (!bytes) {
      notes.push_back(name + "：图片过大，未清除其元数据");
      continue;
    }
    auto stripped = strip_picture_metadata(*bytes);
    // The picture counts as changed only when stripping succeeded and altered the bytes. The
    // result, or else the original, is read again, and any tag left in it is reported.
    const bool changed = stripped && *stripped != *bytes;
    if (!read_picture_metadata(changed ? *stripped : *bytes).tags.empty())
      notes.push_back(name + "：图片中的元数据未能完全清除");
    if (!changed) continue;
    edits.replace(name, std::move(*stripped));
  }
  return notes;
}

std::string main_part_of(const docx::ZipReader& package) {
  for (const auto& [id, rel] : relationships_of(package, ""))
    if (!rel.external && type_is(rel, "officeDocument") && package.contains(rel.target)) return rel.target;
  return "word/document.xml";
}

// A temporary name in the output folder, registered so that a program that must end at once
// removes it; removed unless it was given its final name.
fs::path temporary_name(const fs::path& folder) {
  // A random number and the process-wide counter keep the names distinct across calls and threads
  // writing to one folder.
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  return folder / fs::u8path(".清理版." + std::to_string(random()) + "-" + std::to_string(counter++) + ".tmp");
}

}  // namespace

// The stem keeps the base name: "thesis.docx" gives "thesis_清理版.docx".
std::string clean_copy_name(const fs::path& user_file) { return user_file.stem().u8string() + "_清理版.docx"; }

CleanCopy write_clean_copy(const fs::path& docx_path, const fs::path& output_dir, const fs::path& user_file) {
  const docx::ZipReader package(docx_path);
  Edits edits(package);
  CleanCopy out;
  try {
    // All cleaning happens in memory on `edits`. An Error from reading a part is rethrown with the
    // user message, and the original text is kept as the detail.
    clean_properties(package, edits);
    neutralise_authors(package, edits);
    remove_people(main_part_of(package), edits);
    out.notes = strip_pictures(package, edits);
  } catch (const Error& e) {
    throw Error("无法生成清理版：文档中有部分无法读取", e.what());
  }

  // TempPath removes the file unless release() is reached, so a throw while writing or moving
  // leaves nothing behind. release() after the move keeps the final file.
  TempPath temp(temporary_name(output_dir));
  docx::write_archive(package, edits.replaced(), temp.path(), edits.removed());
  // A file that holds the name already, or takes it meanwhile, is left alone: "(2)", "(3)" … follow.
  const std::string name = clean_copy_name(user_file);
  out.path = move_to_new_name(
      temp.path(), output_dir, [&](int n) { return numbered_file_name(name, n); }, "无法写入清理版：");
  temp.release();
  return out;
}

}  // namespace trv
