#pragma once
// The editor's GIF writer and single-picture encoders: an animated picture and its frame
// delays to GIF bytes, and one picture to bytes of a type (JPEG for previews). Stateless;
// any thread. A null answer is failure, told through `error` when one is given (a picture
// without frames is no error).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"

class UIImage;

inline constexpr const char* HXGIFImageErrorDomain = "com.compuserve.gif.image.error";

using HXImageBytes = std::optional<std::vector<uint8_t>>;

// Every frame gets duration / frames seconds; a duration of 0 or less takes the picture's own.
HXImageBytes HXAnimatedGIFRepresentationWithDuration(const std::shared_ptr<UIImage>& image, uint64_t loopCount,
                                                     NSError* error, double duration);
// Loop count 0 (forever), the picture's own duration.
HXImageBytes HXAnimatedGIFRepresentation(const std::shared_ptr<UIImage>& image);
// Frame i gets delays[i] seconds; the counts must match.
HXImageBytes HXAnimatedGIFRepresentationWithDurations(const std::shared_ptr<UIImage>& image,
                                                      const std::vector<double>& delays, uint64_t loopCount,
                                                      NSError* error);
// The picture's pixels as stored, with the encoder's defaults (type identifiers of UTCoreTypes.h).
HXImageBytes HXImageRepresentationOfType(const std::shared_ptr<UIImage>& image, const std::string& type, NSError* error);
HXImageBytes HXJPEGRepresentation(const std::shared_ptr<UIImage>& image);
