/*
 * Reads a recorded input script, a JSON array of events, into a flat list of player events and
 * later feeds them to a Player. parse runs a small recursive JSON reader over the whole text, then
 * converts each array item with readEvent, which turns key names and characters into Flash key
 * codes and skips item types the player does not take. feedUntilWait sends the stored events in
 * order from a kept position until it passes a Wait, so each call replays one step and the
 * position only moves forward.
 */
#include "engine/player/InputReplay.h"

#include <cmath>
#include <map>
#include <memory>

#include "engine/script/Utf8.h"

namespace engine {

namespace {

// The little JSON an input file holds: values are kept as a tree, with a
// bound on nesting so that a hostile file cannot run the parser deep.
struct Json {
  // A Bool keeps its value in number as 1 or 0; Null is the default, so a parsed "null" leaves the
  // node untouched.
  enum class Kind : uint8_t { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> members;

  const Json* member(const std::string& name) const {
    auto it = members.find(name);
    return it == members.end() ? nullptr : &it->second;
  }
};

class JsonReader {
public:
  explicit JsonReader(std::string_view text) : m_text(text) {}

  // The whole text must be one value with only whitespace after it; errors end with the byte
  // offset reached.
  bool read(Json& out, std::string& error) {
    if (!value(out, 0)) {
      // Only the depth check sets m_error; every other failure reads "malformed JSON".
      error = m_error.empty() ? "malformed JSON" : m_error;
      error += " at byte " + std::to_string(m_pos);
      return false;
    }
    skipSpace();
    if (m_pos != m_text.size()) {
      error = "trailing text at byte " + std::to_string(m_pos);
      return false;
    }
    return true;
  }

private:
  // The top value is at depth 0 and each array or object adds one for its items, so any value
  // deeper than 16 levels fails.
  static constexpr int kMaxDepth = 16;

  void skipSpace() {
    while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' ||
                                     m_text[m_pos] == '\r'))
      ++m_pos;
  }
  // substr clamps at the end of the text, so a word cut short by the end simply fails to match.
  bool literal(std::string_view word) {
    if (m_text.substr(m_pos, word.size()) != word) return false;
    m_pos += word.size();
    return true;
  }

  bool value(Json& out, int depth) {
    if (depth > kMaxDepth) {
      m_error = "nested too deep";
      return false;
    }
    skipSpace();
    // Empty input, or text ending where a value is expected, fails here.
    if (m_pos >= m_text.size()) return false;
    char c = m_text[m_pos];
    if (c == '[') {
      out.kind = Json::Kind::Array;
      ++m_pos;
      skipSpace();
      // A trailing comma such as "[1,]" fails, because the value after the comma finds no number
      // characters.
      if (m_pos < m_text.size() && m_text[m_pos] == ']') return ++m_pos, true;
      for (;;) {
        out.items.emplace_back();
        if (!value(out.items.back(), depth + 1)) return false;
        skipSpace();
        if (m_pos >= m_text.size()) return false;
        if (m_text[m_pos] == ']') return ++m_pos, true;
        if (m_text[m_pos++] != ',') return false;
      }
    }
    if (c == '{') {
      out.kind = Json::Kind::Object;
      ++m_pos;
      skipSpace();
      if (m_pos < m_text.size() && m_text[m_pos] == '}') return ++m_pos, true;
      for (;;) {
        skipSpace();
        std::string name;
        if (!string(name)) return false;
        skipSpace();
        if (m_pos >= m_text.size() || m_text[m_pos++] != ':') return false;
        // A repeated member name parses into the entry already there instead of adding another.
        if (!value(out.members[name], depth + 1)) return false;
        skipSpace();
        if (m_pos >= m_text.size()) return false;
        if (m_text[m_pos] == '}') return ++m_pos, true;
        if (m_text[m_pos++] != ',') return false;
      }
    }
    if (c == '"') {
      out.kind = Json::Kind::String;
      return string(out.text);
    }
    if (literal("true") || literal("false")) {
      out.kind = Json::Kind::Bool;
      // After a match, the last two characters tell "true" ('u','e') from "false" ('s','e').
      out.number = m_text[m_pos - 1] == 'e' && m_text[m_pos - 2] == 'u' ? 1 : 0;
      return true;
    }
    if (literal("null")) return true;
    // Numbers are taken loosely: any run of sign, digit, dot and exponent characters goes to
    // strtod, which must consume all of it, so "+1" and "01" pass while "1-2" and "1e999" (not
    // finite) fail.
    size_t start = m_pos;
    while (m_pos < m_text.size() && std::string_view("+-.0123456789eE").find(m_text[m_pos]) != std::string_view::npos)
      ++m_pos;
    if (start == m_pos) return false;
    // Copied so that strtod gets a terminated buffer.
    std::string digits(m_text.substr(start, m_pos - start));
    char* end = nullptr;
    out.number = std::strtod(digits.c_str(), &end);
    out.kind = Json::Kind::Number;
    return end == digits.c_str() + digits.size() && std::isfinite(out.number);
  }

