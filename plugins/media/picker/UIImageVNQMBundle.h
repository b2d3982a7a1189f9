#pragma once
// imageNamedFromMyBundle: the picker bundle's "NAME@2x.png", else the app's own image of that
// name. Any thread.
#include <memory>
#include <string>

class UIImage;

std::shared_ptr<UIImage> imageNamedFromMyBundle(const std::string& name);
