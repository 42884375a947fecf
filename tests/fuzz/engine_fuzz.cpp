// Fuzzes the hit engine against the sorting loop: each input is a seed, a shape and the engine's
// options (engine_fuzz_input.h says how the bytes map to them), and count_hits must give the
// sorting loop's count. A difference aborts with the run described; a run that never ends is
// caught by libFuzzer's -timeout, since every input's work is bounded (kMostDraws). With
// COINCIDENZE_ENGINE_FUZZ_SHOW set in the environment, each run is described before it starts,
// which names the shape of a timeout's input when it is run again alone.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/engine_fuzz_input.h"
#include "simulation/engine/engine_hooks.h"
#include "simulation/reference/random_source.h"
#include "simulation/reference/sample_buffer.h"
#include "simulation/reference/sorting_loop.h"

namespace {

using namespace coincidenze;

std::int32_t sorting_loop_hits(std::uint32_t seed, const RunShape& shape) {
  std::vector<std::int32_t> sample(sample_entries(shape.k));
  sample.back() = sentinel_for(shape.n);
  seed_generator(seed);
  return count_hits_by_sorting(shape, sample.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool show = std::getenv("COINCIDENZE_ENGINE_FUZZ_SHOW") != nullptr;
  const fuzz::EngineFuzzCase run(fuzz::EngineInputBytes::read(data, size));
  if (show) {
    std::fprintf(stderr, "engine_fuzz: %s\n", run.describe().c_str());
  }
  const std::int32_t expected = sorting_loop_hits(run.seed(), run.shape());
  std::vector<std::int32_t> sample(sample_entries(run.shape().k));
  sample.back() = sentinel_for(run.shape().n);
  const HitCount count = count_hits(run.seed(), run.shape(), sample.data(), run.options());
  if (count.hits != expected || sample.back() != sentinel_for(run.shape().n)) {
    std::fprintf(stderr, "engine_fuzz: %s: count_hits gave %d (path %s), the sorting loop %d%s\n",
                 run.describe().c_str(), count.hits, std::string(path_name(count.path)).c_str(),
                 expected,
                 sample.back() != sentinel_for(run.shape().n) ? ", sentinel overwritten" : "");
    std::abort();
  }
  return 0;
}
