/*
 * Keeps the list of page-callable methods in the class table itself. Registration adds a numbered
 * class method that answers a selector, find asks those class methods until one matches the page's
 * name, and invoke sends the found selector to the object.
 */
#include "platform/pageengine/WXExportedMethods.h"

#include <functional>

namespace {
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

std::string nameOf(const std::string& selector) { return selector.substr(0, selector.find(':')); }
}  // namespace

void WXExportedMethods::addExportEntry(const std::string& className, const std::string& selector, bool sync) {
  auto& table = ClassTable::shared();
  const std::string prefix = sync ? kSyncPrefix : kAsyncPrefix;
  size_t count = 0;
  // The count of entries of the same kind is the next number. The synchronous prefix begins with
  // the asynchronous one, so an asynchronous count must leave those entries out.
  if (auto info = table.lookup(className))
    for (const auto& existing : info->classMethodOrder)
      if (startsWith(existing, prefix) && (sync || !startsWith(existing, kSyncPrefix))) ++count;
  std::function<std::string()> answer = [selector] { return selector; };
  table.addClassMethod(className, MethodEntry{prefix + std::to_string(count), typeid(std::string()), std::move(answer)});
}

std::optional<WXExportedMethods::Method> WXExportedMethods::find(const std::string& className, const std::string& name) {
  auto& table = ClassTable::shared();
  // The class itself is searched before its superclasses, so a subclass's export hides an
  // inherited one of the same page name.
  for (auto info = table.lookup(className); info; info = info->superclassName.empty()
                                                             ? std::nullopt
                                                             : table.lookup(info->superclassName)) {
    for (const auto& entry : info->classMethodOrder) {
      // This prefix also matches synchronous entries, so one test admits both kinds.
      if (!startsWith(entry, kAsyncPrefix)) continue;
      auto selector = sendClassMessage<std::string>(info->name, entry);
      if (selector && nameOf(*selector) == name) return Method{*selector, startsWith(entry, kSyncPrefix)};
    }
  }
  return std::nullopt;
}

std::optional<nlohmann::json> WXExportedMethods::invoke(const std::string& className, NSObject& target,
                                                        const Method& method, const WXMethodCall& call) {
  if (method.sync) return sendMessageAs<nlohmann::json, const WXMethodCall&>(className, target, method.selector, call);
  // Null JSON means the method ran without a value; an empty optional means it was not found.
  if (!sendMessageAs<void, const WXMethodCall&>(className, target, method.selector, call)) return std::nullopt;
  return nlohmann::json();
}
