// Heap accounting for the benchmarks: linking heap_tracking.cpp replaces the
// global operator new and delete with ones that count the bytes held (glibc's
// usable size of each block), so a benchmark can report the most memory one
// operation held at once.
#pragma once

#include <cstdint>

namespace contorneum::bench {

// Bytes held on the heap now.
int64_t HeapBytes();

// Starts a measurement: the peak becomes what is held now.
void ResetHeapPeak();

// The most bytes held since ResetHeapPeak.
int64_t HeapPeak();

}  // namespace contorneum::bench
