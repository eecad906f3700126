// Text fields as scripts see them: the fields the timeline places and
// those scripts make, their properties, and the timeline variables they
// show.

#include <algorithm>
#include <cmath>

#include "engine/movie/ClipProperties.h"
#include "engine/movie/Movie.h"
#include "engine/movie/TextField.h"
#include "engine/script/ArrayObject.h"
#include "engine/script/Builtins.h"
#include "engine/script/NumberText.h"

namespace engine::movie {

namespace {

// The clip a variable name lives in and its own name: "a.b.v", "/a/b:v"
// and "v" name the variable v of a.b, /a/b and the field's parent.
std::pair<std::string_view, std::string_view> splitVariable(std::string_view path) {
  // Cuts at the last '.' or ':', so "/a/b:v" gives "/a/b" and "v", and "a.b.v" gives "a.b" and
  // "v". A name with neither character, such as "v" or "/a/b/v", is all variable name with an
  // empty path.
  size_t cut = path.find_last_of(".:");
  if (cut == std::string_view::npos) return {std::string_view(), path};
  return {path.substr(0, cut), path.substr(cut + 1)};
}

}  // namespace

// Looks the id up in m_objects and gives null for an id that was never registered or has been
// removed from the map.
DisplayObject* Movie::object(script::ClipRef ref) const {
  auto it = m_objects.find(ref.id);
  return it == m_objects.end() ? nullptr : it->second;
}

// Null both when no object has this id and when the object is not a text field.
TextField* Movie::textField(script::ClipRef ref) const {
  DisplayObject* o = object(ref);
  return o ? o->asTextField() : nullptr;
}

std::unique_ptr<DisplayObject> Movie::makeTextField(const Character& character, int depth) {
  auto record = format::readDefineEditText(character.tag);
  // When the tag cannot be read, a plain display object with the same character and depth stands
  // in, so the depth is still taken and an id is still used up.
  if (!record) return std::make_unique<DisplayObject>(m_nextId++, &character, depth);
  auto field = std::make_unique<TextField>(m_nextId++, &character, depth, std::move(*record), m_version);
  // Only bound fields are listed, so syncTextVariables visits them and nothing else.
  if (!field->variable().empty()) m_boundTexts.push_back(field->id());
  return field;
}

script::ClipRef Movie::createTextField(script::ClipRef parent, std::string_view name, int depth, double x,
                                       double y, double width, double height) {
  MovieClip* p = clip(parent);
  // Gives an empty ref when the parent is not a clip, when depth is negative, or when admitObject
  // refuses.
  if (!p || depth < 0 || !admitObject(*p)) return {};
  // Pixels times 20, clamped to ±1e9 twips; a non-finite value gives 0. For example, 12.5 px
  // becomes 250 twips.
  auto twips = [](double px) { return std::isfinite(px) ? int32_t(std::clamp(px * 20, -1e9, 1e9)) : 0; };
  format::DefineEditText record;
  // The box is the field's own; its place is the matrix's.
  // A negative size counts by its size.
  record.bounds = {0, twips(std::abs(width)), 0, twips(std::abs(height))};
  // A script-made field starts dynamic, at 240 twips (12 px), in opaque black.
  record.readOnly = true;
  record.fontHeight = 240;
  record.textColor = format::Rgba{0, 0, 0, 255};
  // No dictionary character backs this field, so its character is null.
  auto field = std::make_unique<TextField>(m_nextId++, nullptr, depth, std::move(record), m_version);
  format::Matrix m;
  m.tx = twips(x);
  m.ty = twips(y);
  field->setMatrix(m);
  field->setName(std::string(name));
  field->setParent(p);
  DisplayObject* raw = field.get();
  // Registered by id before the insert and before textFieldPlaced, so lookups by its id find it
  // from here on.
  m_objects[raw->id()] = raw;
  // A non-null result is an object that the insert displaced; it is forgotten so it leaves no
  // entry behind.
  if (std::unique_ptr<DisplayObject> old = p->children().insert(std::move(field))) forget(*old);
  // Runs after setParent, because variableOwner needs the parent to resolve the binding.
  textFieldPlaced(*raw->asTextField());
  return script::ClipRef{raw->id()};
}

std::optional<script::Value> Movie::textFieldProperty(TextField& field, std::string_view name) {
  using script::Value;
  // Before SWF 6 scripts see a field as a clip: no TextField class yet,
  // and typeof says "movieclip".
  if (name == "__kind") return m_version >= 6 ? Value::string("text") : Value::string("clip");
  // Pulls the bound variable first, so the text read back is its current value.
  if (name == "text" || name == "htmlText") syncTextVariable(field);
  if (std::optional<Value> value = getDisplayProperty(field, name)) return value;
  auto is = [&](const char* property) { return script::equalsName(name, property, 6); };
  if (is("_name")) return Value::string(field.name());
  if (is("_target")) return Value::string(slashPath(script::ClipRef{field.id()}));
  // Fixed answers for clip properties that a field has no state for.
  if (is("_url")) return Value::string("");
  if (is("_quality")) return Value::string("HIGH");
  if (is("_highquality")) return Value::number(1);
  if (is("_soundbuftime")) return Value::number(5);
  if (is("_xmouse") || is("_ymouse")) return Value::number(0);
  // Falls back to the field's own properties; nullopt tells the caller the name is unknown.
  return field.property(name);
}

bool Movie::setTextFieldProperty(TextField& field, std::string_view name, const script::Value& value) {
  auto is = [&](const char* property) { return script::equalsName(name, property, 6); };
  if (is("_width") || is("_height")) {
    // A field's size is its box: it grows, its text keeps its scale.
    const double number = displayNumber(value);
    if (!std::isfinite(number)) return true;
    const double scale = is("_width") ? field.scaleAndRotation().xscale : field.scaleAndRotation().yscale;
    // Scale is a percentage. _width 100 at xscale 100 sets 2000 twips; at xscale 200 it sets 1000
    // twips, which still show as 100 px. A zero scale gives 0.
    const double local = scale != 0 ? number * 2000 / scale : 0;
    field.setBoxExtent(is("_width"), local);
    return true;
  }
  if (setDisplayProperty(field, name, value)) return true;
  if (is("_name")) {
    field.setName(value.isString() ? value.asString().str() : script::numberToString(displayNumber(value)));
    return true;
  }
  // False means the name is not a field property at all, and the caller handles it elsewhere.
  if (!field.setProperty(name, value)) return false;
  if (name == "variable") {
    // Adds the id only once. Fields whose binding was cleared stay in the list until
    // syncTextVariables drops them.
    if (!field.variable().empty() &&
        std::find(m_boundTexts.begin(), m_boundTexts.end(), field.id()) == m_boundTexts.end())
      m_boundTexts.push_back(field.id());
    // Shows the newly bound variable's value at once.
    syncTextVariable(field);
  }
  if ((name == "text" || name == "htmlText") && !field.variable().empty()) {
    // The variable follows what the script wrote.
    if (script::Object* owner = variableOwner(field)) {
      // Writes the field's plain text, so after htmlText the variable gets the text without its
      // markup.
      m_machine->set(script::Value::object(owner), m_machine->intern(splitVariable(field.variable()).second),
                     script::Value::string(field.text()));
    }
  }
  return true;
}

script::Object* Movie::variableOwner(TextField& field) {
  MovieClip* parent = field.parent();
  if (!parent) return nullptr;
  auto [path, var] = splitVariable(field.variable());
  script::ClipRef base{parent->id()};
  // A path in the binding is resolved from the field's parent; a path that names no clip gives
  // null.
  script::ClipRef owner = path.empty() ? base : m_machine->resolvePath(base, path);
  return owner ? m_machine->clipObject(owner) : nullptr;
}

void Movie::textFieldPlaced(TextField& field) {
  // A field broadcasts its events to its listeners, itself first.
  if (m_version >= 6) {
    if (script::Object* self = m_machine->clipObject(script::ClipRef{field.id()})) {
      // _listeners starts as an array holding the field itself, and DontEnum keeps it out of
      // for-in.
      script::Value list[] = {script::Value::object(self)};
      m_machine->defineValue(self, "_listeners", script::Value::object(m_machine->newArray(list)),
                             script::PropertyFlag::DontEnum);
    }
  }
  if (field.variable().empty()) return;
  script::Object* owner = variableOwner(field);
  if (!owner) return;
  script::String name = m_machine->intern(splitVariable(field.variable()).second);
  script::Value value = m_machine->get(owner, name);
  // The get may run script that throws; once unwinding, nothing more is done.
  if (m_machine->unwinding()) return;
  if (value.isUndefined()) {
    // An unset variable takes the field's own text, unless that text is empty; otherwise the
    // variable's value replaces the text.
    if (!field.text().empty()) m_machine->set(script::Value::object(owner), name, script::Value::string(field.text()));
    return;
  }
  syncTextVariable(field);
}

// A field bound to a variable shows the variable's value.
void Movie::syncTextVariable(TextField& field) {
  if (field.variable().empty()) return;
  script::Object* owner = variableOwner(field);
  if (!owner) return;
  script::String name = m_machine->intern(splitVariable(field.variable()).second);
  script::Value value = m_machine->get(owner, name);
  // Both the get and the toString may run script, so each is followed by a check for unwinding.
  if (m_machine->unwinding()) return;
  if (value.isUndefined()) return;
  script::String text = m_machine->toString(value);
  if (m_machine->unwinding()) return;
  // Writes only when the text differs, which avoids a refit and changed(). HTML fields take the
  // value as htmlText, so markup in the variable is parsed.
  if (text.view() != field.text()) field.setProperty(field.record().html ? "htmlText" : "text", script::Value::string(text));
}

void Movie::syncTextVariables() {
  // Drops ids whose object is gone, is no longer a text field, or has lost its variable; syncs
  // each field that remains.
  std::erase_if(m_boundTexts, [&](uint32_t id) {
    TextField* field = textField(script::ClipRef{id});
    if (!field || field->variable().empty()) return true;
    syncTextVariable(*field);
    return false;
  });
}

}  // namespace engine::movie
