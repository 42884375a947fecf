// The processor's own name (its CPUID brand string) and maker, for the benchmarks' context lines:
// which machine a figure comes from matters as much as the figure.
#pragma once

#include <cstring>
#include <string>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#endif

namespace coincidenze {

inline std::string processor_name() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  // Leaves 0x80000002 .. 0x80000004 hold the brand string, 16 bytes each.
  char brand[49] = {};
  for (unsigned leaf = 0; leaf < 3; ++leaf) {
    unsigned registers[4] = {};
    if (__get_cpuid(0x80000002 + leaf, &registers[0], &registers[1], &registers[2],
                    &registers[3]) == 0) {
      return "unknown";
    }
    std::memcpy(brand + 16 * leaf, registers, sizeof registers);
  }
  std::string name(brand);
  name.erase(0, name.find_first_not_of(' '));
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
#else
  return "unknown";
#endif
}

// The processor's maker, from its CPUID vendor string: "amd", "intel" or "other".
inline std::string processor_vendor() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  unsigned registers[4] = {};  // eax, ebx, ecx, edx
  if (__get_cpuid(0, &registers[0], &registers[1], &registers[2], &registers[3]) == 0) {
    return "other";
  }
  // The vendor string is in ebx, edx, ecx, in that order.
  char vendor[13] = {};
  std::memcpy(vendor, &registers[1], 4);
  std::memcpy(vendor + 4, &registers[3], 4);
  std::memcpy(vendor + 8, &registers[2], 4);
  const std::string name(vendor);
  return name == "AuthenticAMD" ? "amd" : name == "GenuineIntel" ? "intel" : "other";
#else
  return "other";
#endif
}

}  // namespace coincidenze
