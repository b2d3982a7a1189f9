/*
 * Turns one JSON line into an action on the device. The first key that matches in serve's chain
 * decides the action, and further action keys in the same line are ignored. Arguments are checked
 * before a gesture is sent or a setting changed, and a failed check returns its error at once.
 * Success gives an empty answer, except for a snapshot, which reports its path and pixel size.
 */
#include "platform/ui/UIHostControl.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/device/Device.h"
#include "platform/device/InputMethod.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
using Point = Touchscreen::Point;
// Takes exactly two numbers, whole or fractional; [1], [1, 2, 3] and ["1", 2] all give nullopt.
std::optional<Point> readPoint(const nlohmann::json& v) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return std::nullopt;
  return Point{v[0].get<double>(), v[1].get<double>()};
}

// {"point": [x, y]} or {"title": "OK"}: where the finger goes.
std::optional<Point> readTarget(const nlohmann::json& target, std::string& error) {
  if (!target.is_object()) {
    error = "a touch takes {\"point\": [x, y]} or {\"title\": TEXT}";
    return std::nullopt;
  }
  // A point wins over a title, and a malformed point is an error even when a usable title stands
  // beside it.
  if (target.contains("point")) {
    auto p = readPoint(target["point"]);
    if (!p) error = "\"point\" takes [x, y]";
    return p;
  }
  if (target.contains("title") && target["title"].is_string()) {
    auto title = target["title"].get<std::string>();
    // The title is looked up when the line is served, so it finds what is on screen after the
    // lines before it took effect.
    auto found = Device::current().touchscreen().locate(title);
    if (!found) error = "nothing on screen shows \"" + title + "\"";
    return found;
  }
  error = "a touch takes {\"point\": [x, y]} or {\"title\": TEXT}";
  return std::nullopt;
}

// {"paste": TEXT}, {"compose": TEXT}, {"commit": TEXT}: the line's key and what it does.
std::optional<std::pair<const char*, InputMethod::Input>> textInput(const nlohmann::json& line) {
  // The order decides for a line with several of these keys: paste comes before compose, and
  // compose before commit.
  static const std::pair<const char*, InputMethod::Input> kInputs[] = {{"paste", InputMethod::Input::Paste},
                                                                       {"compose", InputMethod::Input::Compose},
                                                                       {"commit", InputMethod::Input::Commit}};
  for (const auto& input : kInputs)
    if (line.contains(input.first)) return input;
  return std::nullopt;
}

// A value of the wrong type counts as absent: {"count": "2"} gives the fallback of 1 and so one
// tap.
double number(const nlohmann::json& line, const char* key, double fallback) {
  auto it = line.find(key);
  return it != line.end() && it->is_number() ? it->get<double>() : fallback;
}
}  // namespace

