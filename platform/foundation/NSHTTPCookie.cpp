/*
 * Parses Set-Cookie text into cookies and decides which cookies go with a request. A joined header
 * is first split into cookies, then each cookie into its fields at the semicolons; the first field
 * is the name and value, the rest are attributes that override defaults taken from the URL. The
 * domain rule in domainMatches is shared: it rejects cookies set for another host and later
 * selects cookies for a URL. In it a leading dot on the domain means that subdomains are included.
 */
#include "platform/foundation/NSStringCase.h"
#include "platform/foundation/NSHTTPCookie.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSURL.h"

namespace {
// Cookie fields are trimmed of spaces and tabs only.
std::string trimmed(const std::string& s) { return stringByTrimmingCharactersInSet(s, " \t"); }


// "Wed, 21 Oct 2015 07:28:00 GMT" and its variants with dashes.
std::optional<double> parseHTTPDate(const std::string& text) {
  std::tm tm{};
  for (const char* format : {"%a, %d %b %Y %H:%M:%S", "%a, %d-%b-%Y %H:%M:%S", "%A, %d-%b-%y %H:%M:%S"}) {
    // A failed attempt may leave some fields filled, so each format starts from a cleared value.
    tm = {};
    // timegm reads the fields as UTC, whatever the local time zone. The formats stop after the
    // seconds, so the zone text behind them is not looked at.
    if (strptime(text.c_str(), format, &tm)) return static_cast<double>(timegm(&tm));
  }
  return std::nullopt;
}

// Splits a joined Set-Cookie value at the commas that start a new cookie, not at the comma
// inside an Expires date.
std::vector<std::string> splitCookies(const std::string& header) {
  std::vector<std::string> parts;
  std::string current;
  for (size_t i = 0; i < header.size(); ++i) {
    if (header[i] == ',') {
      std::string lowerCurrent = lowercaseString(current);
      auto expires = lowerCurrent.rfind("expires=");
      // For "a=1; Expires=Wed, 21 ... GMT, b=2" the first comma follows "expires=" with no other
      // comma or semicolon between, so it belongs to the date. At the second, current already
      // holds that comma, so a new cookie starts.
      bool inDate = expires != std::string::npos && lowerCurrent.find(';', expires) == std::string::npos &&
                    lowerCurrent.find(',', expires) == std::string::npos;
      if (!inDate) {
        parts.push_back(current);
        current.clear();
        continue;
      }
    }
    current.push_back(header[i]);
  }
  parts.push_back(current);
  return parts;
}

// ".b.c" matches "b.c" and "a.b.c" but not "ab.c", since a dot must stand before the matching end.
// A domain without the leading dot matches only the identical host.
bool domainMatches(const std::string& host, const std::string& domain) {
  std::string bare = domain.size() && domain[0] == '.' ? domain.substr(1) : domain;
  if (host == bare) return true;
  return domain.size() && domain[0] == '.' && host.size() > bare.size() &&
         host.compare(host.size() - bare.size(), bare.size(), bare) == 0 && host[host.size() - bare.size() - 1] == '.';
}

// The folder of the URL's path without its last slash: "/a/b" gives "/a", while "/a" and an empty
// path give "/".
std::string defaultPath(const NSURL& url) {
  auto slash = url.path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return url.path.substr(0, slash);
}
}  // namespace

std::vector<NSHTTPCookie> NSHTTPCookie::cookiesWithResponseHeaderFields(const std::string& setCookie,
                                                                        const NSURL& forURL) {
  std::vector<NSHTTPCookie> cookies;
  for (const auto& part : splitCookies(setCookie)) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t semi; (semi = part.find(';', start)) != std::string::npos; start = semi + 1)
      fields.push_back(part.substr(start, semi - start));
    fields.push_back(part.substr(start));
    auto eq = fields[0].find('=');
    if (eq == std::string::npos) continue;
    NSHTTPCookie cookie;
    cookie.name = trimmed(fields[0].substr(0, eq));
    cookie.value = trimmed(fields[0].substr(eq + 1));
    if (cookie.name.empty()) continue;
    // The bare host has no leading dot, so without a Domain attribute the cookie goes back to this
    // host alone.
    cookie.domain = forURL.host;
    cookie.path = defaultPath(forURL);
    std::optional<double> maxAge, expires;
    for (size_t i = 1; i < fields.size(); ++i) {
      std::string field = trimmed(fields[i]);
      auto e = field.find('=');
      std::string key = lowercaseString(trimmed(field.substr(0, e))), value = e == std::string::npos ? "" : trimmed(field.substr(e + 1));
      if (key == "domain" && !value.empty()) {
        std::string d = lowercaseString(value);
        // A named domain covers its subdomains whether or not it was written with the dot.
        if (d[0] != '.') d = "." + d;
        cookie.domain = d;
      } else if (key == "path" && !value.empty() && value[0] == '/') {
        cookie.path = value;
      } else if (key == "secure") {
        cookie.secure = true;
      } else if (key == "httponly") {
        cookie.httpOnly = true;
      } else if (key == "max-age") {
        try {
          // std::stod throws on text that is not a number; the attribute is then ignored and
          // Expires can still apply.
          maxAge = Clock::timeIntervalSince1970() + std::stod(value);
        } catch (...) {
        }
      } else if (key == "expires") {
        expires = parseHTTPDate(value);
      }
    }
    // Max-Age wins over Expires in whichever order they came. With neither, the cookie has no
    // expiry date.
    cookie.expiresDate = maxAge ? maxAge : expires;
    // A host may set cookies only for itself or a domain it lies under, so others are dropped.
    if (!domainMatches(forURL.host, cookie.domain)) continue;
    cookies.push_back(std::move(cookie));
  }
  return cookies;
}

bool NSHTTPCookie::matches(const NSURL& url) const {
  if (!domainMatches(url.host, domain)) return false;
  if (secure && url.scheme != "https") return false;
  const std::string& p = url.path.empty() ? std::string("/") : url.path;
  if (p == path) return true;
  if (p.compare(0, path.size(), path) != 0) return false;
  // The prefix must end at a folder boundary: "/a" covers "/a/b" but not "/ab", while a path
  // ending in a slash already has its boundary.
  return path.back() == '/' || (p.size() > path.size() && p[path.size()] == '/');
}
