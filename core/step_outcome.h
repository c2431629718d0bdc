#pragma once
// How a step of the run ended. A step that fails has printed its messages already;
// what follows is the driver's one rule for every failed step: the run ends with exit
// status 1, and a file-base library that the run has initialised is released first.
enum class StepOutcome { ok, failed };
