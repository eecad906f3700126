// Files scripts load from the movie's folder: text (XML, LoadVars,
// loadVariables) and movies loaded into clips.
#include <string>

#include "engine/format/SwfFile.h"
#include "engine/movie/Movie.h"
#include "engine/script/builtins/Loading.h"

namespace engine::movie {

namespace {

// Text a script loads is read whole into the heap, so it gets the bound a
// script's own strings have.
constexpr size_t kMaxLoadedText = script::ScriptLimits::kMaxStringLength;
// Each movie loaded into a clip stays in memory while the movie plays.
constexpr size_t kMaxLoadedMovies = 64;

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

std::optional<std::vector<uint8_t>> Movie::readLoadable(std::string_view url, size_t maxBytes) {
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
  std::optional<std::vector<uint8_t>> bytes = m_fileReader(*path, maxBytes, error);
  if (!bytes) warn("cannot load " + shown + (error.empty() ? "" : ": " + error));
  return bytes;
}

std::optional<std::string> Movie::loadText(std::string_view url) {
  std::optional<std::vector<uint8_t>> bytes = readLoadable(url, kMaxLoadedText);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

void Movie::variablesLoaded(script::ClipRef c) {
  if (MovieClip* target = clip(c)) dispatchEvent(*target, format::ClipEvent::Data);
}

void Movie::clearContent(MovieClip& target) {
  // The old content goes, with its unload events, and so do the clip's
  // variables; the clip itself, its name, place and properties stay.
  std::vector<int> depths;
  for (const auto& child : target.children())
    if (!child->asMovieClip() || !child->asMovieClip()->unloading())
      depths.push_back(child->depth());
  for (int depth : depths) removeChild(target, depth);
  if (script::Object* object = m_machine->clipObject(script::ClipRef{target.id()})) {
    std::vector<script::String> names;
    for (const script::Property& property : object->properties()) names.push_back(property.name);
    for (const script::String& name : names) m_machine->deleteProperty(object, name);
  }
}

void Movie::unloadMovie(script::ClipRef c) {
  MovieClip* target = clip(c);
  if (!target) return;
  clearContent(*target);
  target->setTimeline(m_emptyTimeline);
  target->setCurrentFrame(0);
}

void Movie::runFirstFrame(script::ClipRef c) {
  MovieClip* target = clip(c);
  if (!target || target->currentFrame() >= 0) return;
  runFrameTags(*target, 0);
  runActions();
}

bool Movie::canLoad(std::string_view url) {
  return readLoadable(url, format::LoadOptions{}.maxBytes).has_value();
}

std::optional<size_t> Movie::loadMovie(script::ClipRef c, std::string_view url) {
  MovieClip* target = clip(c);
  if (!target) return std::nullopt;
  std::string shown(url.substr(0, 200));
  if (m_loadedMovies.size() >= kMaxLoadedMovies) {
    warn("cannot load " + shown + ": too many movies loaded");
    return std::nullopt;
  }
  std::optional<std::vector<uint8_t>> bytes = readLoadable(url, format::LoadOptions{}.maxBytes);
  if (!bytes) return std::nullopt;
  size_t size = bytes->size();
  auto file = format::SwfFile::load(std::move(*bytes));
  if (!file) {
    warn("cannot load " + shown + ": not a movie the engine plays");
    return std::nullopt;
  }
  // The loaded movie imports from its own folder, under the same rule.
  std::string path = *AssetImporter::resolve("", withoutFileScheme(url));
  AssetImporter importer(m_fileReader, path);
  LoadedMovie loaded;
  loaded.definition = importer.build(std::move(file.value()));
  loaded.character = std::make_unique<Character>();
  loaded.character->kind = Character::Kind::Sprite;
  loaded.character->definition = loaded.definition.get();
  loaded.character->timeline =
      std::shared_ptr<const TimelineDefinition>(loaded.definition, &loaded.definition->timeline());
  for (const std::string& problem : loaded.definition->warnings()) warn(problem);

  clearContent(*target);
  // The URL's query gives the loaded movie its first variables, as the
  // page's flashVars give the first movie.
  size_t query = url.find('?');
  if (query != std::string_view::npos) {
    std::string_view text = url.substr(query + 1);
    text = text.substr(0, text.find('#'));
    if (script::Object* object = m_machine->clipObject(c))
      script::builtins::decodeVariables(*m_machine, script::Value::object(object), text);
  }
  target->setCharacter(loaded.character.get());
  target->setTimeline(loaded.definition->timeline());
  target->setCurrentFrame(-1);
  target->setPlaying(true);
  m_loadedMovies.push_back(std::move(loaded));
  return size;
}

}  // namespace engine::movie
