/*
 * Keeps a DefineEditText record together with the state scripts see in a text field, and keeps the
 * record in step with that state (colour, size, layout, bounds). Scripts read through property()
 * and write through setProperty(); names prefixed "format." or "newFormat." go to one of two
 * TextFormatState copies, and every other name goes to the field's own members. The text is stored
 * plain, with '\r' line ends. HTML that is written in is reduced to plain text by plainFromHtml,
 * which takes one format for the whole text, and htmlText() rebuilds markup from that single
 * format, line by line. Changes to text, size or layout refit the height through fitToText and
 * then call changed().
 */
#include "engine/movie/TextField.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "engine/script/Builtins.h"
#include "engine/script/NumberText.h"
#include "engine/script/ScriptLimits.h"
#include "engine/script/Utf8.h"

// Sections: construction; HTML in and out; properties; formats.

namespace engine::movie {

namespace {

using script::Value;

// Exact, case-sensitive match, unlike sameText.
bool is(std::string_view name, const char* property) { return name == property; }

// Case-insensitive ASCII comparison, for HTML tag and attribute names.
bool sameText(std::string_view a, std::string_view b) {
  // Each char goes through uint8_t before tolower, since a negative char value is undefined for
  // tolower.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
  return true;
}

const char* alignName(format::TextAlign align) {
  switch (align) {
    case format::TextAlign::Right: return "right";
    case format::TextAlign::Center: return "center";
    case format::TextAlign::Justify: return "justify";
    // Left, and any value not listed, read as "left".
    default: return "left";
  }
}

// Nullopt for any other word, which callers use to reject it.
std::optional<format::TextAlign> alignOf(std::string_view name) {
  if (sameText(name, "left")) return format::TextAlign::Left;
  if (sameText(name, "right")) return format::TextAlign::Right;
  if (sameText(name, "center")) return format::TextAlign::Center;
  if (sameText(name, "justify")) return format::TextAlign::Justify;
  return std::nullopt;
}

// Twips of a record field to the pixels a format shows.
double pixels(double twips) { return twips / 20; }

// Rounded and held within 0..65535: 12 px gives 240, a negative size gives 0.
uint16_t toTwips(double px) { return uint16_t(script::roundWithin(px * 20, 0.0, 65535.0)); }

std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// The value of an attribute inside a tag's text ("font color='#FF0000'").
std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
  // Skips the tag's own name first, so that "font" is never read as an attribute key.
  size_t i = 0;
  while (i < tag.size() && !std::isspace(uint8_t(tag[i]))) ++i;  // the tag's name
  while (i < tag.size()) {
    while (i < tag.size() && std::isspace(uint8_t(tag[i]))) ++i;
    size_t start = i;
    while (i < tag.size() && tag[i] != '=' && !std::isspace(uint8_t(tag[i]))) ++i;
    std::string_view key = tag.substr(start, i - start);
    while (i < tag.size() && std::isspace(uint8_t(tag[i]))) ++i;
    // A word with no '=' after it is a bare attribute with no value; it is skipped and never
    // matches.
    if (i >= tag.size() || tag[i] != '=') {
      if (key.empty()) ++i;
      continue;
    }
    ++i;
    while (i < tag.size() && std::isspace(uint8_t(tag[i]))) ++i;
    std::string value;
    // A quoted value runs to the matching quote, or to the end of the tag if none; i then moves
    // past the closing quote. An unquoted value runs to the next white space.
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      char quote = tag[i++];
      size_t end = tag.find(quote, i);
      if (end == std::string_view::npos) end = tag.size();
      value = std::string(tag.substr(i, end - i));
      i = end + 1;
    } else {
      size_t s = i;
      while (i < tag.size() && !std::isspace(uint8_t(tag[i]))) ++i;
      value = std::string(tag.substr(s, i - s));
    }
    // Keys are compared ignoring case, and the first match wins. For "font color='#FF0000'
    // size=12", asking for "size" gives "12".
    if (sameText(key, name)) return value;
  }
  return std::nullopt;
}