UIHostControl::Answer UIHostControl::serve(const nlohmann::json& line) {
  VEXO_DCHECK_MAIN_THREAD();
  Answer out;
  auto& device = Device::current();
  auto& screen = device.touchscreen();
  std::string error;
  // The JSON is const, and operator[] on a const object requires the key to exist, so contains
  // comes first here and in the branches below.
  if (line.contains("tap")) {
    auto at = readTarget(line["tap"], error);
    if (!at) return {error, std::nullopt};
    const double count = number(line["tap"], "count", 1);
    // The range is checked on the double; the cast then drops a fraction, so 2.5 taps twice.
    if (count < 1 || count > 3) return {"\"count\" takes 1, 2 or 3", std::nullopt};
    screen.tap(*at, int(count));
  } else if (line.contains("longPress")) {
    auto at = readTarget(line["longPress"], error);
    if (!at) return {error, std::nullopt};
    const double seconds = number(line["longPress"], "seconds", 1);
    if (seconds < 0) return {"\"seconds\" must not be negative", std::nullopt};
    screen.longPress(*at, seconds);
  } else if (line.contains("drag")) {
    const auto& path = line["drag"];
    std::vector<Point> points;
    if (path.is_array())
      for (const auto& p : path)
        if (auto point = readPoint(p)) points.push_back(*point);
    // Malformed points were skipped above, so comparing the sizes finds them: [[0, 0], [1], [5,
    // 5]] gives 2 points for 3 entries and is refused. A path that is no array leaves no points
    // and fails the first test.
    if (points.size() < 2 || points.size() != path.size()) return {"\"drag\" takes a list of at least two [x, y]", std::nullopt};
    // The duration stands beside "drag" in the line, since the path is an array; the other
    // gestures carry theirs inside their own object.
    const double seconds = number(line, "seconds", 0.3);
    if (seconds < 0) return {"\"seconds\" must not be negative", std::nullopt};
    screen.drag(points, seconds);
  } else if (line.contains("pinch")) {
    const auto& p = line["pinch"];
    auto center = p.is_object() && p.contains("center") ? readPoint(p["center"]) : std::nullopt;
    // A missing center ends the test first, so p is known to be an object when its other keys are
    // read.
    if (!center || !p.contains("from") || !p.contains("to") || !p["from"].is_number() || !p["to"].is_number() ||
        p["from"].get<double>() <= 0 || p["to"].get<double>() <= 0)
      return {"\"pinch\" takes {\"center\": [x, y], \"from\": DISTANCE, \"to\": DISTANCE}", std::nullopt};
    screen.pinch(*center, p["from"].get<double>(), p["to"].get<double>(), number(p, "seconds", 0.3));
  } else if (line.contains("twist")) {
    const auto& t = line["twist"];
    auto center = t.is_object() && t.contains("center") ? readPoint(t["center"]) : std::nullopt;
    // The distance between the fingers is optional and defaults to 100. The angle has no range and
    // may be negative.
    if (!center || !t.contains("degrees") || !t["degrees"].is_number() || number(t, "distance", 100) <= 0)
      return {"\"twist\" takes {\"center\": [x, y], \"degrees\": ANGLE}", std::nullopt};
    screen.twist(*center, t["degrees"].get<double>(), number(t, "distance", 100), number(t, "seconds", 0.3));
  } else if (line.contains("type")) {
    if (!line["type"].is_string()) return {"\"type\" takes the text to type", std::nullopt};
    if (!device.keyboard().type(line["type"].get<std::string>())) return {"no text input has focus", std::nullopt};
  } else if (auto input = textInput(line)) {
    const auto& [key, kind] = *input;
    if (!line[key].is_string()) return {std::string("\"") + key + "\" takes a text", std::nullopt};
    if (!InputMethod::current().send(kind, line[key].get<std::string>())) return {"no text input has focus", std::nullopt};
  } else if (line.contains("keyboard")) {
    const auto& k = line["keyboard"];
    const char* usage = "\"keyboard\" takes {\"language\": TEXT, \"height\": POINTS}";
    if (!k.is_object()) return {usage, std::nullopt};
    // Language and height are both checked before either is set, so a bad height leaves the
    // language as it was.
    if (k.contains("language") && (!k["language"].is_string() || k["language"].get<std::string>().empty()))
      return {usage, std::nullopt};
    if (k.contains("height") && !k["height"].is_null() && (!k["height"].is_number() || k["height"].get<double>() < 0))
      return {usage, std::nullopt};
    auto& method = InputMethod::current();
    if (k.contains("language")) method.setLanguage(k["language"].get<std::string>());
    // A null height passes nullopt to clear the set height, while a line without the key leaves it
    // alone.
    if (k.contains("height"))
      method.setKeyboardHeight(k["height"].is_null() ? std::nullopt : std::optional(k["height"].get<double>()));
  } else if (line.contains("rotate")) {
    const auto& o = line["rotate"];
    // Needs a JSON integer, so 2.0 is refused as well as 0 and 5.
    if (!o.is_number_integer() || o.get<int64_t>() < 1 || o.get<int64_t>() > 4)
      return {"\"rotate\" takes an orientation: 1 portrait, 2 upside down, 3 landscape right, 4 landscape left", std::nullopt};
    device.rotate(o.get<int64_t>());
  } else if (line.contains("snapshot")) {
    if (!line["snapshot"].is_string() || line["snapshot"].get<std::string>().empty())
      return {"\"snapshot\" takes the PNG file to write", std::nullopt};
    const double scale = number(line, "scale", 1);
    if (scale <= 0 || scale > 4) return {"\"scale\" takes a number from above 0 up to 4", std::nullopt};
    auto path = line["snapshot"].get<std::string>();
    auto image = UIViewRenderer::renderScreen(scale);
    auto png = image ? image->pngData() : std::vector<uint8_t>{};
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // Flushing pushes out the buffered bytes, so a failed open or write shows here and not after
    // the answer. Empty data covers a screen that gave no image.
    if (png.empty() || !file.flush()) return {"cannot write snapshot " + path, std::nullopt};
    // The ordered type keeps the keys in the order they are set, which the text of the answer
    // depends on.
    nlohmann::ordered_json answer;
    answer["snapshot"] = path;
    answer["width"] = image->width();
    answer["height"] = image->height();
    out.line = answer;
  }
  // A line with none of the keys also ends here, with an empty answer and no error.
  return out;
}
