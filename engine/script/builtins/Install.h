#pragma once

namespace engine::script {
class Machine;
class Object;
}

// The built-in classes and global functions of the machine, one file each.
// Each installer defines its class on the machine's global object and sets
// the prototype the machine keeps for it (Machine::prototypes()).
namespace engine::script::builtins {

void installObject(engine::script::Machine& m);
void installFunction(engine::script::Machine& m);
void installArray(engine::script::Machine& m);
void installString(engine::script::Machine& m);
void installNumber(engine::script::Machine& m);
void installBoolean(engine::script::Machine& m);
void installMath(engine::script::Machine& m);
void installDate(engine::script::Machine& m);
void installError(engine::script::Machine& m);
void installAsBroadcaster(engine::script::Machine& m);
// parseInt, parseFloat, isNaN, isFinite, escape, unescape, getTimer,
// ASSetPropFlags, trace-free globals.
void installGlobals(engine::script::Machine& m);
void installMovieClip(engine::script::Machine& m);
// MovieClip's drawing and geometry methods, on its prototype (called by
// installMovieClip).
void installMovieClipDrawing(engine::script::Machine& m, engine::script::Object* proto);
void installMovieClipGeometry(engine::script::Machine& m, engine::script::Object* proto);
// The player's objects: Key, Mouse, Stage, Selection, System, Color, Button.
void installKey(engine::script::Machine& m);
void installMouse(engine::script::Machine& m);
void installStage(engine::script::Machine& m);
void installSelection(engine::script::Machine& m);
void installSystem(engine::script::Machine& m);
void installColor(engine::script::Machine& m);
void installButton(engine::script::Machine& m);
void installXml(engine::script::Machine& m);  // XMLNode and XML
// flash.geom: Point and Rectangle; Matrix, ColorTransform and Transform.
void installPoint(engine::script::Machine& m);
void installMatrix(engine::script::Machine& m);
void installTransform(engine::script::Machine& m);
void installSound(engine::script::Machine& m);
// Accessibility, Camera and Microphone; ContextMenu and ContextMenuItem.
void installDevices(engine::script::Machine& m);
void installContextMenu(engine::script::Machine& m);
void installTextFormat(engine::script::Machine& m);
// TextField, and MovieClip.createTextField.
void installTextField(engine::script::Machine& m);
void installTextSnapshot(engine::script::Machine& m);
void installLoadVars(engine::script::Machine& m);
void installMovieClipLoader(engine::script::Machine& m);
void installBitmapData(engine::script::Machine& m);  // flash.display.BitmapData, SWF 8 on
// XMLSocket, LocalConnection and Video, connected to nothing.
void installConnections(engine::script::Machine& m);
void installPrintJob(engine::script::Machine& m);
void installExternalInterface(engine::script::Machine& m);  // flash.external
void installNetStreams(engine::script::Machine& m);  // NetConnection and NetStream
void installSharedObject(engine::script::Machine& m);
// ASnative: last, as it keeps the global functions the others installed.
void installAsNative(engine::script::Machine& m);

// In order: Object and Function first, as every other class is made of
// them.
inline void installAll(engine::script::Machine& m) {
  installObject(m);
  installFunction(m);
  installArray(m);
  installString(m);
  installNumber(m);
  installBoolean(m);
  installMath(m);
  installDate(m);
  installError(m);
  installAsBroadcaster(m);
  installGlobals(m);
  installMovieClip(m);
  installKey(m);
  installMouse(m);
  installStage(m);
  installSelection(m);
  installSystem(m);
  installColor(m);
  installButton(m);
  installXml(m);
  installPoint(m);
  installMatrix(m);
  installTransform(m);
  installSound(m);
  installDevices(m);
  installContextMenu(m);
  installTextFormat(m);
  installTextField(m);
  installTextSnapshot(m);
  installLoadVars(m);
  installMovieClipLoader(m);
  installBitmapData(m);
  installConnections(m);
  installPrintJob(m);
  installExternalInterface(m);
  installNetStreams(m);
  installSharedObject(m);
  installAsNative(m);
}

}  // namespace engine::script::builtins
