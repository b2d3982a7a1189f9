#pragma once
// Where a map control sits, in points. A plain record.
struct VNMapPosition {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};
