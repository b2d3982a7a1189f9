#pragma once
// The answer of an optional protocol operation that has no result of its own.
// Optional operations return std::optional<R>; std::nullopt means "not implemented here",
// and the caller falls back. Operations without a result use R = Done.
struct Done {};
inline constexpr Done done{};
