// Metadata inside embedded pictures that can name a person or a place: EXIF, XMP and IPTC
// (through Exiv2) and PNG text chunks (through libpng). Every input is untrusted: sizes are
// bounded, library errors become "unreadable", nothing here throws for a bad picture.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trv::audit {

struct PictureTag {
  std::string label;  // what the field means, in Chinese ("作者", "GPS位置", "PNG文本「Author」")
  std::string value;  // UTF-8, as the library prints it
};

struct PictureMetadata {
  std::vector<PictureTag> tags;
  std::string error;  // why the picture could not be read; empty when it was (or is no picture)
};

// True for the file names of pictures whose metadata is read (.jpg, .jpeg, .png, .tif, .tiff,
// .webp), by extension, in any case.
bool is_picture_name(std::string_view name);

// The identifying fields of one picture file held in memory. Pictures above the size limit
// are not opened (reported as unreadable).
PictureMetadata read_picture_metadata(std::string_view bytes);

// The picture with its EXIF, IPTC and XMP data, its comment and its PNG text chunks removed,
// the image data and colour profile left as they are. std::nullopt when the library cannot
// rewrite this picture (the caller keeps it unchanged and says so).
std::optional<std::string> strip_picture_metadata(std::string_view bytes);

}  // namespace trv::audit
