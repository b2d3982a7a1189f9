#pragma once
// The one place the app declares its users' privacy consent to the map service kit. The
// declaration follows the bundle setting "mapServicePrivacyAgreed" (settings.json, true when
// absent): the app sets it only once the user has agreed to its privacy text, which names the
// map service. With it the kit is told shown (1), contained (1) and agreed (1); without it,
// agreed 0, and the kit refuses service. Main thread only.
#include <cstdint>

class ZPMapServiceConsent {
 public:
  using ShowCall = void (*)(int64_t showStatus, int64_t privacyInfo);
  using AgreeCall = void (*)(int64_t agreeStatus);
  // The order in which a caller declares: some declare the agreement first.
  enum class Order { ShowFirst, AgreeFirst };

  // Declares to the kit class whose two class operations are given.
  static void declare(ShowCall updatePrivacyShow, AgreeCall updatePrivacyAgree, Order order);
  static bool agreed();
};
