#include "plugins/media/picker/UIViewVNLayout.h"

#include "platform/ui/UIView.h"

double vnqm_width(const UIView& view) { return view.frame().size.width; }
double vnqm_height(const UIView& view) { return view.frame().size.height; }
