// Where the hit engine gets its memory and its threads. Either may be refused, by the system or
// by a test, and the engine then does with less: the hit count never depends on what it got.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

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
    if (!resources.gate->may_allocate(bytes) || !resources.budget.reserve(bytes)) {
      return;
    }
    void* memory = ::operator new(bytes, alignment_for(bytes), std::nothrow);
    if (memory == nullptr) {
      resources.budget.release(bytes);
      return;
    }
    if (bytes >= kLargeArrayBytes) {
      advise_large_pages(memory, bytes);
    }
    data_ = static_cast<T*>(memory);
    if (initial == Initial::zeroed) {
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
  T& operator[](std::size_t index) const { return data_[index]; }
  std::size_t size() const { return size_; }

 private:
  // Arrays of this size or more start on a large-page boundary.
  static constexpr std::size_t kLargeArrayBytes = 2 * kLargePageBytes;
  static std::align_val_t alignment_for(std::size_t bytes) {
    return std::align_val_t{bytes >= kLargeArrayBytes ? kLargePageBytes
                                                      : std::max(kCacheLineBytes, alignof(T))};
  }
  static std::size_t padded_bytes(std::size_t size) {
    return (size * sizeof(T) + kCacheLineBytes - 1) / kCacheLineBytes * kCacheLineBytes;
  }
  void give_back() {
    if (data_ != nullptr) {
      std::destroy_n(data_, size_);
      ::operator delete(data_, alignment_for(padded_bytes(size_)));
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

// Starts `work` on a new thread unless the gate or the system refuses; the thread is empty
// (not joinable) when it did not start.
inline std::jthread start_thread(EngineResources& resources, std::function<void()> work) {
  if (!resources.gate->may_start_thread()) {
    return {};
  }
  try {
    return std::jthread(std::move(work));
  } catch (const std::system_error&) {
    return {};
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace coincidenze
