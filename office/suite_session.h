// An office suite that stays up for a whole check run and serves every document of it
// (LibreOffice on Linux): conversion of .doc and .wps files, and the page of every paragraph
// from the suite's own layout. Conversion and page location use it without knowing which suite
// answers; tests hand in their own.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "docx/error.h"
#include "docx/text.h"

namespace trv::office {

// One paragraph as the suite laid it out: the page where it ends (from 1; 0 when the suite
// could not tell) and its text.
struct LaidParagraph {
  int page = 0;
  Text text;
};

// One item of the main text, in order: a paragraph, or a table with the paragraphs of its cells
// (nested tables included) in the order of the cells.
struct LaidItem {
  bool table = false;
  LaidParagraph paragraph;            // a paragraph
  std::vector<LaidParagraph> cells;   // a table
};

struct SuiteLayout {
  int total_pages = 0;
  std::vector<LaidItem> items;
  // Pages the suite adds on its own, ascending: LibreOffice puts an empty page before a page
  // whose number must fall on the other side (numbering restarted at 1 after an odd page).
  // Word has no such page, and LibreOffice's own PDF leaves it out.
  std::vector<int> inserted_pages;
};

// Called with the number of paragraphs walked so far, and whether the walk is complete; answers
// false to stop the walk.
using WalkProgress = std::function<bool(int, bool)>;

// Thrown by SuiteSession::layout when the progress hook asked to stop.
class WalkStopped : public trv::Error {
 public:
  WalkStopped() : trv::Error("用户中止") {}
};

class SuiteSession {
 public:
  virtual ~SuiteSession() = default;
  // The name reported to the user, e.g. "LibreOffice".
  virtual std::string name() const = 0;
  // Writes `source` (only read) as a .docx at `target`. Throws trv::Error with a text for the
  // user.
  virtual void convert(const std::filesystem::path& source, const std::filesystem::path& target) = 0;
  // The suite's layout of the .docx at `path`. `progress` is called every `every` paragraphs
  // and after the last one. Throws WalkStopped, or trv::Error.
  virtual SuiteLayout layout(const std::filesystem::path& path, int every, const WalkProgress& progress) = 0;
};

}  // namespace trv::office
