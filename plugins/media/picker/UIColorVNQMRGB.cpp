/*
 * Scales colour components to 0..1, so 255 gives 1; alpha passes unscaled.
 */
#include "plugins/media/picker/UIColorVNQMRGB.h"

UIColor qm_rgb(double red, double green, double blue, double alpha) {
  return UIColor::colorWithRed(red / 255, green / 255, blue / 255, alpha);
}
