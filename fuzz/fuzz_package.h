// Turns a fuzzer's input into a .docx package on disk. An input that begins like a ZIP file
// is written as it is, so the archive reader meets hostile containers. Any other input is a
// list of parts in plain text, so that mutations reach the XML instead of dying on a broken
// checksum:
//
//   <word/document.xml content>
//   @@@ word/styles.xml
//   <content>
//   @@@ word/_rels/document.xml.rels
//   <content>
//
// Text before the first "@@@ " line is word/document.xml; the content types and the package
// relationship are added unless the input names them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace trv::fuzz {

// The parts of a plain-text input (name -> content).
std::map<std::string, std::string> split_parts(const std::uint8_t* data, std::size_t size);

// A folder of this process's own under the temporary folder, emptied at start and removed
// at exit; each target writes its files there.
const std::filesystem::path& work_dir();

// Writes the input as a package at `target`. False when libzip refuses (a part name it cannot
// store); the input is then of no interest.
bool write_package(const std::uint8_t* data, std::size_t size, const std::filesystem::path& target);

// Reads a whole file; empty when it cannot be read.
std::string read_bytes(const std::filesystem::path& path);

}  // namespace trv::fuzz
