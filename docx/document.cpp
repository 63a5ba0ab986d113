#include "docx/document.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#endif

#include "docx/error.h"
#include "docx/package_names.h"
#include "docx/strict_names.h"
#include "docx/temp_files.h"

namespace trv::docx {

namespace {

constexpr const char* kOfficeDocumentRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr const char* kStylesRelSuffix = "/styles";
constexpr const char* kExtendedPropertiesRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";

std::string folder_of(const std::string& part) {
  auto slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// Parts whose names mark them as XML: the .xml parts and the relationships parts.
bool is_xml_part_name(const std::string& name) {
  auto ends_with = [&](std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(name[name.size() - suffix.size() + i])) != suffix[i]) return false;
    return true;
  };
  return ends_with(".xml") || ends_with(".rels");
}

bool is_true_flag(const std::optional<std::string>& v) {
  return v && (*v == "1" || *v == "true" || *v == "on");
}

// A part's new text on its way into the package: a fresh file beside the package being
// written, removed when done with (registered, so that a program that must end at once removes
// it too).
class PartFile {
 public:
  PartFile(const std::filesystem::path& package, std::size_t index) {
    static std::atomic<unsigned> counter{0};
    const std::string stem = "." + package.filename().u8string() + ".part" + std::to_string(index) + "." +
                             std::to_string(counter++) + "-";
    std::random_device random;
    for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
      path_.emplace(package.parent_path() / std::filesystem::u8path(stem + std::to_string(random()) + ".tmp"));
      file_.reset(open_new(path_->path()));
      if (!file_) path_->release();  // not made here: nothing of ours to remove
    }
    if (!file_) throw Error("无法写入文件：" + package.u8string(), "无法在其所在文件夹中创建临时文件");
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  std::FILE* file() const { return file_.get(); }
  const std::filesystem::path& path() const { return path_->path(); }
  void close() {
    if (std::fclose(file_.release()) != 0) throw Error("无法写出文档：磁盘已满或没有写入权限");
  }

