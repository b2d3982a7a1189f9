#pragma once
// The engine's own image loader: "data:" URLs (Base64), "http://" and "https://" (over
// JLNetConnection, bounded by the media source limits), and everything else as a page path,
// mapped by the page path resolver the core installs (which applies the file feature's read
// rule). Decoding runs on a global queue; completions come on the main queue, once.
// Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "platform/pageengine/WXImgLoaderProtocol.h"

class WXImgLoaderDefaultImpl : public WXImgLoaderProtocol {
 public:
  std::shared_ptr<WXImageOperationProtocol> downloadImageWithURL(const std::string& url, CGRect imageFrame,
                                                                 const nlohmann::json& userInfo,
                                                                 Completion completed) override;

  // A page path (or "file://" URL) to a file the page may read; empty when it may not.
  using PagePathResolver = std::function<std::optional<std::string>(const std::string& pagePath)>;
  static void setPagePathResolver(PagePathResolver resolver);

  static constexpr const char* kErrorDomain = "WXImgLoaderErrorDomain";
};
