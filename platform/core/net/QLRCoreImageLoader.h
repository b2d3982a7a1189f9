#pragma once
// The core's picture loader as every plugin reaches it: the app installs the file feature's
// downloader here at start-up. Any thread; the completion runs on a global queue.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLRCoreImageLoader {
 public:
  // The bytes, or nothing with the reason.
  using Completion = std::function<void(std::optional<std::vector<uint8_t>> data, const std::string& error)>;
  using Loader = std::function<void(const std::string& url, Completion completion)>;

  static void setLoader(Loader loader);
  // Without an installed loader the completion hears "no image loader" at once.
  static void loadImage(const std::string& url, Completion completion);
};
