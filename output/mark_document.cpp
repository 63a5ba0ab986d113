#include "output/mark_document.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <random>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include "docx/error.h"
#include "docx/temp_files.h"
#include "engine/text_helpers.h"
#include "output/atomic_file.h"
#include "output/audit_marks.h"
#include "output/wml_edit.h"

namespace trv {

namespace fs = std::filesystem;
using docx::Element;

namespace {

constexpr long long kIdRange = 100000;
// Positions up to this are kept in a vector (a run has at most this many findings in practice);
// a forged name with a larger number goes to the map instead of growing the vector.
constexpr std::size_t kDensePositions = std::size_t{1} << 22;

std::uint64_t fnv1a(const std::string& s) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// A file in the report folder under a hidden temporary name, removed unless it was moved to
// its own name.
class TempFile {
 public:
  explicit TempFile(const fs::path& beside) : path_(temp_name(beside)) {}
  const fs::path& path() const { return path_.path(); }
  // Gives the file `name`, or with "(2)", "(3)" … when that is taken: an older file is never
  // replaced. Throws trv::Error.
  fs::path move_to(const fs::path& name) {
    const fs::path placed = move_to_new_name(
        path(), path().parent_path(), [&](int n) { return numbered_file_name(name.u8string(), n); },
        "无法保存标记版文档：");
    path_.release();
    return placed;
  }

 private:
  static fs::path temp_name(const fs::path& beside) {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    return beside.parent_path() / fs::u8path("." + beside.filename().u8string() + "." + std::to_string(random()) +
                                             "-" + std::to_string(counter++) + ".tmp");
  }

  TempPath path_;  // registered: removed at an early exit too
};

// The source's access and modification times onto `to`. A file system that cannot take
// them leaves the copy with its own times; the copy is no less usable.
void copy_file_times(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
  std::error_code ec;
  const auto when = fs::last_write_time(from, ec);
  if (!ec) fs::last_write_time(to, when, ec);
#else
  struct stat st;
  if (::stat(from.c_str(), &st) != 0) return;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::utimensat(AT_FDCWD, to.c_str(), times, 0);
#endif
}

// A new empty paragraph at the end of the body, before the body's own section properties.
Element append_body_paragraph(docx::Document& doc) {
  Element root(xmlDocGetRootElement(doc.main_xml()));
  Element body = root.child("body");
  if (!body) body = wml::append_child(root, wml::make_w(root, "body"));
  Element last;
  for (Element e = body.first_child(); e; e = e.next_sibling()) last = e;
  if (last && last.is("sectPr")) return wml::insert_before(last, wml::make_w(body, "p"));
  return wml::append_child(body, wml::make_w(body, "p"));
}

// Roots of the main part and of every header and footer part the sections refer to. A header
// or footer that cannot be read is left out: it holds no paragraph of the list.
std::vector<Element> part_roots(const docx::Document& doc) {
  std::vector<Element> roots{Element(xmlDocGetRootElement(doc.main_xml()))};
  for (Element section : doc.sections())
    section.for_each_child([&](Element ref) {
      if (!ref.is("headerReference") && !ref.is("footerReference")) return;
      const auto id = ref.attr("id", docx::kR);
      if (!id) return;
      try {
        Element root = doc.header_footer(*id);
        if (!root) return;
        for (Element seen : roots)
          if (seen == root) return;
        roots.push_back(root);
      } catch (const Error&) {
      }
    });
  return roots;
}

// The bookmark names a marking places, by their positions: a name of this system's forms is
// told apart in constant time.
class PlacedNames {
 public:
  void add(const std::string& name) {
    if (const auto position = bookmark_position(name)) set(checks_, *position);
    else if (const auto audit_position = audit_bookmark_position(name)) set(audit_, *audit_position);
  }
  bool has(const std::string& name) const {
    if (const auto position = bookmark_position(name)) return *position < checks_.size() && checks_[*position];
    const auto position = audit_bookmark_position(name);
    return position && *position < audit_.size() && audit_[*position];
  }

