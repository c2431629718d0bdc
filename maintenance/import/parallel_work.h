#pragma once
// Work shared among threads: pieces 0 to n - 1 of one task, each run by a thread of its
// own except part 0, which the calling thread runs. The parts must touch nothing that
// another part writes. A part for which no thread can be had is run by the calling
// thread too, so the work gets done either way.
#include <cstddef>
#include <functional>

/// Runs work(0), ..., work(parts - 1) and returns when all have returned.
void run_in_parallel(std::size_t parts, const std::function<void(std::size_t)>& work);
