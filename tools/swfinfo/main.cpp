// swfinfo: prints a movie's header, its tag list (offset, code, name,
// length, with a short summary of each known record; sprites' own tags
// indented under them) and its frame count. With --actions it also
// disassembles frame, clip and button actions. Every known tag is parsed,
// so the tool doubles as a checker: a broken file gets a clear message on
// stderr and exit status 1. Last comes a line of what the tags ask for
// that the engine cannot play (ActionScript 3 code, video, sound formats it
// does not decode, a cut or damaged stream), "unsupported: none" when
// nothing; that alone does not make the exit status 1.
//
// Usage: swfinfo [--actions] [--quiet] FILE.swf

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/format/CheckTag.h"
#include "engine/format/SwfFormat.h"
#include "engine/movie/MovieDefinition.h"
#include "engine/script/ActionDecoder.h"

namespace {

using namespace engine::format;

constexpr int kMaxSpriteNesting = 8;
constexpr std::streamoff kMaxFileBytes = std::streamoff(1) << 30;

struct Options {
  bool actions = false;
  bool quiet = false;  // errors and the summary only
  std::string path;
};

class Printer {
public:
  Printer(const Options& options, const std::string& path) : m_options(options), m_path(path) {}

  void error(const std::string& message) {
    ++m_errors;
    std::cerr << "swfinfo: " << m_path << ": " << message << "\n";
  }
  int errors() const { return m_errors; }

  void line(int indent, const std::string& text) {
    if (!m_options.quiet) std::cout << std::string(indent * 2, ' ') << text << "\n";
  }

  // Prints a block of actions, one record a line.
  void actions(int indent, const DataRef& block) {
    if (!m_options.actions) return;
    std::string error;
    auto list = engine::script::decodeActions(block.bytes, &error);
    for (const auto& a : list) {
      char offset[16];
      std::snprintf(offset, sizeof offset, "%04x", a.offset);
      // Under the name column, so actions read apart from tags.
      line(indent, std::string(14, ' ') + offset + "  " + engine::script::describeAction(a));
    }
    if (!error.empty()) error_(error, block.offset);
  }

  // Walks one tag stream; returns the number of ShowFrame tags.
  int walk(TagStream stream, int indent, int nesting) {
    int frames = 0;
    Tag tag;
    while (stream.next(tag)) {
      if (tag.code == TagCode::ShowFrame) ++frames;
      char head[80];
      std::snprintf(head, sizeof head, "%8llu  %3u  %-28s %8u", static_cast<unsigned long long>(tag.offset),
                    static_cast<unsigned>(tag.code), tag.name(), tag.length);
      std::string summary = describe(tag);
      line(indent, std::string(head) + (summary.empty() ? "" : "  " + summary));
      std::string problem = checkTag(tag);
      if (!problem.empty()) {
        error(problem);
        continue;
      }
      details(tag, indent + 1, nesting);
    }
    // A tag running past the end of the data stops the walk. Players stop
    // reading there and play what came before, but the file is damaged (a
    // header with a wrong length can hide a cut file from the loader, and
    // this is then the only sign of it), so it counts as an error.
    if (stream.failed()) error(stream.error() + "; the rest is ignored");
    return frames;
  }

private:
  void error_(const std::string& message, uint64_t offset) {
    error("actions at offset " + std::to_string(offset) + ": " + message);
  }

  static std::string hexColor(const Rgba& c) {
    char s[16];
    std::snprintf(s, sizeof s, "#%02x%02x%02x", c.r, c.g, c.b);
    return s;
  }

  // A short summary of a record, for the tag line.
  static std::string describe(const Tag& tag) {
    std::ostringstream s;
    switch (tag.code) {
      case TagCode::SetBackgroundColor:
        if (auto t = readSetBackgroundColor(tag)) s << hexColor(t->color);
        break;
      case TagCode::FrameLabel:
        if (auto t = readFrameLabel(tag)) s << "'" << t->name << "'" << (t->anchor ? " anchor" : "");
        break;
      case TagCode::PlaceObject:
      case TagCode::PlaceObject2:
      case TagCode::PlaceObject3:
        if (auto t = readPlaceObject(tag)) {
          s << "depth=" << t->depth;
          if (t->characterId) s << " id=" << *t->characterId;
          if (t->move) s << " move";
          if (t->name) s << " name='" << *t->name << "'";
          if (t->clipDepth) s << " clip=" << *t->clipDepth;
          if (!t->clipActions.empty()) s << " events=" << t->clipActions.size();
        }
        break;
      case TagCode::RemoveObject:
      case TagCode::RemoveObject2:
        if (auto t = readRemoveObject(tag)) s << "depth=" << t->depth;
        break;
      case TagCode::DefineSprite:
        if (auto t = readDefineSprite(tag)) s << "id=" << t->id << " frames=" << t->frameCount;
        break;
      case TagCode::DoInitAction:
        if (auto t = readDoInitAction(tag)) s << "sprite=" << t->spriteId;
        break;
      case TagCode::ExportAssets:
        if (auto t = readExportAssets(tag))
          for (const auto& a : t->assets) s << a.characterId << "='" << a.name << "' ";
        break;
      case TagCode::ImportAssets:
      case TagCode::ImportAssets2:
        if (auto t = readImportAssets(tag)) s << "'" << t->url << "' " << t->assets.size() << " assets";
        break;
      case TagCode::FileAttributes:
        if (auto t = readFileAttributes(tag)) s << (t->actionScript3 ? "as3" : "as1/2") << (t->useNetwork ? " network" : "");
        break;
      default:
        // Every character definition starts with its id.
        if (tag.length >= 2 && std::string(tag.name()).rfind("Define", 0) == 0)
          s << "id=" << (tag.body[0] | tag.body[1] << 8);
        break;
    }
    std::string out = s.str();
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }

