// Reading the format requirements of a tender (the 暗标 / technical-bid rules) into check
// settings. Precision first: a value is set only where a sentence states it, each value keeps
// the sentence it came from, and a requirement sentence that sets nothing the checks can judge
// (binding, copies, page limits …) is listed for the user to handle by hand.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/check_model.h"

namespace trv::tender {

struct TenderSettings {
  // The defaults of CheckConfig, with every value the tender states.
  CheckConfig config;
  // Key path → the sentence it came from, in the order first set. Top-level keys by their name
  // in the settings file ("margin_left", "line_spacing"), role keys as
  // "roles.heading1.chinese_font" (members named as in the settings file: "font_size", "alignment").
  std::vector<std::pair<std::string, std::string>> sources;
  // Requirement sentences, as written, that set nothing (or not all they say) automatically.
  std::vector<std::string> unhandled;
  // True when a passage of format requirements was found (and so something was read).
  bool found_passage = false;
};

// The paragraphs of a tender, in order: its requirement passages are found and read. Each
// paragraph is one text (a table row's cells joined).
TenderSettings read_tender_paragraphs(const std::vector<Text>& paragraphs);

// Text the user pasted: all of it is taken as the requirement passage.
TenderSettings read_pasted_requirements(const std::string& utf8);

// A tender file: .docx, .doc or .wps (converted as for checking), .pdf (its text layer) or .txt
// (UTF-8, or GB18030/GBK). Throws trv::Error with a message for the user when the file cannot
// be read, holds no text, or is too large to be a tender.
TenderSettings read_tender_file(const std::filesystem::path& path);

// `current` with the values `read` has sources for (and only those) taken from read.config:
// what the user set and the tender leaves open stays as the user set it.
CheckConfig apply_tender_settings(CheckConfig current, const TenderSettings& read);

// The message for a reading that found nothing, for the user.
extern const char* const kNoPassageMessage;

}  // namespace trv::tender
