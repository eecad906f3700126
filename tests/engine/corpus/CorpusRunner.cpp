/*
 * Finds reference-corpus cases on disk and runs each one through a Player, giving the engine's
 * trace text beside the expected text. findCorpusCases walks the tree for test.toml files and
 * yields one case per folder, plus one per subtest that names its own output. runCorpusCase fixes
 * the clock, waits for loading, steps the case's iteration count while feeding any recorded input,
 * and compares both texts after normalizeTraceText.
 */
#include "tests/engine/corpus/CorpusRunner.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/player/InputReplay.h"
#include "engine/player/Player.h"
#include "engine/script/DateMath.h"
#include "tests/engine/support/TomlDocument.h"

namespace engine::test {

namespace {

// Binary mode keeps CR bytes as they are, so normalizeTraceText sees the file's real line endings.
std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool isQuit(const std::string& url) {
  std::string lower;
  // Lower-cases byte by byte, so "FSCommand:Quit" also counts as a quit.
  for (char c : url) lower += char(std::tolower(static_cast<unsigned char>(c)));
  return lower == "fscommand:quit";
}

}  // namespace

std::string normalizeTraceText(std::string text) {
  std::string out;
  out.reserve(text.size());
  // Every NUL is dropped, but a CR is dropped only when an LF follows it, so a lone CR stays:
  // "a\r\nb\0" becomes "a\nb".
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\0') continue;
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

std::vector<CorpusCase> findCorpusCases(const std::filesystem::path& root) {
  std::vector<CorpusCase> cases;
  std::error_code ec;
  // A directory error stops the walk quietly through ec, keeping the cases found so far.
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().filename() != "test.toml") continue;
    std::filesystem::path dir = it->path().parent_path();
    TomlDocument toml = TomlDocument::parse(readText(it->path()));
    if (toml.boolean("ignore").value_or(false)) continue;
    std::filesystem::path movie = dir / "test.swf";
    if (!std::filesystem::exists(movie)) continue;
    // num_frames wins over num_ticks; with neither, the case runs one iteration.
    int iterations = int(toml.number("num_frames").value_or(toml.number("num_ticks").value_or(1)));
    // generic_string gives forward-slash ids such as "avm1/goto_frame" on every platform.
    std::string id = std::filesystem::relative(dir, root).generic_string();
    std::filesystem::path expected = dir / "output.txt";
    // Without output.txt the folder gives no top-level case, but its subtests may still give
    // cases.
    if (std::filesystem::exists(expected)) cases.push_back({id, movie, expected, iterations});
    // Subtests that name their own expected output.
    std::string text = readText(it->path());
    size_t pos = 0;
    // A header "[subtests.fast]" gives the name "fast" and the id "dir#fast"; pos skips the 10
    // characters of "[subtests." so the next search starts inside this header.
    while ((pos = text.find("[subtests.", pos)) != std::string::npos) {
      pos += 10;
      size_t close = text.find(']', pos);
      if (close == std::string::npos) break;
      std::string name = text.substr(pos, close - pos);
      std::string prefix = "subtests." + name;
      if (toml.boolean(prefix + ".ignore").value_or(false)) continue;
      auto output = toml.string(prefix + ".output_path");
      if (!output) continue;
      int n = int(toml.number(prefix + ".num_frames")
                      .value_or(toml.number(prefix + ".num_ticks").value_or(iterations)));
      if (std::filesystem::exists(dir / *output))
        cases.push_back({id + "#" + name, movie, dir / *output, n});
    }
  }
  // Sorting by id gives the same order whatever order the directory walk returns.
  std::sort(cases.begin(), cases.end(),
            [](const CorpusCase& a, const CorpusCase& b) { return a.id < b.id; });
  return cases;
}

namespace {
// The moment the reference runs were recorded at: 2001-02-03 04:05:06
// local time in a zone of UTC+5:45, held still.
void setReferenceTime(Player& player) {
  // 5 h 45 min is 345 min, or 20,700,000 ms; subtracting it from the local time gives the UTC
  // instant.
  constexpr double kZone = (5 * 60 + 45) * 60 * 1000.0;
  double local = engine::script::makeDate(engine::script::makeDay(2001, 1, 3),
                                          engine::script::makeTime(4, 5, 6, 0));
  player.setTimeOfDay(local - kZone, kZone, false);
}
}  // namespace

CorpusResult runCorpusCase(const CorpusCase& c) {
  Player player;
  setReferenceTime(player);
  player.loadFromFile(c.movie.string());
  // Compressed movies come in over a few steps; the reference runs start
  // counting once the movie is in.
  for (int guard = 0; player.readyState() < 4 && guard < 10000; ++guard) player.stepFrame();
  // Scans every URL request made so far, so once a quit request is made no later frame runs.
  auto quitRequested = [&player] {
    const auto& urls = player.urlRequests();
    return std::any_of(urls.begin(), urls.end(), [](const auto& u) { return isQuit(u.url); });
  };
  // Input recorded for the movie is given after each frame, up to the
  // next Wait.
  std::optional<InputReplay> input;
  std::filesystem::path inputPath = c.movie.parent_path() / "input.json";
  if (std::filesystem::exists(inputPath)) {
    std::string error;
    input = InputReplay::parse(readText(inputPath), error);
    // A broken input.json still gives a result. passed stays false, and the parse error becomes
    // the actual text so the diff shows it.
    if (!input) {
      CorpusResult broken;
      broken.actual = "input.json: " + error + "\n";
      broken.expected = normalizeTraceText(readText(c.expected));
      return broken;
    }
  }
  auto feed = [&] {
    if (input) input->feedUntilWait(player);
  };
  feed();
  // The loop starts at 1 because the frame played on load counts: with 3 iterations there are two
  // stepFrame calls. Quit is checked before each step.
  for (int i = 1; i < c.iterations && !quitRequested(); ++i) {
    player.stepFrame();
    feed();
  }

  CorpusResult result;
  // Each trace line gets its own newline before the text is normalized.
  for (const std::string& line : player.traceLog()) result.actual += line + "\n";
  result.actual = normalizeTraceText(result.actual);
  result.expected = normalizeTraceText(readText(c.expected));
  // Adds a final newline only to non-empty text, so "a" equals "a\n" but empty text still differs
  // from "\n".
  auto withNewline = [](std::string s) {
    if (!s.empty() && s.back() != '\n') s += '\n';
    return s;
  };
  result.passed = withNewline(result.actual) == withNewline(result.expected);
  return result;
}

}  // namespace engine::test
