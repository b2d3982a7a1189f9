#pragma once
// One cookie, as the platform keeps it, and the parsing of Set-Cookie header values for a
// URL. A plain value: any thread.
#include <optional>
#include <string>
#include <vector>

struct NSURL;

struct NSHTTPCookie {
  std::string name;
  std::string value;
  std::string domain;  // lower case; a leading "." matches subdomains too
  std::string path = "/";
  bool secure = false;
  bool httpOnly = false;
  std::optional<double> expiresDate;  // seconds since 1970; empty: session-only
  bool isSessionOnly() const { return !expiresDate.has_value(); }

  // Cookies from a header dictionary {"Set-Cookie": value} for `url`, as the platform makes
  // them: several cookies may be joined by commas; attributes Domain, Path, Expires,
  // Max-Age, Secure, HttpOnly. A cookie whose domain does not match the URL is dropped.
  static std::vector<NSHTTPCookie> cookiesWithResponseHeaderFields(const std::string& setCookie, const NSURL& forURL);
  // Whether the cookie is sent to `url` (domain, path and secure rules).
  bool matches(const NSURL& url) const;
};
