// Small file routines of the acceptance-framework transport, also used by the windows that read reply
// files: whole-file read, whole-buffer write and the text of one element of an XML reply file.
#pragma once

#include <cstddef>
#include <string>

namespace velto {

// When the file exists: `length` receives its size in bytes and `text` its content up to the first
// NUL byte (the whole file for a text file). When it does not exist both are left unchanged. Throws
// std::system_error when the file exists but cannot be read.
void ReadFileText(const std::string& path, std::size_t& length, std::string& text);

// Creates or truncates the file (owner-only permissions when created), writes the bytes and returns
// their count. Throws std::system_error on any failure.
std::size_t WriteBufferToFile(const std::string& path, const char* bytes, std::size_t count);

// The text of the child element `name` of the document element of the XML file. Throws
// std::runtime_error when the file does not parse or has no such element.
std::string ReadXmlNodeText(const std::string& path, const std::string& name);

// The file-name part of a path (after the last "/" or "\").
std::string FileNamePart(const std::string& path);

}  // namespace velto
