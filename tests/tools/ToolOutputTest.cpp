// swfinfo's line of what a movie uses that the engine cannot play, and
// swfrun --warnings' list of it, on movies made for the purpose.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/engine/support/LackingMovies.h"

namespace {

namespace fs = std::filesystem;

// status holds the tool's exit code, or -1 when it did not exit normally; out and err hold
// everything the tool printed to stdout and stderr.
struct Output {
  int status = -1;
  std::string out, err;
};

std::string slurp(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `tool arguments movie` on the bytes, written to a file of their own.
Output runTool(const std::string& tool, const std::string& arguments, const std::vector<uint8_t>& movie,
               const std::string& name) {
  // The directory is named after the process id, so separate test processes never share files;
  // each call removes it before returning, so the next call starts empty.
  fs::path dir = fs::temp_directory_path() / ("lumora-tools-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path swf = dir / (name + ".swf");
  {
    std::ofstream f(swf, std::ios::binary);
    f.write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
  }
  // Paths are single-quoted for the shell, while arguments stay unquoted so that "--frames 2
  // --warnings" splits into separate words; both output streams go to files that are read back
  // after the tool exits.
  std::string command = "'" + tool + "' " + arguments + " '" + swf.string() + "' >'" + (dir / "out").string() +
                        "' 2>'" + (dir / "err").string() + "'";
  Output result;
  int raw = std::system(command.c_str());
  // WEXITSTATUS means something only after a normal exit; otherwise -1 is stored, which no case
  // expects.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = slurp(dir / "out");
  result.err = slurp(dir / "err");
  fs::remove_all(dir);
  return result;
}

// rfind(prefix, 0) == 0 is a starts-with test; when no line matches, the placeholder names the
// prefix, so a failed comparison shows what was sought.
std::string lineStarting(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) return line;
  return "(no line starting '" + prefix + "')";
}

// The expected lines are prefixes: the tests accept any text after them on the actual line.
struct Case {
  const char* name;
  std::vector<uint8_t> movie;
  int swfinfoStatus;
  const char* swfinfoLine;  // swfinfo's summary, from the tags alone
  std::vector<std::string> swfrunLines;
};

// For "method", swfinfo reports "none" because the tags show nothing lacking, while swfrun lists
// what the two run frames actually called; "cut" fails swfinfo with status 1 but swfrun still
// exits 0.
std::vector<Case> cases() {
  return {
      {"as3", engine::test::actionScript3Movie(), 0,
       "unsupported: ActionScript 3 FileAttributes flag (once); ActionScript 3 DoABC (once)",
       {"unsupported: ActionScript 3 FileAttributes flag (once)", "unsupported: ActionScript 3 DoABC (once)"}},
      {"video", engine::test::videoMovie(), 0,
       "unsupported: video DefineVideoStream (once); video VideoFrame (2 times)",
       {"unsupported: video DefineVideoStream (once)", "unsupported: video VideoFrame (2 times)"}},
      {"method", engine::test::lackingMethodMovie(), 0, "unsupported: none",
       {"unsupported: method MovieClip.attachBitmap (2 times)", "unsupported: function fscommand2 (2 times)",
        "unsupported: class GlowFilter (2 times)"}},
      // A cut file stays an error for the checker.
      {"cut", engine::test::cutMovie(), 1, "unsupported: damaged stream file is truncated",
       {"unsupported: damaged stream file is truncated: 59 of 69 bytes present (once)",
        "unsupported: damaged stream DoAction (code 12) at offset 49 declares 12 bytes but only 8 remain",
        "unsupported: damaged stream the tags stop after 2 of 4 declared frames (once)"}},
  };
}

// Only the first "unsupported:" line of stdout is checked; when none exists, the placeholder makes
// the prefix test fail.
TEST(ToolOutput, SwfinfoSummarisesWhatTheTagsAskFor) {
  for (const Case& c : cases()) {
    Output o = runTool(LUMORA_SWFINFO, "--quiet", c.movie, c.name);
    EXPECT_EQ(o.status, c.swfinfoStatus) << c.name << "\n" << o.err;
    EXPECT_EQ(lineStarting(o.out, "unsupported:").rfind(c.swfinfoLine, 0), 0u) << c.name << "\n" << o.out;
  }
}

// Every case, the damaged one included, must exit 0, and the "unsupported: " lines on stderr must
// match in number and order.
TEST(ToolOutput, SwfrunListsWhatTheRunMetAfterIt) {
  for (const Case& c : cases()) {
    Output o = runTool(LUMORA_SWFRUN, "--frames 2 --warnings", c.movie, c.name);
    EXPECT_EQ(o.status, 0) << c.name << "\n" << o.err;
    std::vector<std::string> lines;
    std::istringstream in(o.err);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("unsupported: ", 0) == 0) lines.push_back(line);
    // ASSERT_EQ returns from the whole test, so cases after the first count mismatch go unchecked.
    ASSERT_EQ(lines.size(), c.swfrunLines.size()) << c.name << "\n" << o.err;
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(lines[i].rfind(c.swfrunLines[i], 0), 0u) << c.name << ": " << lines[i];
  }
}

// The video movie prints two lines with --warnings; without the flag, no stderr text may mention
// "unsupported".
TEST(ToolOutput, WithoutTheFlagSwfrunPrintsNoList) {
  Output o = runTool(LUMORA_SWFRUN, "--frames 2", engine::test::videoMovie(), "quiet");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err.find("unsupported"), std::string::npos) << o.err;
}

}  // namespace
