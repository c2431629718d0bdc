#pragma once
// How a step of the run ended. A step that fails has printed its messages already;
// the driver then ends the run with exit status 1, releasing the file-base library
// (FSYSDEINIT) first only where the step asks for it.
enum class StepOutcome {
  ok,
  fatal,                   // exit status 1, library left as it is
  fatal_release_library,   // FSYSDEINIT, then exit status 1
};
