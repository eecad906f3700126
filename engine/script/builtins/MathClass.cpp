// Math: an object of functions and constants, not a class.
//
// Flash keeps its math functions in one native table (ASnative 200) and
// every entry reads its arguments the same way: the first two are turned
// into numbers, in order, whether the function uses them or not (so
// Math.abs(a, b) calls both valueOfs), and a missing argument is NaN, not
// undefined. One native does all of them, told apart by the index it keeps
// in its data, so that ASnative(200, n) can make any entry, unknown ones
// included (they give NaN).

#include <cmath>
#include <limits>

#include "engine/script/Machine.h"
#include "engine/script/builtins/Install.h"
#include "engine/script/builtins/MathNatives.h"

namespace engine::script::builtins {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Rounds halves up (-12.5 gives -12) and keeps the sign of a negative that
// rounds to zero. floor(x + 0.5) would be wrong for the largest double below
// one half and for odd integers past 2^52, where adding a half rounds.
double roundHalfUp(double x) {
  if (!std::isfinite(x)) return x;
  double r = std::floor(x);
  if (x - r >= 0.5) r += 1;
  if (r == 0 && std::signbit(x)) return -0.0;
  return r;
}

// min and max order -0 below +0; any NaN wins.
double minimum(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return kNaN;
  if (a == b) return std::signbit(a) ? a : b;
  return a < b ? a : b;
}

double maximum(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return kNaN;
  if (a == b) return std::signbit(a) ? b : a;
  return a > b ? a : b;
}

// Flash's pow for a positive finite base and a fractional exponent is the
// x87 one run at double precision: 2^(y log2 x), the power of two of the
// fraction taken less one and rounded to a double, then one added and
// rounded again. That double rounding leaves some results an ulp off the
// nearest: Math.pow(2, 0.5) is one ulp below Math.SQRT2 and prints
// "1.41421356237309". Integer exponents, and every other base, are C's.
double power(double x, double y) {
  if (!(x > 0) || !std::isfinite(x) || !std::isfinite(y) || y == std::trunc(y)) return std::pow(x, y);
  double t = double(static_cast<long double>(y) * std::log2(static_cast<long double>(x)));
  if (!std::isfinite(t) || std::fabs(t) > 2100) return std::pow(x, y);
  double whole = std::nearbyint(t);
  double fraction = t - whole;
  constexpr long double kLn2 = 0.693147180559945309417232121458176568L;
  double lessOne = double(std::expm1(static_cast<long double>(fraction) * kLn2));
  return std::ldexp(lessOne + 1.0, int(whole));
}

Value mathNative(NativeCall& call) {
  Machine& m = call.machine;
  double x = kNaN;
  double y = kNaN;
  if (call.count() > 0) {
    x = m.toNumber(call.arg(0));
    if (m.unwinding()) return Value();
  }
  if (call.count() > 1) {
    y = m.toNumber(call.arg(1));
    if (m.unwinding()) return Value();
  }
  double index = call.callee.data().isNumber() ? call.callee.data().asNumber() : -1;
  double result = kNaN;
  switch (static_cast<MathNative>(static_cast<int>(index))) {
    case MathNative::Abs: result = std::fabs(x); break;
    // With no arguments min and max give the values they start from; with
    // one, the missing second is NaN and so is the result.
    case MathNative::Min: result = call.count() == 0 ? kInfinity : minimum(x, y); break;
    case MathNative::Max: result = call.count() == 0 ? -kInfinity : maximum(x, y); break;
    case MathNative::Sin: result = std::sin(x); break;
    case MathNative::Cos: result = std::cos(x); break;
    case MathNative::Atan2: result = std::atan2(x, y); break;
    case MathNative::Tan: result = std::tan(x); break;
    case MathNative::Exp: result = std::exp(x); break;
    case MathNative::Log: result = std::log(x); break;
    case MathNative::Sqrt: result = std::sqrt(x); break;
    case MathNative::Round: result = roundHalfUp(x); break;
    // [0, 1): 32 random bits over 2^32.
    case MathNative::Random: result = double(m.host().random()) / 4294967296.0; break;
    case MathNative::Floor: result = std::floor(x); break;
    case MathNative::Ceil: result = std::ceil(x); break;
    case MathNative::Atan: result = std::atan(x); break;
    case MathNative::Asin: result = std::asin(x); break;
    case MathNative::Acos: result = std::acos(x); break;
    // pow(1, NaN) and pow(NaN, 0) are 1, pow(1, Infinity) is 1, as in C.
    case MathNative::Pow: result = power(x, y); break;
    case MathNative::IsNaN: return Value::boolean(std::isnan(x));
    case MathNative::IsFinite: return Value::boolean(std::isfinite(x));
    default: break;
  }
  return Value::number(result);
}

}  // namespace

FunctionObject* makeMathNative(Machine& m, int index) {
  FunctionObject* function = m.newNative(mathNative);
  function->data() = Value::number(index);
  return function;
}

void installMath(Machine& m) {
  Object* math = m.newObject();
  m.defineValue(m.global(), "Math", Value::object(math), PropertyFlag::DontEnum);

  struct Method {
    const char* name;
    MathNative index;
  };
  static constexpr Method kMethods[] = {
      {"abs", MathNative::Abs},     {"min", MathNative::Min},       {"max", MathNative::Max},
      {"sin", MathNative::Sin},     {"cos", MathNative::Cos},       {"atan2", MathNative::Atan2},
      {"tan", MathNative::Tan},     {"exp", MathNative::Exp},       {"log", MathNative::Log},
      {"sqrt", MathNative::Sqrt},   {"round", MathNative::Round},   {"random", MathNative::Random},
      {"floor", MathNative::Floor}, {"ceil", MathNative::Ceil},     {"atan", MathNative::Atan},
      {"asin", MathNative::Asin},   {"acos", MathNative::Acos},     {"pow", MathNative::Pow},
  };
  for (const Method& method : kMethods)
    m.defineValue(math, method.name, Value::object(makeMathNative(m, int(method.index))), PropertyFlag::Hidden);

  struct Constant {
    const char* name;
    double value;
  };
  static constexpr Constant kConstants[] = {
      {"E", 2.718281828459045},          {"LN10", 2.302585092994046}, {"LN2", 0.6931471805599453},
      {"LOG10E", 0.4342944819032518},    {"LOG2E", 1.4426950408889634}, {"PI", 3.141592653589793},
      {"SQRT1_2", 0.7071067811865476},   {"SQRT2", 1.4142135623730951},
  };
  for (const Constant& constant : kConstants)
    m.defineValue(math, constant.name, Value::number(constant.value), PropertyFlag::Hidden | PropertyFlag::ReadOnly);
}

}  // namespace engine::script::builtins