 private:
  static void set(std::vector<bool>& by_position, std::size_t position) {
    if (position >= by_position.size()) by_position.resize(std::max(position + 1, by_position.size() * 2), false);
    by_position[position] = true;
  }
  std::vector<bool> checks_;
  std::vector<bool> audit_;
};

// One walk over a part: every w:id in it is reserved, and the bookmarks of the names to place
// that it already has are removed (a document marked before keeps its old _TRV_ bookmarks), each
// with the first later w:bookmarkEnd of its id. True when something was removed.
bool reserve_ids_and_remove_bookmarks(Element root, const PlacedNames& placing, BookmarkIds& ids) {
  std::vector<Element> marks;
  root.walk([&](Element e) {
    if (auto id = e.attr("id")) ids.reserve_id(*id);
    if (e.is("bookmarkStart") || e.is("bookmarkEnd")) marks.push_back(e);
    return true;
  });
  auto ours = [&](Element start) { return placing.has(start.attr("name").value_or("")); };
  // One pass: each start of ours waits for the first later end of its id that no earlier
  // start has taken (a marked copy marked again holds thousands in one paragraph).
  std::vector<bool> removed(marks.size(), false);
  struct Waiting {
    std::size_t starts = 0;  // starts of ours with this id so far
    std::size_t ended = 0;   // of which this many have taken their end
  };
  std::unordered_map<std::string, Waiting> waiting;  // by id
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const auto id = marks[i].attr("id").value_or("");
    if (marks[i].is("bookmarkStart")) {
      if (!ours(marks[i])) continue;
      removed[i] = true;
      ++waiting[id].starts;
    } else {
      auto it = waiting.find(id);
      if (it == waiting.end() || it->second.ended == it->second.starts) continue;
      removed[i] = true;
      ++it->second.ended;
    }
  }
  bool changed = false;
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (removed[i]) {
      wml::remove(marks[i].node());
      changed = true;
    }
  return changed;
}

}  // namespace

fs::path marked_copy_name(const fs::path& source, const std::string& stamp) {
  return fs::u8path(source.stem().u8string() + "_标记版" + (stamp.empty() ? "" : "_" + stamp) +
                    source.extension().u8string());
}

// ---- Bookmark ids ------------------------------------------------------------------------

BookmarkIds::BookmarkIds()
    : next_free_(static_cast<std::size_t>(kIdRange) + 1),
      free_in_range_(static_cast<std::size_t>(kIdRange)),
      next_beyond_(kIdRange) {
  for (std::size_t i = 0; i < next_free_.size(); ++i) next_free_[i] = static_cast<std::int32_t>(i);
}

void BookmarkIds::reserve_ids_in(Element root) {
  root.walk([&](Element e) {
    if (auto id = e.attr("id")) reserve_id(*id);
    return true;
  });
}

void BookmarkIds::reserve_id(const std::string& id) {
  try {
    std::size_t used = 0;
    const long long value = std::stoll(id, &used);
    if (used == id.size()) take(value);
  } catch (const std::exception&) {
    // Not a number: it cannot clash with the decimal ids written here.
  }
}

std::int32_t BookmarkIds::free_from(std::int32_t from) {
  std::int32_t i = from;
  while (next_free_[static_cast<std::size_t>(i)] != i) {
    // Path halving: every slot passed points two steps further on.
    auto& link = next_free_[static_cast<std::size_t>(i)];
    link = next_free_[static_cast<std::size_t>(link)];
    i = link;
  }
  return i;
}

void BookmarkIds::take(long long id) {
  if (id < 0 || id >= kIdRange) {
    used_beyond_.insert(id);
    return;
  }
  const auto slot = static_cast<std::int32_t>(id);
  if (free_from(slot) != slot) return;  // already taken
  next_free_[static_cast<std::size_t>(slot)] = slot + 1;
  --free_in_range_;
}

std::optional<long long> BookmarkIds::known(const std::string& name) const {
  const auto position = bookmark_position(name);
  if (position && *position < kDensePositions) {
    if (*position < by_position_.size() && by_position_[*position] != 0) return by_position_[*position] - 1;
    return std::nullopt;
  }
  const auto it = by_name_.find(name);
  if (it == by_name_.end()) return std::nullopt;
  return it->second;
}

