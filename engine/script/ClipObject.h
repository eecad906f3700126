#pragma once

#include "engine/script/Object.h"

namespace engine::script {

// The script object of a display object: its timeline variables are the
// object's stored properties; its display properties (_x, _rotation...),
// its children by instance name and the path names (_root, _parent,
// _levelN) are read and written through the host. The object stays bound
// to the clip's id, which is never reused: once the clip is removed the
// object answers nothing, and the machine follows the path it had to a
// clip that took its place.
// The n of a level's name ("_level0", "_level12"), or -1 for any other
// name. The word is matched without case only before SWF 7, like every
// name.
int levelNumber(std::string_view name, int swfVersion);

class ClipObject : public Object {
public:
  ClipObject(Object* proto, ClipRef clip, String path)
      : Object(proto, ObjectKind::Clip), m_clip(clip), m_path(std::move(path)) {}

  ClipRef clip() const { return m_clip; }
  bool removed() const { return m_removed; }
  void markRemoved() { m_removed = true; }
  // "_level0.a.b" as it was when the clip was last seen alive.
  const String& path() const { return m_path; }
  void setPath(String path) { m_path = std::move(path); }

  bool getSpecial(Machine& machine, const String& name, Value& out) override;
  bool setSpecial(Machine& machine, const String& name, const Value& value) override;
  void enumerateSpecial(Machine& machine, std::vector<String>& names) override;

private:
  bool lacksProperty(Machine& machine, const String& name);

  ClipRef m_clip;
  String m_path;
  bool m_removed = false;
};

}  // namespace engine::script
