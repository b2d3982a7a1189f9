/*
 * Finds a MIME type by looking up a file extension in one fixed table. A path is first cut down to
 * what follows the last dot of its last component, then takes the same route as a bare extension:
 * one leading dot dropped, lowercased, looked up. An extension that is not in the table gives
 * nullopt, not a default type.
 */
#include "platform/foundation/NSMIMEType.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace {
// Built on the first call and only read afterwards; C++ makes that first initialisation
// thread-safe, so lookups need no lock. Keys must be lowercase and without a dot, or the
// normalised extension can't match them.
const std::unordered_map<std::string, std::string>& table() {
  static const std::unordered_map<std::string, std::string> types = {
      // text
      {"txt", "text/plain"}, {"text", "text/plain"}, {"log", "text/plain"}, {"html", "text/html"},
      {"htm", "text/html"}, {"css", "text/css"}, {"csv", "text/csv"}, {"xml", "text/xml"},
      {"js", "text/javascript"}, {"md", "text/markdown"}, {"rtf", "text/rtf"}, {"vcf", "text/vcard"},
      {"ics", "text/calendar"}, {"json", "application/json"},
      // images
      {"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"jpe", "image/jpeg"},
      {"gif", "image/gif"}, {"bmp", "image/bmp"}, {"tif", "image/tiff"}, {"tiff", "image/tiff"},
      {"webp", "image/webp"}, {"heic", "image/heic"}, {"heif", "image/heif"}, {"ico", "image/x-icon"},
      {"svg", "image/svg+xml"},
      // audio
      {"mp3", "audio/mpeg"}, {"m4a", "audio/mp4"}, {"aac", "audio/aac"}, {"wav", "audio/wav"},
      {"aif", "audio/aiff"}, {"aiff", "audio/aiff"}, {"caf", "audio/x-caf"}, {"amr", "audio/amr"},
      {"ogg", "audio/ogg"}, {"flac", "audio/flac"},
      // video
      {"mp4", "video/mp4"}, {"m4v", "video/x-m4v"}, {"mov", "video/quicktime"}, {"3gp", "video/3gpp"},
      {"avi", "video/avi"}, {"mpg", "video/mpeg"}, {"mpeg", "video/mpeg"}, {"mkv", "video/x-matroska"},
      {"webm", "video/webm"},
      // documents and archives
      {"pdf", "application/pdf"}, {"zip", "application/zip"}, {"gz", "application/gzip"},
      {"tar", "application/x-tar"}, {"doc", "application/msword"}, {"xls", "application/vnd.ms-excel"},
      {"ppt", "application/vnd.ms-powerpoint"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
      {"key", "application/x-iwork-keynote-sffkey"}, {"epub", "application/epub+zip"},
      {"wasm", "application/wasm"}, {"bin", "application/octet-stream"},
  };
  return types;
}
}  // namespace

std::optional<std::string> NSMIMEType::typeForExtension(const std::string& extension) {
  // Only one dot is dropped, so "..png" becomes ".png" and finds nothing.
  std::string ext = !extension.empty() && extension[0] == '.' ? extension.substr(1) : extension;
  // The unsigned char parameter matters: passing a negative char to tolower is undefined
  // behaviour.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  auto it = table().find(ext);
  if (it == table().end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> NSMIMEType::typeForPath(const std::string& path) {
  auto slash = path.rfind('/');
  // Cutting at the slash first keeps a directory's dot out of the search: "/a.dir/noext" leaves
  // "noext".
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  // A dot at index 0 marks a hidden file, not an extension, so ".hidden" has no type while
  // ".hidden.png" does.
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  // For "a.tar.gz" this passes "gz"; a trailing dot passes an empty string, which finds nothing.
  return typeForExtension(name.substr(dot + 1));
}
