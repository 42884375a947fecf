// The page's exact probability, built by Emscripten into probability.js beside the program's
// worker: from a run's result line, everything the panel beside the console shows, as one JSON
// text that web/probability_panel.js reads. The numbers come from the probability room and are
// written with the program's own format (console/number_format.h); the Italian words are the
// panel script's. Change here what the panel is given.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/number_format.h"
#include "simulation/probability/coincidence_probability.h"
#include "simulation/probability/wilson_interval.h"

namespace coincidenze {
namespace {

// The curve ends where the probability reaches this: close enough to 1 to see the rise whole.
constexpr double kNearlyOne = 0.999;
// Points of the curve: one for every K up to this many, evenly spread beyond.
constexpr std::int64_t kCurvePoints = 400;
// The run's K is drawn on the curve when it lies within this many times the curve's room.
constexpr std::int64_t kMostStretch = 4;
// The largest K the program reads.
constexpr double kMostDraws = 2147483647;

const char* method_name(ProbabilityMethod method) {
  switch (method) {
    case ProbabilityMethod::pigeonhole:
      return "pigeonhole";
    case ProbabilityMethod::birthday_product:
      return "birthday_product";
    case ProbabilityMethod::negligible_miss:
      return "negligible_miss";
    case ProbabilityMethod::recurrence:
      return "recurrence";
    case ProbabilityMethod::levin:
      return "levin";
    case ProbabilityMethod::poisson:
      return "poisson";
    case ProbabilityMethod::none:
      break;
  }
  return "none";
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// 0 .. end, every K when there are few, otherwise kCurvePoints of them evenly spread.
std::vector<std::int64_t> spread_draws(std::int64_t end) {
  std::vector<std::int64_t> draws;
  for (std::int64_t i = 0; i <= kCurvePoints; ++i) {
    const std::int64_t k = end <= kCurvePoints ? i : end * i / kCurvePoints;
    if (k <= end && (draws.empty() || k > draws.back())) {
      draws.push_back(k);
    }
  }
  return draws;
}

// Where the curve should near 1: the Poisson approximation's K for exp(-lambda) = 1 - kNearlyOne,
// lambda ~ K^Z / (Z! N^(Z-1)), doubled for room, at most where the pigeonhole principle gives 1
// and at most the largest K the program reads.
std::int64_t curve_room(std::int64_t n, std::int64_t z) {
  if (z <= 1) {
    return 1;
  }
  const double equal = static_cast<double>(z);
  const double guess = std::exp((std::log(-std::log(1 - kNearlyOne)) + std::lgamma(equal + 1) +
                                 (equal - 1) * std::log(static_cast<double>(n))) /
                                equal);
  const double certain = static_cast<double>(n) * (equal - 1) + 1;
  const double room = std::min({2 * guess + equal, certain, kMostDraws});
  return std::max<std::int64_t>(static_cast<std::int64_t>(room), 1);
}

std::string probability_fields(const Probability& p) {
  return "\"method\":" + quoted(method_name(p.method)) + ",\"value\":" + number(p.value) +
         ",\"valueText\":" + quoted(format_ratio(p.value)) + ",\"bound\":" + number(p.error_bound) +
         ",\"boundText\":" + quoted(format_ratio(p.error_bound));
}

std::string describe(std::int64_t n, std::int64_t k, std::int64_t z, std::int64_t hits,
                     std::int64_t trials) {
  std::string json = "{";
  if (n < 1 || z < 1 || k < 0) {
    return json + "\"shape\":\"outside\"}";
  }
  json += "\"shape\":\"inside\"," + probability_fields(coincidence_probability(n, k, z));
  if (trials > 0 && hits >= 0 && hits <= trials) {
    const Interval interval = wilson_interval(hits, trials);
    json += ",\"estimateText\":" +
            quoted(format_ratio(static_cast<double>(hits) / static_cast<double>(trials))) +
            ",\"estimate\":" + number(static_cast<double>(hits) / static_cast<double>(trials)) +
            ",\"low\":" + number(interval.low) +
            ",\"lowText\":" + quoted(format_ratio(interval.low)) +
            ",\"high\":" + number(interval.high) +
            ",\"highText\":" + quoted(format_ratio(interval.high));
  }
  // One run of the curve over the room, cut where it reaches kNearlyOne, or at the run's K
  // beyond that.
  const std::int64_t room = curve_room(n, z);
  const bool k_drawn = k <= kMostStretch * room;
  const std::vector<std::int64_t> draws = spread_draws(k_drawn ? std::max(k, room) : room);
  const std::vector<Probability> curve = coincidence_curve(n, draws, z);
  std::int64_t end = draws.back();
  for (std::size_t i = 0; i < curve.size(); ++i) {
    if (curve[i].method != ProbabilityMethod::none && curve[i].value >= kNearlyOne) {
      end = std::max<std::int64_t>(draws[i], 1);
      break;
    }
  }
  if (k_drawn) {
    end = std::max(end, k);
  }
  json += ",\"curveEnd\":" + std::to_string(end) + ",\"curve\":[";
  bool first = true;
  for (std::size_t i = 0; i < curve.size() && draws[i] <= end; ++i) {
    // A point without a value is [K, 0, 2]: the line breaks there.
    const char* kind = curve[i].method == ProbabilityMethod::none ? "2"
                       : is_exact(curve[i].method)                ? "1"
                                                                  : "0";
    json += (first ? "[" : ",[") + std::to_string(draws[i]) + "," + number(curve[i].value) + "," +
            kind + "]";
    first = false;
  }
  return json + "]}";
}

}  // namespace
}  // namespace coincidenze

// N, K, Z, the hits and the trials as the result line prints them. The text lives until the
// next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* describe_run(double n, double k, double z, double hits,
                                                         double trials) {
  static std::string text;
  text = coincidenze::describe(static_cast<std::int64_t>(n), static_cast<std::int64_t>(k),
                               static_cast<std::int64_t>(z), static_cast<std::int64_t>(hits),
                               static_cast<std::int64_t>(trials));
  return text.c_str();
}
