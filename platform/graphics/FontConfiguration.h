#pragma once
// The fonts text is drawn with, the same on every machine: only the faces of the project's
// font packages (DejaVu's core faces; WenQuanYi Micro Hei for the Chinese, Japanese and
// Korean that DejaVu lacks), under the system's rendering rules, with an explicit fallback:
// any family, then DejaVu Sans, then WenQuanYi Micro Hei. Installed once, before the first
// text is laid out or a page's font is added (AppFonts). Any thread.
class FontConfiguration {
 public:
  // Makes the configuration current on first call; later calls do nothing.
  static void install();
};