  // Reads exactly four hex digits, moving past each one; "00e9" gives 0xE9.
  bool hex4(uint32_t& out) {
    if (m_pos + 4 > m_text.size()) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      char h = m_text[m_pos++];
      out <<= 4;
      if (h >= '0' && h <= '9') out |= uint32_t(h - '0');
      else if (h >= 'a' && h <= 'f') out |= uint32_t(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') out |= uint32_t(h - 'A' + 10);
      else return false;
    }
    return true;
  }

  // Decoded text is appended to out, which is not cleared first.
  bool string(std::string& out) {
    if (m_pos >= m_text.size() || m_text[m_pos] != '"') return false;
    ++m_pos;
    while (m_pos < m_text.size()) {
      char c = m_text[m_pos++];
      if (c == '"') return true;
      if (c != '\\') {
        // Raw bytes, including UTF-8 sequences and unescaped control characters, are copied as
        // they are.
        out += c;
        continue;
      }
      if (m_pos >= m_text.size()) return false;
      char e = m_text[m_pos++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t cp;
          if (!hex4(cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00 && literal("\\u")) {
            uint32_t low;
            if (!hex4(low) || low < 0xDC00 || low >= 0xE000) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          script::appendUtf8Bytes(out, cp);
          break;
        }
        default: return false;
      }
    }
    // The text ended before the closing quote.
    return false;
  }

  std::string_view m_text;
  size_t m_pos = 0;
  std::string m_error;
};

// The first code point of a UTF-8 string, or 0.
char32_t firstCodePoint(const std::string& s) {
  if (s.empty()) return 0;
  auto b = static_cast<unsigned char>(s[0]);
  // A lead byte below 0x80 is ASCII, below 0xE0 takes one continuation, below 0xF0 two, else
  // three; the mask keeps 5, 4 or 3 payload bits. For "é" (C3 A9): 0xC3 & 0x1F = 3, then (3 << 6)
  // | 0x29 = 0xE9. Continuation bytes are not checked, and a cut sequence gives the bits read so
  // far.
  int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
  char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
  for (int i = 1; i <= extra && i < int(s.size()); ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return cp;
}

// Flash's key code for the key that types a character on a US keyboard.
int codeOfCharacter(char32_t c) {
  // A key code names the key, not the character, so lower-case letters share the upper-case code.
  if (c >= 'a' && c <= 'z') return int(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return int(c);
  static constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";
  // A shifted digit maps to its digit's key: '@' sits at index 2, giving '2'. The c < 0x80 test
  // stops char(c) from matching a wider code point whose low byte is one of these.
  if (size_t i = kShiftedDigits.find(char(c)); c < 0x80 && i != std::string_view::npos) return int('0' + i);
  struct Punct {
    char plain, shifted;
    int code;
  };
  // Each plain and shifted character pair shares one code.
  static constexpr Punct kPunct[] = {{';', ':', 186}, {'=', '+', 187}, {',', '<', 188}, {'-', '_', 189},
                                     {'.', '>', 190}, {'/', '?', 191}, {'`', '~', 192}, {'[', '{', 219},
                                     {'\\', '|', 220}, {']', '}', 221}, {'\'', '"', 222}};
  for (const Punct& p : kPunct)
    if (c == char32_t(p.plain) || c == char32_t(p.shifted)) return p.code;
  // Characters with no key on that layout get 0; the caller still sends the character.
  return 0;
}

struct NamedKey {
  const char* name;
  int code;
  char32_t character;
};
// Left and right variants share the generic key's code; a character of 0 means the key types
// nothing, and Delete types 127.
constexpr NamedKey kNamedKeys[] = {
    {"Backspace", 8, 8},      {"Tab", 9, 9},           {"Enter", 13, 13},        {"Shift", 16, 0},
    {"LeftShift", 16, 0},     {"RightShift", 16, 0},   {"Control", 17, 0},       {"LeftControl", 17, 0},
    {"RightControl", 17, 0},  {"Alt", 18, 0},          {"LeftAlt", 18, 0},       {"RightAlt", 18, 0},
    {"Pause", 19, 0},         {"CapsLock", 20, 0},     {"Escape", 27, 27},       {"Space", 32, 32},
    {"PageUp", 33, 0},        {"PageDown", 34, 0},     {"End", 35, 0},           {"Home", 36, 0},
    {"Left", 37, 0},          {"Up", 38, 0},           {"Right", 39, 0},         {"Down", 40, 0},
    {"ArrowLeft", 37, 0},     {"ArrowUp", 38, 0},      {"ArrowRight", 39, 0},    {"ArrowDown", 40, 0},
    {"Insert", 45, 0},        {"Delete", 46, 127},     {"NumLock", 144, 0},      {"ScrollLock", 145, 0},
};

// On success only keyCode and character are set; error is written only on failure.
bool readKey(const Json& key, InputReplay::Event& event, std::string& error) {
  if (key.kind == Json::Kind::String) {
    for (const NamedKey& k : kNamedKeys)
      if (key.text == k.name) {
        event.keyCode = k.code;
        event.character = k.character;
        return true;
      }
    // F1 to F12.
    if (key.text.size() >= 2 && key.text[0] == 'F') {
      // Named keys are checked first; atoi reads leading digits, so "F5x" counts as F5 while "F13"
      // and "Foo" fall through to the error.
      int n = std::atoi(key.text.c_str() + 1);
      if (n >= 1 && n <= 12) {
        // F1 is 112 through F12 at 123; the character stays as the event had it.
        event.keyCode = 111 + n;
        return true;
      }
    }
    error = "unknown key \"" + key.text + "\"";
    return false;
  }
  // The object form has exactly one member, as {"Char":"a"} or {"Numpad":"7"}.
  if (key.kind == Json::Kind::Object && key.members.size() == 1) {
    const auto& [kind, value] = *key.members.begin();
    if (value.kind != Json::Kind::String) return error = "a key's character must be a string", false;
    // Only the first code point counts; an empty string gives 0, which codeOfCharacter maps to 0.
    char32_t c = firstCodePoint(value.text);
    if (kind == "Char") {
      event.keyCode = codeOfCharacter(c);
      event.character = c;
      return true;
    }
    if (kind == "Numpad" && c >= '0' && c <= '9') {
      // Numpad digits take 96 to 105, so "7" gives 103.
      event.keyCode = 96 + int(c - '0');
      event.character = c;
      return true;
    }
  }
  error = "unknown key";
  return false;
}

// Appends zero, one or two events for one item; nothing is appended when it fails.
bool readEvent(const Json& item, std::vector<InputReplay::Event>& out, std::string& error) {
  using Kind = InputReplay::Event::Kind;
  const Json* type = item.member("type");
  if (item.kind != Json::Kind::Object || !type || type->kind != Json::Kind::String)
    return error = "an event without a type", false;
  InputReplay::Event event;
  const std::string& name = type->text;
  if (name == "Wait") {
    out.push_back(event);
    return true;
  }
  if (name == "MouseMove" || name == "MouseDown" || name == "MouseUp") {
    const Json* pos = item.member("pos");
    if (!pos || pos->kind != Json::Kind::Array || pos->items.size() != 2 ||
        pos->items[0].kind != Json::Kind::Number || pos->items[1].kind != Json::Kind::Number)
      return error = name + " without a position", false;
    // Every mouse event first moves the pointer to pos, so MouseDown at [10,20] becomes a
    // MouseMove to (10,20) followed by the MouseDown.
    event.kind = Kind::MouseMove;
    event.x = pos->items[0].number;
    event.y = pos->items[1].number;
    out.push_back(event);
    if (name == "MouseMove") return true;
    event.kind = name == "MouseDown" ? Kind::MouseDown : Kind::MouseUp;
    const Json* button = item.member("btn");
    // A missing or non-string btn means Left.
    std::string which = button && button->kind == Json::Kind::String ? button->text : "Left";
    if (which == "Left") event.button = Player::MouseButton::Left;
    else if (which == "Right") event.button = Player::MouseButton::Right;
    else if (which == "Middle") event.button = Player::MouseButton::Middle;
    else return error = "unknown mouse button \"" + which + "\"", false;
    out.push_back(event);
    return true;
  }
  if (name == "MouseWheel") {
    const Json* lines = item.member("lines");
    // Values beyond ±1e6 are rejected, so the int conversion cannot overflow; fractions are cut
    // toward zero (2.7 gives 2).
    if (!lines || lines->kind != Json::Kind::Number || std::fabs(lines->number) > 1e6)
      return error = "MouseWheel without lines", false;
    event.kind = Kind::MouseWheel;
    event.delta = int(lines->number);
    out.push_back(event);
    return true;
  }
  if (name == "KeyDown" || name == "KeyUp") {
    const Json* key = item.member("key");
    if (!key || !readKey(*key, event, error)) {
      // readKey usually sets its own message; this covers an item with no key member.
      if (error.empty()) error = name + " without a key";
      return false;
    }
    event.kind = name == "KeyDown" ? Kind::KeyDown : Kind::KeyUp;
    out.push_back(event);
    return true;
  }
  // Text typed into fields, the clipboard, focus and IME are input the
  // player does not take.
  return true;
}

}  // namespace

// The event number in an error counts JSON items, not the events produced, and the first bad item
// ends the parse with no partial replay.
std::optional<InputReplay> InputReplay::parse(std::string_view json, std::string& error) {
  Json root;
  if (!JsonReader(json).read(root, error)) return std::nullopt;
  if (root.kind != Json::Kind::Array) {
    error = "input is not an array of events";
    return std::nullopt;
  }
  InputReplay replay;
  for (size_t i = 0; i < root.items.size(); ++i)
    if (!readEvent(root.items[i], replay.m_events, error)) {
      error = "event " + std::to_string(i) + ": " + error;
      return std::nullopt;
    }
  return replay;
}

// The Wait is consumed too, so the next call resumes after it; once every event is sent, further
// calls do nothing.
void InputReplay::feedUntilWait(Player& player) {
  while (m_next < m_events.size()) {
    const Event& e = m_events[m_next++];
    switch (e.kind) {
      case Event::Kind::Wait: return;
      case Event::Kind::MouseMove: player.mouseMove(e.x, e.y); break;
      case Event::Kind::MouseDown: player.mouseDown(e.button); break;
      case Event::Kind::MouseUp: player.mouseUp(e.button); break;
      case Event::Kind::MouseWheel: player.mouseWheel(e.delta); break;
      case Event::Kind::KeyDown: player.keyDown(e.keyCode, e.character); break;
      case Event::Kind::KeyUp: player.keyUp(e.keyCode, e.character); break;
    }
  }
}

}  // namespace engine
