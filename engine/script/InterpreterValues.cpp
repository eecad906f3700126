// Arithmetic, comparison, logic, strings and conversions.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/script/Interpreter.h"
#include "engine/script/NumberText.h"
#include "engine/script/Utf8.h"

namespace engine::script {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// The string actions of SWF 4 take an object's toString only when it
// gives a string; anything else reads as the object's type name.
String Interpreter::operandText(const Value& value) {
  if (!value.isObject()) return m.toString(value);
  Value primitive = m.toPrimitive(value, Machine::Hint::String);
  if (primitive.isString()) return primitive.asString();
  if (m.unwinding()) return String();
  return String(value.asObject()->kind() == ObjectKind::Function ? "[type Function]" : "[type Object]");
}

bool Interpreter::executeValues(Frame& frame, const Action& action) {
  const int v = m.version();
  switch (action.code()) {
    // Arithmetic.
    case ActionCode::Add:
    case ActionCode::Subtract:
    case ActionCode::Multiply:
    case ActionCode::Divide:
    case ActionCode::Modulo: {
      // Add, Multiply and Modulo convert the left operand first (its
      // valueOf runs first); Subtract and Divide the right one.
      Value right = pop(frame);
      Value left = pop(frame);
      const bool rightFirst = action.code() == ActionCode::Subtract || action.code() == ActionCode::Divide;
      double a = rightFirst ? m.toNumber(right) : 0;
      double b = m.toNumber(left);
      if (!rightFirst) a = m.toNumber(right);
      double r = 0;
      switch (action.code()) {
        case ActionCode::Add: r = b + a; break;
        case ActionCode::Subtract: r = b - a; break;
        case ActionCode::Multiply: r = b * a; break;
        case ActionCode::Divide:
          if (a == 0 && v < 5) {
            push(Value::string(m.intern("#ERROR#")));
            return true;
          }
          r = b / a;
          break;
        default: r = std::fmod(b, a); break;
      }
      push(Value::number(r));
      return true;
    }
    case ActionCode::Add2: {
      Value a = m.toPrimitive(pop(frame));
      Value b = m.toPrimitive(pop(frame));
      if (a.isString() || b.isString()) {
        String s = m.toString(b);
        String t = m.toString(a);
        if (t.empty()) {
          push(Value::string(s));
        } else if (s.empty()) {
          push(Value::string(t));
        } else {
          if (s.size() + t.size() > ScriptLimits::kMaxStringLength) {
            m.abort("script: a string grew past its limit; script stopped");
            return true;
          }
          m.chargeWork(s.size() + t.size());
          push(Value::string(String::concat(s.view(), t.view())));
        }
      } else {
        // An object whose valueOf gave an object is NaN, without asking it
        // again.
        auto number = [&](const Value& v) { return v.isObject() ? std::nan("") : m.toNumber(v); };
        push(Value::number(number(b) + number(a)));
      }
      return true;
    }
    case ActionCode::Increment: push(Value::number(popNumber(frame) + 1)); return true;
    case ActionCode::Decrement: push(Value::number(popNumber(frame) - 1)); return true;
    // int() wraps to 32 bits: int(0xffffffff) is -1.
    case ActionCode::ToInteger: push(Value::number(toInt32(popNumber(frame)))); return true;
    case ActionCode::ToNumber: push(Value::number(popNumber(frame))); return true;
    case ActionCode::ToString: push(Value::string(popString(frame))); return true;
    case ActionCode::BitAnd:
    case ActionCode::BitOr:
    case ActionCode::BitXor:
    case ActionCode::BitLShift:
    case ActionCode::BitRShift:
    case ActionCode::BitURShift: {
      int32_t a = toInt32(popNumber(frame));
      int32_t b = toInt32(popNumber(frame));
      double r = 0;
      switch (action.code()) {
        case ActionCode::BitAnd: r = b & a; break;
        case ActionCode::BitOr: r = b | a; break;
        case ActionCode::BitXor: r = b ^ a; break;
        case ActionCode::BitLShift: r = int32_t(uint32_t(b) << (a & 31)); break;
        case ActionCode::BitRShift: r = b >> (a & 31); break;
        // Movies before SWF 9 read the unsigned result back as a signed
        // integer, which shows only in a shift by 0 of a negative number.
        default:
          r = v >= 9 ? double(uint32_t(b) >> (a & 31)) : double(int32_t(uint32_t(b) >> (a & 31)));
          break;
      }
      push(Value::number(r));
      return true;
    }

    // Comparison and logic.
    // Unlike the other SWF 4 operators, Equals converts its right operand
    // first, and NaN is not equal to itself here.
    case ActionCode::Equals: {
      double a = popNumber(frame);
      double b = popNumber(frame);
      push(m.truth(a == b));
      return true;
    }
    case ActionCode::Less: {
      Value right = pop(frame);
      double b = popNumber(frame);
      double a = m.toNumber(right);
      push(m.truth(b < a));
      return true;
    }
    case ActionCode::Equals2: {
      Value a = pop(frame);
      Value b = pop(frame);
      push(Value::boolean(m.looseEquals(b, a)));
      return true;
    }
    case ActionCode::StrictEquals: {
      Value a = pop(frame);
      Value b = pop(frame);
      push(Value::boolean(m.strictlyEqual(b, a)));
      return true;
    }
    case ActionCode::Less2: {
      Value a = pop(frame);
      Value b = pop(frame);
      push(m.lessThan(b, a));
      return true;
    }
    case ActionCode::Greater: {
      Value a = pop(frame);
      Value b = pop(frame);
      push(m.lessThan(a, b));
      return true;
    }
    case ActionCode::And:
    case ActionCode::Or: {
      bool a = m.toBoolean(pop(frame));
      bool b = m.toBoolean(pop(frame));
      push(m.truth(action.code() == ActionCode::And ? (a && b) : (a || b)));
      return true;
    }
    case ActionCode::Not: push(m.truth(!m.toBoolean(pop(frame)))); return true;

    // Strings.
    case ActionCode::StringAdd: {
      String a = operandText(pop(frame));
      String b = operandText(pop(frame));
      if (a.size() + b.size() > ScriptLimits::kMaxStringLength) {
        m.abort("script: a string grew past its limit; script stopped");
        return true;
      }
      m.chargeWork(a.size() + b.size());
      push(Value::string(String::concat(b.view(), a.view())));
      return true;
    }
    case ActionCode::StringEquals:
    case ActionCode::StringLess:
    case ActionCode::StringGreater: {
      String a = operandText(pop(frame));
      String b = operandText(pop(frame));
      bool r = action.code() == ActionCode::StringEquals ? b.view() == a.view()
               : action.code() == ActionCode::StringLess ? textLess(b.view(), a.view())
                                                         : textLess(a.view(), b.view());
      push(m.truth(r));
      return true;
    }
    // From SWF 6 on text is counted in UTF-16 units, as Flash keeps it: a
    // character past U+FFFF is two. Before, a movie's text is in the
    // system's code page, a byte a character where that is Windows-1252,
    // so the multibyte actions count bytes as the others do (mbord("Ǧ")
    // is 199, the first byte of its UTF-8 form).
    case ActionCode::StringLength:
    case ActionCode::MBStringLength: {
      String s = operandText(pop(frame));
      bool wide = v >= 6;
      push(Value::number(double(wide ? utf16Length(s.view()) : s.size())));
      return true;
    }
    case ActionCode::StringExtract:
    case ActionCode::MBStringExtract: {
      double count = popNumber(frame);
      double index = popNumber(frame);
      String source = operandText(pop(frame));
      UnitText text(source.view(), v >= 6);
      // A 1-based index and a count, both taken as 32-bit integers; a
      // negative count takes the rest.
      const int64_t length = int64_t(text.size());
      const int64_t start = std::clamp<int64_t>(int64_t(toInt32(index)) - 1, 0, length);
      const int32_t n = toInt32(count);
      const int64_t end = n < 0 ? length : std::min<int64_t>(length, start + n);
      push(Value::string(text.slice(size_t(start), size_t(end))));
      return true;
    }
    case ActionCode::CharToAscii:
    case ActionCode::MBCharToAscii: {
      String source = operandText(pop(frame));
      UnitText text(source.view(), v >= 6);
      // The empty string has code 0.
      double code = 0;
      if (text.size() > 0) {
        // Half of a surrogate pair reads as the replacement character.
        uint16_t unit = text.at(0);
        code = unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit;
      }
      push(Value::number(code));
      return true;
    }
    case ActionCode::AsciiToChar:
    case ActionCode::MBAsciiToChar: {
      uint32_t c = uint32_t(toInt32(popNumber(frame)));
      bool wide = v >= 6;
      std::string out;
      if (wide) {
        c &= 0xFFFF;
        if (c != 0) appendUtf8(out, c);
      } else {
        c &= 0xFF;
        if (c != 0) out = std::string(1, char(c));
      }
      push(Value::string(std::move(out)));
      return true;
    }
    case ActionCode::TypeOf: push(Value::string(m.intern(m.typeOf(pop(frame))))); return true;
    default: return false;
  }
}

}  // namespace engine::script
