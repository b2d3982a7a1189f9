#pragma once
// The simulated phone's touchscreen: the user's fingers. Gestures are sent as touch samples
// in screen points to the handler the UI layer installs; time between samples passes on the
// hand-driven clock. Main thread only; owned by Device.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct TouchSample {
  enum Phase : int64_t { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };
  int64_t finger = 0;  // stays the same for one finger from down to up
  Phase phase = Began;
  double x = 0, y = 0;  // screen points, in the interface orientation
};

class Touchscreen {
 public:
  using Point = std::pair<double, double>;
  using Handler = std::function<void(const std::vector<TouchSample>&)>;
  // Finds where something showing `title` is on screen (a button, an alert action...).
  using Locator = std::function<std::optional<Point>(const std::string& title)>;

  void setHandler(Handler handler) { handler_ = std::move(handler); }
  void setLocator(Locator locator) { locator_ = std::move(locator); }

  // One delivery of samples (several fingers at once), as the hardware reports them.
  void send(const std::vector<TouchSample>& samples);

  void tap(Point at, int taps = 1);
  void longPress(Point at, double seconds = 1.0);
  // One finger along the path, the whole way taking `seconds`.
  void drag(const std::vector<Point>& path, double seconds = 0.3);
  // Two fingers on a horizontal line through `center`, from `startDistance` apart to `endDistance`.
  void pinch(Point center, double startDistance, double endDistance, double seconds = 0.3);
  // Two fingers `distance` apart on a line through `center`, turning about it by `degrees`
  // (clockwise positive) from lying level.
  void twist(Point center, double degrees, double distance = 100, double seconds = 0.3);
  // Where something showing `title` is on screen, if anything does.
  std::optional<Point> locate(const std::string& title) const { return locator_ ? locator_(title) : std::nullopt; }
  // Taps what shows `title`; false when nothing on screen does.
  bool tapTitle(const std::string& title);

 private:
  int64_t nextFinger_ = 1;
  Handler handler_;
  Locator locator_;
};
