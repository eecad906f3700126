// The reference corpus's image comparisons: each test movie runs as the
// reference runs were made (first frame on load, one frame an iteration),
// is drawn at its stage size (or viewport) and quality after each
// iteration, and its images are compared with Adobe's by the test's own
// tolerance and outlier count. The cases that pass are listed in
// corpus_images_passing.txt; one of them failing fails the test.
//
//   LUMORA_CORPUS_IMAGES_REPORT=1  prints every case's result
//   LUMORA_UPDATE_PASSING=1        rewrites the list from this run

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GoldenImage.h"
#include "engine/player/Player.h"
#include "engine/render/StageRenderer.h"

namespace engine::render {
namespace {

namespace fs = std::filesystem;

// The default trigger of -1 means a comparison with no trigger key is taken after the last
// iteration.
struct Comparison {
  std::string name;
  int tolerance = 0;
  int maxOutliers = 0;
  int trigger = -1;  // iteration from 1; -1 the last; 0 an fscommand
};

// A viewport size of 0 means the stage size is used; cases marked ignore or having subtests are
// dropped by findImageCases.
struct ImageCase {
  std::string id;
  fs::path dir;
  int iterations = 1;
  int viewportWidth = 0, viewportHeight = 0;
  engine::Quality quality = engine::Quality::High;
  std::vector<Comparison> comparisons;
  bool ignore = false;
  bool hasSubtests = false;
};

// Strips spaces, tabs and carriage returns from both ends; an all-blank line comes back empty.
std::string trim(std::string s) {
  size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Finds the key, then the first '=' or ':' after it, and reads the number that follows, truncated
// to an int. For "{ width = 550, height = 400 }" and "width" this gives 550; a missing key or
// separator gives 0.
int intAfter(const std::string& line, const std::string& key) {
  size_t at = line.find(key);
  if (at == std::string::npos) return 0;
  at = line.find_first_of("=:", at + key.size());
  return at == std::string::npos ? 0 : int(std::strtod(line.c_str() + at + 1, nullptr));
}

// The few test.toml keys the image runs need, read line by line.
ImageCase readCase(const fs::path& dir, const std::string& id) {
  ImageCase c;
  c.id = id;
  c.dir = dir;
  // If the file cannot be opened, the first getline fails, and the case keeps its defaults with no
  // comparisons, so findImageCases drops it.
  std::ifstream in(testing::hostPath(dir.string() + "/test.toml"));
  std::string line, section;
  Comparison* current = nullptr;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // The section is the text between '[' and the first ']'; with no ']' it takes the rest of
      // the line.
      section = line.substr(1, line.find(']') - 1);
      current = nullptr;
      if (section.rfind("image_comparisons.", 0) == 0) {
        // "image_comparisons." is 18 characters long, so what is left is the comparison's name,
        // maybe in quotes.
        std::string name = section.substr(18);
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
        c.comparisons.push_back({name});
        // current points into the vector, which a later push_back may move; every header resets
        // current before the next push_back, so the pointer never outlives a reallocation.
        current = &c.comparisons.back();
      }
      if (section.rfind("subtests", 0) == 0) c.hasSubtests = true;
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    if (section.empty()) {
      // A value atoi cannot read gives 0, which max raises to one iteration.
      if (key == "num_frames" || key == "num_ticks") c.iterations = std::max(1, std::atoi(value.c_str()));
      if (key == "ignore" && value == "true") c.ignore = true;
    } else if (current) {
      if (key == "tolerance") current->tolerance = std::atoi(value.c_str());
      if (key == "max_outliers") current->maxOutliers = std::atoi(value.c_str());
      if (key == "trigger") {
        // The two named triggers are matched with their quotes; any other value is read as an
        // iteration number.
        current->trigger = value == "\"last_frame\"" ? -1 : value == "\"fs_command\"" ? 0 : std::atoi(value.c_str());
      }
    } else if (section == "player_options") {
      if (key == "viewport_dimensions") {
        c.viewportWidth = intAfter(value, "width");
        c.viewportHeight = intAfter(value, "height");
      }
      // Both checks look for the quoted word anywhere in the value, and medium is checked second,
      // so it wins if both appear.
      if (key == "with_renderer" && value.find("\"low\"") != std::string::npos) c.quality = engine::Quality::Low;
      if (key == "with_renderer" && value.find("\"medium\"") != std::string::npos) c.quality = engine::Quality::Medium;
    }
  }
  return c;
}

fs::path corpusRoot() { return fs::path(testing::hostPath(LUMORA_CORPUS_DIR)); }

std::vector<ImageCase> findImageCases() {
  std::vector<ImageCase> cases;
  std::ifstream manifest(corpusRoot() / "manifest.tsv");
  std::string line;
  std::getline(manifest, line);  // header: path ... n_image_comparisons (8th)
  while (std::getline(manifest, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    std::string col;
    while (std::getline(ss, col, '\t')) cols.push_back(col);
    // Rows with fewer than eight columns, or with no image comparisons in the eighth, are skipped;
    // the first column is both the case's directory under the corpus root and its id.
    if (cols.size() < 8 || std::atoi(cols[7].c_str()) <= 0) continue;
    ImageCase c = readCase(corpusRoot() / cols[0], cols[0]);
    if (!c.ignore && !c.hasSubtests && !c.comparisons.empty()) cases.push_back(std::move(c));
  }
  return cases;
}

// Runs one case; returns "" when every comparison passes, else why not.
std::string runCase(const ImageCase& c) {
  Player player;
  // A movie that fails to load fails the case with the player's reason.
  if (!player.loadFromFile((c.dir / "test.swf").string())) return "load: " + player.loadError();
  while (player.readyState() < 4) player.stepFrame();
  player.setQuality(c.quality);
  // The viewport from test.toml wins over the stage size.
  const int w = c.viewportWidth ? c.viewportWidth : player.stageWidth();
  const int h = c.viewportHeight ? c.viewportHeight : player.stageHeight();
  FrameBuffer frame(w, h);
  StageRenderer renderer;
  std::string failures;
  std::set<std::string> done;
  // Index into the player's URL requests; it carries over between iterations, so each request is
  // handled once.
  size_t urlsSeen = 0;
  auto compare = [&](const Comparison& cmp) {
    // The name is recorded before any check, so a comparison that fails still counts as triggered.
    done.insert(cmp.name);
    const std::string file = (cmp.name == "output" ? std::string("output") : cmp.name) + ".expected.png";
    FrameBuffer expected;
    std::string error;
    if (!testing::readPng((c.dir / file).string(), expected, error)) {
      failures += cmp.name + ": " + error + "; ";
      return;
    }
    if (expected.width() != frame.width() || expected.height() != frame.height()) {
      failures += cmp.name + ": size differs; ";
      return;
    }
    // Channels are counted, not pixels: one pixel can add up to four outliers.
    int outliers = testing::countOutliers(frame, expected, cmp.tolerance);
    if (outliers > cmp.maxOutliers) {
      failures += cmp.name + ": " + std::to_string(outliers) + " outliers > " + std::to_string(cmp.maxOutliers) + "; ";
    }
  };
  bool quit = false;
  for (int it = 1; it <= c.iterations && !quit; ++it) {
    // Iteration 1 draws the frame the movie loaded on; each later iteration steps first, then
    // draws.
    if (it > 1) player.stepFrame();
    renderer.draw(player, frame);
    const auto& urls = player.urlRequests();
    for (; urlsSeen < urls.size(); ++urlsSeen) {
      std::string u;
      // The URL is lowercased so the fscommand match ignores case; the target must still match the
      // comparison's name exactly.
      for (char ch : urls[urlsSeen].url) u += char(std::tolower(uint8_t(ch)));
      // Quit lets this iteration's comparisons run, then ends the loop.
      if (u == "fscommand:quit") quit = true;
      if (u == "fscommand:captureimage") {
        for (const Comparison& cmp : c.comparisons) {
          if (cmp.trigger == 0 && cmp.name == urls[urlsSeen].target) compare(cmp);
        }
      }
    }
    for (const Comparison& cmp : c.comparisons) {
      if (cmp.trigger == it) compare(cmp);
    }
  }
  // Last-frame comparisons use whatever frame was drawn last, whether at the final iteration or
  // when quit came. Any other comparison never reached is reported.
  for (const Comparison& cmp : c.comparisons) {
    if (cmp.trigger == -1) compare(cmp);
    else if (!done.count(cmp.name)) failures += cmp.name + ": never triggered; ";
  }
  return failures;
}

fs::path passingListPath() {
  return fs::path(testing::hostPath(std::string(LUMORA_ENGINE_TESTS_DIR) + "/render/corpus_images_passing.txt"));
}

TEST(CorpusImages, PassingCasesKeepPassing) {
  if (!fs::exists(corpusRoot() / "manifest.tsv")) GTEST_SKIP() << "no reference corpus at " << corpusRoot();
  std::set<std::string> listed;
  {
    // A missing list gives an empty set, so no case can fail the test.
    std::ifstream in(passingListPath());
    std::string line;
    while (std::getline(in, line)) {
      line = trim(line);
      if (!line.empty() && line[0] != '#') listed.insert(line);
    }
  }
  const bool report = std::getenv("LUMORA_CORPUS_IMAGES_REPORT") != nullptr;
  // The report is on for any value of its variable, but the update only runs for exactly "1".
  const bool update = std::getenv("LUMORA_UPDATE_PASSING") && std::string(std::getenv("LUMORA_UPDATE_PASSING")) == "1";
  std::vector<std::string> passing;
  int total = 0;
  for (const ImageCase& c : findImageCases()) {
    ++total;
    std::string why = runCase(c);
    if (why.empty()) passing.push_back(c.id);
    if (report) std::printf("%-60s %s\n", c.id.c_str(), why.empty() ? "pass" : why.c_str());
    // Only cases on the list fail the test; a case that newly passes is only counted.
    if (!why.empty() && listed.count(c.id)) ADD_FAILURE() << c.id << " stopped passing: " << why;
  }
  std::printf("corpus images: %zu of %d cases pass\n", passing.size(), total);
  if (update) {
    // The list is rewritten in manifest order with every case that passed this run, listed before
    // or not.
    std::ofstream out(passingListPath());
    out << "# Reference-corpus image comparisons that pass; kept by CorpusImageTest.\n";
    for (const std::string& id : passing) out << id << "\n";
  }
}

} // namespace
} // namespace engine::render

namespace engine::render {
namespace {

// Every movie of the corpus, damaged or odd as some are, draws its first
// frames at a small size without harm (the sanitizer build checks more).
TEST(CorpusImages, EveryMovieDraws) {
  if (!fs::exists(corpusRoot() / "manifest.tsv")) GTEST_SKIP() << "no reference corpus";
  std::ifstream manifest(corpusRoot() / "manifest.tsv");
  std::string line;
  std::getline(manifest, line);
  // One small buffer serves every movie, each drawn by its own new renderer.
  FrameBuffer frame(64, 48);
  int movies = 0;
  while (std::getline(manifest, line)) {
    const fs::path swf = corpusRoot() / line.substr(0, line.find('\t')) / "test.swf";
    Player player;
    // Movies that fail to load are skipped and not counted.
    if (!player.loadFromFile(swf.string())) continue;
    while (player.readyState() < 4) player.stepFrame();
    StageRenderer renderer;
    for (int f = 0; f < 3; ++f) {
      renderer.draw(player, frame);
      player.stepFrame();
    }
    ++movies;
  }
  EXPECT_GT(movies, 900);
}

} // namespace
} // namespace engine::render
