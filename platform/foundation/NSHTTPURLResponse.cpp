/*
 * Collects response header fields without regard to letter case, splits a Content-Type value into
 * MIME type and charset, and words status codes. The header methods share the allHeaderFields map;
 * setContentType works from its argument alone and does not look there, so the caller passes the
 * value in.
 */
#include "platform/foundation/NSStringCase.h"
#include "platform/foundation/NSHTTPURLResponse.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace {
// Strips spaces and tabs at both ends. Blank text returns early, because find_first_not_of then
// gives npos, which substr would reject by throwing.
std::string trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

}  // namespace

void NSHTTPURLResponse::addHeaderField(const std::string& name, const std::string& value) {
  // The map orders its keys by exact spelling, so finding a name in another case takes a scan.
  // "Vary: a" followed by "vary: b" leaves one entry, "Vary", holding "a, b".
  for (auto& [key, existing] : allHeaderFields) {
    if (strcasecmp(key.c_str(), name.c_str()) == 0) {
      existing += ", " + value;
      return;
    }
  }
  allHeaderFields[name] = value;
}

std::string NSHTTPURLResponse::valueForHTTPHeaderField(const std::string& name) const {
  for (const auto& [key, value] : allHeaderFields)
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  return {};
}

void NSHTTPURLResponse::setContentType(const std::string& contentType) {
  size_t semicolon = contentType.find(';');
  // Without a semicolon the position is npos, and substr takes the whole text.
  MIMEType = lowercaseString(trim(contentType.substr(0, semicolon)));
  // Cleared first so that a value without a charset does not keep the one from an earlier call.
  textEncodingName.clear();
  while (semicolon != std::string::npos) {
    size_t next = contentType.find(';', semicolon + 1);
    // Each pass takes the text between two semicolons, or up to the end for the last. For
    // Text/HTML; charset="UTF-8" the MIME type becomes text/html, the parameter is
    // charset="UTF-8", and the encoding is UTF-8 once unquoted. If charset is repeated, the last
    // one wins.
    std::string parameter = trim(contentType.substr(semicolon + 1, next == std::string::npos ? next : next - semicolon - 1));
    size_t equals = parameter.find('=');
    if (equals != std::string::npos && lowercaseString(trim(parameter.substr(0, equals))) == "charset") {
      std::string value = trim(parameter.substr(equals + 1));
      // The size test keeps a lone quote mark from counting as both the opening and the closing
      // one.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      textEncodingName = value;
    }
    semicolon = next;
  }
}

std::string NSHTTPURLResponse::localizedStringForStatusCode(int64_t statusCode) {
  static const std::map<int64_t, const char*> texts = {
      {100, "continue"}, {101, "switching protocols"}, {200, "no error"}, {201, "created"},
      {202, "accepted"}, {203, "non-authoritative information"}, {204, "no content"},
      {205, "reset content"}, {206, "partial content"}, {300, "multiple choices"},
      {301, "moved permanently"}, {302, "found"}, {303, "see other"}, {304, "not modified"},
      {305, "needs proxy"}, {307, "temporarily redirected"}, {308, "permanent redirect"},
      {400, "bad request"}, {401, "unauthorized"}, {402, "payment required"}, {403, "forbidden"},
      {404, "not found"}, {405, "method not allowed"}, {406, "unacceptable"},
      {407, "proxy authentication required"}, {408, "request timed out"}, {409, "conflict"},
      {410, "no longer exists"}, {411, "length required"}, {412, "precondition failed"},
      {413, "request too large"}, {414, "requested URL too long"}, {415, "unsupported media type"},
      {416, "requested range not satisfiable"}, {417, "expectation failed"}, {429, "too many requests"},
      {500, "internal server error"}, {501, "unimplemented"}, {502, "bad gateway"},
      {503, "service unavailable"}, {504, "gateway timed out"}, {505, "unsupported version"}};
  if (auto it = texts.find(statusCode); it != texts.end()) return it->second;
  // Codes outside the table are worded by their hundreds: 418 gives 4, "client error", while 0 or
  // 600 falls to the default.
  switch (statusCode / 100) {
    case 1: return "informational";
    case 2: return "success";
    case 3: return "redirected";
    case 4: return "client error";
    case 5: return "server error";
    default: return "server error";
  }
}
