#pragma once
// The core's categories on the UI framework's classes. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

class UIApplication;
class UIImage;
class UIViewController;

// The status-bar style the application shows: the on-screen controller's where controllers
// decide the bar (system 7 on), else the application-wide style.
int64_t vn_getStatusBarStyle(const UIApplication& application);
// The controller on screen: from the key window's root, through presented controllers and
// the tops of navigation stacks; null when there is no key window.
std::shared_ptr<UIViewController> vn_findCurrentShowingViewController();

// The picture turned clockwise by `degrees` about its centre, on a canvas holding the whole
// turned picture; at the screen's scale with retina support, else at `scale`.
std::shared_ptr<UIImage> imageRotatedByDegrees(const UIImage& image, double degrees, bool supportRetina, double scale);
// The picture of the file; "@2x" and "@3x" names are read at that scale. Null when the file
// holds no picture.
std::shared_ptr<UIImage> vantorel_imageWithContentsOfFile(const std::string& path);
