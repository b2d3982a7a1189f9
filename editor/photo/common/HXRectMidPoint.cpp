/*
 * Averages opposite edges: x 2 with width 10 gives 7.
 */
#include "editor/photo/common/HXRectMidPoint.h"

CGPoint HXRectMidPoint(const CGRect& r) { return CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r)); }
