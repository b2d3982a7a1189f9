#pragma once
// What the login, payment and share managers do alike with a page's calls: read the callback
// id at an argument slot, answer an id no provider has, and tell the engine an exchange with an
// outside app starts. Main thread.
#include <cstddef>
#include <cstdint>
#include <string>

struct ZPMethod;

// The error code of a page's provider or channel id that none of the manager's has.
inline constexpr int64_t kProviderNotFound = -3;

std::string callbackAt(const ZPMethod& command, size_t slot);
// Said before the user leaves for the outside app, so the engine knows why it goes away.
void outsideAppExchangeStarts();
