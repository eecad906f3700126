#pragma once

#include <string_view>

namespace engine::script {

// The names of Flash's built-in ActionScript 1/2 library: its global
// functions, its classes and global objects, and the members of the
// classes whose values the machine has (movie clips, strings, numbers,
// booleans, and what every object inherits). The machine uses them to
// tell a lookup that misses because the machine lacks a built-in (worth
// reporting) from one that misses as ordinary script semantics say (a
// movie's own name that is not set, which gives undefined). Names compare
// without case before SWF 7, as the player's lookups do.
enum class BuiltinClass { MovieClip, String, Number, Boolean };

bool isBuiltinFunction(std::string_view name, int swfVersion);
// Classes and global objects ("Math", "Key", "Sound", "BitmapData").
bool isBuiltinClass(std::string_view name, int swfVersion);
bool isBuiltinMethod(BuiltinClass owner, std::string_view name, int swfVersion);
bool isBuiltinProperty(BuiltinClass owner, std::string_view name, int swfVersion);
const char* builtinClassName(BuiltinClass owner);

// Two names as the player's lookups compare them: exactly from SWF 7 on,
// ASCII letters without case before.
bool equalsName(std::string_view a, std::string_view b, int swfVersion);

}  // namespace engine::script
