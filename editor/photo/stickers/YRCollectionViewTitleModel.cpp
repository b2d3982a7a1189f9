/*
 * Builds a tab title either by measuring its text in the 16-point system font or by restoring a
 * size stored earlier, so a title read back from its cache form is not measured again.
 */
#include "editor/photo/stickers/YRCollectionViewTitleModel.h"

#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIGeometryText.h"
#include "platform/ui/UITextStyle.h"

std::shared_ptr<YRCollectionViewTitleModel> YRCollectionViewTitleModel::initWithTitle(std::optional<std::string> title) {
  auto model = std::make_shared<YRCollectionViewTitleModel>();
  model->_yr_setTitle(std::move(title));
  return model;
}

std::shared_ptr<YRCollectionViewTitleModel> YRCollectionViewTitleModel::initWithDictionary(
    const YRCollectionViewTitleModelCacheForm& form) {
  auto model = std::make_shared<YRCollectionViewTitleModel>();
  model->title_ = form.YRCollectionViewTitleModel_title;
  model->size_ = CGSizeFromString(form.YRCollectionViewTitleModel_size);
  return model;
}

UIFont YRCollectionViewTitleModel::font() const { return UIFont::systemFontOfSize(16); }

void YRCollectionViewTitleModel::_yr_setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  size_ = title_ ? TextLayout::measure(*title_, UITextStyleMake(font())) : CGSizeZero;
}

YRCollectionViewTitleModelCacheForm YRCollectionViewTitleModel::dictionary() {
  // The missing title is replaced in the model itself, so title() answers an empty string
  // afterwards, while the size stays as it was.
  if (!title_) title_ = std::string();
  return {*title_, NSStringFromCGSize(size_)};
}