void BookmarkIds::remember(const std::string& name, long long id) {
  const auto position = bookmark_position(name);
  if (position && *position < kDensePositions) {
    if (*position >= by_position_.size()) by_position_.resize(std::max(*position + 1, by_position_.size() * 2), 0);
    by_position_[*position] = id + 1;
    return;
  }
  by_name_.emplace(name, id);
}

std::string BookmarkIds::id_for(const std::string& name) {
  if (const auto id = known(name)) return std::to_string(*id);
  long long id;
  if (free_in_range_ > 0) {
    std::int32_t slot = free_from(static_cast<std::int32_t>(fnv1a(name) % static_cast<std::uint64_t>(kIdRange)));
    if (slot == kIdRange) slot = free_from(0);
    id = slot;
    take(id);
  } else {
    // Numbers above the range are only ever taken in increasing order, so this walk moves on.
    while (used_beyond_.count(next_beyond_)) ++next_beyond_;
    id = next_beyond_++;
  }
  remember(name, id);
  return std::to_string(id);
}

// ---- Paragraph list ----------------------------------------------------------------------

MarkParagraphs::MarkParagraphs(std::vector<Element> paragraphs)
    : paragraphs_(std::move(paragraphs)),
      own_text_(paragraphs_.size(), false),
      texts_(paragraphs_.size()),
      signatures_(paragraphs_.size()),
      text_known_(paragraphs_.size(), false) {}

MarkParagraphs::Signature MarkParagraphs::signature_of(TextView text) {
  Signature bits{};
  auto set = [&](std::uint64_t value) {
    const std::uint64_t bit = (value * 0x9E3779B97F4A7C15ull) >> 55;  // 9 bits: 0 to 511
    bits[bit >> 6] |= std::uint64_t{1} << (bit & 63);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    set(text[i]);
    // Code points stay below 2^21, so a pair never collides with a single character.
    if (i + 1 < text.size()) set((std::uint64_t{text[i]} << 21 | text[i + 1]) + (std::uint64_t{1} << 42));
  }
  return bits;
}

namespace {
std::vector<Element> list_paragraphs(const docx::Document& doc) {
  std::vector<Element> list = doc.paragraphs();
  for (const auto& table : doc.tables())
    for (const auto& row : table.rows)
      for (Element cell : row.cells)
        for (Element p : docx::paragraphs_of(cell)) list.push_back(p);
  for (Element section : doc.sections())
    for (const char* kind : {"headerReference", "footerReference"})
      for (Element ref : section.children(kind)) {
        if (ref.attr("type").value_or("default") != "default") continue;
        if (auto id = ref.attr("id", docx::kR))
          for (Element p : docx::paragraphs_of(doc.header_footer(*id))) list.push_back(p);
        break;
      }
  return list;
}
}  // namespace

MarkParagraphs::MarkParagraphs(const docx::Document& doc) : MarkParagraphs(list_paragraphs(doc)) {
  shared_texts_ = &doc.paragraph_texts();
}

const Text& MarkParagraphs::text(std::size_t i) {
  const bool shared = shared_texts_ && i < shared_texts_->size() && !own_text_[i];
  if (!text_known_[i]) {
    if (!shared) texts_[i] = docx::paragraph_text(paragraphs_[i]);
    signatures_[i] = signature_of(shared ? (*shared_texts_)[i] : texts_[i]);
    text_known_[i] = true;
  }
  return shared ? (*shared_texts_)[i] : texts_[i];
}

bool MarkParagraphs::may_contain(std::size_t i, const Signature& wanted) const {
  for (std::size_t w = 0; w < wanted.size(); ++w)
    if ((signatures_[i][w] & wanted[w]) != wanted[w]) return false;
  return true;
}

