#pragma once
// The head of an HTTP response as the platform's URL loading reports it: status, header
// fields, expected length and the MIME type and charset of Content-Type. A plain value; any
// thread. The status texts are the platform's localized (lower-case) ones.
#include <cstdint>
#include <map>
#include <string>

struct NSHTTPURLResponse {
  std::string URL;
  int64_t statusCode = 0;
  // Field name (as the server spelled it first) -> value; repeated fields joined by ", ".
  std::map<std::string, std::string> allHeaderFields;
  int64_t expectedContentLength = -1;  // -1 when the server gave no length
  std::string MIMEType;                // lower case, from Content-Type
  std::string textEncodingName;        // Content-Type's charset as given, or empty

  // Adds one header field, joining a repeated (case-insensitively equal) name.
  void addHeaderField(const std::string& name, const std::string& value);
  // The value of a field, the name compared without letter case; empty when absent.
  std::string valueForHTTPHeaderField(const std::string& name) const;
  // Sets MIMEType and textEncodingName from a Content-Type value.
  void setContentType(const std::string& contentType);

  static std::string localizedStringForStatusCode(int64_t statusCode);
};
