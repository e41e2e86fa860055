// The efx command: list, render and gallery.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace efxcli {

// Exit statuses of the command.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1; // a file, the library or the output failed
constexpr int kExitUsage = 2;   // bad arguments

// Runs the command with `args` (without the program name), writing results
// to `out` and messages to `err`; returns the exit status. Every failure is
// reported as one line "efx: ..." on `err`.
int run(const std::vector<std::string> &args, std::FILE *out, std::FILE *err);

} // namespace efxcli
