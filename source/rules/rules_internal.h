// What the files of source/rules share: the engine's C interface and the
// helpers of the environment that the rule-file loader uses.
#pragma once

// The engine's headers declare C functions without C++ linkage of their own,
// and define many macros: only this folder includes them, through here.
extern "C" {
#include <clips/clips.h>
}

// Hands the engine's unfinished output line, if any, to the sink.
void FlushClipsOutput();

// Adds the router that carries the output of `environment` to the sink.
// Returns 1 on success, 0 when the engine refuses it.
int InstallClipsRouter(void* environment);
