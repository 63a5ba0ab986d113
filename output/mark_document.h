// The marked copy: a copy of the checked .docx in the report folder in which the place of
// every finding is red on yellow and carries a hidden bookmark (_TRV_001, _TRV_002 …) that the
// user reaches with Word's Go To. The user's document is only ever read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "docx/document.h"
#include "docx/text.h"
#include "docx/xml.h"
#include "engine/audit_model.h"
#include "engine/check_model.h"
#include "engine/checker.h"
#include "output/bookmark_names.h"

namespace trv {

// A marked copy that was written.
struct MarkedCopy {
  std::filesystem::path path;
  // Bookmark names of findings whose place is marked but whose bookmark could not be placed
  // there: the report offers no bookmark for them.
  std::vector<std::string> unplaced;
};

// Marks every finding of `docx_path`, in the engine's order, in a copy that goes into
// `output_dir` as "{base}_标记版_{stamp}{ext}" ("{base}_标记版{ext}" without a stamp), with
// "(2)", "(3)" … when that name is taken: an older file is never replaced. Each finding that
// has a bookmark name (see assign_bookmark_names) gets that bookmark; the findings are only
// read. The user's document is only read.
//
// Returns std::nullopt, and writes nothing, when there are no findings or when `should_stop`
// answers true before a finding. Throws trv::Error when the copy cannot be made, opened,
// marked or saved. In every case the folder receives either the complete marked copy or
// nothing: the copy is made and marked under a temporary name.
std::optional<MarkedCopy> generate_marked_copy(const std::filesystem::path& docx_path,
                                               const std::filesystem::path& output_dir,
                                               const std::vector<Violation>& violations,
                                               const StopTest& should_stop = {}, const std::string& stamp = {});

// The same for the document the checks have just read: `checked` is the open view of the
// file to copy (its path() names it), unchanged since it was opened, and its tree is marked
// and saved instead of reading the copy once more. The view is used up: each marked paragraph
// is written out as markup and its elements freed, so it is only fit to be destroyed (as are
// the paragraphs that `audit`'s findings hold).
//
// `audit`, when given, are the anonymity audit's findings on this view: each that has a
// paragraph is marked there too (see output/audit_marks.h), with its bookmark when it has a
// name; they alone are reason enough for a copy. `named_after`, when given, names the copy in
// place of the view's path (the user's file, where the view is a converted copy of it).
std::optional<MarkedCopy> generate_marked_copy(docx::Document& checked, const std::filesystem::path& output_dir,
                                               const std::vector<Violation>& violations,
                                               const StopTest& should_stop = {}, const std::string& stamp = {},
                                               const std::vector<AuditFinding>* audit = nullptr,
                                               const std::filesystem::path& named_after = {});

// "{base}_标记版{ext}", or "{base}_标记版_{stamp}{ext}": the source's file name with its last
// extension kept as it is.
std::filesystem::path marked_copy_name(const std::filesystem::path& source, const std::string& stamp = {});

// ---- Steps of generate_marked_copy, open to the tests ----------------------------------

// Bookmark ids of one document. A name's id comes from a hash of the name, modulo 100000;
// when that number is held by another name or by an id already in the document, the next
// free number is taken (counting on from 0 after 99999), and once all 100000 are held, the
// smallest free number above them. Ids stay unique, the same name always gets the same id,
// and each id costs amortised constant time however many are given.
class BookmarkIds {
 public:
  BookmarkIds();
  // Takes note of every w:id attribute in the part that holds `root`.
  void reserve_ids_in(docx::Element root);
  // Takes note of one id in use (decimal text; anything else cannot clash).
  void reserve_id(const std::string& id);
  std::string id_for(const std::string& name);

  // The caller has removed every bookmark whose name it will ask ids for: from then on only
  // names already given an id can be in the document.
  void assume_names_absent() { names_absent_ = true; }
  bool may_be_placed(const std::string& name) const { return !names_absent_ || known(name).has_value(); }

 private:
  std::optional<long long> known(const std::string& name) const;
  void remember(const std::string& name, long long id);
  void take(long long id);
  // The smallest free number in [from, 100000]; 100000 when none is.
  std::int32_t free_from(std::int32_t from);

  // next_free_[i] leads towards the smallest free number ≥ i: i itself when i is free, else a
  // larger number (a disjoint-set forest, compressed on every lookup). Slot 100000 stays free.
  std::vector<std::int32_t> next_free_;
  std::size_t free_in_range_;
  std::unordered_set<long long> used_beyond_;  // ids in use outside 0 to 99999
  long long next_beyond_;
  // Names of this system's form (_TRV_ and a position) by position, the id plus one (0: none);
  // any other name in the map.
  std::vector<long long> by_position_;
  std::unordered_map<std::string, long long> by_name_;
  bool names_absent_ = false;
};

// The paragraphs a finding can land in, built once: the body's paragraphs (so a finding's
// paragraph_index selects its paragraph), then the paragraphs of every body table cell, row by
// row, a merged cell at every grid position it covers, then the paragraphs of each section's
// default header and default footer. Texts are read once and cached, each with a signature of
// its characters and character pairs that lets a search pass over most paragraphs unread.
class MarkParagraphs {
 public:
  // Throws trv::Error when a default header or footer part is not well-formed. The body's
  // texts are the document's own (paragraph_texts()): its tree must not have changed since.
  explicit MarkParagraphs(const docx::Document& doc);
  explicit MarkParagraphs(std::vector<docx::Element> paragraphs);