// An optional '#', then up to six hex digits, stopping at the first non-hex character. "#FF0000"
// gives 0xFF0000, "F00" gives 0xF00, "zz" gives 0.
uint32_t parseColor(std::string_view text) {
  if (!text.empty() && text[0] == '#') text.remove_prefix(1);
  uint32_t color = 0;
  for (size_t i = 0; i < text.size() && i < 6; ++i) {
    char c = char(std::tolower(uint8_t(text[i])));
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) break;
    color = color << 4 | uint32_t(digit);
  }
  return color;
}

}  // namespace

// ---------------------------------------------------------------------------
// construction

TextField::TextField(uint32_t id, const Character* character, int depth, format::DefineEditText record,
                     int swfVersion)
    : DisplayObject(id, character, depth), m_record(std::move(record)), m_version(swfVersion) {
  // The record has a single border flag, which turns on both the border and the background.
  m_border = m_background = m_record.border;
  m_input = !m_record.readOnly;
  m_autoSize = m_record.autoSize ? "left" : "none";
  m_embedFonts = m_record.useOutlines;
  // A missing maxLength, or one of 0, means no limit.
  if (m_record.maxLength && *m_record.maxLength > 0) m_maxChars = *m_record.maxLength;
  if (m_record.fontHeight) m_format.size = pixels(m_record.fontHeight);
  if (m_record.textColor) {
    const format::Rgba& c = *m_record.textColor;
    // Packs RGB and drops alpha: Rgba{255,0,0,255} gives 0xFF0000.
    m_format.color = m_textColor = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
  }
  if (m_record.hasLayout) {
    m_format.align = alignName(m_record.align);
    m_format.leftMargin = pixels(m_record.leftMargin);
    m_format.rightMargin = pixels(m_record.rightMargin);
    m_format.indent = pixels(m_record.indent);
    m_format.leading = pixels(m_record.leading);
  }
  // newFormat starts as a copy of the format the record sets.
  m_newFormat = m_format;
  const std::string initial = m_record.initialText.value_or("");
  // HTML text goes through the htmlText path after m_format is set up, so the first font tag can
  // override the record's face, size and colour.
  if (m_record.html) setProperty("htmlText", Value::string(initial));
  else setText(initial);
  // The record's single flag stands for either the border or the background being drawn.
  m_record.border = m_background || m_border;
}

void TextField::setText(std::string text) {
  // Line ends read back as carriage returns, as Flash keeps them.
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // In a CR LF pair the CR is dropped and the LF becomes CR, so "a\r\nb" becomes "a\rb"; a lone
    // LF also becomes CR.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '\n' ? '\r' : text[i];
  }
  m_text = std::move(out);
  m_record.initialText = m_text;
  // Refits before changed(), so the change already carries the new height.
  fitToText();
  changed();
}

// ---------------------------------------------------------------------------
// HTML in and out

// Flash writes one paragraph per line of the text, each with its format.
std::string TextField::htmlText() const {
  // A non-HTML field gives its plain text unchanged.
  if (!m_record.html) return m_text;
  std::string out;
  size_t start = 0;
  char color[8];
  // Colour as "#RRGGBB" in upper-case hex (0xFF0000 gives "#FF0000"); the 8 bytes hold '#', six
  // digits and the NUL.
  std::snprintf(color, sizeof color, "#%06X", unsigned(m_format.color & 0xFFFFFF));
  std::string align = m_format.align;
  std::transform(align.begin(), align.end(), align.begin(), [](char c) { return char(std::toupper(uint8_t(c))); });
  while (true) {
    size_t end = m_text.find('\r', start);
    // substr with npos takes the rest of the text. "a\rb" gives two P elements, and a trailing
    // '\r' adds an empty last one.
    std::string_view line = std::string_view(m_text).substr(start, end == std::string::npos ? end : end - start);
    std::string inner = escapeHtml(line);
    if (m_format.underline) inner = "<U>" + inner + "</U>";
    if (m_format.italic) inner = "<I>" + inner + "</I>";
    // Wrapped in this order, so B ends up outermost and U innermost.
    if (m_format.bold) inner = "<B>" + inner + "</B>";
    out += "<P ALIGN=\"" + align + "\"><FONT FACE=\"" + escapeHtml(m_format.font) + "\" SIZE=\"" +
           script::numberToString(m_format.size) + "\" COLOR=\"" + color + "\" LETTERSPACING=\"" +
           script::numberToString(m_format.letterSpacing) + "\" KERNING=\"" + (m_format.kerning ? "1" : "0") +
           "\">" + inner + "</FONT></P>";
    // A text of many short lines grows many times over: what passes the
    // bound on script strings is left out.
    if (end == std::string::npos || out.size() > script::ScriptLimits::kMaxStringLength) break;
    start = end + 1;
  }
  // Cut to the bound on script strings, even in the middle of a tag.
  if (out.size() > script::ScriptLimits::kMaxStringLength) out.resize(script::ScriptLimits::kMaxStringLength);
  return out;
}

