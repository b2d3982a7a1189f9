#pragma once
// One tab title of the sticker display: the text and its size in the tab font (system 16;
// zero for no title). Compared by identity. Its cache form keeps the title (empty for none)
// and the size as "{w, h}". Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/NSObject.h"
#include "platform/ui/UIFont.h"

// The cache form: "YRCollectionViewTitleModel_title" and "YRCollectionViewTitleModel_size".
struct YRCollectionViewTitleModelCacheForm {
  std::string YRCollectionViewTitleModel_title;
  std::string YRCollectionViewTitleModel_size;
};

class YRCollectionViewTitleModel : public NSObject {
 public:
  static std::shared_ptr<YRCollectionViewTitleModel> initWithTitle(std::optional<std::string> title);
  static std::shared_ptr<YRCollectionViewTitleModel> initWithDictionary(const YRCollectionViewTitleModelCacheForm& form);

  const std::optional<std::string>& title() const { return title_; }
  CGSize size() const { return size_; }
  UIFont font() const;

  // The cache form; a missing title becomes the empty string here too.
  YRCollectionViewTitleModelCacheForm dictionary();

 private:
  void _yr_setTitle(std::optional<std::string> title);

  std::optional<std::string> title_;
  CGSize size_;
};
