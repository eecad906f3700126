#include <string>

#include "engine/movie/Movie.h"

namespace engine::movie {

namespace {

// Text a script loads is read whole into the heap, so it gets the bound a
// script's own strings have.
constexpr size_t kMaxLoadedText = script::ScriptLimits::kMaxStringLength;

// A "file:" URL names a file like a bare path does; every other scheme
// stays a scheme and the check below refuses it.
std::string_view withoutFileScheme(std::string_view url) {
  if (url.size() >= 5) {
    std::string_view scheme = url.substr(0, 5);
    bool file = (scheme[0] | 0x20) == 'f' && (scheme[1] | 0x20) == 'i' && (scheme[2] | 0x20) == 'l' &&
                (scheme[3] | 0x20) == 'e' && scheme[4] == ':';
    if (file) url.remove_prefix(5);
  }
  return url;
}

}  // namespace

std::optional<std::string> Movie::loadText(std::string_view url) {
  std::string shown(url.substr(0, 200));
  // Only files in the movie's folder and below: the same rule as imports.
  std::optional<std::string> path = AssetImporter::resolve("", withoutFileScheme(url));
  if (!path) {
    warn("cannot load " + shown + ": only files in the movie's folder are read");
    return std::nullopt;
  }
  if (!m_fileReader) {
    warn("cannot load " + shown + ": the movie has no folder");
    return std::nullopt;
  }
  std::string error;
  std::optional<std::vector<uint8_t>> bytes = m_fileReader(*path, kMaxLoadedText, error);
  if (!bytes) {
    warn("cannot load " + shown + (error.empty() ? "" : ": " + error));
    return std::nullopt;
  }
  return std::string(bytes->begin(), bytes->end());
}

void Movie::variablesLoaded(script::ClipRef c) {
  if (MovieClip* target = clip(c)) dispatchEvent(*target, format::ClipEvent::Data);
}

}  // namespace engine::movie
