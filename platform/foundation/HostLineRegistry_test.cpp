/*
 * Checks which handler a line reaches, using local registries so the shared one stays untouched.
 * Handlers made by answering put their own text in the error field and served reads it back, so
 * the expected value names the handler that won.
 */
#include "platform/foundation/HostLineRegistry.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {
HostLineRegistry::Handler answering(const std::string& text) {
  return [text](const nlohmann::json&) { return HostLineAnswer{text, std::nullopt}; };
}

// nullopt means that no key of the line was added, or that the line is no object.
std::optional<std::string> served(const HostLineRegistry& registry, const char* line) {
  auto* handler = registry.handlerFor(nlohmann::json::parse(line));
  if (!handler) return std::nullopt;
  return (*handler)(nlohmann::json::parse(line)).error;
}
}  // namespace

TEST(HostLineRegistryTest, FirstAddedKeyOfTheLineServesIt) {
  HostLineRegistry registry;
  registry.add("window", answering("window"));
  registry.add("tap", answering("tap"));
  struct Case {
    const char* line;
    std::optional<std::string> servedBy;
  } cases[] = {
      {R"({"window": "w1", "title": "Hi"})", "window"},
      {R"({"tap": {"point": [1, 2]}})", "tap"},
      {R"({"tap": {}, "window": "w1"})", "window"},  // adding order, not the line's
      {R"({"feature": "F", "action": "a"})", std::nullopt},
      {R"([1, 2])", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(served(registry, c.line), c.servedBy) << c.line;
}

TEST(HostLineRegistryTest, AddingAKeyAgainReplacesItsHandlerInPlace) {
  HostLineRegistry registry;
  registry.add("a", answering("first a"));
  registry.add("b", answering("b"));
  registry.add("a", answering("second a"));
  // Key a keeps place 0, ahead of b at 1, so its new handler serves a line holding both.
  EXPECT_EQ(served(registry, R"({"b": 1, "a": 1})"), "second a");
}
