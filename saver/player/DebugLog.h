#pragma once

// A log of what the saver does with its players, for watching a real run
// from outside (the end-to-end tests). Off unless the environment variable
// LUMORA_SAVER_LOG names a file; then each line is appended and flushed at
// once. It changes nothing of what the saver does.

#include <string>

// Opens the log when the variable is set and lets it record every call
// the form makes on a player, and what each movie uses that the engine
// cannot play.
void StartDebugLog();
void DebugLog(const std::string& Line);
