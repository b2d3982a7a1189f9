/*
 * Checks the two routes a call value can take, with one object that has only "JS:" operations and
 * another that also has its own update operations. Both record their calls as text, so the order
 * and the exact arguments can be compared.
 */
#include "platform/core/engine/ZPObjectCall.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/runtime/ClassTable.h"

namespace {
using json = nlohmann::json;

// Serves page methods as "<method>JS:" operations only.
class PTShape : public NSObject {
 public:
  ZPSyncResult setZoomJS(const json& args) {
    calls.push_back("setZoom " + args.dump());
    return std::nullopt;
  }
  ZPSyncResult getBoundsJS(const json&) { return std::string("{\"b\":1}"); }
  std::vector<std::string> calls;
};

// Has its own update operations.
class PTMarker : public PTShape {
 public:
  void updateObject(const json& value) { calls.push_back("own " + value.dump()); }
  void setStyles(const json& value) { calls.push_back("styles " + value.dump()); }
};

class ZPObjectCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClassTable::shared()
        .add<PTShape>("PTShape")
        .method("setZoomJS:", &PTShape::setZoomJS)
        .method("getBoundsJS:", &PTShape::getBoundsJS);
    // Registered with PTShape as its parent, so the marker has the "JS:" operations as well and
    // could be reached by either route.
    ClassTable::shared()
        .add<PTMarker>("PTMarker", "PTShape")
        .method("updateObject:", &PTMarker::updateObject)
        .method("setStyles:", &PTMarker::setStyles);
  }
};
}  // namespace

TEST_F(ZPObjectCallTest, ACallValueReachesTheJSOperationUnlessTheObjectUpdatesItself) {
  PTShape shape;
  auto shapeRef = std::make_shared<PTShape>();
  ZPObjectCall::updateObject(*shapeRef, json::array({"setZoom", {12}}));
  ZPObjectCall::updateObject(*shapeRef, json::array({"setZoom"}));
  // Malformed values and unknown methods do nothing.
  for (const json& bad : {json(), json("setZoom"), json::array({5, {1}}), json::array({"nothing", {1}}),
                          json::array({"", {1}})})
    ZPObjectCall::updateObject(*shapeRef, bad);
  // Only the two well-formed calls left a trace, and a call value without arguments arrived as an
  // empty array.
  EXPECT_EQ(shapeRef->calls, (std::vector<std::string>{"setZoom [12]", "setZoom []"}));
  EXPECT_EQ(ZPObjectCall::updateObjectSync(*shapeRef, json::array({"getBounds", json::array()})), "{\"b\":1}");
  // None here comes from an operation that did run and had no result.
  EXPECT_EQ(ZPObjectCall::updateObjectSync(*shapeRef, json::array({"setZoom", {3}})), std::nullopt);
  ZPObjectCall::setStyles(*shapeRef, json::object());  // no operation: nothing

  auto marker = std::make_shared<PTMarker>();
  ZPObjectCall::updateObject(*marker, json::array({"setZoom", {12}}));
  ZPObjectCall::setStyles(*marker, {{"zoom", 3}});
  // The own operation gets the whole value, method name included, and the inherited setZoomJS: is
  // not called as well, which would have added a "setZoom [12]" line.
  EXPECT_EQ(marker->calls, (std::vector<std::string>{"own [\"setZoom\",[12]]", "styles {\"zoom\":3}"}));
}
