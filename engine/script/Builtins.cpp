#include "engine/script/Builtins.h"

#include <algorithm>
#include <span>

#include "engine/script/Utf8.h"

namespace engine::script {

namespace {

// From the ActionScript 2.0 language reference: the global functions
// (deprecated ones included, and the Flash Lite and undocumented ones
// that real movies call).
constexpr std::string_view kFunctions[] = {
    "Array", "ASconstructor", "ASnative", "ASSetNative", "ASSetNativeAccessor", "ASSetPropFlags",
    "Boolean", "call", "chr", "clearInterval", "clearTimeout", "duplicateMovieClip", "escape",
    "eval", "fscommand", "fscommand2", "getProperty", "getTimer", "getURL", "getVersion",
    "gotoAndPlay", "gotoAndStop", "ifFrameLoaded", "int", "isFinite", "isNaN", "length",
    "loadMovie", "loadMovieNum", "loadVariables", "loadVariablesNum", "mbchr", "mblength", "mbord",
    "mbsubstring", "MMExecute", "nextFrame", "nextScene", "Number", "Object", "ord", "parseFloat",
    "parseInt", "play", "prevFrame", "prevScene", "print", "printAsBitmap", "printAsBitmapNum",
    "printNum", "random", "removeMovieClip", "setInterval", "setProperty", "setTimeout",
    "showRedrawRegions", "startDrag", "stop", "stopAllSounds", "stopDrag", "String", "substring",
    "targetPath", "tellTarget", "toggleHighQuality", "trace", "unescape", "unloadMovie",
    "unloadMovieNum", "updateAfterEvent",
};

// Classes and global objects, the flash.* package classes by their own
// names (a script reaches them as flash.geom.Matrix, the last part being
// the one the machine sees when it constructs one).
constexpr std::string_view kClasses[] = {
    "_global", "Accessibility", "Array", "AsBroadcaster", "BevelFilter", "BitmapData", "BitmapFilter",
    "BlurFilter", "Boolean", "Button", "Camera", "capabilities", "Color", "ColorMatrixFilter",
    "ColorTransform", "ContextMenu", "ContextMenuItem", "ConvolutionFilter", "CustomActions", "Date",
    "DisplacementMapFilter", "DropShadowFilter", "Error", "ExternalInterface", "FileReference",
    "FileReferenceList", "Function", "GlowFilter", "GradientBevelFilter", "GradientGlowFilter", "IME",
    "Key", "LoadVars", "LocalConnection", "Math", "Matrix", "Microphone", "Mouse", "MovieClip",
    "MovieClipLoader", "NetConnection", "NetStream", "Number", "Object", "Point", "PrintJob",
    "Rectangle", "security", "Selection", "SharedObject", "Sound", "Stage", "String", "StyleSheet",
    "System", "TextField", "TextFormat", "TextRenderer", "TextSnapshot", "Transform", "Video", "XML",
    "XMLNode", "XMLSocket",
};

// What every object inherits from Object.prototype.
constexpr std::string_view kObjectMethods[] = {
    "addProperty", "hasOwnProperty", "isPropertyEnumerable", "isPrototypeOf", "registerClass",
    "toString", "unwatch", "valueOf", "watch",
};

constexpr std::string_view kMovieClipMethods[] = {
    "attachAudio", "attachBitmap", "attachMovie", "beginBitmapFill", "beginFill", "beginGradientFill",
    "clear", "createEmptyMovieClip", "createTextField", "curveTo", "duplicateMovieClip", "endFill",
    "getBounds", "getBytesLoaded", "getBytesTotal", "getDepth", "getInstanceAtDepth",
    "getNextHighestDepth", "getRect", "getSWFVersion", "getTextSnapshot", "getURL", "globalToLocal",
    "gotoAndPlay", "gotoAndStop", "hitTest", "lineGradientStyle", "lineStyle", "lineTo", "loadMovie",
    "loadVariables", "localToGlobal", "moveTo", "nextFrame", "play", "prevFrame", "removeMovieClip",
    "setMask", "startDrag", "stop", "stopDrag", "swapDepths", "unloadMovie",
};

// The clip properties without a leading underscore (those with one are
// the movie's display properties, which it answers itself) that change
// what is drawn. The focus, tab and pointer properties (tabEnabled,
// tabIndex, tabChildren, focusEnabled, trackAsMenu, hitArea, menu) are
// values a script keeps on the clip, undefined until set, as in Flash.
constexpr std::string_view kMovieClipProperties[] = {
    "blendMode", "cacheAsBitmap", "filters", "forceSmoothing", "opaqueBackground", "scale9Grid",
    "scrollRect",
};

constexpr std::string_view kStringMethods[] = {
    "charAt", "charCodeAt", "concat", "indexOf", "lastIndexOf", "slice", "split", "substr",
    "substring", "toLowerCase", "toString", "toUpperCase", "valueOf",
};
constexpr std::string_view kStringProperties[] = {"length"};

constexpr std::string_view kValueMethods[] = {"toString", "valueOf"};

bool listed(std::span<const std::string_view> names, std::string_view name, int swfVersion) {
  for (std::string_view n : names)
    if (equalsName(n, name, swfVersion)) return true;
  return false;
}

}  // namespace

bool isBuiltinFunction(std::string_view name, int swfVersion) {
  return listed(kFunctions, name, swfVersion);
}

bool isBuiltinClass(std::string_view name, int swfVersion) { return listed(kClasses, name, swfVersion); }

bool isBuiltinMethod(BuiltinClass owner, std::string_view name, int swfVersion) {
  if (listed(kObjectMethods, name, swfVersion)) return true;
  switch (owner) {
    case BuiltinClass::MovieClip: return listed(kMovieClipMethods, name, swfVersion);
    case BuiltinClass::String: return listed(kStringMethods, name, swfVersion);
    case BuiltinClass::Number:
    case BuiltinClass::Boolean: return listed(kValueMethods, name, swfVersion);
  }
  return false;
}

bool isBuiltinProperty(BuiltinClass owner, std::string_view name, int swfVersion) {
  switch (owner) {
    case BuiltinClass::MovieClip: return listed(kMovieClipProperties, name, swfVersion);
    case BuiltinClass::String: return listed(kStringProperties, name, swfVersion);
    default: return false;
  }
}

const char* builtinClassName(BuiltinClass owner) {
  switch (owner) {
    case BuiltinClass::MovieClip: return "MovieClip";
    case BuiltinClass::String: return "String";
    case BuiltinClass::Number: return "Number";
    case BuiltinClass::Boolean: return "Boolean";
  }
  return "Object";
}

bool equalsName(std::string_view a, std::string_view b, int swfVersion) {
  if (swfVersion >= 7) return a == b;
  // Letters past ASCII fold as toLowerCase does; their UTF-8 lengths may
  // differ.
  auto wide = [](std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  };
  if (wide(a) || wide(b)) return toLowerText(a, true) == toLowerText(b, true);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace engine::script
