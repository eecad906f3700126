#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine::test {

// One run of a reference-corpus movie: a test folder, or one of its
// subtests, with the trace text Adobe's player printed for it.
struct CorpusCase {
  std::string id;  // "avm1/goto_frame", "dir/test#subtest"
  std::filesystem::path movie;
  std::filesystem::path expected;
  int iterations = 1;  // frames, or ticks of one frame's time
};

struct CorpusResult {
  bool passed = false;
  std::string actual;
  std::string expected;
};

// Every runnable case under root, sorted by id: test.toml not marked
// ignore, with its movie and its expected output present.
std::vector<CorpusCase> findCorpusCases(const std::filesystem::path& root);

// Runs the movie as the corpus's reference runs were made: the first
// frame on load, one more per iteration, stopping early after an
// fscommand("quit"); compares the trace text.
CorpusResult runCorpusCase(const CorpusCase& c);

// The trace text as compared: CRLF turned into LF, NUL bytes dropped.
std::string normalizeTraceText(std::string text);

}  // namespace engine::test
