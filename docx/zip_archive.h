// The ZIP container of a package, through libzip.
#pragma once

#include <zip.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace trv::docx {

// An archive opened read-only. Non-copyable, movable; the handle is discarded on destruction.
class ZipReader {
 public:
  // Throws trv::Error with a message for the user: missing file, a folder, an empty file,
  // not a ZIP archive, unreadable.
  explicit ZipReader(const std::filesystem::path& path);
  // An archive held in memory (a package embedded in another); `label` names it in messages.
  // Throws trv::Error when the bytes are not a ZIP archive.
  ZipReader(std::string bytes, const std::string& label);

  const std::filesystem::path& path() const { return path_; }
  // Entry names in archive order.
  const std::vector<std::string>& names() const { return names_; }
  bool contains(const std::string& name) const { return index_.count(name) != 0; }
  // Whole content of an entry; std::nullopt when the archive has no such entry.
  // Throws trv::Error when the entry exists but cannot be read (bad CRC, truncated data).
  std::optional<std::string> read(const std::string& name) const;

  zip_t* handle() const { return zip_.get(); }
  std::optional<zip_uint64_t> index_of(const std::string& name) const;

 private:
  struct ZipDiscard {
    void operator()(zip_t* z) const noexcept { zip_discard(z); }
  };
  void list_entries();

  std::filesystem::path path_;
  std::shared_ptr<const std::string> bytes_;  // the archive itself, when held in memory
  std::unique_ptr<zip_t, ZipDiscard> zip_;
  std::vector<std::string> names_;
  std::map<std::string, zip_uint64_t> index_;
};

// The entry name that a relationship target names: `target` joined to `folder` (the source
// part's folder with its trailing slash, empty for the package root), "." and ".." resolved
// (never above the root); a target starting with "/" is taken from the root.
std::string join_part_name(const std::string& folder, const std::string& target);

// Writes a new archive at `target`: every entry of `source` in its order, the entries named
// in `replaced` with their new content, read from the file each names (stored compressed), the
// others copied byte for byte without recompression, then the entries of `replaced` that
// `source` lacks; the entries named in `removed` are left out. Throws trv::Error; on failure
// nothing is left at `target`.
void write_archive(const ZipReader& source, const std::map<std::string, std::filesystem::path>& replaced,
                   const std::filesystem::path& target, const std::set<std::string>& removed = {});
// The same with the new contents given as bytes (parts small enough to hold in memory).
void write_archive(const ZipReader& source, const std::map<std::string, std::string>& replaced,
                   const std::filesystem::path& target, const std::set<std::string>& removed = {});

}  // namespace trv::docx
