#include "platform/media/AVMakeRectWithAspectRatioInsideRect.h"

#include <algorithm>
#include <cmath>

CGRect AVMakeRectWithAspectRatioInsideRect(CGSize aspectRatio, CGRect boundingRect) {
  const CGRect b = CGRectStandardize(boundingRect);
  const double w = std::abs(aspectRatio.width), h = std::abs(aspectRatio.height);
  if (w <= 0 || h <= 0) return CGRectMake(CGRectGetMidX(b), CGRectGetMidY(b), 0, 0);
  // The tighter side decides: 1200 by 800 in 375 by 812 gives min(0.3125, 1.015), so 375 by 250,
  // placed at y = (812 - 250) / 2 = 281.
  const double s = std::min(b.size.width / w, b.size.height / h);
  const double fw = w * s, fh = h * s;
  return CGRectMake(b.origin.x + (b.size.width - fw) / 2, b.origin.y + (b.size.height - fh) / 2, fw, fh);
}
