// What the processor says of its own instructions, read from the system's report (Linux's
// /proc/cpuinfo) rather than from the engine's detection, so that a test can tell a target
// skipped for want of instructions from one skipped by a fault in the detection.
#pragma once

#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/core/instruction_targets.h"

namespace coincidenze {

// The flags on the report's first line headed `heading` ("flags" on x86-64, "Features" on
// aarch64); none when there is no such report or line.
inline std::optional<std::set<std::string>> reported_flags(std::string_view heading) {
  std::ifstream report("/proc/cpuinfo");
  for (std::string line; std::getline(report, line);) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || line.compare(0, heading.size(), heading) != 0 ||
        line.find_first_not_of(" \t", heading.size()) != colon) {
      continue;
    }
    std::istringstream words(line.substr(colon + 1));
    std::set<std::string> flags;
    for (std::string flag; words >> flag;) {
      flags.insert(flag);
    }
    return flags;
  }
  return std::nullopt;
}

// Whether the processor reports every instruction the target uses; none when it cannot be read.
inline std::optional<bool> processor_reports(InstructionTarget target) {
  const auto has_all = [](std::string_view heading, const std::vector<std::string>& wanted) {
    const std::optional<std::set<std::string>> flags = reported_flags(heading);
    if (!flags) {
      return std::optional<bool>();
    }
    for (const std::string& flag : wanted) {
      if (flags->count(flag) == 0) {
        return std::optional<bool>(false);
      }
    }
    return std::optional<bool>(true);
  };
  switch (target) {
    case InstructionTarget::sse4:
      return has_all("flags", {"sse4_1", "sse4_2", "popcnt"});
    case InstructionTarget::avx2:
      return has_all("flags", {"sse4_1", "sse4_2", "popcnt", "avx2"});
    case InstructionTarget::avx512:
      return has_all("flags", {"avx2", "avx512f", "avx512dq", "avx512bw"});
    case InstructionTarget::sve512:
    case InstructionTarget::sve256:
    case InstructionTarget::sve128: {
      const std::optional<bool> sve = has_all("Features", {"sve"});
      if (!sve || !*sve) {
        return sve;
      }
      // The length, in bytes, that the system gives a new program's vectors.
      std::ifstream length_file("/proc/sys/abi/sve_default_vector_length");
      int bytes = 0;
      if (!(length_file >> bytes)) {
        return std::nullopt;
      }
      return bytes == (target == InstructionTarget::sve512   ? 64
                       : target == InstructionTarget::sve256 ? 32
                                                             : 16);
    }
    case InstructionTarget::neon:
      return has_all("Features", {"asimd"});
    case InstructionTarget::simd128:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace coincidenze