  std::size_t size() const { return paragraphs_.size(); }
  docx::Element at(std::size_t i) const { return paragraphs_[i]; }
  // The engine's text of the paragraph (its runs and those of its hyperlinks).
  const Text& text(std::size_t i);
  // First paragraph whose text contains `key` (non-empty).
  std::optional<std::size_t> first_containing(const Text& key);
  // First paragraph whose text is not empty.
  std::optional<std::size_t> first_with_text();
  // To be called after text was appended to `paragraph` (a note): the answers given so far are
  // brought up to date with it, not searched for anew. Its text must only grow at its end.
  void text_changed(docx::Element paragraph);

 private:
  // 512 bits, one set for each character and each pair of neighbouring characters (hashed):
  // a text can only contain a key whose bits it all has.
  using Signature = std::array<std::uint64_t, 8>;
  static Signature signature_of(TextView text);

  std::vector<docx::Element> paragraphs_;
  // Texts of the first paragraphs as the document holds them; a text that changed is read anew.
  const std::vector<Text>* shared_texts_ = nullptr;
  std::vector<bool> own_text_;
  std::vector<Text> texts_;
  std::vector<Signature> signatures_;
  std::vector<bool> text_known_;
  // Positions of the paragraphs whose text grew, in that order; the position of each paragraph,
  // made at the first change (a merged cell's paragraph has several).
  std::vector<std::size_t> grown_;
  std::unordered_multimap<xmlNode*, std::size_t> positions_;
  struct Answer {
    std::optional<std::size_t> found;
    std::size_t grown_seen = 0;  // the changes in grown_ that `found` accounts for
  };
  std::unordered_map<Text, Answer> first_containing_;
  std::optional<std::optional<std::size_t>> first_with_text_;
  bool may_contain(std::size_t i, const Signature& wanted) const;
};

// The paragraph for a finding: the one at `index` when it is within the list; otherwise the
// first whose text contains the key stripped of white space, then, for a stripped key longer
// than 10 characters, the first containing its first 10, then its last 10 characters.
std::optional<std::size_t> _find_paragraph_by_keyword(MarkParagraphs& paragraphs, TextView key, int index);

// Marks every occurrence of `keyword` (stripped of white space) in the texts of the
// paragraph's direct runs, splitting runs so that exactly the occurrence is marked, and, when
// `bookmark_name` is not empty, gives the paragraph that bookmark — unless the keyword does not
// occur at all. True when at least one run or piece was marked.
bool _highlight_text_in_paragraph(docx::Element paragraph, TextView keyword, const std::string& bookmark_name,
                                  BookmarkIds& ids);

// The text _highlight_text_in_paragraph searches: the texts of the paragraph's direct runs,
// joined; std::nullopt when the paragraph holds no text at all. Marking and splitting runs
// leave it as it is (a note appended does not).
std::optional<Text> highlight_text_of(docx::Element paragraph);

// What _highlight_text_in_paragraph marks, without a bookmark, for a key already stripped and
// not empty, given the paragraph's highlight_text_of: a paragraph with many keys is read once.
bool highlight_key(docx::Element paragraph, const Text& key, const Text& joined);

// Splits a run at a position of its text (the text the engine reads: w:t, tabs, breaks …) into
// two runs with the run's properties, in place. Content beside the text (tabs, breaks, several
// w:t, drawings, field characters) goes whole to the side of the position where it stands;
// nothing is lost or duplicated. Refused (std::nullopt, nothing changed) when the run has no
// w:t or the position is not strictly inside the text.
std::optional<std::pair<docx::Element, docx::Element>> _split_run(docx::Element run, std::size_t position);

// Red text (w:color FF0000, any theme colour dropped) on a yellow highlight (the only
// w:highlight of the run).
void _mark_run(docx::Element run);

// Marks every direct run of the paragraph; a paragraph without runs gets the red 9-point note
// " 【{check_name}】" instead. Then gives it the bookmark, when `bookmark_name` is not empty. A failure ends the marking of this
// paragraph quietly. True when a note was appended (the paragraph's text changed).
bool _mark_paragraph(docx::Element paragraph, const std::string& bookmark_name, TextView check_name,
                     BookmarkIds& ids);

// One bookmark of this name spanning the whole paragraph: an earlier one of the same name in
// the paragraph is removed, the start goes right after w:pPr, the end last. A failure leaves the
// paragraph without the bookmark and returns false.
bool _insert_bookmark(docx::Element paragraph, const std::string& name, BookmarkIds& ids);

// One bookmark for each name of `names` (in the findings' order, none of them in the paragraph
// yet), with the id that `ids` gives it: what _insert_bookmark called for one name after
// another gives, in time linear in the names, held as two pieces of markup rather than as
// elements (a marked bid's paragraphs may hold hundreds of thousands). A failure leaves the
// paragraph without these bookmarks (or some of them) and returns false.
bool insert_bookmarks(docx::Element paragraph, const std::vector<const std::string*>& names, BookmarkIds& ids);

}  // namespace trv
