// The suite's object model as far as conversion and page location use it: each operation
// below is exactly one late-bound call (or one short chain, written beside it), so that the
// calls the suite sees are fixed here and nowhere else.
#pragma once

#include <cstdint>
#include <filesystem>

#include "office/automation.h"

namespace trv::office {

// Range.Information: the adjusted page number of the range's end (wdActiveEndAdjustedPageNumber).
inline constexpr int kActiveEndAdjustedPageNumber = 1;
// ComputeStatistics: the number of pages (wdStatisticPages).
inline constexpr int kStatisticPages = 2;
// SaveAs2: the default .docx format (wdFormatDocumentDefault).
inline constexpr int kFormatDocumentDefault = 16;

// The document's collections of the main text.
enum class Collection { paragraphs, tables, inline_shapes };
// "Paragraphs", "Tables", "InlineShapes".
const char* collection_member(Collection which);

// The text of a path as the suite takes it.
Text path_text(const std::filesystem::path& path);

class OfficeRange {
 public:
  explicit OfficeRange(Object range) : range_(std::move(range)) {}
  std::int64_t information(int type);  // Information(type)
  Text text();                         // Text
 private:
  Object range_;
};

class OfficeCollection {
 public:
  explicit OfficeCollection(Object collection) : collection_(std::move(collection)) {}
  std::int64_t count();  // Count
  // Item(index).Range, counting from 1.
  OfficeRange range_of(std::int32_t index);
 private:
  Object collection_;
};

class OfficeDocument {
 public:
  explicit OfficeDocument(Object document) : document_(std::move(document)) {}
  std::int64_t compute_statistics(int statistic);  // ComputeStatistics(statistic)
  // SaveAs2(FileName, FileFormat:=file_format)
  void save_as2(const std::filesystem::path& file_name, int file_format);
  void close(bool save_changes);  // Close(save_changes)
  // Paragraphs, Tables or InlineShapes.
  OfficeCollection collection(Collection which);
 private:
  Object document_;
};

class OfficeApp {
 public:
  explicit OfficeApp(Object app) : app_(std::move(app)) {}
  bool visible();                              // Visible
  void set_visible(bool visible);              // Visible = visible
  std::int64_t display_alerts();               // DisplayAlerts
  void set_display_alerts(std::int32_t mode);  // DisplayAlerts = mode
  std::int64_t document_count();               // Documents.Count
  Text build();                                // Build: the full version, "16.0.17328.20162"
  // Documents.Open(FileName, ReadOnly:=…, ConfirmConversions:=…, AddToRecentFiles:=…)
  OfficeDocument open(const std::filesystem::path& file_name, bool read_only, bool confirm_conversions,
                      bool add_to_recent_files);
  void quit();  // Quit
 private:
  Object app_;
};

}  // namespace trv::office
