#pragma once
// The photo editor's interface types: the tool bits a caller allows, the keys of its
// attributes with their sub-type values, and the one mapping from tool bits to the edit
// toolbar's bits (the two sets number filter and crop differently).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "editor/photo/bars/HXEditToolbarType.h"

class HXExtraAspectRatioProtocol;
class HXStickerContent;

using HXPhotoEditOperationType = uint64_t;

inline constexpr HXPhotoEditOperationType HXPhotoEditOperationTypeDraw = 1 << 0;
inline constexpr HXPhotoEditOperationType HXPhotoEditOperationTypeSticker = 1 << 1;
inline constexpr HXPhotoEditOperationType HXPhotoEditOperationTypeText = 1 << 2;
inline constexpr HXPhotoEditOperationType HXPhotoEditOperationTypeSplash = 1 << 3;
inline constexpr HXPhotoEditOperationType HXPhotoEditOperationTypeFilter = 1 << 4;
inline constexpr HXPhotoEditOperationType HXPhotoEditOperationTypeCrop = 1 << 5;
inline constexpr HXPhotoEditOperationType HXPhotoEditOperationTypeAll = ~HXPhotoEditOperationType(0);

// The edit toolbar's bit of each tool bit, in the toolbar's tool order of opening.
struct HXPhotoEditToolBit {
  HXPhotoEditOperationType operation;
  HXEditToolbarType toolbar;
};
inline constexpr HXPhotoEditToolBit HXPhotoEditToolBits[] = {
    {HXPhotoEditOperationTypeDraw, HXEditToolbarTypeDraw},     {HXPhotoEditOperationTypeSticker, HXEditToolbarTypeSticker},
    {HXPhotoEditOperationTypeText, HXEditToolbarTypeText},     {HXPhotoEditOperationTypeSplash, HXEditToolbarTypeSplash},
    {HXPhotoEditOperationTypeFilter, HXEditToolbarTypeFilter}, {HXPhotoEditOperationTypeCrop, HXEditToolbarTypeCrop},
};
// The toolbar bits of a tool set, bit by bit.
HXEditToolbarType HXEditToolbarTypeForOperation(HXPhotoEditOperationType operations);

using HXPhotoEditOperationSubType = uint64_t;

inline constexpr const char* HXPhotoEditDrawColorAttributeName = "HXPhotoEditDrawColorAttributeName";
inline constexpr const char* HXPhotoEditDrawBrushAttributeName = "HXPhotoEditDrawBrushAttributeName";
inline constexpr const char* HXPhotoEditStickerContentsAttributeName = "HXPhotoEditStickerContentsAttributeName";
inline constexpr const char* HXPhotoEditTextColorAttributeName = "HXPhotoEditTextColorAttributeName";
inline constexpr const char* HXPhotoEditSplashAttributeName = "HXPhotoEditSplashAttributeName";
inline constexpr const char* HXPhotoEditFilterAttributeName = "HXPhotoEditFilterAttributeName";
inline constexpr const char* HXPhotoEditCropAspectRatioAttributeName = "HXPhotoEditCropAspectRatioAttributeName";
inline constexpr const char* HXPhotoEditCropCanRotateAttributeName = "HXPhotoEditCropCanRotateAttributeName";
inline constexpr const char* HXPhotoEditCropCanAspectRatioAttributeName = "HXPhotoEditCropCanAspectRatioAttributeName";
inline constexpr const char* HXPhotoEditCropExtraAspectRatioAttributeName = "HXPhotoEditCropExtraAspectRatioAttributeName";

// One attribute value: a number (booleans are the numbers 0 and 1), a text (never a valid
// value, kept so a wrong type can be told), or one of the two object lists.
using HXPhotoEditStickerContents = std::vector<std::shared_ptr<HXStickerContent>>;
using HXPhotoEditExtraAspectRatios = std::vector<std::shared_ptr<HXExtraAspectRatioProtocol>>;
using HXPhotoEditAttributeValue = std::variant<double, std::string, HXPhotoEditStickerContents, HXPhotoEditExtraAspectRatios>;
using HXPhotoEditAttributes = std::map<std::string, HXPhotoEditAttributeValue>;