  // Nested content: a sprite's tags, and the action blocks of the records.
  void details(const Tag& tag, int indent, int nesting) {
    switch (tag.code) {
      case TagCode::DefineSprite: {
        auto sprite = readDefineSprite(tag);
        if (nesting >= kMaxSpriteNesting) {
          error("sprites nested deeper than " + std::to_string(kMaxSpriteNesting));
          return;
        }
        int frames = walk(sprite->tags(tag.version), indent, nesting + 1);
        if (frames != sprite->frameCount)
          line(indent, "(sprite " + std::to_string(sprite->id) + ": " + std::to_string(frames) +
                           " frames shown, header says " + std::to_string(sprite->frameCount) + ")");
        break;
      }
      case TagCode::DoAction:
        actions(indent, readDoAction(tag)->actions);
        break;
      case TagCode::DoInitAction:
        actions(indent, readDoInitAction(tag)->actions);
        break;
      case TagCode::PlaceObject2:
      case TagCode::PlaceObject3:
        if (m_options.actions) {
          auto place = readPlaceObject(tag);
          for (const auto& clip : place->clipActions) {
            char head[64];
            std::snprintf(head, sizeof head, "on clip events 0x%05x%s", clip.events,
                          clip.has(ClipEvent::KeyPress) ? (" key " + std::to_string(clip.keyCode)).c_str() : "");
            line(indent, head);
            actions(indent + 1, clip.actions);
          }
        }
        break;
      case TagCode::DefineButton:
      case TagCode::DefineButton2:
        if (m_options.actions) {
          auto button = readDefineButton(tag);
          for (const auto& a : button->actions) {
            char head[64];
            std::snprintf(head, sizeof head, "on button conditions 0x%03x key %u", a.conditions, a.keyCode);
            line(indent, head);
            actions(indent + 1, a.actions);
          }
        }
        break;
      default:
        break;
    }
  }

  const Options& m_options;
  std::string m_path;
  int m_errors = 0;
};

const char* compressionName(Compression c) {
  switch (c) {
    case Compression::Zlib: return "CWS (zlib)";
    case Compression::Lzma: return "ZWS (LZMA)";
    default: return "FWS (uncompressed)";
  }
}

int run(const Options& options) {
  std::ifstream in(options.path, std::ios::binary | std::ios::ate);
  if (!in) {
    std::cerr << "swfinfo: " << options.path << ": cannot open file\n";
    return 2;
  }
  std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxFileBytes) {
    std::cerr << "swfinfo: " << options.path << ": file too large\n";
    return 2;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  if (!in) {
    std::cerr << "swfinfo: " << options.path << ": read error\n";
    return 2;
  }

  Printer p(options, options.path);
  auto file = SwfFile::load(std::move(bytes));
  if (!file) {
    p.error(file.error());
    return 1;
  }
  for (const std::string& problem : file->problems()) p.error(problem);
  // The engine's own reading of the movie, for what it cannot play.
  auto movie = engine::movie::MovieDefinition::build(std::move(*file));
  const SwfFile* loaded = &movie->file();
  const SwfHeader& h = loaded->header();
  char text[200];
  std::snprintf(text, sizeof text, "header: %s, version %u, %llu bytes (declared %u)",
                compressionName(h.compression), h.version,
                static_cast<unsigned long long>(loaded->data().size()), h.fileLength);
  p.line(0, text);
  std::snprintf(text, sizeof text, "stage: %g x %g px, twips (%d,%d)-(%d,%d)",
                (h.frameSize.xMax - h.frameSize.xMin) / 20.0, (h.frameSize.yMax - h.frameSize.yMin) / 20.0,
                h.frameSize.xMin, h.frameSize.yMin, h.frameSize.xMax, h.frameSize.yMax);
  p.line(0, text);
  std::snprintf(text, sizeof text, "frame rate: %g fps, frame count: %u", h.framesPerSecond(), h.frameCount);
  p.line(0, text);
  p.line(0, "tags:");
  p.line(0, "  offset  code  name                           length");
  int frames = p.walk(loaded->tags(), 0, 0);
  std::cout << "frames: " << frames << " (header says " << h.frameCount << ")\n";
  std::string unsupported;
  for (const auto& entry : movie->unsupported().entries())
    unsupported += (unsupported.empty() ? "" : "; ") + entry.textWithCount();
  std::cout << "unsupported: " << (unsupported.empty() ? "none" : unsupported) << "\n";
  return p.errors() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--actions") {
      options.actions = true;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << "usage: swfinfo [--actions] [--quiet] FILE.swf\n";
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      std::cerr << "swfinfo: unknown option " << arg << "\n";
      return 2;
    } else if (options.path.empty()) {
      options.path = arg;
    } else {
      std::cerr << "swfinfo: one file at a time\n";
      return 2;
    }
  }
  if (options.path.empty()) {
    std::cerr << "usage: swfinfo [--actions] [--quiet] FILE.swf\n";
    return 2;
  }
  return run(options);
}
