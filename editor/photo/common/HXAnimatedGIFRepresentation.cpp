/*
 * Encodes pictures by filling an ImageIO destination backed by a byte vector and handing back a
 * copy of the bytes once it is finalized. The GIF entry points reduce their arguments to one delay
 * a frame and share a single writer; still pictures go through a destination of one image.
 * Encoding failures pass through one helper that fills the error and yields the empty result.
 */
#include "editor/photo/common/HXAnimatedGIFRepresentation.h"

#include <algorithm>

#include "platform/core/base/VNLocalizable.h"
#include "platform/graphics/CGImageDestination.h"
#include "platform/ui/UIImage.h"

namespace {
// Returns the empty result itself, so that a caller can report and leave in one statement. A null
// error is allowed and skips the report.
HXImageBytes fail(NSError* error, const std::string& description) {
  if (error) {
    *error = NSError{HXGIFImageErrorDomain, -1, {}};
    error->userInfo["NSLocalizedDescription"] = VNLocalizable::devLocalizedStringForKey(description);
  }
  return std::nullopt;
}

HXImageBytes finalized(CGImageDestination& destination, NSError* error) {
  if (!CGImageDestinationFinalize(destination)) return fail(error, "Could not finalize image destination");
  return *destination.data;
}

// Needs one delay for every frame, as delays[i] is read unchecked; both callers ensure this and
// turn away pictures without frames.
HXImageBytes gif(const UIImage& image, const std::vector<double>& delays, uint64_t loopCount, NSError* error) {
  const auto& frames = image.images();
  auto destination = CGImageDestinationCreateWithData(std::make_shared<std::vector<uint8_t>>(), kUTTypeGIF, frames.size());
  CGImageDestinationProperties file;
  // Capped before the cast, since a count above INT64_MAX would turn negative.
  file.gifLoopCount = int64_t(std::min<uint64_t>(loopCount, INT64_MAX));
  // File properties go in before the first frame is added.
  CGImageDestinationSetProperties(*destination, file);
  for (size_t i = 0; i < frames.size(); ++i) {
    CGImageDestinationProperties frame;
    frame.gifDelayTime = delays[i];
    CGImageDestinationAddImage(*destination, frames[i]->CGImage(), frame);
  }
  return finalized(*destination, error);
}
}  // namespace

HXImageBytes HXAnimatedGIFRepresentationWithDuration(const std::shared_ptr<UIImage>& image, uint64_t loopCount,
                                                     NSError* error, double duration) {
  // Leaves the error untouched, and keeps the division by the frame count below from meeting 0.
  if (!image || image->images().empty()) return std::nullopt;
  if (duration <= 0) duration = image->duration();
  const size_t count = image->images().size();
  return gif(*image, std::vector<double>(count, duration / double(count)), loopCount, error);
}

HXImageBytes HXAnimatedGIFRepresentation(const std::shared_ptr<UIImage>& image) {
  return HXAnimatedGIFRepresentationWithDuration(image, 0, nullptr, 0);
}

HXImageBytes HXAnimatedGIFRepresentationWithDurations(const std::shared_ptr<UIImage>& image,
                                                      const std::vector<double>& delays, uint64_t loopCount,
                                                      NSError* error) {
  if (!image || image->images().empty()) return std::nullopt;
  // Checked before writing, because a shorter list would be read past its end.
  if (image->images().size() != delays.size())
    return fail(error, "The number of images is not equal to the number of durations");
  return gif(*image, delays, loopCount, error);
}

HXImageBytes HXImageRepresentationOfType(const std::shared_ptr<UIImage>& image, const std::string& type,
                                         NSError* error) {
  if (!image) return std::nullopt;
  auto destination = CGImageDestinationCreateWithData(std::make_shared<std::vector<uint8_t>>(), type, 1);
  // The destination is null for a type the encoder does not know; this answers with the same
  // message as a failed finalize.
  if (!destination) return fail(error, "Could not finalize image destination");
  CGImageDestinationAddImage(*destination, image->CGImage(), std::nullopt);
  return finalized(*destination, error);
}

HXImageBytes HXJPEGRepresentation(const std::shared_ptr<UIImage>& image) {
  return HXImageRepresentationOfType(image, kUTTypeJPEG, nullptr);
}
