#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/format/ControlTags.h"
#include "engine/format/SwfFile.h"
#include "engine/movie/AssetImporter.h"
#include "engine/movie/Dictionary.h"
#include "engine/movie/TimelineDefinition.h"
#include "engine/movie/Unsupported.h"

namespace engine::movie {

// A loaded movie's definitions: the file (which owns every byte the rest
// points into), its dictionary and its main timeline. Built in one walk
// over the tag headers; character bodies other than sprites are left
// unparsed until something needs them. Damage is listed in problems() and
// never stops the build: a broken tag is dropped and the rest plays.
// What the tags ask for that the engine cannot play (ActionScript 3 code,
// video, a cut stream) is listed in unsupported().
//
// Characters imported from another movie (ImportAssets) are read through
// the importer when the tag is met; without one (a movie loaded from
// bytes) nothing is imported. An imported character is listed under the
// importing movie's id and keeps the other movie as its definition, which
// this one holds for as long as it lives; the other movie's init actions
// for it run in the frame of the import. What an import could not take is
// listed in warnings().
class MovieDefinition {
public:
  static std::shared_ptr<const MovieDefinition> build(format::SwfFile file,
                                                      AssetImporter* importer = nullptr);

  const format::SwfHeader& header() const { return m_file.header(); }
  int version() const { return m_file.version(); }
  // Whether the movie asks for network rather than file access when played
  // from a local file (its FileAttributes tag).
  bool useNetwork() const { return m_useNetwork; }
  const Dictionary& dictionary() const { return m_dictionary; }
  const TimelineDefinition& timeline() const { return m_timeline; }
  const format::SwfFile& file() const { return m_file; }
  const std::vector<std::string>& problems() const { return m_problems; }
  const UnsupportedList& unsupported() const { return m_unsupported; }
  // Imports refused or failed, and characters an import named but could
  // not find, for the player's warnings (those of the movies imported
  // from included).
  const std::vector<std::string>& warnings() const { return m_warnings; }
  // The recursion depth the movie's ScriptLimits tag asks for; 0 without one.
  int maxRecursionDepth() const { return m_maxRecursionDepth; }

private:
  MovieDefinition() = default;
  void readTimeline(format::TagStream tags, TimelineDefinition& timeline, bool isSprite);
  void noteUnsupported(const format::Tag& tag);
  void importAssets(const format::ImportAssets& imports, FrameDefinition& frame);
  void warning(std::string text);

  format::SwfFile m_file;

  bool m_useNetwork = false;
  int m_maxRecursionDepth = 0;
  Dictionary m_dictionary;
  TimelineDefinition m_timeline;
  std::vector<std::string> m_problems;
  UnsupportedList m_unsupported;
  std::vector<std::string> m_warnings;
  // Only while the definition is being built.
  AssetImporter* m_importer = nullptr;
  std::vector<std::shared_ptr<const MovieDefinition>> m_imported;
  // The first init actions of each sprite, for the movies importing it.
  std::unordered_map<uint16_t, std::span<const uint8_t>> m_firstInitActions;
};

}  // namespace engine::movie
