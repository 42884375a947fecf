// Checks of the engine's invariants, the conditions its code relies on without testing them:
// COINCIDENZE_CHECK(condition, "invariant", values...) where the build defines COINCIDENZE_CHECKS
// (Debug and the sanitized build, set by CMake); elsewhere it compiles to nothing: neither the
// condition nor the values are evaluated, so a Release build runs as if it were not there.
// A failed check prints the invariant's name and the values given (the shape, as a rule), each
// with its source text, to stderr and aborts. Add invariants at their call sites, not here.
#pragma once

#if defined(COINCIDENZE_CHECKS)

#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace coincidenze::checks {

template <typename Value>
void print_value(Value value) {
  if constexpr (std::is_pointer_v<Value>) {
    std::fprintf(stderr, " %p", static_cast<const void*>(value));
  } else if constexpr (std::is_same_v<Value, bool>) {
    std::fprintf(stderr, " %s", value ? "true" : "false");
  } else if constexpr (std::is_signed_v<Value>) {
    std::fprintf(stderr, " %lld", static_cast<long long>(value));
  } else {
    std::fprintf(stderr, " %llu", static_cast<unsigned long long>(value));
  }
}

// Prints "coincidenze: invariant failed: NAME (FILE:LINE)" and "  NAMES =" with the values.
template <typename... Values>
[[noreturn]] void fail(const char* invariant, const char* file, int line, const char* names,
                       Values... values) {
  std::fprintf(stderr, "coincidenze: invariant failed: %s (%s:%d)\n  %s =", invariant, file, line,
               names);
  (print_value(values), ...);
  std::fprintf(stderr, "\n");
  std::fflush(stderr);
  std::abort();
}

}  // namespace coincidenze::checks

#define COINCIDENZE_CHECK(condition, invariant, ...) \
  ((condition)                                       \
       ? static_cast<void>(0)                        \
       : ::coincidenze::checks::fail(invariant, __FILE__, __LINE__, #__VA_ARGS__, __VA_ARGS__))

#else

namespace coincidenze::checks {

// Named in an unevaluated operand only, so that what a check reads counts as used.
template <typename... Values>
int unchecked(const Values&... values);

}  // namespace coincidenze::checks

#define COINCIDENZE_CHECK(condition, invariant, ...) \
  static_cast<void>(sizeof(::coincidenze::checks::unchecked((condition), __VA_ARGS__)))

#endif