std::optional<std::size_t> MarkParagraphs::first_containing(const Text& key) {
  auto memo = first_containing_.find(key);
  if (memo != first_containing_.end()) {
    Answer& answer = memo->second;
    if (answer.grown_seen < grown_.size()) {
      // Texts only grow: the answer stands unless a paragraph before it now holds the key.
      const Signature wanted = signature_of(key);
      for (std::size_t k = answer.grown_seen; k < grown_.size(); ++k) {
        const std::size_t i = grown_[k];
        if (answer.found && *answer.found <= i) continue;
        const Text& candidate = text(i);
        if (may_contain(i, wanted) && candidate.find(key) != Text::npos) answer.found = i;
      }
      answer.grown_seen = grown_.size();
    }
    return answer.found;
  }
  const Signature wanted = signature_of(key);
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < paragraphs_.size() && !found; ++i) {
    const Text& candidate = text(i);
    if (may_contain(i, wanted) && candidate.find(key) != Text::npos) found = i;
  }
  first_containing_.emplace(key, Answer{found, grown_.size()});
  return found;
}

std::optional<std::size_t> MarkParagraphs::first_with_text() {
  if (!first_with_text_) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < paragraphs_.size() && !found; ++i)
      if (!text(i).empty()) found = i;
    first_with_text_ = found;
  }
  return *first_with_text_;
}

void MarkParagraphs::text_changed(Element paragraph) {
  if (positions_.empty())
    for (std::size_t i = 0; i < paragraphs_.size(); ++i) positions_.emplace(paragraphs_[i].node(), i);
  const auto [from, to] = positions_.equal_range(paragraph.node());
  for (auto it = from; it != to; ++it) {
    const std::size_t i = it->second;
    text_known_[i] = false;
    own_text_[i] = true;
    grown_.push_back(i);
    if (first_with_text_ && (!*first_with_text_ || i < **first_with_text_) && !text(i).empty())
      first_with_text_ = std::optional<std::size_t>(i);
  }
}

std::optional<std::size_t> _find_paragraph_by_keyword(MarkParagraphs& paragraphs, TextView key, int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < paragraphs.size()) return static_cast<std::size_t>(index);
  if (key.empty()) return std::nullopt;
  const Text stripped = strip(key);
  if (!stripped.empty())
    if (auto found = paragraphs.first_containing(stripped)) return found;
  if (stripped.size() > 10) {
    if (auto found = paragraphs.first_containing(stripped.substr(0, 10))) return found;
    return paragraphs.first_containing(stripped.substr(stripped.size() - 10));
  }
  return std::nullopt;
}

// ---- The marked copy ---------------------------------------------------------------------

