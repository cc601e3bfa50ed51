#pragma once
// Memory figures the long reliability runs print.
#include <malloc.h>

#include <fstream>

namespace reliability {

// Resident set size in MB, from /proc.
inline double rssMb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

// Bytes the allocator has handed out and not had back, in MB (meaningless under ASan, which
// has its own allocator; RSS is printed for every build).
inline double heapMb() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

}  // namespace reliability
