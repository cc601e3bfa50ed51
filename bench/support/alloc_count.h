#pragma once
// Counts every heap allocation of the benchmark process, so a benchmark can report the
// allocations of one step or one GUI pass. Linked into every benchmark executable.
namespace bench {

// Allocations made through operator new since the process started.
long heapAllocations();

}  // namespace bench