namespace {

bool has_direct_run(Element paragraph) {
  for (xmlNode* n = paragraph.node()->children; n; n = n->next)
    if (docx::node_is(n, "r")) return true;
  return false;
}

// Number of ancestors: a paragraph nested in another (a text box's) is written out first.
std::size_t depth_of(Element e) {
  std::size_t depth = 0;
  for (xmlNode* n = e.node()->parent; n; n = n->parent) ++depth;
  return depth;
}

// Marks every finding in `doc` and saves it as a new package at `saved`. False, with nothing
// saved, after a stop request; throws trv::Error when the package cannot be written. The names
// of bookmarks that could not be placed go to `unplaced`.
bool mark_into(docx::Document& doc, const fs::path& saved, const std::vector<Violation>& violations,
               const std::vector<AuditFinding>* audit, const StopTest& should_stop,
               std::vector<std::string>& unplaced) {
  MarkParagraphs paragraphs(doc);
  std::vector<xmlDoc*> touched;
  auto touch = [&](Element e) {
    for (xmlDoc* d : touched)
      if (d == e.node()->doc) return;
    touched.push_back(e.node()->doc);
  };

  // The audit's findings that have a paragraph, in any part of the document.
  std::vector<const AuditFinding*> audit_marks;
  if (audit)
    for (const AuditFinding& f : *audit)
      if (f.paragraph) audit_marks.push_back(&f);
  std::vector<Element> roots = part_roots(doc);
  for (const AuditFinding* f : audit_marks) {
    const Element root(xmlDocGetRootElement(f->paragraph.node()->doc));
    if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
  }

  PlacedNames placing;
  for (const Violation& v : violations) placing.add(v.bookmark_name);
  for (const AuditFinding* f : audit_marks) placing.add(f->bookmark_name);
  BookmarkIds ids;
  for (Element root : roots) {
    if (reserve_ids_and_remove_bookmarks(root, placing, ids)) touch(root);
  }
  ids.assume_names_absent();

  // First the paragraph of every finding, in the findings' order: a note appended to a
  // paragraph without runs changes what later searches find. The first finding to reach such
  // a paragraph appends its note and marks nothing else (it has no other runs to mark).
  std::vector<Element> placed(violations.size());
  std::vector<bool> noted(violations.size(), false);
  for (std::size_t n = 0; n < violations.size(); ++n) {
    if (should_stop && should_stop()) return false;
    const Violation& v = violations[n];
    const Text key = v.keyword.empty() ? strip(v.content) : v.keyword;

    auto found = _find_paragraph_by_keyword(paragraphs, key, v.paragraph_index);
    if (!found) found = _find_paragraph_by_keyword(paragraphs, v.content, -1);
    if (!found) found = paragraphs.first_with_text();
    if (!found && paragraphs.size() > 0) found = 0;
    const Element paragraph = found ? paragraphs.at(*found) : append_body_paragraph(doc);
    if (!has_direct_run(paragraph) && _mark_paragraph(paragraph, {}, v.check_name, ids)) {
      paragraphs.text_changed(paragraph);
      noted[n] = true;
    }
    placed[n] = paragraph;
    touch(paragraph);
  }
  // Ids in the findings' order, whatever order the paragraphs are marked in; the audit's after.
  for (const Violation& v : violations)
    if (!v.bookmark_name.empty()) ids.id_for(v.bookmark_name);
  for (const AuditFinding* f : audit_marks) {
    if (!f->bookmark_name.empty()) ids.id_for(f->bookmark_name);
    touch(f->paragraph);
  }

  // Then each paragraph with its findings in their order, its bookmarks, and out: it is written
  // as markup and its elements freed, so that the marks (pieces of split runs, their
  // properties, the bookmarks) never stand as elements for the whole document at once.
  std::unordered_map<xmlNode*, std::vector<std::size_t>> in_paragraph;
  std::unordered_map<xmlNode*, std::vector<const AuditFinding*>> audit_in_paragraph;
  std::vector<Element> order;
  for (std::size_t n = 0; n < placed.size(); ++n) {
    auto& list = in_paragraph[placed[n].node()];
    if (list.empty()) order.push_back(placed[n]);
    list.push_back(n);
  }
  for (const AuditFinding* f : audit_marks) {
    auto& list = audit_in_paragraph[f->paragraph.node()];
    if (list.empty() && !in_paragraph.count(f->paragraph.node())) order.push_back(f->paragraph);
    list.push_back(f);
  }
  // The audit's paragraphs may lie inside others (a text box in a body paragraph): the inner
  // one is marked and written out before the paragraph around it.
  if (!audit_marks.empty()) {
    std::vector<std::size_t> depth;
    depth.reserve(order.size());
    for (Element p : order) depth.push_back(depth_of(p));
    std::vector<std::size_t> by_depth(order.size());
    for (std::size_t i = 0; i < by_depth.size(); ++i) by_depth[i] = i;
    std::stable_sort(by_depth.begin(), by_depth.end(), [&](std::size_t a, std::size_t b) { return depth[a] > depth[b]; });
    std::vector<Element> deepest_first;
    deepest_first.reserve(order.size());
    for (std::size_t i : by_depth) deepest_first.push_back(order[i]);
    order = std::move(deepest_first);
  }
  static const std::vector<std::size_t> kNone;
  std::unordered_set<Text> marked_keys;
  std::vector<const std::string*> names;
  for (Element paragraph : order) {
    if (should_stop && should_stop()) return false;
    // Keys already marked here: marking the same key again changes nothing (its occurrences
    // are whole red runs by now), so only the bookmark is added.
    marked_keys.clear();
    names.clear();
    // The paragraph's text as the keys are searched in it, read once; a note appended to it
    // makes it read anew.
    std::optional<std::optional<Text>> joined;
    auto highlight = [&](const Text& key) {
      const Text stripped = strip(key);
      if (stripped.empty()) return false;
      if (!joined) joined = highlight_text_of(paragraph);
      return joined->has_value() && highlight_key(paragraph, stripped, **joined);
    };
    auto mark_whole = [&](const Violation& v) {
      if (_mark_paragraph(paragraph, {}, v.check_name, ids)) joined.reset();
    };
    const auto checks_here = in_paragraph.find(paragraph.node());
    for (std::size_t n : checks_here == in_paragraph.end() ? kNone : checks_here->second) {
      const Violation& v = violations[n];
      if (!v.bookmark_name.empty()) names.push_back(&v.bookmark_name);
      if (noted[n]) continue;
      const Text key = v.keyword.empty() ? strip(v.content) : v.keyword;
      if (v.is_text_violation && !key.empty()) {
        if (marked_keys.count(key)) continue;
        if (highlight(key)) marked_keys.insert(key);
        else mark_whole(v);
      } else {
        mark_whole(v);
      }
    }
    const auto audit_here = audit_in_paragraph.find(paragraph.node());
    if (audit_here != audit_in_paragraph.end())
      for (const AuditFinding* f : audit_here->second) {
        if (!f->bookmark_name.empty()) names.push_back(&f->bookmark_name);
        if (marked_keys.insert(strip(f->keyword)).second) mark_audit_key(paragraph, f->keyword, ids);
      }
    if (!names.empty() && !insert_bookmarks(paragraph, names, ids))
      for (const std::string* name : names) unplaced.push_back(*name);
    wml::write_out(paragraph);
  }

  for (xmlDoc* d : touched) doc.mark_changed(Element(xmlDocGetRootElement(d)));
  doc.save(saved);
  return true;
}

}  // namespace

