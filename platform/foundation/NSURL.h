#pragma once
// A parsed absolute URL: scheme, host, port, path, query. Parsing is strict enough for
// cookie matching and opening URLs; a text that is not "scheme:..." does not parse.
// A plain value: any thread.
#include <optional>
#include <string>

struct NSURL {
  std::string absoluteString;
  std::string scheme;  // lower case
  std::string host;    // lower case; empty for "file:" and the like
  std::optional<int> port;
  std::string path;  // "/" when the URL has none but a host
  std::string query;
  std::string fragment;

  static std::optional<NSURL> URLWithString(const std::string& text);
  bool isFileURL() const { return scheme == "file"; }
};
