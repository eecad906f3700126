/*
 * Maps each ActionCode enumerator to its printed name. The same strings appear in describeAction's
 * output and in the decoder's error messages. The switch has no default case: a byte that matches
 * no enumerator falls out of it to the nullptr return. That null is also how isKnownAction tells
 * known codes from unknown ones.
 */
#include "engine/script/ActionCode.h"

namespace engine::script {

const char* actionName(ActionCode code) {
  // Every name is spelled exactly as its enumerator. An enumerator added without a case here
  // returns nullptr, so isKnownAction reports it as unknown and describeAction prints it as
  // Unknown(0xNN).
  switch (code) {
    // End (0x00) gets a name here, but ActionDecoder::next stops at it and never returns it as an
    // action.
    case ActionCode::End: return "End";
    case ActionCode::NextFrame: return "NextFrame";
    case ActionCode::PrevFrame: return "PrevFrame";
    case ActionCode::Play: return "Play";
    case ActionCode::Stop: return "Stop";
    case ActionCode::ToggleQuality: return "ToggleQuality";
    case ActionCode::StopSounds: return "StopSounds";
    case ActionCode::Add: return "Add";
    case ActionCode::Subtract: return "Subtract";
    case ActionCode::Multiply: return "Multiply";
    case ActionCode::Divide: return "Divide";
    case ActionCode::Equals: return "Equals";
    case ActionCode::Less: return "Less";
    case ActionCode::And: return "And";
    case ActionCode::Or: return "Or";
    case ActionCode::Not: return "Not";
    case ActionCode::StringEquals: return "StringEquals";
    case ActionCode::StringLength: return "StringLength";
    case ActionCode::StringExtract: return "StringExtract";
    case ActionCode::Pop: return "Pop";
    case ActionCode::ToInteger: return "ToInteger";
    case ActionCode::GetVariable: return "GetVariable";
    case ActionCode::SetVariable: return "SetVariable";
    case ActionCode::SetTarget2: return "SetTarget2";
    case ActionCode::StringAdd: return "StringAdd";
    case ActionCode::GetProperty: return "GetProperty";
    case ActionCode::SetProperty: return "SetProperty";
    case ActionCode::CloneSprite: return "CloneSprite";
    case ActionCode::RemoveSprite: return "RemoveSprite";
    case ActionCode::Trace: return "Trace";
    case ActionCode::StartDrag: return "StartDrag";
    case ActionCode::EndDrag: return "EndDrag";
    case ActionCode::StringLess: return "StringLess";
    case ActionCode::Throw: return "Throw";
    case ActionCode::CastOp: return "CastOp";
    case ActionCode::ImplementsOp: return "ImplementsOp";
    case ActionCode::FSCommand2: return "FSCommand2";
    case ActionCode::RandomNumber: return "RandomNumber";
    case ActionCode::MBStringLength: return "MBStringLength";
    case ActionCode::CharToAscii: return "CharToAscii";
    case ActionCode::AsciiToChar: return "AsciiToChar";
    case ActionCode::GetTime: return "GetTime";
    case ActionCode::MBStringExtract: return "MBStringExtract";
    case ActionCode::MBCharToAscii: return "MBCharToAscii";
    case ActionCode::MBAsciiToChar: return "MBAsciiToChar";
    case ActionCode::Delete: return "Delete";
    case ActionCode::Delete2: return "Delete2";
    case ActionCode::DefineLocal: return "DefineLocal";
    case ActionCode::CallFunction: return "CallFunction";
    case ActionCode::Return: return "Return";
    case ActionCode::Modulo: return "Modulo";
    case ActionCode::NewObject: return "NewObject";
    case ActionCode::DefineLocal2: return "DefineLocal2";
    case ActionCode::InitArray: return "InitArray";
    case ActionCode::InitObject: return "InitObject";
    case ActionCode::TypeOf: return "TypeOf";
    case ActionCode::TargetPath: return "TargetPath";
    case ActionCode::Enumerate: return "Enumerate";
    case ActionCode::Add2: return "Add2";
    case ActionCode::Less2: return "Less2";
    case ActionCode::Equals2: return "Equals2";
    case ActionCode::ToNumber: return "ToNumber";
    case ActionCode::ToString: return "ToString";
    case ActionCode::PushDuplicate: return "PushDuplicate";
    case ActionCode::StackSwap: return "StackSwap";
    case ActionCode::GetMember: return "GetMember";
    case ActionCode::SetMember: return "SetMember";
    case ActionCode::Increment: return "Increment";
    case ActionCode::Decrement: return "Decrement";
    case ActionCode::CallMethod: return "CallMethod";
    case ActionCode::NewMethod: return "NewMethod";
    case ActionCode::InstanceOf: return "InstanceOf";
    case ActionCode::Enumerate2: return "Enumerate2";
    case ActionCode::BitAnd: return "BitAnd";
    case ActionCode::BitOr: return "BitOr";
    case ActionCode::BitXor: return "BitXor";
    case ActionCode::BitLShift: return "BitLShift";
    case ActionCode::BitRShift: return "BitRShift";
    case ActionCode::BitURShift: return "BitURShift";
    case ActionCode::StrictEquals: return "StrictEquals";
    case ActionCode::Greater: return "Greater";
    case ActionCode::StringGreater: return "StringGreater";
    case ActionCode::Extends: return "Extends";
    // From GotoFrame on, the codes are 0x80 or above and carry a length-prefixed payload that
    // ActionDecoder decodes into one of Action's variant alternatives.
    case ActionCode::GotoFrame: return "GotoFrame";
    case ActionCode::GetURL: return "GetURL";
    case ActionCode::StoreRegister: return "StoreRegister";
    case ActionCode::ConstantPool: return "ConstantPool";
    case ActionCode::StrictMode: return "StrictMode";
    case ActionCode::WaitForFrame: return "WaitForFrame";
    case ActionCode::SetTarget: return "SetTarget";
    case ActionCode::GoToLabel: return "GoToLabel";
    case ActionCode::WaitForFrame2: return "WaitForFrame2";
    // DefineFunction2 and DefineFunction share one payload type. The decoder sets version2 only
    // for DefineFunction2.
    case ActionCode::DefineFunction2: return "DefineFunction2";
    case ActionCode::Try: return "Try";
    case ActionCode::With: return "With";
    case ActionCode::Push: return "Push";
    case ActionCode::Jump: return "Jump";
    case ActionCode::GetURL2: return "GetURL2";
    case ActionCode::DefineFunction: return "DefineFunction";
    case ActionCode::If: return "If";
    // Call has a payload length but no decoded fields, so its variant stays monostate and its line
    // is the name alone.
    case ActionCode::Call: return "Call";
    case ActionCode::GotoFrame2: return "GotoFrame2";
  }
  // Reached for any value cast from a byte that has no enumerator, such as 0x01 or 0x16.
  return nullptr;
}

bool isKnownAction(uint8_t code) {
  // The byte is cast to ActionCode without a range check. actionName's switch sorts out values
  // that have no enumerator.
  return actionName(static_cast<ActionCode>(code)) != nullptr;
}

}  // namespace engine::script