std::optional<MarkedCopy> generate_marked_copy(const fs::path& docx_path, const fs::path& output_dir,
                                               const std::vector<Violation>& violations, const StopTest& should_stop,
                                               const std::string& stamp) {
  if (violations.empty()) return std::nullopt;
  const fs::path name = marked_copy_name(docx_path, stamp);
  // The copy is opened and marked under a temporary name: the folder never shows it unmarked.
  TempFile copy(output_dir / name);
  std::error_code ec;
  if (!fs::is_regular_file(docx_path, ec)) throw Error("无法生成标记版文档：找不到文件 " + docx_path.u8string());
  if (!fs::copy_file(docx_path, copy.path(), ec) || ec)
    throw Error("无法生成标记版文档：无法复制 " + docx_path.u8string(), ec.message());
  TempFile marked(output_dir / name);
  MarkedCopy result;
  {
    docx::Document doc(copy.path());
    if (!mark_into(doc, marked.path(), violations, nullptr, should_stop, result.unplaced)) return std::nullopt;
  }  // the copy's archive is closed before it is removed
  copy_file_times(docx_path, marked.path());
  result.path = marked.move_to(name);
  return result;
}

std::optional<MarkedCopy> generate_marked_copy(docx::Document& checked, const fs::path& output_dir,
                                               const std::vector<Violation>& violations, const StopTest& should_stop,
                                               const std::string& stamp, const std::vector<AuditFinding>* audit,
                                               const fs::path& named_after) {
  const bool audit_marks =
      audit && std::any_of(audit->begin(), audit->end(), [](const AuditFinding& f) { return bool(f.paragraph); });
  if (violations.empty() && !audit_marks) return std::nullopt;
  const fs::path name = marked_copy_name(named_after.empty() ? checked.path() : named_after, stamp);
  TempFile marked(output_dir / name);
  MarkedCopy result;
  if (!mark_into(checked, marked.path(), violations, audit, should_stop, result.unplaced)) return std::nullopt;
  copy_file_times(checked.path(), marked.path());
  result.path = marked.move_to(name);
  return result;
}

}  // namespace trv
