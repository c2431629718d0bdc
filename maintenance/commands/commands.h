#pragma once
// The commands of `filebase`. Each is given its context (command_context.h: its name,
// its command line with the operands already counted, the console, the wait) and gives
// the exit status: kExitSuccess, kExitFailure or kExitUsage.
#include "maintenance/commands/command_context.h"

int run_init(const CommandContext& command);
int run_import(const CommandContext& command);
int run_add(const CommandContext& command);
int run_list(const CommandContext& command);
int run_set(const CommandContext& command);
int run_move(const CommandContext& command);
int run_remove(const CommandContext& command);
int run_prune(const CommandContext& command);
int run_export(const CommandContext& command);
int run_check(const CommandContext& command);
