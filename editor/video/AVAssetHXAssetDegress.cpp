/*
 * Answers questions about an asset's picture from its first video track: how far it is turned, how
 * large it is shown and what its first frame looks like. The rotation and the size are worked out
 * from the track's preferred transform, while the frame comes from an image generator told to
 * apply that transform itself.
 */
#include "editor/video/AVAssetHXAssetDegress.h"

#include <cmath>

#include "platform/foundation/SystemLog.h"
#include "platform/graphics/CGImage.h"
#include "platform/media/AVAsset.h"
#include "platform/media/AVAssetImageGenerator.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"

int hx_degressFromVideo(const AVAsset& asset) {
  const auto tracks = asset.tracksWithMediaType(AVMediaTypeVideo);
  if (tracks.empty()) return 0;
  const CGAffineTransform& t = tracks.front().preferredTransform;
  // Compares the four linear entries exactly and ignores the translation, so a quarter turn
  // shifted by 64 still counts as 90, while a scaled matrix falls through to 0.
  auto is = [&](double a, double b, double c, double d) { return t.a == a && t.b == b && t.c == c && t.d == d; };
  if (is(0, 1, -1, 0)) return 90;
  if (is(0, -1, 1, 0)) return 270;
  if (is(-1, 0, 0, -1)) return 180;
  return 0;
}

std::shared_ptr<UIImage> hx_firstImage(const std::shared_ptr<AVAsset>& asset, NSError* error) {
  const UIScreen& screen = UIScreen::mainScreen();
  const CGRect bounds = screen.bounds();
  // Bounds are in points, so a screen 390 points wide at scale 3 asks for 1170 pixels.
  return hx_firstImageWithSize(asset, {bounds.size.width * screen.scale(), bounds.size.height * screen.scale()}, error);
}

std::shared_ptr<UIImage> hx_firstImageWithSize(const std::shared_ptr<AVAsset>& asset, CGSize size, NSError* error) {
  auto generator = AVAssetImageGenerator::assetImageGeneratorWithAsset(asset);
  generator->setAppliesPreferredTrackTransform(true);
  generator->setApertureMode(AVAssetImageGeneratorApertureModeEncodedPixels);
  generator->setMaximumSize(size);
  // A missing asset or a timescale of zero falls back to 600, which puts the requested time at
  // 1/600 of a second.
  const int32_t timescale = asset && asset->duration().timescale > 0 ? asset->duration().timescale : 600;
  NSError failure;
  auto frame = generator->copyCGImageAtTime(CMTimeMake(1, timescale), nullptr, &failure);
  if (!frame) {
    SystemLog::write("thumbnailImageGenerationError " + failure.localizedDescription());
    if (error) *error = failure;
    return nullptr;
  }
  // Redrawn as a 32-bit bitmap with alpha first: premultiplied with alpha, skipped without.
  auto redrawn = CGImage::withPixels(frame->width(), frame->height(), frame->pixels(),
                                     frame->hasAlpha() ? CGImageAlphaInfo::PremultipliedFirst
                                                       : CGImageAlphaInfo::NoneSkipFirst);
  // If the redraw yields nothing, the decoded frame is used as it is.
  return UIImage::imageWithCGImage(redrawn ? std::shared_ptr<const CGImage>(redrawn) : frame);
}

CGSize videoNaturalSize(const AVAsset& asset) {
  const auto tracks = asset.tracksWithMediaType(AVMediaTypeVideo);
  if (tracks.empty()) {
    SystemLog::write("Error reading the transformed video track");
    return CGSizeZero;
  }
  // A turn can make a side negative: 96 by 64 through (0, 1, -1, 0) becomes -64 by 96, which the
  // absolute values turn into 64 by 96.
  const CGSize size = CGSizeApplyAffineTransform(tracks.front().naturalSize(), tracks.front().preferredTransform);
  return {std::fabs(size.width), std::fabs(size.height)};
}
