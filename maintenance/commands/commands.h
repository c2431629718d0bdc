#pragma once
// The commands of `filebase`. Each takes its parsed command line (operands already
// counted) and gives the exit status: kExitSuccess, kExitFailure or kExitUsage.
#include "maintenance/commands/command_line.h"
#include "maintenance/common/console.h"

int run_init(const CommandLine& line, Console& console);
int run_import(const CommandLine& line, Console& console);
int run_add(const CommandLine& line, Console& console);
int run_list(const CommandLine& line, Console& console);
int run_set(const CommandLine& line, Console& console);
int run_move(const CommandLine& line, Console& console);
int run_remove(const CommandLine& line, Console& console);
int run_prune(const CommandLine& line, Console& console);
int run_export(const CommandLine& line, Console& console);
int run_check(const CommandLine& line, Console& console);