 private:
  // Opens `p` for writing only when no file of that name exists.
  static std::FILE* open_new(const std::filesystem::path& p) {
#ifdef _WIN32
    const int fd = _wopen(p.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* f = _fdopen(fd, "wb");
    if (!f) _close(fd);
    return f;
#else
    return std::fopen(p.c_str(), "wbx");
#endif
  }
  struct FileClose {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
  };
  std::optional<TempPath> path_;  // declared before file_: the file is closed before it is removed
  std::unique_ptr<std::FILE, FileClose> file_;
};

}  // namespace

Document::Document(const std::filesystem::path& path) : path_(path) {
  zip_ = std::make_unique<ZipReader>(path);

  // The main part is the package's officeDocument relationship; word/document.xml otherwise.
  if (auto rels = zip_->read("_rels/.rels")) {
    try {
      XmlDocPtr xml = parse_xml(*rels, "_rels/.rels");
      Element(xmlDocGetRootElement(xml.get())).for_each_child([&](Element rel) {
        if (main_name_.empty() && rel.is("Relationship", kRel) &&
            rel.attr("Type", nullptr).value_or("") == kOfficeDocumentRel)
          main_name_ = join_part_name("", rel.attr("Target", nullptr).value_or(""));
        if (rel.is("Relationship", kRel) && rel.attr("Type", nullptr).value_or("") == kExtendedPropertiesRel)
          app_name_ = join_part_name("", rel.attr("Target", nullptr).value_or(""));
      });
    } catch (const Error&) {
      // A broken package relationship part is not fatal when the main part is where it usually is.
    }
  }
  if (main_name_.empty() || !zip_->contains(main_name_)) main_name_ = "word/document.xml";
  auto main_bytes = zip_->read(main_name_);
  if (!main_bytes)
    throw Error("文件不是有效的 Word 文档（.docx）：缺少正文部分 word/document.xml");
  main_ = parse_xml(*main_bytes, main_name_, &strict_);
  main_bytes.reset();

  Element root(xmlDocGetRootElement(main_.get()));
  if (!root.is("document")) throw Error("文件不是有效的 Word 文档（.docx）：正文部分的根元素不是 w:document");
  body_ = root.child("body");

  // Relationships of the main part: headers, footers, styles.
  const std::string folder = folder_of(main_name_);
  if (auto rels = zip_->read(rels_name_of(main_name_))) {
    XmlDocPtr xml = parse_xml(*rels, rels_name_of(main_name_));
    Element(xmlDocGetRootElement(xml.get())).for_each_child([&](Element rel) {
      if (!rel.is("Relationship", kRel)) return;
      if (rel.attr("TargetMode", nullptr).value_or("") == "External") return;
      const auto id = rel.attr("Id", nullptr);
      const auto target = rel.attr("Target", nullptr);
      if (!id || !target) return;
      const std::string part = join_part_name(folder, *target);
      main_rels_[*id] = part;
      const std::string type = rel.attr("Type", nullptr).value_or("");
      const auto slash = type.rfind('/');
      main_rel_types_.emplace(slash == std::string::npos ? type : type.substr(slash + 1), part);
      if (styles_name_.empty() && type.size() >= std::strlen(kStylesRelSuffix) &&
          type.compare(type.size() - std::strlen(kStylesRelSuffix), std::string::npos, kStylesRelSuffix) == 0)
        styles_name_ = part;
    });
  }
  if (styles_name_.empty()) styles_name_ = folder + "styles.xml";
  if (auto styles = zip_->read(styles_name_)) {
    try {
      styles_ = parse_xml(*styles, styles_name_);
    } catch (const Error&) {
      // An unreadable styles part means no style sets anything; the document is still checked.
    }
  }

  if (styles_) {
    Element(xmlDocGetRootElement(styles_.get())).for_each_child([&](Element s) {
      if (!s.is("style")) return;
      if (auto id = s.attr("styleId")) styles_by_id_.emplace(*id, s);
      // The last paragraph style marked default wins, as in Word.
      if (s.attr("type").value_or("") == "paragraph" && is_true_flag(s.attr("default")))
        default_paragraph_style_ = s;
    });
  }
  build_view();
}

void Document::build_view() {
  if (!body_) return;
  Element final_section;
  body_.for_each_child([&](Element e) {
    if (e.is("p")) paragraphs_.push_back(e);
    else if (e.is("tbl")) tables_.push_back(make_table(e));
    else if (e.is("sectPr")) final_section = e;
  });
  // One walk for the sections held in paragraph properties and for the inline pictures.
  body_.walk([&](Element e) {
    if (e.is("sectPr")) {
      if (e.parent().is("pPr")) sections_.push_back(e);
      return false;
    }
    if (e.is("inline", kWP)) {
      inline_pictures_.push_back(e);
      return false;
    }
    return true;
  });
  if (final_section) sections_.push_back(final_section);
}

const std::vector<Text>& Document::paragraph_texts() const {
  if (!paragraph_texts_) {
    auto texts = std::make_unique<std::vector<Text>>();
    texts->reserve(paragraphs_.size());
    for (Element p : paragraphs_) texts->push_back(paragraph_text(p));
    paragraph_texts_ = std::move(texts);
  }
  return *paragraph_texts_;
}

Element Document::style(std::string_view id) const {
  auto it = styles_by_id_.find(std::string(id));
  return it == styles_by_id_.end() ? Element() : it->second;
}

Element Document::styles_root() const {
  return styles_ ? Element(xmlDocGetRootElement(styles_.get())) : Element();
}

Element Document::header_footer(std::string_view rel_id) const {
  auto rel = main_rels_.find(std::string(rel_id));
  if (rel == main_rels_.end()) return {};
  return part(rel->second);
}

Element Document::part(const std::string& name) const {
  if (name == main_name_) return Element(xmlDocGetRootElement(main_.get()));
  if (styles_ && name == styles_name_) return styles_root();
  auto cached = other_parts_.find(name);
  if (cached == other_parts_.end()) {
    auto bytes = zip_->read(name);
    if (!bytes) return {};
    auto part = std::make_unique<Part>();
    part->name = name;
    part->xml = parse_xml(*bytes, name);
    cached = other_parts_.emplace(name, std::move(part)).first;
  }
  return Element(xmlDocGetRootElement(cached->second->xml.get()));
}

std::optional<std::string> Document::related_part(std::string_view type) const {
  auto it = main_rel_types_.find(std::string(type));
  if (it == main_rel_types_.end()) return std::nullopt;
  return zip_->read(it->second);
}

Element Document::related_root(std::string_view type) const {
  auto it = main_rel_types_.find(std::string(type));
  return it == main_rel_types_.end() ? Element() : part(it->second);
}

std::optional<std::string> Document::app_properties() const { return zip_->read(app_name_); }

void Document::mark_changed(Element e) {
  if (!e) return;
  xmlDoc* doc = e.node()->doc;
  std::string name;
  if (doc == main_.get()) name = main_name_;
  else if (doc == styles_.get()) name = styles_name_;
  else
    for (const auto& [part_name, part] : other_parts_)
      if (part->xml.get() == doc) name = part_name;
  if (name.empty()) return;
  for (const auto& n : changed_)
    if (n == name) return;
  changed_.push_back(name);
}

void Document::save(const std::filesystem::path& target) const {
  // Each changed part is written out to a file beside the target, from which the archive takes
  // it: a large part's text is never held in memory beside its tree.
  std::vector<std::unique_ptr<PartFile>> files;
  std::map<std::string, std::filesystem::path> replaced;
  auto write_part = [&](const std::string& name, xmlDoc* doc) {
    files.push_back(std::make_unique<PartFile>(target, files.size()));
    serialize_xml_to(doc, files.back()->file());
    files.back()->close();
    replaced[name] = files.back()->path();
  };
  for (const auto& name : changed_)
    write_part(name, name == main_name_     ? main_.get()
                     : name == styles_name_ ? styles_.get()
                                            : other_parts_.at(name)->xml.get());
  if (strict_) {
    // The parts left as they were still use Strict names: write them with transitional ones.
    for (const auto& name : zip_->names()) {
      if (replaced.count(name) || !is_xml_part_name(name)) continue;
      auto bytes = zip_->read(name);
      if (!bytes || !may_use_strict_names(*bytes)) continue;
      try {
        XmlDocPtr xml = parse_xml(*bytes, name);
        write_part(name, xml.get());
      } catch (const Error&) {
        // A part that is not well-formed is copied as it is; the package's readers skip it
        // or refuse it just as they do the original.
      }
    }
  }
  write_archive(*zip_, replaced, target);
}

namespace {
// Word allows 63 columns. A forged gridBefore or gridSpan (two billion) is cut to this bound,
// so that a small file cannot make the view hold billions of cells: a row holds at most this
// many grid positions plus one entry for each of its cells beyond them.
constexpr std::size_t kMaxGridColumns = 1000;

std::size_t grid_count(const std::optional<std::string>& value, std::size_t fallback) {
  if (!value) return fallback;
  try {
    return static_cast<std::size_t>(std::clamp(std::stoll(*value), 0LL, static_cast<long long>(kMaxGridColumns)));
  } catch (const std::exception&) {
    return fallback;
  }
}
}  // namespace

Table make_table(Element tbl) {
  Table table{tbl, {}};
  std::vector<Element> owner_of_column;  // the cell where each column's vertical merge starts
  tbl.for_each_child([&](Element tr) {
    if (!tr.is("tr")) return;
    TableRow row{tr, {}};
    std::size_t column = grid_count(tr.child("trPr").child("gridBefore").val(), 0);
    tr.for_each_child([&](Element tc) {
      if (!tc.is("tc")) return;
      Element props = tc.child("tcPr");
      const std::size_t room = kMaxGridColumns - std::min(column, kMaxGridColumns);
      // Every cell appears at least once, also beyond the bound, so that its text is checked.
      const std::size_t span = std::max<std::size_t>(1, std::min(grid_count(props.child("gridSpan").val(), 1), room));
      Element vmerge = props.child("vMerge");
      Element cell = tc;
      if (vmerge && vmerge.val().value_or("continue") != "restart" && column < owner_of_column.size() &&
          owner_of_column[column])
        cell = owner_of_column[column];
      if (room > 0 && owner_of_column.size() < column + span) owner_of_column.resize(column + span);
      for (std::size_t k = 0; k < span; ++k) {
        row.cells.push_back(cell);
        if (room > 0) owner_of_column[column + k] = cell;
      }
      column += span;
    });
    table.rows.push_back(std::move(row));
  });
  return table;
}

std::vector<Element> paragraphs_of(Element container) { return container.children("p"); }

std::vector<Element> runs_of(Element paragraph) { return paragraph.children("r"); }

void append_run_text(Text& out, Element run) {
  run.for_each_child([&](Element c) {
    if (c.ns() != kW) return;
    const std::string_view name = c.local_name();
    if (name == "t") {
      for (xmlNode* t = c.node()->children; t; t = t->next)
        if ((t->type == XML_TEXT_NODE || t->type == XML_CDATA_SECTION_NODE) && t->content)
          append_utf8(out, reinterpret_cast<const char*>(t->content));
    } else if (name == "tab" || name == "ptab") {
      out.push_back(U'\t');
    } else if (name == "br") {
      const auto type = c.attr("type");
      if (!type || *type == "textWrapping") out.push_back(U'\n');
    } else if (name == "cr") {
      out.push_back(U'\n');
    } else if (name == "noBreakHyphen") {
      out.push_back(U'-');
    }
  });
}

namespace {
// Code points that append_run_text would append, without building the text.
std::size_t run_text_length(Element run) {
  std::size_t n = 0;
  run.for_each_child([&](Element c) {
    if (c.ns() != kW) return;
    const std::string_view name = c.local_name();
    if (name == "t") {
      for (xmlNode* t = c.node()->children; t; t = t->next)
        if ((t->type == XML_TEXT_NODE || t->type == XML_CDATA_SECTION_NODE) && t->content)
          n += utf8_length(reinterpret_cast<const char*>(t->content));
    } else if (name == "tab" || name == "ptab" || name == "cr" || name == "noBreakHyphen") {
      ++n;
    } else if (name == "br") {
      const auto type = c.attr("type");
      n += !type || *type == "textWrapping";
    }
  });
  return n;
}
}  // namespace

std::size_t paragraph_text_length(Element paragraph) {
  std::size_t n = 0;
  paragraph.for_each_child([&](Element c) {
    if (c.is("r")) {
      n += run_text_length(c);
    } else if (c.is("hyperlink")) {
      c.for_each_child([&](Element r) {
        if (r.is("r")) n += run_text_length(r);
      });
    }
  });
  return n;
}

Text run_text(Element run) {
  Text out;
  append_run_text(out, run);
  return out;
}

Text paragraph_text(Element paragraph) {
  Text out;
  paragraph.for_each_child([&](Element c) {
    if (c.is("r")) {
      append_run_text(out, c);
    } else if (c.is("hyperlink")) {
      c.for_each_child([&](Element r) {
        if (r.is("r")) append_run_text(out, r);
      });
    }
  });
  return out;
}

}  // namespace trv::docx
