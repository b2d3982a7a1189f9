#pragma once
// The engine's image loader, as components reach it through WXHandlerFactory. Completions
// come on the main thread, once, with finished set. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/NSError.h"
#include "platform/ui/UIGeometry.h"

class UIImage;

// A running load; cancelling stops its completion.
class WXImageOperationProtocol {
 public:
  virtual ~WXImageOperationProtocol() = default;
  virtual void cancel() = 0;
};

class WXImgLoaderProtocol {
 public:
  virtual ~WXImgLoaderProtocol() = default;
  using Completion = std::function<void(std::shared_ptr<UIImage> image, std::optional<NSError> error, bool finished)>;
  // `url` is the page's image text; `userInfo` may be null.
  virtual std::shared_ptr<WXImageOperationProtocol> downloadImageWithURL(const std::string& url, CGRect imageFrame,
                                                                         const nlohmann::json& userInfo,
                                                                         Completion completed) = 0;
};
