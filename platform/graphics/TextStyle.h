#pragma once
// How a run of text is laid out and painted: font, colour, alignment, line limit and line
// breaking, with the platform's numbering. A plain value: any thread.
#include <cstdint>
#include <string>

#include "platform/graphics/CGColor.h"

struct TextStyle {
  std::string family = "DejaVu Sans";
  double pointSize = 17;
  bool bold = false;
  bool italic = false;
  CGColor color{0, 0, 0, 1};
  int64_t alignment = 0;      // NSTextAlignment: 0 left, 1 centre, 2 right, 3 justified, 4 natural
  int64_t numberOfLines = 1;  // 0: as many as the text needs
  int64_t lineBreakMode = 4;  // 0 word wrap, 1 char wrap, 2 clip, 3 head, 4 tail, 5 middle truncation
  bool markup = false;        // the text is the text library's markup (spans of colour, size, weight...)
};
