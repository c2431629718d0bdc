#pragma once
// The threads of this process, for the tests that check that a piece of code leaves
// no thread behind.
//
// The kernel lists a thread in /proc/self/task until it has ended it, which it does
// after the thread's join has returned: for a moment a joined thread still counts.
// A thread counts here only until it has left the process's memory (or is dead), and
// a count is taken again until it is the one expected, for a few seconds at most, so
// that only a thread that is still running makes a difference.
#include <cstddef>

namespace test_threads {

/// The threads of this process that are running. A thread is started and joined first,
/// and the count waits for it to end: ThreadSanitizer starts a thread of its own with
/// the first one that a program starts, so that it counts before a test as after it.
std::size_t running_threads();

/// The running threads once they are `expected`, or what they are after a few seconds.
std::size_t running_threads_once(std::size_t expected);

}  // namespace test_threads
