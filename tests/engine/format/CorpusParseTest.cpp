// The reader over the reference corpus: every movie loads and every tag in
// it parses; cut and damaged copies made here give errors, never a crash.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/format/CheckTag.h"
#include "engine/format/SwfFile.h"

namespace engine::format {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> corpusMovies() {
  std::vector<fs::path> out;
  fs::path root = LUMORA_CORPUS_DIR;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (ec) break;
    if (it->is_regular_file() && it->path().extension() == ".swf") out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> allErrors(Bytes bytes) {
  auto file = SwfFile::load(std::move(bytes));
  if (!file) return {file.error()};
  std::vector<std::string> errors = file->problems();
  for (std::string& e : checkTags(file->tags())) errors.push_back(std::move(e));
  return errors;
}

bool looksLikeSwf(const Bytes& b) {
  return b.size() >= 3 && (b[0] == 'F' || b[0] == 'C' || b[0] == 'Z') && b[1] == 'W' && b[2] == 'S';
}

// Movies of the corpus built to test a player's guard against huge counts:
// their last tag runs past the end of the file, which the tag stream
// reports. Everything before it parses.
bool isKnownOverrun(const fs::path& p) {
  std::string s = p.generic_string();
  return s.find("timeline/frame_label_count_oom/test.swf") != std::string::npos ||
         s.find("timeline/scene_count_oom/test.swf") != std::string::npos;
}

// A movie whose header declares fewer bytes than the file holds: what lies
// past the declared length is dropped, and with it the rest of the tags.
bool isKnownShortDeclaration(const fs::path& p) {
  return p.generic_string().find("swf/swf_length_too_short_no_second_frame/test.swf") != std::string::npos;
}

TEST(CorpusParse, EveryMovieParses) {
  auto movies = corpusMovies();
  if (movies.empty()) GTEST_SKIP() << "no corpus at " << LUMORA_CORPUS_DIR;
  for (const auto& path : movies) {
    Bytes bytes = readFile(path);
    bool swf = looksLikeSwf(bytes);
    auto errors = allErrors(std::move(bytes));
    if (!swf) {
      // The corpus holds a few files that only pretend to be movies.
      ASSERT_EQ(errors.size(), 1u) << path;
      EXPECT_NE(errors[0].find("not a SWF movie"), std::string::npos) << path;
    } else if (isKnownOverrun(path)) {
      ASSERT_EQ(errors.size(), 1u) << path;
      EXPECT_NE(errors[0].find("remain"), std::string::npos) << errors[0];
    } else if (isKnownShortDeclaration(path)) {
      ASSERT_FALSE(errors.empty());
      EXPECT_NE(errors[0].find("past the declared"), std::string::npos) << errors[0];
    } else {
      EXPECT_TRUE(errors.empty()) << path << ": " << errors[0];
    }
  }
}

// Every tenth movie, cut at several places: the cut is always noticed.
// Then damaged with a fixed seed after the zlib header: compressed movies
// notice nearly every change (the checksum, or a stream that no longer fits
// its declared size; a flip in the padding bits before the checksum goes
// unseen, as zlib's own level bits would). Uncompressed ones must merely
// come through unharmed, which the sanitizer builds check.
TEST(CorpusParse, CutAndDamagedCopiesGiveErrors) {
  auto movies = corpusMovies();
  if (movies.empty()) GTEST_SKIP() << "no corpus at " << LUMORA_CORPUS_DIR;
  std::mt19937 rng(20240611);
  int checked = 0, damagedCompressed = 0, noticed = 0;
  for (size_t i = 0; i < movies.size(); i += 10) {
    Bytes whole = readFile(movies[i]);
    if (!looksLikeSwf(whole) || isKnownOverrun(movies[i]) || whole.size() < 32) continue;
    ++checked;
    for (size_t cut : {size_t(5), size_t(20), whole.size() / 2, whole.size() - 1}) {
      Bytes part(whole.begin(), whole.begin() + cut);
      EXPECT_FALSE(allErrors(std::move(part)).empty()) << movies[i] << " cut at " << cut;
    }
    for (int round = 0; round < 20; ++round) {
      Bytes damaged = whole;
      int flips = 1 + static_cast<int>(rng() % 4);
      for (int f = 0; f < flips; ++f) {
        size_t at = 10 + rng() % (damaged.size() - 10);
        damaged[at] ^= static_cast<uint8_t>(1 + rng() % 255);
      }
      bool hasErrors = !allErrors(std::move(damaged)).empty();
      if (whole[0] == 'C') {
        ++damagedCompressed;
        noticed += hasErrors;
      }
    }
  }
  EXPECT_GT(checked, 50);
  ASSERT_GT(damagedCompressed, 0);
  EXPECT_GE(noticed, damagedCompressed * 97 / 100) << noticed << " of " << damagedCompressed;
}

}  // namespace
}  // namespace engine::format
