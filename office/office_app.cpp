/*
 * Wraps the office suite's late-bound object model, with one invoke on the held Object per wrapper
 * method, as a property get, a property put or a method call. The Result is turned into a C++
 * value by as_integer, as_text, as_bool or as_object. Callers walk from OfficeApp to
 * OfficeDocument through Documents.Open, then to OfficeCollection by member name, then to
 * OfficeRange through Item(index).Range. Open and SaveAs2 pass named arguments beside the
 * positional ones.
 */
#include "office/office_app.h"

#include "office/utf16.h"

namespace trv::office {

namespace {

// A property read with no arguments, shared by every getter below.
Result get(Dispatch& object, const std::string& member) { return object.invoke(CallKind::property_get, member); }

}  // namespace

const char* collection_member(Collection which) {
  switch (which) {
    case Collection::paragraphs: return "Paragraphs";
    case Collection::tables: return "Tables";
    case Collection::inline_shapes: return "InlineShapes";
  }
  // The switch covers all three enumerators, so this is reached only for a value cast into
  // Collection outside them.
  return "";
}

// Goes through the path's UTF-16 form, so non-ASCII folder and file names keep their characters.
Text path_text(const std::filesystem::path& path) { return from_utf16(path.u16string()); }

std::int64_t OfficeRange::information(int type) {
  // Information is a property that takes an argument, so it is a property get with one 32-bit
  // integer; kActiveEndAdjustedPageNumber (1) asks for the page of the range's end.
  return as_integer(range_->invoke(CallKind::property_get, "Information", {std::int32_t{type}}), "Information");
}

Text OfficeRange::text() { return as_text(get(*range_, "Text"), "Text"); }

std::int64_t OfficeCollection::count() { return as_integer(get(*collection_, "Count"), "Count"); }

OfficeRange OfficeCollection::range_of(std::int32_t index) {
  // Two calls: the Item method with a 1-based index, then Range on that item; the item Object is
  // dropped when the method returns.
  Object item = as_object(collection_->invoke(CallKind::method, "Item", {index}), "Item");
  return OfficeRange(as_object(get(*item, "Range"), "Range"));
}

std::int64_t OfficeDocument::compute_statistics(int statistic) {
  return as_integer(document_->invoke(CallKind::method, "ComputeStatistics", {std::int32_t{statistic}}),
                    "ComputeStatistics");
}

void OfficeDocument::save_as2(const std::filesystem::path& file_name, int file_format) {
  // FileName goes by position, FileFormat by name, for example kFormatDocumentDefault (16) for
  // .docx.
  document_->invoke(CallKind::method, "SaveAs2", {path_text(file_name)}, {{"FileFormat", std::int32_t{file_format}}});
}

void OfficeDocument::close(bool save_changes) { document_->invoke(CallKind::method, "Close", {save_changes}); }

OfficeCollection OfficeDocument::collection(Collection which) {
  // Kept as a string because it is both the property read and the label handed to as_object.
  const std::string member = collection_member(which);
  return OfficeCollection(as_object(get(*document_, member), member));
}

bool OfficeApp::visible() { return as_bool(get(*app_, "Visible"), "Visible"); }

void OfficeApp::set_visible(bool visible) { app_->invoke(CallKind::property_put, "Visible", {visible}); }

std::int64_t OfficeApp::display_alerts() { return as_integer(get(*app_, "DisplayAlerts"), "DisplayAlerts"); }

void OfficeApp::set_display_alerts(std::int32_t mode) {
  app_->invoke(CallKind::property_put, "DisplayAlerts", {mode});
}

Text OfficeApp::build() { return as_text(get(*app_, "Build"), "Build"); }

std::int64_t OfficeApp::document_count() {
  // Documents is fetched anew on every call, not kept.
  Object documents = as_object(get(*app_, "Documents"), "Documents");
  return as_integer(get(*documents, "Count"), "Count");
}

OfficeDocument OfficeApp::open(const std::filesystem::path& file_name, bool read_only, bool confirm_conversions,
                               bool add_to_recent_files) {
  Object documents = as_object(get(*app_, "Documents"), "Documents");
  Result document = documents->invoke(CallKind::method, "Open", {path_text(file_name)},
                                      {{"ReadOnly", read_only},
                                       {"ConfirmConversions", confirm_conversions},
                                       {"AddToRecentFiles", add_to_recent_files}});
  return OfficeDocument(as_object(std::move(document), "Open"));
}

void OfficeApp::quit() { app_->invoke(CallKind::method, "Quit"); }

}  // namespace trv::office
