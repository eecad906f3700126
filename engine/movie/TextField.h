#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/format/TextTags.h"
#include "engine/movie/DisplayObject.h"
#include "engine/script/Value.h"

namespace engine::movie {

// The character format of a text field's text, as TextFormat shows it to
// scripts. Flash keeps one per character; this engine keeps one for the
// whole text and one for text yet to come (setNewTextFormat).
struct TextFormatState {
  std::string font = "Times New Roman";
  double size = 12;
  uint32_t color = 0;
  bool bold = false, italic = false, underline = false, bullet = false, kerning = false;
  std::string url, target;
  std::string align = "left";
  double leftMargin = 0, rightMargin = 0, indent = 0, leading = 0, blockIndent = 0, letterSpacing = 0;
  std::string tabStops;  // the stops as "a,b,c": empty for none
  std::string display = "block";
};

// An edit text on a display list, placed by a DefineEditText tag or made by
// a script: its text, its look and the settings scripts read and write.
// What it shows is laid out from record(), which every change keeps up to
// date, and text(); revision() counts the changes so that a renderer can
// keep its layout until the next one.
class TextField : public DisplayObject {
public:
  TextField(uint32_t id, const Character* character, int depth, format::DefineEditText record, int swfVersion);

  TextField* asTextField() override { return this; }
  const TextField* asTextField() const override { return this; }

  // The record to lay out: the tag's, with what scripts changed. Its
  // border flag stands for the box drawn behind the text (background or
  // border).
  const format::DefineEditText& record() const { return m_record; }
  const format::Rect& bounds() const { return m_record.bounds; }
  // The plain text shown.
  const std::string& text() const { return m_text; }
  uint64_t revision() const { return m_revision; }
  bool background() const { return m_background; }
  bool border() const { return m_border; }
  uint32_t backgroundColor() const { return m_backgroundColor; }
  uint32_t borderColor() const { return m_borderColor; }
  // The timeline variable the field shows ("" for none), as a path
  // relative to the field's parent.
  const std::string& variable() const { return m_record.variableName; }

  // Properties by name, as the script classes ask for them: values arrive
  // already converted to what the property takes (strings, numbers,
  // booleans, null). nullopt / false when the name is not one of them.
  // "format.NAME" and "newFormat.NAME" are the fields of the text's format
  // and of the format of new text.
  std::optional<script::Value> property(std::string_view name) const;
  bool setProperty(std::string_view name, const script::Value& value);

  void setText(std::string text);
  // The box's width (or height) in twips, from its left (top) edge.
  void setBoxExtent(bool width, double twips);

private:
  void changed() { ++m_revision; }
  void applyFormatToRecord();
  void fitToText();
  std::optional<script::Value> formatField(const TextFormatState& f, std::string_view name) const;
  bool setFormatField(TextFormatState& f, std::string_view name, const script::Value& value);
  std::string htmlText() const;

  format::DefineEditText m_record;
  int m_version;
  std::string m_text;
  uint64_t m_revision = 0;
  bool m_background = false, m_border = false;
  uint32_t m_backgroundColor = 0xFFFFFF, m_borderColor = 0, m_textColor = 0;
  std::string m_autoSize = "none";
  bool m_input = false;
  bool m_condenseWhite = false, m_embedFonts = false;
  std::optional<double> m_maxChars;
  std::optional<std::string> m_restrict;
  std::string m_antiAliasType = "normal";
  int m_hscroll = 0, m_scroll = 1;
  TextFormatState m_format, m_newFormat;
};

}  // namespace engine::movie