namespace {

// The text of Flash's HTML subset: tags dropped (the first font, bold,
// italic and underline they set taken as the format of the whole text),
// entities decoded, paragraph ends and <br> as line ends. With
// condenseWhite, runs of white space are one space and line ends come only
// from tags.
std::string plainFromHtml(std::string_view html, bool condenseWhite, TextFormatState& format) {
  std::string out;
  bool firstFont = true;
  bool space = false;
  for (size_t i = 0; i < html.size();) {
    char c = html[i];
    if (c == '<') {
      size_t end = html.find('>', i);
      // A '<' with no '>' after it ends the text; everything from it on is dropped.
      if (end == std::string_view::npos) break;
      std::string_view tag = html.substr(i + 1, end - i - 1);
      i = end + 1;
      bool closing = !tag.empty() && tag[0] == '/';
      if (closing) tag.remove_prefix(1);
      size_t nameEnd = 0;
      while (nameEnd < tag.size() && !std::isspace(uint8_t(tag[nameEnd])) && tag[nameEnd] != '/') ++nameEnd;
      std::string_view name = tag.substr(0, nameEnd);
      // br, </p> and </li> each end a line and reset the white-space run.
      if (sameText(name, "br") || (closing && sameText(name, "p")) || (closing && sameText(name, "li"))) {
        out += '\r';
        space = false;
      } else if (!closing && sameText(name, "font") && firstFont) {
        firstFont = false;
        if (auto face = attribute(tag, "face")) format.font = *face;
        if (auto size = attribute(tag, "size")) format.size = script::stringToNumber(*size, 7);
        if (auto color = attribute(tag, "color")) format.color = parseColor(*color);
      } else if (!closing && sameText(name, "b")) {
        format.bold = true;
      } else if (!closing && sameText(name, "i")) {
        format.italic = true;
      } else if (!closing && sameText(name, "u")) {
        format.underline = true;
      } else if (!closing && sameText(name, "p")) {
        // Kept only when alignOf knows the word, and stored in lower case.
        if (auto align = attribute(tag, "align"); align && alignOf(*align)) {
          format.align = *align;
          std::transform(format.align.begin(), format.align.end(), format.align.begin(),
                         [](char ch) { return char(std::tolower(uint8_t(ch))); });
        }
      }
      continue;
    }
    if (c == '&') {
      size_t end = html.find(';', i);
      // Without a ';' the entity is empty, so the '&' stays as a literal character, as it does for
      // unknown entities.
      std::string_view entity = end == std::string_view::npos ? std::string_view() : html.substr(i + 1, end - i - 1);
      const char* decoded = sameText(entity, "lt") ? "<" : sameText(entity, "gt") ? ">"
                            : sameText(entity, "amp") ? "&" : sameText(entity, "quot") ? "\""
                            : sameText(entity, "apos") ? "'" : sameText(entity, "nbsp") ? "\xC2\xA0" : nullptr;
      if (decoded) {
        out += decoded;
        i = end + 1;
        space = false;
        continue;
      }
    }
    const bool white = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (condenseWhite && white) {
      // One space per run, and none at the start or right after a line end: "  a \n b" gives "a
      // b".
      if (!space && !out.empty() && out.back() != '\r') out += ' ';
      space = true;
      ++i;
      continue;
    }
    space = false;
    // Without condenseWhite, LF becomes CR and every other character is copied as is.
    out += c == '\n' ? '\r' : c;
    ++i;
  }
  // A closing paragraph ends the last line without starting another.
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// properties

std::optional<Value> TextField::property(std::string_view name) const {
  // The prefix is stripped; 7 and 10 are the lengths of "format." and "newFormat.".
  if (name.starts_with("format.")) return formatField(m_format, name.substr(7));
  if (name.starts_with("newFormat.")) return formatField(m_newFormat, name.substr(10));
  if (is(name, "text")) return Value::string(m_text);
  if (is(name, "htmlText")) return Value::string(htmlText());
  if (is(name, "html")) return Value::boolean(m_record.html);
  // From version 6, length counts UTF-16 units, before that bytes: "é" is 1 and 2 respectively.
  if (is(name, "length")) return Value::number(double(m_version >= 6 ? script::utf16Length(m_text) : m_text.size()));
  if (is(name, "textColor")) return Value::number(m_textColor);
  if (is(name, "background")) return Value::boolean(m_background);
  if (is(name, "backgroundColor")) return Value::number(m_backgroundColor);
  if (is(name, "border")) return Value::boolean(m_border);
  if (is(name, "borderColor")) return Value::number(m_borderColor);
  if (is(name, "autoSize")) return Value::string(m_autoSize);
  if (is(name, "wordWrap")) return Value::boolean(m_record.wordWrap);
  if (is(name, "multiline")) return Value::boolean(m_record.multiline);
  if (is(name, "selectable")) return Value::boolean(!m_record.noSelect);
  if (is(name, "type")) return Value::string(m_input ? "input" : "dynamic");
  // Null when there is no limit.
  if (is(name, "maxChars")) return m_maxChars ? Value::number(*m_maxChars) : Value::null();
  if (is(name, "restrict")) return m_restrict ? Value::string(*m_restrict) : Value::null();
  if (is(name, "password")) return Value::boolean(m_record.password);
  if (is(name, "embedFonts")) return Value::boolean(m_embedFonts);
  if (is(name, "condenseWhite")) return Value::boolean(m_condenseWhite);
  // An empty variable name reads as null.
  if (is(name, "variable"))
    return m_record.variableName.empty() ? Value::null() : Value::string(m_record.variableName);
  if (is(name, "antiAliasType")) return Value::string(m_antiAliasType);
  if (is(name, "scroll")) return Value::number(m_scroll);
  if (is(name, "hscroll")) return Value::number(m_hscroll);
  // Fixed values: the field is treated as a single screen with no overflow.
  if (is(name, "maxscroll") || is(name, "bottomScroll")) return Value::number(1);
  if (is(name, "maxhscroll")) return Value::number(0);
  return std::nullopt;
}

bool TextField::setProperty(std::string_view name, const Value& value) {
  if (name.starts_with("format.")) {
    // Format writes reach the record at once, while newFormat writes only affect later HTML.
    if (!setFormatField(m_format, name.substr(7), value)) return false;
    applyFormatToRecord();
    return true;
  }
  if (name.starts_with("newFormat.")) return setFormatField(m_newFormat, name.substr(10), value);
  auto flag = [&](bool& field) {
    // Only a true boolean sets the flag; 1, "true" and any other non-boolean value clear it.
    field = value.isBoolean() && value.asBoolean();
    m_record.border = m_background || m_border;
    fitToText();
    changed();
    return true;
  };
  auto text = [&]() { return value.isString() ? value.asString().str() : std::string(); };
  if (is(name, "text")) {
    setText(text());
    return true;
  }
  if (is(name, "htmlText")) {
    // A non-HTML field takes htmlText as plain text, markup included.
    if (!m_record.html) {
      setText(text());
      return true;
    }
    // Parsing starts from newFormat, so whatever the markup does not name comes from it; the
    // result replaces m_format.
    TextFormatState format = m_newFormat;
    std::string plain = plainFromHtml(text(), m_condenseWhite, format);
    m_format = format;
    applyFormatToRecord();
    setText(std::move(plain));
    return true;
  }
  if (is(name, "html")) return flag(m_record.html);
  if (is(name, "background")) return flag(m_background);
  if (is(name, "border")) return flag(m_border);
  if (is(name, "wordWrap")) return flag(m_record.wordWrap);
  if (is(name, "multiline")) return flag(m_record.multiline);
  if (is(name, "password")) return flag(m_record.password);
  if (is(name, "embedFonts")) return flag(m_embedFonts);
  if (is(name, "condenseWhite")) return flag(m_condenseWhite);
  if (is(name, "selectable")) {
    // Selectability does not change how the field looks, so there is no refit and no changed().
    m_record.noSelect = !(value.isBoolean() && value.asBoolean());
    return true;
  }
  auto color = [&](uint32_t& field) {
    // A non-number or non-finite value leaves the colour unchanged but still calls changed(). The
    // result is masked to 24 bits, so 0x1FF0000 gives 0xFF0000.
    if (value.isNumber() && std::isfinite(value.asNumber()))
      field = script::toUint32(value.asNumber()) & 0xFFFFFF;
    changed();
    return true;
  };
  if (is(name, "textColor")) {
    // The field's colour: it colours the whole text and the text to come,
    // but formats set later leave it as it was.
    color(m_textColor);
    m_format.color = m_newFormat.color = m_textColor;
    applyFormatToRecord();
    return true;
  }
  if (is(name, "backgroundColor")) return color(m_backgroundColor);
  if (is(name, "borderColor")) return color(m_borderColor);
  if (is(name, "autoSize")) {
    // true reads as "left"; any word but the four, in any case, as "none".
    std::string word = value.isBoolean() ? (value.asBoolean() ? "left" : "none") : text();
    std::transform(word.begin(), word.end(), word.begin(), [](char c) { return char(std::tolower(uint8_t(c))); });
    // Checked after lower-casing, so "RIGHT" reads as "right".
    if (word != "left" && word != "right" && word != "center") word = "none";
    m_autoSize = word;
    m_record.autoSize = word != "none";
    fitToText();
    changed();
    return true;
  }
  if (is(name, "type")) {
    std::string word = text();
    // Any other word leaves the type unchanged; readOnly is rewritten either way.
    if (sameText(word, "input")) m_input = true;
    else if (sameText(word, "dynamic")) m_input = false;
    m_record.readOnly = !m_input;
    return true;
  }
  if (is(name, "maxChars")) {
    // Truncated, so 10.7 gives 10; zero, a negative, a non-finite or a non-number value removes
    // the limit.
    if (value.isNumber() && std::isfinite(value.asNumber()) && value.asNumber() > 0)
      m_maxChars = std::trunc(value.asNumber());
    else
      m_maxChars.reset();
    return true;
  }
  if (is(name, "restrict")) {
    if (value.isString()) m_restrict = value.asString().str();
    else m_restrict.reset();
    return true;
  }
  if (is(name, "variable")) {
    // A non-string value clears the binding; Movie::setTextFieldProperty keeps the bound list in
    // step.
    m_record.variableName = value.isString() ? value.asString().str() : std::string();
    return true;
  }
  if (is(name, "antiAliasType")) {
    std::string word = text();
    // Any other word leaves the setting unchanged.
    if (word == "normal" || word == "advanced") m_antiAliasType = word;
    return true;
  }
  if (is(name, "scroll") || is(name, "hscroll")) {
    // One line and no overflow: the field stays at its start.
    return true;
  }
  // Read-only names take writes without effect and report them handled; unknown names give false.
  return is(name, "length") || is(name, "maxscroll") || is(name, "maxhscroll") || is(name, "bottomScroll");
}

void TextField::setBoxExtent(bool width, double twips) {
  // NaN gives 0; the value is truncated and held within 0..1e9, so a negative extent gives 0. The
  // box grows from its min edge.
  const int32_t extent = std::isnan(twips) ? 0 : int32_t(std::clamp(std::trunc(twips), 0.0, 1e9));
  if (width) m_record.bounds.xMax = m_record.bounds.xMin + extent;
  else m_record.bounds.yMax = m_record.bounds.yMin + extent;
  changed();
}

// A field that sizes itself keeps its height to its lines and, without
// word wrap, its width to its longest line, anchored at the side autoSize
// names. The width of text depends on fonts the movie layer does not
// measure, so only the height follows here: a line per line of text.
void TextField::fitToText() {
  if (m_autoSize == "none") return;
  // In twips: size 12 with no leading gives 276 per line, so two lines make 552 plus an 80-twip
  // margin, 632.
  const double lineHeight = m_format.size * 20 * 1.15 + m_record.leading;
  size_t lines = 1 + size_t(std::count(m_text.begin(), m_text.end(), '\r'));
  // A single-line field counts one line, however many '\r' it holds.
  if (!m_record.multiline) lines = 1;
  const int32_t height = int32_t(script::roundWithin(double(lines) * lineHeight + 80, 0.0, 1e9));
  m_record.bounds.yMax = m_record.bounds.yMin + height;
}

// ---------------------------------------------------------------------------
// formats

void TextField::applyFormatToRecord() {
  const uint32_t c = m_format.color;
  // Alpha is always 255, since formats carry no alpha.
  m_record.textColor = format::Rgba{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255};
  m_record.fontHeight = toTwips(m_format.size);
  // An unknown align word leaves the record's alignment as it was.
  if (auto align = alignOf(m_format.align)) m_record.align = *align;
  m_record.leftMargin = toTwips(m_format.leftMargin);
  m_record.rightMargin = toTwips(m_format.rightMargin);
  m_record.indent = toTwips(m_format.indent);
  // Leading may be negative; it is clamped to the int16 range.
  m_record.leading = int16_t(script::roundWithin(m_format.leading * 20, -32768.0, 32767.0));
  // Marks the layout as present, which the constructor requires before it reads the layout fields.
  m_record.hasLayout = true;
  fitToText();
  changed();
}

// Nullopt for names that are not format fields.
std::optional<Value> TextField::formatField(const TextFormatState& f, std::string_view name) const {
  if (is(name, "font")) return Value::string(f.font);
  if (is(name, "size")) return Value::number(f.size);
  if (is(name, "color")) return Value::number(f.color);
  if (is(name, "bold")) return Value::boolean(f.bold);
  if (is(name, "italic")) return Value::boolean(f.italic);
  if (is(name, "underline")) return Value::boolean(f.underline);
  if (is(name, "bullet")) return Value::boolean(f.bullet);
  if (is(name, "kerning")) return Value::boolean(f.kerning);
  if (is(name, "url")) return Value::string(f.url);
  if (is(name, "target")) return Value::string(f.target);
  if (is(name, "align")) return Value::string(f.align);
  if (is(name, "leftMargin")) return Value::number(f.leftMargin);
  if (is(name, "rightMargin")) return Value::number(f.rightMargin);
  if (is(name, "indent")) return Value::number(f.indent);
  if (is(name, "leading")) return Value::number(f.leading);
  if (is(name, "blockIndent")) return Value::number(f.blockIndent);
  if (is(name, "letterSpacing")) return Value::number(f.letterSpacing);
  if (is(name, "tabStops")) return Value::string(f.tabStops);
  if (is(name, "display")) return Value::string(f.display);
  return std::nullopt;
}

bool TextField::setFormatField(TextFormatState& f, std::string_view name, const Value& value) {
  // Wrong-typed values are ignored but still reported handled; only unknown names give false.
  auto number = [&](double& field) {
    if (value.isNumber() && std::isfinite(value.asNumber())) field = value.asNumber();
    return true;
  };
  auto boolean = [&](bool& field) {
    if (value.isBoolean()) field = value.asBoolean();
    return true;
  };
  auto string = [&](std::string& field) {
    if (value.isString()) field = value.asString().str();
    return true;
  };
  if (is(name, "font")) return string(f.font);
  if (is(name, "size")) return number(f.size);
  if (is(name, "color")) {
    if (value.isNumber() && std::isfinite(value.asNumber())) f.color = script::toUint32(value.asNumber()) & 0xFFFFFF;
    return true;
  }
  if (is(name, "bold")) return boolean(f.bold);
  if (is(name, "italic")) return boolean(f.italic);
  if (is(name, "underline")) return boolean(f.underline);
  if (is(name, "bullet")) return boolean(f.bullet);
  if (is(name, "kerning")) return boolean(f.kerning);
  if (is(name, "url")) return string(f.url);
  if (is(name, "target")) return string(f.target);
  if (is(name, "align")) {
    // Accepted only when alignOf knows the word, and stored as written, without lower-casing.
    if (value.isString() && alignOf(value.asString().view())) string(f.align);
    return true;
  }
  if (is(name, "leftMargin")) return number(f.leftMargin);
  if (is(name, "rightMargin")) return number(f.rightMargin);
  if (is(name, "indent")) return number(f.indent);
  if (is(name, "leading")) return number(f.leading);
  if (is(name, "blockIndent")) return number(f.blockIndent);
  if (is(name, "letterSpacing")) return number(f.letterSpacing);
  if (is(name, "tabStops")) return string(f.tabStops);
  if (is(name, "display")) return string(f.display);
  return false;
}

}  // namespace engine::movie
