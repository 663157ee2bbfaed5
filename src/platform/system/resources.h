#pragma once

#include <cstddef>

namespace vh::system {

/// How many processors this process may run on: its CPU affinity
/// (taskset, a unit's CPUAffinity=), not the machine's count; 1 when that
/// cannot be told.
int ProcessorsToRunOn();

/// How many more file descriptors this process may open: its RLIMIT_NOFILE
/// (ulimit -n) less those open now.
std::size_t DescriptorsLeft();

/// How many more bytes of address space this process may map: its
/// RLIMIT_AS (ulimit -v) less what it has mapped now; the largest size_t
/// without a limit, or when what is mapped cannot be told.
std::size_t AddressSpaceLeft();

/// The stack each thread the program starts is given, instead of the
/// 8 MB the stack limit would give each: a scan's deepest calls need a
/// small part of it, and ulimit -v counts every thread's whole stack.
inline constexpr std::size_t kThreadStackSize = 1024 * 1024;

/// Bounds what the threads of this process take of its address space, at
/// start-up before any thread is made: each new thread's stack is
/// kThreadStackSize, and the allocator keeps two arenas, not one for each
/// thread up to eight a processor (each reserves 64 MB of address space;
/// the threads allocate little, most of it under the spool's own lock).
void BoundThreadMemory();

}  // namespace vh::system
