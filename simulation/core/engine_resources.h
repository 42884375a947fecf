// Where the hit engine gets its memory and its threads. Either may be refused, by the system or
// by a test, and the engine then does with less: the hit count never depends on what it got.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>

#include "simulation/core/helper_thread.h"
#include "simulation/core/invariant_check.h"
#include "simulation/core/memory_advice.h"

namespace coincidenze {

// Asked before every allocation and every thread start of the engine; the default grants all.
// Tests derive from it to refuse the Nth request. Called from several threads at once.
class ResourceGate {
 public:
  virtual ~ResourceGate() = default;
  virtual bool may_allocate(std::size_t /*bytes*/) { return true; }
  virtual bool may_start_thread() { return true; }
};

// The gate of a run that nobody restricts.
inline ResourceGate grant_everything;

// Bytes the engine may still take beyond the sample buffer, shared by all its threads.
class MemoryBudget {
 public:
  explicit MemoryBudget(std::size_t bytes) : left_(bytes) {}
  // Takes `bytes` from the budget; false, taking nothing, when fewer are left.
  bool reserve(std::size_t bytes) {
    std::size_t left = left_.load();
    do {
      if (left < bytes) {
        return false;
      }
    } while (!left_.compare_exchange_weak(left, left - bytes));
    return true;
  }
  void release(std::size_t bytes) { left_ += bytes; }

 private:
  std::atomic<std::size_t> left_;
};

struct EngineResources {
  MemoryBudget budget;
  ResourceGate* gate;  // never null
};

// Every array starts and ends on a cache-line boundary, so that arrays of different threads
// never share a line that both write.
inline constexpr std::size_t kCacheLineBytes = 64;

// `bytes` from malloc starting on a multiple of `alignment` (a power of two), or null; all zero
// when `zeroed`, from calloc, which takes fresh pages from the system without writing them. The
// block malloc gave is kept in the word just before the start, for free_aligned. Unlike the nothrow
// operator new, which throws and catches inside, a refusal here needs no memory at all.
inline void* allocate_aligned(std::size_t bytes, std::size_t alignment, bool zeroed = false) {
  if (bytes > SIZE_MAX - alignment - sizeof(void*)) {
    return nullptr;
  }
  const std::size_t block_bytes = bytes + alignment - 1 + sizeof(void*);
  void* const block = zeroed ? std::calloc(1, block_bytes) : std::malloc(block_bytes);
  if (block == nullptr) {
    return nullptr;
  }
  const std::uintptr_t after_word = reinterpret_cast<std::uintptr_t>(block) + sizeof(void*);
  void** const start = reinterpret_cast<void**>((after_word + alignment - 1) & ~(alignment - 1));
  start[-1] = block;
  return start;
}

// Gives back what allocate_aligned returned.
inline void free_aligned(void* memory) { std::free(static_cast<void**>(memory)[-1]); }

enum class Initial { zeroed, unset };

// An array of `size` T taken from the budget, which it gives back when it goes; empty (null
// data) when the gate, the budget or the heap refused it. Zeroed (value-initialised) unless
// asked otherwise: an unset array of plain numbers costs no page until it is written.
template <typename T>
class BudgetedArray {
 public:
  BudgetedArray() = default;
  BudgetedArray(EngineResources& resources, std::size_t size, Initial initial = Initial::zeroed) {
    if (size == 0 || size > (SIZE_MAX - kCacheLineBytes) / sizeof(T)) {
      return;
    }
    const std::size_t bytes = padded_bytes(size);
    COINCIDENZE_CHECK(resources.gate != nullptr, "a non-null gate in the engine's resources", size);
    if (!resources.gate->may_allocate(bytes) || !resources.budget.reserve(bytes)) {
      return;
    }
    // Numbers and pointers whose bytes are all zero are value-initialised already: their pages
    // then cost nothing until the thread that counts with them first writes them.
    const bool zero_bytes =
        initial == Initial::zeroed && (std::is_arithmetic_v<T> || std::is_pointer_v<T>);
    void* memory = allocate_aligned(bytes, alignment_for(bytes), zero_bytes);
    if (memory == nullptr) {
      resources.budget.release(bytes);
      return;
    }
    if (bytes >= kLargeArrayBytes) {
      advise_large_pages(memory, bytes);
    }
    data_ = static_cast<T*>(memory);
    if (initial == Initial::zeroed && !zero_bytes) {
      std::uninitialized_value_construct_n(data_, size);
    } else {
      std::uninitialized_default_construct_n(data_, size);
    }
    resources_ = &resources;
    size_ = size;
  }
  BudgetedArray(BudgetedArray&& other) noexcept { *this = std::move(other); }
  BudgetedArray& operator=(BudgetedArray&& other) noexcept {
    give_back();
    data_ = std::exchange(other.data_, nullptr);
    resources_ = std::exchange(other.resources_, nullptr);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }
  ~BudgetedArray() { give_back(); }

  explicit operator bool() const { return data_ != nullptr; }
  T* data() const { return data_; }
  T& operator[](std::size_t index) const {
    COINCIDENZE_CHECK(index < size_, "a budgeted array's index within its size", index, size_);
    return data_[index];
  }
  std::size_t size() const { return size_; }

 private:
  // Arrays of this size or more start on a large-page boundary.
  static constexpr std::size_t kLargeArrayBytes = 2 * kLargePageBytes;
  static std::size_t alignment_for(std::size_t bytes) {
    return bytes >= kLargeArrayBytes ? kLargePageBytes : std::max(kCacheLineBytes, alignof(T));
  }
  static std::size_t padded_bytes(std::size_t size) {
    return (size * sizeof(T) + kCacheLineBytes - 1) / kCacheLineBytes * kCacheLineBytes;
  }
  void give_back() {
    if (data_ != nullptr) {
      std::destroy_n(data_, size_);
      free_aligned(data_);
      resources_->budget.release(padded_bytes(size_));
    }
    data_ = nullptr;
    resources_ = nullptr;
    size_ = 0;
  }

  T* data_ = nullptr;
  EngineResources* resources_ = nullptr;
  std::size_t size_ = 0;
};

// Starts (*work)() on `thread` unless the gate or the system refuses; false when it did not
// start. *work must stay until the thread is joined.
template <typename Work>
bool start_thread(EngineResources& resources, HelperThread& thread, Work* work) {
  COINCIDENZE_CHECK(resources.gate != nullptr && work != nullptr,
                    "a non-null gate and work for a thread", resources.gate, work);
  return resources.gate->may_start_thread() && thread.start(work);
}

}  // namespace coincidenze
