// Every movie in fixtures/malformed must give a clean error: the reader
// refuses it, lists a problem, or names the broken tag, with the text its
// recipe expects. New fixtures (fuzzer finds included) are picked up by
// this one loop.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/format/CheckTag.h"
#include "engine/format/SwfFile.h"

namespace engine::format {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// "expect: a | b" -> {"a", "b"}
std::vector<std::string> expectations(const fs::path& recipe) {
  std::ifstream in(recipe);
  std::string line;
  std::getline(in, line);
  std::vector<std::string> out;
  const std::string prefix = "expect: ";
  if (line.rfind(prefix, 0) != 0) return out;
  std::string rest = line.substr(prefix.size());
  size_t pos;
  while ((pos = rest.find(" | ")) != std::string::npos) {
    out.push_back(rest.substr(0, pos));
    rest = rest.substr(pos + 3);
  }
  out.push_back(rest);
  return out;
}

std::vector<std::string> allErrors(std::vector<uint8_t> bytes) {
  auto file = SwfFile::load(std::move(bytes));
  if (!file) return {file.error()};
  std::vector<std::string> errors = file->problems();
  for (std::string& e : checkTags(file->tags())) errors.push_back(std::move(e));
  return errors;
}

TEST(MalformedFixtures, EachGivesItsCleanError) {
  fs::path dir = fs::path(LUMORA_ENGINE_FIXTURES) / "malformed";
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".swf") continue;
    ++count;
    std::string name = entry.path().stem().string();
    fs::path recipe = entry.path();
    recipe.replace_extension(".txt");
    auto expected = expectations(recipe);
    ASSERT_FALSE(expected.empty()) << name << ": no recipe with an expect line";
    auto errors = allErrors(readFile(entry.path()));
    ASSERT_FALSE(errors.empty()) << name << ": no error reported";
    bool found = false;
    std::ostringstream all;
    for (const auto& e : errors) {
      all << "\n  " << e;
      for (const auto& x : expected) found = found || e.find(x) != std::string::npos;
    }
    EXPECT_TRUE(found) << name << ": expected '" << expected[0] << "', got:" << all.str();
  }
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace engine::format
