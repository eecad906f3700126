/*
 * Gives the printable name of a tag code, used in error messages and listings. Every TagCode
 * enumerator has its own case. Any other value falls through to "Unknown", including values cast
 * in by the uint16_t overload, such as the unused codes 16, 27 or 44 or anything above 93. For
 * example, tagName(uint16_t(28)) gives "RemoveObject2" and tagName(uint16_t(16)) gives "Unknown".
 */
#include "engine/format/Tag.h"

namespace engine::format {

// Returns string literals only, so callers can keep the pointer for as long as they like and never
// free it.
const char* tagName(TagCode code) {
  // There is no default label, so a compiler that warns about unhandled enumerators will flag a
  // new TagCode that was not added here. Codes not in the enum are handled after the switch.
  switch (code) {
    case TagCode::End: return "End";
    case TagCode::ShowFrame: return "ShowFrame";
    case TagCode::DefineShape: return "DefineShape";
    case TagCode::FreeCharacter: return "FreeCharacter";
    case TagCode::PlaceObject: return "PlaceObject";
    case TagCode::RemoveObject: return "RemoveObject";
    case TagCode::DefineBits: return "DefineBits";
    case TagCode::DefineButton: return "DefineButton";
    // The returned spelling can differ from the enumerator name in case, as with JPEG here.
    // Messages show the string, so changing it changes what users see.
    case TagCode::JpegTables: return "JPEGTables";
    case TagCode::SetBackgroundColor: return "SetBackgroundColor";
    case TagCode::DefineFont: return "DefineFont";
    case TagCode::DefineText: return "DefineText";
    case TagCode::DoAction: return "DoAction";
    case TagCode::DefineFontInfo: return "DefineFontInfo";
    case TagCode::DefineSound: return "DefineSound";
    case TagCode::StartSound: return "StartSound";
    case TagCode::DefineButtonSound: return "DefineButtonSound";
    case TagCode::SoundStreamHead: return "SoundStreamHead";
    case TagCode::SoundStreamBlock: return "SoundStreamBlock";
    case TagCode::DefineBitsLossless: return "DefineBitsLossless";
    case TagCode::DefineBitsJpeg2: return "DefineBitsJPEG2";
    case TagCode::DefineShape2: return "DefineShape2";
    case TagCode::DefineButtonCxform: return "DefineButtonCxform";
    case TagCode::Protect: return "Protect";
    case TagCode::PathsArePostScript: return "PathsArePostScript";
    case TagCode::PlaceObject2: return "PlaceObject2";
    case TagCode::RemoveObject2: return "RemoveObject2";
    case TagCode::SyncFrame: return "SyncFrame";
    case TagCode::FreeAll: return "FreeAll";
    case TagCode::DefineShape3: return "DefineShape3";
    case TagCode::DefineText2: return "DefineText2";
    case TagCode::DefineButton2: return "DefineButton2";
    case TagCode::DefineBitsJpeg3: return "DefineBitsJPEG3";
    case TagCode::DefineBitsLossless2: return "DefineBitsLossless2";
    case TagCode::DefineEditText: return "DefineEditText";
    case TagCode::DefineVideo: return "DefineVideo";
    case TagCode::DefineSprite: return "DefineSprite";
    case TagCode::NameCharacter: return "NameCharacter";
    case TagCode::ProductInfo: return "ProductInfo";
    case TagCode::DefineTextFormat: return "DefineTextFormat";
    case TagCode::FrameLabel: return "FrameLabel";
    case TagCode::SoundStreamHead2: return "SoundStreamHead2";
    case TagCode::DefineMorphShape: return "DefineMorphShape";
    case TagCode::GenerateFrame: return "GenerateFrame";
    case TagCode::DefineFont2: return "DefineFont2";
    case TagCode::GeneratorCommand: return "GeneratorCommand";
    case TagCode::DefineCommandObject: return "DefineCommandObject";
    case TagCode::CharacterSet: return "CharacterSet";
    case TagCode::ExternalFont: return "ExternalFont";
    case TagCode::ExportAssets: return "ExportAssets";
    case TagCode::ImportAssets: return "ImportAssets";
    case TagCode::EnableDebugger: return "EnableDebugger";
    case TagCode::DoInitAction: return "DoInitAction";
    case TagCode::DefineVideoStream: return "DefineVideoStream";
    case TagCode::VideoFrame: return "VideoFrame";
    case TagCode::DefineFontInfo2: return "DefineFontInfo2";
    // The string capitalises ID, although the enumerator is DebugId.
    case TagCode::DebugId: return "DebugID";
    case TagCode::EnableDebugger2: return "EnableDebugger2";
    case TagCode::ScriptLimits: return "ScriptLimits";
    case TagCode::SetTabIndex: return "SetTabIndex";
    case TagCode::FileAttributes: return "FileAttributes";
    case TagCode::PlaceObject3: return "PlaceObject3";
    case TagCode::ImportAssets2: return "ImportAssets2";
    // The string spells ABC in capitals; DoABC and CSMTextSettings below do the same.
    case TagCode::DoAbcDefine: return "DoABCDefine";
    case TagCode::DefineFontAlignZones: return "DefineFontAlignZones";
    case TagCode::CsmTextSettings: return "CSMTextSettings";
    case TagCode::DefineFont3: return "DefineFont3";
    case TagCode::SymbolClass: return "SymbolClass";
    case TagCode::Metadata: return "Metadata";
    case TagCode::DefineScalingGrid: return "DefineScalingGrid";
    case TagCode::DoAbc: return "DoABC";
    case TagCode::DefineShape4: return "DefineShape4";
    case TagCode::DefineMorphShape2: return "DefineMorphShape2";
    case TagCode::DefineSceneAndFrameLabelData: return "DefineSceneAndFrameLabelData";
    case TagCode::DefineBinaryData: return "DefineBinaryData";
    case TagCode::DefineFontName: return "DefineFontName";
    case TagCode::StartSound2: return "StartSound2";
    case TagCode::DefineBitsJpeg4: return "DefineBitsJPEG4";
    case TagCode::DefineFont4: return "DefineFont4";
    case TagCode::EnableTelemetry: return "EnableTelemetry";
  }
  // Reached only for a value with no case above, because every case returns.
  return "Unknown";
}

}  // namespace engine::format
