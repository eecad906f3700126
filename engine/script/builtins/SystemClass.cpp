// System: what the player tells a movie about itself and the machine it
// runs on, as a Flash Player 9 on Windows would, with the screen taken to
// be the movie's stage; and the player's settings and security calls,
// which a screen saver has nothing to do with (no clipboard, no settings
// panel, no other domains), answered as Flash answers them.

#include <cctype>
#include <string>

#include "engine/script/Machine.h"
#include "engine/script/NumberText.h"
#include "engine/script/builtins/Install.h"
#include "engine/script/builtins/PlayerObjects.h"

namespace engine::script::builtins {

namespace {

constexpr const char* kVersion = "WIN 9,0,115,0";
constexpr const char* kOs = "Windows XP";
constexpr const char* kManufacturer = "Adobe Windows";
constexpr const char* kLanguage = "zh-CN";
constexpr const char* kPlayerType = "StandAlone";

Value nothing(NativeCall&) { return Value(); }

// allowDomain and allowInsecureDomain answer false only when given nothing.
Value allowDomain(NativeCall& call) { return Value::boolean(call.count() > 0); }

// Text escaped as the server string carries it: letters and digits kept,
// everything else as %XX.
std::string escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void installCapabilities(Machine& m, Object* system) {
  Object* capabilities = m.newObject();
  m.defineValue(system, "capabilities", Value::object(capabilities), PropertyFlag::Hidden);
  double width = m.host().stageWidth();
  double height = m.host().stageHeight();
  std::string resolution = numberToString(width) + "x" + numberToString(height);
  std::string server = std::string("A=t&SA=t&SV=t&EV=t&MP3=t&AE=t&VE=t&ACC=t&PR=t&SP=f&SB=f&DEB=f&V=") +
                       escaped(kVersion) + "&M=" + escaped(kManufacturer) + "&R=" + resolution +
                       "&DP=72&COL=color&AR=1.0&OS=" + escaped(kOs) + "&L=" + kLanguage +
                       "&IME=t&PT=" + kPlayerType + "&AVD=f&LFD=f&WD=f&TLS=t";

  struct Flag {
    const char* name;
    bool value;
  };
  static constexpr Flag kFlags[] = {
      {"avHardwareDisable", false}, {"hasAccessibility", true},    {"hasAudio", true},
      {"hasAudioEncoder", true},    {"hasEmbeddedVideo", true},    {"hasIME", true},
      {"hasMP3", true},             {"hasPrinting", true},         {"hasScreenBroadcast", false},
      {"hasScreenPlayback", false}, {"hasStreamingAudio", true},   {"hasStreamingVideo", true},
      {"hasTLS", true},             {"hasVideoEncoder", true},     {"isDebugger", false},
      {"localFileReadDisable", false}, {"windowlessDisable", false},
  };
  constexpr uint16_t kFlagsOf = PropertyFlag::DontDelete | PropertyFlag::ReadOnly;
  for (const Flag& flag : kFlags) m.defineValue(capabilities, flag.name, Value::boolean(flag.value), kFlagsOf);
  m.defineValue(capabilities, "language", Value::string(kLanguage), kFlagsOf);
  m.defineValue(capabilities, "manufacturer", Value::string(kManufacturer), kFlagsOf);
  m.defineValue(capabilities, "os", Value::string(kOs), kFlagsOf);
  m.defineValue(capabilities, "pixelAspectRatio", Value::number(1), kFlagsOf);
  m.defineValue(capabilities, "playerType", Value::string(kPlayerType), kFlagsOf);
  m.defineValue(capabilities, "screenColor", Value::string("color"), kFlagsOf);
  m.defineValue(capabilities, "screenDPI", Value::number(72), kFlagsOf);
  m.defineValue(capabilities, "screenResolutionX", Value::number(width), kFlagsOf);
  m.defineValue(capabilities, "screenResolutionY", Value::number(height), kFlagsOf);
  m.defineValue(capabilities, "serverString", Value::string(server), kFlagsOf);
  m.defineValue(capabilities, "version", Value::string(kVersion), kFlagsOf);
}

void installSecurity(Machine& m, Object* system) {
  Object* security = m.newObject();
  m.defineValue(system, "security", Value::object(security), PropertyFlag::Hidden);
  m.defineMethod(security, "allowDomain", allowDomain);
  m.defineMethod(security, "allowInsecureDomain", allowDomain);
  m.defineMethod(security, "loadPolicyFile", nothing);
  // A saver plays local files: the sandbox is the one the movie asks for.
  const char* sandbox = m.host().localWithNetwork() ? "localWithNetwork" : "localWithFile";
  m.defineValue(security, "sandboxType", Value::string(sandbox), PropertyFlag::Hidden | PropertyFlag::ReadOnly);
}

// System.IME: no input method is ever on while the saver plays.
Value falseValue(NativeCall&) { return Value::boolean(false); }
Value unknownMode(NativeCall&) { return Value::string("UNKNOWN"); }

void installIme(Machine& m, Object* system) {
  Object* ime = m.newObject();
  m.defineValue(system, "IME", Value::object(ime), PropertyFlag::Hidden);
  for (const char* mode : {"ALPHANUMERIC_FULL", "ALPHANUMERIC_HALF", "CHINESE", "JAPANESE_HIRAGANA",
                           "JAPANESE_KATAKANA_FULL", "JAPANESE_KATAKANA_HALF", "KOREAN", "UNKNOWN"})
    m.defineValue(ime, mode, Value::string(mode), PropertyFlag::Hidden | PropertyFlag::ReadOnly);
  m.defineMethod(ime, "getEnabled", falseValue);
  m.defineMethod(ime, "setEnabled", falseValue);
  m.defineMethod(ime, "getConversionMode", unknownMode);
  m.defineMethod(ime, "setConversionMode", falseValue);
  m.defineMethod(ime, "setCompositionString", falseValue);
  m.defineMethod(ime, "doConversion", falseValue);
  makeBroadcaster(m, ime, 0);
}

// System.Product: the player's product launcher, which has nothing to
// launch or download here.
Value construct(NativeCall& call) { return call.thisValue; }

}  // namespace

void installSystem(Machine& m) {
  Object* system = m.newObject();
  m.defineValue(m.global(), "System", Value::object(system), PropertyFlag::DontEnum);
  installCapabilities(m, system);
  installSecurity(m, system);
  installIme(m, system);
  m.defineMethod(system, "setClipboard", nothing);
  m.defineMethod(system, "showSettings", nothing);
  // Movies from SWF 7 on match domains exactly by default.
  m.defineValue(system, "exactSettings", Value::boolean(m.version() >= 7),
                PropertyFlag::DontDelete | PropertyFlag::Version6);
  m.defineValue(system, "useCodepage", Value::boolean(false), PropertyFlag::DontDelete);

  Object* productProto = m.newObject();
  m.defineMethod(productProto, "launch", nothing);
  m.defineMethod(productProto, "download", nothing);
  FunctionObject* product = m.newNative(nothing, construct);
  m.defineValue(product, "prototype", Value::object(productProto), PropertyFlag::Hidden);
  m.defineValue(productProto, "constructor", Value::object(product), PropertyFlag::Hidden);
  m.defineValue(system, "Product", Value::object(product), PropertyFlag::Hidden);
}

}  // namespace engine::script::builtins
