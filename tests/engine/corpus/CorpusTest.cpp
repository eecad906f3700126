/*
 * Runs the whole reference corpus against a passing list. Listed cases that fail, or that are
 * missing from the corpus, fail the test; unlisted cases only add to the printed count. The list
 * is corpus/passing.txt beside the fixtures folder, and it can be rewritten from a run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "tests/engine/corpus/CorpusRunner.h"

namespace engine::test {
namespace {

const std::filesystem::path kPassingList =
    std::filesystem::path(LUMORA_ENGINE_FIXTURES).parent_path() / "corpus" / "passing.txt";

// A missing file gives an empty list. CR is stripped so CRLF files read the same, and blank lines
// and '#' lines are skipped.
std::set<std::string> readPassingList() {
  std::set<std::string> ids;
  std::ifstream in(kPassingList);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') ids.insert(line);
  }
  return ids;
}

// Every corpus movie is run; the ones on the passing list must still give
// Adobe's trace text. Newly passing ones are reported as a hint: set
// LUMORA_UPDATE_PASSING=1 to rewrite the list from this run.
TEST(Corpus, ListedTestsStillPass) {
#ifdef _WIN32
  GTEST_SKIP() << "the corpus is checked by the native build";
#else
  std::filesystem::path root = LUMORA_CORPUS_DIR;
  if (!std::filesystem::exists(root)) GTEST_SKIP() << "no corpus at " << root;
  std::set<std::string> listed = readPassingList();
  std::vector<CorpusCase> cases = findCorpusCases(root);
  ASSERT_FALSE(cases.empty());

  std::vector<std::string> passing, newlyPassing;
  std::set<std::string> seen;
  // Every case runs even after a failure, so one run reports every regression.
  for (const CorpusCase& c : cases) {
    seen.insert(c.id);
    CorpusResult result = runCorpusCase(c);
    if (result.passed) {
      passing.push_back(c.id);
      if (!listed.count(c.id)) newlyPassing.push_back(c.id);
    } else if (listed.count(c.id)) {
      ADD_FAILURE() << c.id << " no longer passes\n--- expected\n"
                    << result.expected << "--- actual\n" << result.actual;
    }
  }
  // Catches listed ids that were renamed or removed from the corpus, which would otherwise pass
  // without notice.
  for (const std::string& id : listed)
    EXPECT_TRUE(seen.count(id)) << id << " is listed as passing but is not in the corpus";

  std::cout << "corpus: " << passing.size() << " of " << cases.size() << " pass\n";
  for (const std::string& id : newlyPassing) std::cout << "corpus: newly passing: " << id << "\n";
  const char* update = std::getenv("LUMORA_UPDATE_PASSING");
  // Only the exact value "1" rewrites the list. The new list holds every case that passed in this
  // run, in id order, and it is written even when listed cases failed.
  if (update && std::string(update) == "1") {
    std::ofstream out(kPassingList);
    out << "# Reference-corpus tests whose trace text the engine matches; kept by\n"
           "# the corpus test (LUMORA_UPDATE_PASSING=1 rewrites it).\n";
    for (const std::string& id : passing) out << id << "\n";
  }
#endif
}

}  // namespace
}  // namespace engine::test
