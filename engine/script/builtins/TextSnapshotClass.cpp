// TextSnapshot: the static text of a clip as a script reads it. A
// snapshot takes the clip's glyphs when it is made, and keeps them when
// the clip goes; the selection it reads and writes is the text objects'
// own, shared by every snapshot of them, and a new snapshot clears it.
// The glyphs are counted without line ends; the methods that
// take includeLineEndings put a newline between glyphs of two text
// objects. Each method answers only for the number of arguments Flash
// takes and returns undefined for any other, as it does for a snapshot
// made of something that is no clip. MovieClip.getTextSnapshot lives here
// too.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/script/ArrayObject.h"
#include "engine/script/Function.h"
#include "engine/script/Machine.h"
#include "engine/script/Utf8.h"
#include "engine/script/builtins/Install.h"

namespace engine::script::builtins {

namespace {

using Glyphs = std::vector<ScriptHost::StaticGlyph>;

class TextSnapshotObject : public Object {
public:
  TextSnapshotObject(Object* proto, bool valid, Glyphs glyphs)
      : Object(proto), m_valid(valid), m_glyphs(std::move(glyphs)) {}
  bool valid() const { return m_valid; }
  const Glyphs& glyphs() const { return m_glyphs; }
  size_t extraBytes() const override { return Object::extraBytes() + m_glyphs.size() * sizeof(Glyphs::value_type); }

private:
  bool m_valid;
  Glyphs m_glyphs;
};

// The snapshot a method was called on, when it answers.
const TextSnapshotObject* snapshot(NativeCall& c) {
  auto* self = dynamic_cast<TextSnapshotObject*>(c.thisObject());
  return self && self->valid() ? self : nullptr;
}

bool selected(Machine& m, const ScriptHost::StaticGlyph& g) { return m.host().staticGlyphSelected(g.text, g.index); }

// A script's number as a glyph index: its integer part, 0 for NaN.
std::optional<double> index(Machine& m, const Value& v) {
  const double n = m.toNumber(v);
  if (m.unwinding()) return std::nullopt;
  if (std::isnan(n)) return 0.0;
  return std::trunc(n);
}

// The glyphs start to end name, as getText and the selection methods take
// them: start within the text, end past start by one at least and within
// the text. Empty when there is no text.
bool range(Machine& m, const Value& startValue, const Value& endValue, size_t count, size_t& first, size_t& end) {
  std::optional<double> start = index(m, startValue);
  if (!start) return false;
  std::optional<double> stop = index(m, endValue);
  if (!stop) return false;
  if (count == 0) {
    first = end = 0;
    return true;
  }
  const double last = double(count - 1);
  first = size_t(std::clamp(*start, 0.0, last));
  end = size_t(std::clamp(*stop, double(first) + 1, double(count)));
  return true;
}

// The text of glyphs first to end (all, or the selected ones only), with a
// newline between glyphs of two text objects when asked.
Value textOf(Machine& m, const Glyphs& glyphs, size_t first, size_t end, bool lineEnds, bool selectedOnly) {
  std::string out;
  const ScriptHost::StaticGlyph* previous = nullptr;
  for (size_t i = first; i < end; ++i) {
    const ScriptHost::StaticGlyph& g = glyphs[i];
    if (selectedOnly && !selected(m, g)) continue;
    if (lineEnds && previous && previous->text != g.text) out += '\n';
    appendUtf8(out, g.code);
    previous = &g;
  }
  return m.makeString(out);
}

Value construct(NativeCall& c) {
  Machine& m = c.machine;
  Object* proto = m.get(Value::object(&c.callee), m.names().prototype).objectOrNull();
  if (m.unwinding()) return Value();
  // Only a clip, given alone, makes a snapshot that answers.
  ClipRef clip = c.count() == 1 ? m.clipOf(c.arg(0)) : ClipRef{};
  Glyphs glyphs;
  if (clip) m.host().staticGlyphs(clip, glyphs);
  for (const ScriptHost::StaticGlyph& g : glyphs) m.host().selectStaticGlyph(g.text, g.index, false);
  m.heap().charge(glyphs.size() * sizeof(Glyphs::value_type));
  return Value::object(m.heap().make<TextSnapshotObject>(proto ? proto : m.prototypes().object, bool(clip),
                                                         std::move(glyphs)));
}

Value getCount(NativeCall& c) {
  const TextSnapshotObject* self = snapshot(c);
  if (!self || c.count() != 0) return Value();
  return Value::number(double(self->glyphs().size()));
}

// getText(start, end[, includeLineEndings])
Value getText(NativeCall& c) {
  Machine& m = c.machine;
  const TextSnapshotObject* self = snapshot(c);
  if (!self || c.count() < 2 || c.count() > 3) return Value();
  const Glyphs& glyphs = self->glyphs();
  size_t first = 0, end = 0;
  if (!range(m, c.arg(0), c.arg(1), glyphs.size(), first, end)) return Value();
  const bool lineEnds = c.count() == 3 && m.toBoolean(c.arg(2));
  return textOf(m, glyphs, first, end, lineEnds, false);
}

// findText(start, text, caseSensitive): the index of the first match at
// start or after, or -1. The text is searched without line ends.
Value findText(NativeCall& c) {
  Machine& m = c.machine;
  const TextSnapshotObject* self = snapshot(c);
  if (!self || c.count() != 3) return Value();
  std::optional<double> start = index(m, c.arg(0));
  if (!start) return Value();
  String needle = m.toString(c.arg(1));
  if (m.unwinding()) return Value();
  const bool caseSensitive = m.toBoolean(c.arg(2));
  const Glyphs& glyphs = self->glyphs();
  const UnitText pattern(needle.view(), true);
  auto fold = [&](uint32_t unit) -> uint32_t { return caseSensitive || unit > 0xFFFF ? unit : toLowerUnit(uint16_t(unit)); };
  if (pattern.size() == 0 || *start < 0 || *start >= double(glyphs.size())) return Value::number(-1);
  for (size_t i = size_t(*start); i + pattern.size() <= glyphs.size(); ++i) {
    size_t k = 0;
    while (k < pattern.size() && fold(glyphs[i + k].code) == fold(pattern.at(k))) ++k;
    if (k == pattern.size()) return Value::number(double(i));
  }
  return Value::number(-1);
}

// getSelected(start, end): whether any glyph of the range is selected.
Value getSelected(NativeCall& c) {
  Machine& m = c.machine;
  const TextSnapshotObject* self = snapshot(c);
  if (!self || c.count() != 2) return Value();
  const Glyphs& glyphs = self->glyphs();
  size_t first = 0, end = 0;
  if (!range(m, c.arg(0), c.arg(1), glyphs.size(), first, end)) return Value();
  for (size_t i = first; i < end; ++i)
    if (selected(m, glyphs[i])) return Value::boolean(true);
  return Value::boolean(false);
}

// setSelected(start, end, select)
Value setSelected(NativeCall& c) {
  Machine& m = c.machine;
  const TextSnapshotObject* self = snapshot(c);
  if (!self || c.count() != 3) return Value();
  const Glyphs& glyphs = self->glyphs();
  size_t first = 0, end = 0;
  if (!range(m, c.arg(0), c.arg(1), glyphs.size(), first, end)) return Value();
  const bool select = m.toBoolean(c.arg(2));
  for (size_t i = first; i < end; ++i) m.host().selectStaticGlyph(glyphs[i].text, glyphs[i].index, select);
  return Value();
}

// getSelectedText([includeLineEndings])
Value getSelectedText(NativeCall& c) {
  Machine& m = c.machine;
  const TextSnapshotObject* self = snapshot(c);
  if (!self || c.count() > 1) return Value();
  const Glyphs& glyphs = self->glyphs();
  const bool lineEnds = c.count() == 1 && m.toBoolean(c.arg(0));
  return textOf(m, glyphs, 0, glyphs.size(), lineEnds, true);
}

// hitTestTextNearPos(x, y[, maxDistance]): the glyph nearest the point of
// the clip's space (pixels) whose box lies within maxDistance of it, or -1.
// A glyph's box runs from its origin to the next glyph's of the same line,
// and up by its height from the baseline.
Value hitTestTextNearPos(NativeCall& c) {
  Machine& m = c.machine;
  const TextSnapshotObject* self = snapshot(c);
  if (!self || c.count() < 2 || c.count() > 3) return Value();
  double numbers[3] = {0, 0, 0};
  for (size_t i = 0; i < c.count(); ++i) {
    numbers[i] = m.toNumber(c.arg(i));
    if (m.unwinding()) return Value();
  }
  const auto [x, y, reach] = numbers;
  const Glyphs& glyphs = self->glyphs();
  double best = std::numeric_limits<double>::infinity();
  int found = -1;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const ScriptHost::StaticGlyph& g = glyphs[i];
    double right = g.x + g.height / 2;
    if (i + 1 < glyphs.size() && glyphs[i + 1].text == g.text && glyphs[i + 1].y == g.y && glyphs[i + 1].x > g.x)
      right = glyphs[i + 1].x;
    const double dx = x < g.x ? g.x - x : (x > right ? x - right : 0);
    const double dy = y < g.y - g.height ? g.y - g.height - y : (y > g.y ? y - g.y : 0);
    const double distance = std::sqrt(dx * dx + dy * dy);
    if (distance <= reach && distance < best) {
      best = distance;
      found = int(i);
    }
  }
  return Value::number(found);
}

// setSelectColor(color): the colour Flash paints selected glyphs with. The
// selection is not drawn here, so only the call's answer is kept.
Value setSelectColor(NativeCall&) { return Value(); }

// getTextRunInfo(start, end): one object for each glyph of start to end
// (both included) with its place and selection.
Value getTextRunInfo(NativeCall& c) {
  Machine& m = c.machine;
  const TextSnapshotObject* self = snapshot(c);
  if (!self || c.count() != 2) return Value();
  std::optional<double> start = index(m, c.arg(0));
  if (!start) return Value();
  std::optional<double> stop = index(m, c.arg(1));
  if (!stop) return Value();
  const Glyphs& glyphs = self->glyphs();
  ArrayObject* out = m.newArray();
  if (glyphs.empty()) return Value::object(out);
  const double last = double(glyphs.size() - 1);
  const size_t first = size_t(std::clamp(*start, 0.0, last));
  const size_t end = size_t(std::clamp(*stop, double(first), last)) + 1;
  std::vector<Value> items;
  for (size_t i = first; i < end; ++i) {
    const ScriptHost::StaticGlyph& g = glyphs[i];
    Object* info = m.newObject();
    m.set(Value::object(info), m.intern("indexInRun"), Value::number(double(i)));
    m.set(Value::object(info), m.intern("selected"), Value::boolean(selected(m, g)));
    m.set(Value::object(info), m.intern("height"), Value::number(g.height));
    m.set(Value::object(info), m.intern("matrix_tx"), Value::number(g.x));
    m.set(Value::object(info), m.intern("matrix_ty"), Value::number(g.y));
    items.push_back(Value::object(info));
  }
  return Value::object(m.newArray(items));
}

// MovieClip.getTextSnapshot(): new TextSnapshot(this), through whatever
// _global.TextSnapshot is now.
Value getTextSnapshot(NativeCall& c) {
  Machine& m = c.machine;
  if (!m.clipOf(c.thisValue)) return Value();
  Value ctor = m.get(Value::object(m.global()), m.intern("TextSnapshot"));
  if (m.unwinding() || !ctor.isObject()) return Value();
  Value args[] = {c.thisValue};
  return m.construct(ctor, args);
}

}  // namespace

void installTextSnapshot(Machine& m) {
  Object* proto = m.newObject();
  m.defineClass("TextSnapshot", nullptr, construct, proto);
  // Enumerable, and hidden from SWF 5 movies.
  constexpr uint16_t kFlags = PropertyFlag::Version6;
  m.defineMethod(proto, "getCount", getCount, kFlags);
  m.defineMethod(proto, "setSelected", setSelected, kFlags);
  m.defineMethod(proto, "getSelected", getSelected, kFlags);
  m.defineMethod(proto, "getText", getText, kFlags);
  m.defineMethod(proto, "getSelectedText", getSelectedText, kFlags);
  m.defineMethod(proto, "hitTestTextNearPos", hitTestTextNearPos, kFlags);
  m.defineMethod(proto, "findText", findText, kFlags);
  m.defineMethod(proto, "setSelectColor", setSelectColor, kFlags);
  m.defineMethod(proto, "getTextRunInfo", getTextRunInfo, kFlags);
  if (Object* clipProto = m.prototypes().movieClip) m.defineMethod(clipProto, "getTextSnapshot", getTextSnapshot);
}

}  // namespace engine::script::builtins
