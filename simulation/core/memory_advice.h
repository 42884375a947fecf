// Hints to the operating system about the engine's large arrays. With helper_thread.h, the only
// place in the simulation that asks which system it runs on.
#pragma once

#include <cstddef>

namespace coincidenze {

// A large page: arrays of twice this size or more (BudgetedArray) start on such a boundary, so
// that the system may back them with 2 MiB pages: a few hundred page faults instead of hundreds
// of thousands for a scratch of tens of megabytes, and far fewer misses in the address
// translation caches.
inline constexpr std::size_t kLargePageBytes = std::size_t{2} << 20;

// Asks for large pages for [memory, memory + bytes); memory is aligned to kLargePageBytes. Only
// a hint: where the system has no such request, or refuses it, nothing changes.
void advise_large_pages(void* memory, std::size_t bytes);

// The same for the whole large pages within [memory, memory + bytes), for memory that the
// engine did not allocate itself (the sample buffer).
void advise_large_pages_within(void* memory, std::size_t bytes);

// The bytes from `memory` to the next large-page boundary; 0 on one.
std::size_t bytes_before_large_page(const void* memory);

}  // namespace coincidenze
