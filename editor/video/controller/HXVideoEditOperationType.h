#pragma once
// The video editor's interface types: the tool bits a caller allows, the keys of its
// attributes with their sub-type values, the attribute values, and the one mapping from tool
// bits to the edit toolbar's bits (the two sets number audio, filter and rate differently).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "editor/photo/bars/HXEditToolbarType.h"

class HXStickerContent;

using HXVideoEditOperationType = uint64_t;

inline constexpr HXVideoEditOperationType HXVideoEditOperationTypeDraw = 1 << 0;
inline constexpr HXVideoEditOperationType HXVideoEditOperationTypeSticker = 1 << 1;
inline constexpr HXVideoEditOperationType HXVideoEditOperationTypeText = 1 << 2;
inline constexpr HXVideoEditOperationType HXVideoEditOperationTypeAudio = 1 << 3;
inline constexpr HXVideoEditOperationType HXVideoEditOperationTypeFilter = 1 << 4;
inline constexpr HXVideoEditOperationType HXVideoEditOperationTypeRate = 1 << 5;
inline constexpr HXVideoEditOperationType HXVideoEditOperationTypeClip = 1 << 6;
inline constexpr HXVideoEditOperationType HXVideoEditOperationTypeAll = ~HXVideoEditOperationType(0);

// The edit toolbar's bit of each tool bit, in the order the default tools are tried.
struct HXVideoEditToolBit {
  HXVideoEditOperationType operation;
  HXEditToolbarType toolbar;
};
inline constexpr HXVideoEditToolBit HXVideoEditToolBits[] = {
    {HXVideoEditOperationTypeClip, HXEditToolbarTypeClip},     {HXVideoEditOperationTypeDraw, HXEditToolbarTypeDraw},
    {HXVideoEditOperationTypeSticker, HXEditToolbarTypeSticker}, {HXVideoEditOperationTypeText, HXEditToolbarTypeText},
    {HXVideoEditOperationTypeAudio, HXEditToolbarTypeAudio},   {HXVideoEditOperationTypeFilter, HXEditToolbarTypeFilter},
    {HXVideoEditOperationTypeRate, HXEditToolbarTypeRate},
};
// The toolbar bits of a tool set, bit by bit.
HXEditToolbarType HXEditToolbarTypeForVideoOperation(HXVideoEditOperationType operations);

using HXVideoEditOperationSubType = uint64_t;

inline constexpr const char* HXVideoEditDrawColorAttributeName = "HXVideoEditDrawColorAttributeName";
inline constexpr const char* HXVideoEditDrawBrushAttributeName = "HXVideoEditDrawBrushAttributeName";
inline constexpr const char* HXVideoEditStickerContentsAttributeName = "HXVideoEditStickerContentsAttributeName";
inline constexpr const char* HXVideoEditTextColorAttributeName = "HXVideoEditTextColorAttributeName";
inline constexpr const char* HXVideoEditAudioMuteAttributeName = "HXVideoEditAudioMuteAttributeName";
inline constexpr const char* HXVideoEditAudioUrlsAttributeName = "HXVideoEditAudioUrlsAttributeName";
inline constexpr const char* HXVideoEditFilterAttributeName = "HXVideoEditFilterAttributeName";
inline constexpr const char* HXVideoEditRateAttributeName = "HXVideoEditRateAttributeName";
inline constexpr const char* HXVideoEditClipMinDurationAttributeName = "HXVideoEditClipMinDurationAttributeName";
inline constexpr const char* HXVideoEditClipMaxDurationAttributeName = "HXVideoEditClipMaxDurationAttributeName";

// A file URL among an attribute's list entries.
struct HXVideoEditURL {
  std::string url;
};
// One entry of an attribute list: a URL, a sticker tab, or a number or text (never valid in a
// list, kept so a wrong entry can be told).
using HXVideoEditListEntry = std::variant<HXVideoEditURL, std::shared_ptr<HXStickerContent>, double, std::string>;
using HXVideoEditList = std::vector<HXVideoEditListEntry>;
// One attribute value: a number (booleans are the numbers 0 and 1), a text (never a valid
// value, kept so a wrong type can be told), or a list.
using HXVideoEditAttributeValue = std::variant<double, std::string, HXVideoEditList>;
using HXVideoEditAttributes = std::map<std::string, HXVideoEditAttributeValue>;
