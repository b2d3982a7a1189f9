#pragma once
// A row of the drop-down menu: its view, its selected mark and its handlers. Only the tap
// handler is ever called (with the row); the others are kept for the owner. Main thread.
#include <functional>
#include <memory>

class UIView;

class WCDropItemProtocol {
 public:
  using Handler = std::function<void(const std::shared_ptr<WCDropItemProtocol>&)>;

  virtual ~WCDropItemProtocol() = default;
  virtual std::shared_ptr<UIView> displayView() = 0;
  virtual bool isSelected() const = 0;
  virtual void setSelected(bool selected) = 0;
  virtual const Handler& tapHandler() const = 0;
  virtual void setTapHandler(Handler handler) = 0;
  virtual const Handler& doubleTapHandler() const = 0;
  virtual void setDoubleTapHandler(Handler handler) = 0;
  virtual const Handler& longPressHandler() const = 0;
  virtual void setLongPressHandler(Handler handler) = 0;
};
