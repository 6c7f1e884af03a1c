#pragma once
// A debug heap for fault-injection tests. A test program that compiles AllocationFaults.cpp has its
// operator new and delete replaced: live blocks are counted, the Nth allocation from a chosen moment
// fails with std::bad_alloc, and freed blocks are filled with 0xDD so that memory used after it was
// freed shows as garbage at once.
#include <cstdint>

namespace allocation_faults {

// Makes the Nth allocation from now fail (N from 1), on any thread; 0 makes none fail.
void FailNth(int64_t N);
// Whether the allocation chosen by FailNth has failed.
bool Failed();
// Allocations made since the last FailNth.
int64_t CountSinceArmed();
// Blocks allocated and not yet freed.
int64_t LiveBlocks();

} // namespace allocation_faults
