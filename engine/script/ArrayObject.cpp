#include "engine/script/ArrayObject.h"

#include <algorithm>
#include <cmath>

#include "engine/script/Machine.h"
#include "engine/script/NumberText.h"

namespace engine::script {

namespace {

// Flash takes a name for an index when it is decimal digits after an
// optional minus sign, and sums the digits in 32-bit arithmetic that wraps:
// "4294967296" is 0 and "2147483648" is -2147483648. Writing such a name at
// or past the length raises the length, whichever way it is stored.
std::optional<int32_t> wrappedIndex(std::string_view name) {
  bool negative = !name.empty() && name[0] == '-';
  if (negative) name.remove_prefix(1);
  if (name.empty()) return std::nullopt;
  uint32_t sum = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    sum = sum * 10 + uint32_t(c - '0');
  }
  return int32_t(negative ? 0u - sum : sum);
}

// The index a name stands for when it is written the way a number prints
// (no sign, no leading zero), at any size.
std::optional<uint64_t> plainIndex(std::string_view name) {
  if (name.empty() || name.size() > 19 || (name.size() > 1 && name[0] == '0')) return std::nullopt;
  uint64_t index = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    index = index * 10 + uint64_t(c - '0');
  }
  return index;
}

}  // namespace

std::optional<size_t> ArrayObject::indexOf(std::string_view name) {
  if (name.empty() || name.size() > 9 || name[0] < '0' || name[0] > '9') return std::nullopt;
  std::optional<uint64_t> index = plainIndex(name);
  if (!index || *index >= ScriptLimits::kMaxArrayLength) return std::nullopt;
  return size_t(*index);
}

void ArrayObject::syncSlots() {
  const size_t before = m_slots.size();
  const size_t now = m_elements.size();
  if (now > before) {
    m_slots.reserve(now);
    for (size_t i = before; i < now; ++i) m_slots.push_back(Slot{stamp(), 0});
  } else {
    m_slots.resize(now);
  }
  if (m_length == int64_t(before) || int64_t(now) > m_length) m_length = int32_t(now);
}

uint32_t ArrayObject::stamp() {
  if (lastSerial() >= (uint32_t(1) << 31)) renumber();
  return nextSerial();
}

// Gives the elements and properties serials 1, 2, ... in their order, so
// that the counter starts low again; reached only after two billion
// properties were made on one array.
void ArrayObject::renumber() {
  std::vector<uint32_t*> serials;
  for (Slot& slot : m_slots)
    if (slot.serial != 0) serials.push_back(&slot.serial);
  for (Property& p : properties()) serials.push_back(&p.serial);
  std::sort(serials.begin(), serials.end(), [](const uint32_t* a, const uint32_t* b) { return *a < *b; });
  uint32_t next = 0;
  for (uint32_t* serial : serials) *serial = ++next;
  setLastSerial(next);
}

void ArrayObject::trim() {
  size_t end = m_slots.size();
  while (end > 0 && m_slots[end - 1].serial == 0) --end;
  if (end == m_slots.size()) return;
  m_slots.resize(end);
  m_elements.resize(end);
  if (m_slots.capacity() > 2 * end + 16) {
    m_slots.shrink_to_fit();
    m_elements.shrink_to_fit();
  }
}

void ArrayObject::setLength(Machine& machine, int32_t length) {
  sync();
  if (length < m_length) {
    const int64_t from = std::max<int64_t>(length, 0);
    for (int64_t i = std::min<int64_t>(m_length, int64_t(m_slots.size())) - 1; i >= from; --i)
      deleteElement(size_t(i));
    // Indices past the dense limit are named properties.
    if (m_length > int64_t(ScriptLimits::kMaxArrayLength)) {
      auto& stored = properties();
      for (size_t i = stored.size(); i-- > 0;) {
        std::optional<uint64_t> index = plainIndex(stored[i].name.view());
        if (index && int64_t(*index) >= from && int64_t(*index) < m_length &&
            !(stored[i].flags & PropertyFlag::DontDelete)) {
          String name = stored[i].name;
          remove(machine.keyOf(name));
        }
      }
    }
    trim();
  }
  m_length = length;
}

const Value* ArrayObject::element(size_t i, int swfVersion) {
  sync();
  if (i >= m_slots.size() || m_slots[i].serial == 0) return nullptr;
  if (!visible(m_slots[i].flags, swfVersion)) return nullptr;
  return &m_elements[i];
}

bool ArrayObject::setElement(Machine& machine, size_t i, const Value& value) {
  sync();
  if (i >= m_slots.size()) {
    const size_t grow = i + 1 - m_slots.size();
    machine.heap().charge(grow * (sizeof(Value) + sizeof(Slot)));
    if (machine.heap().overBudget()) {
      machine.abort("script: an array grew past the heap's budget; script stopped");
      return false;
    }
    m_elements.resize(i + 1);
    m_slots.resize(i + 1);
  }
  Slot& slot = m_slots[i];
  if (slot.serial != 0 && visible(slot.flags, machine.version())) {
    if (slot.flags & PropertyFlag::ReadOnly) return false;
  } else {
    slot = Slot{stamp(), 0};
  }
  m_elements[i] = value;
  if (int64_t(i) >= m_length) m_length = int32_t(i + 1);
  return true;
}

bool ArrayObject::deleteElement(size_t i) {
  sync();
  if (i >= m_slots.size() || m_slots[i].serial == 0) return false;
  if (m_slots[i].flags & PropertyFlag::DontDelete) return false;
  m_slots[i] = Slot{};
  m_elements[i] = Value();
  return true;
}

void ArrayObject::changeFlags(std::optional<size_t> index, uint16_t set, uint16_t clear) {
  sync();
  auto apply = [&](Slot& slot) {
    if (slot.serial != 0) slot.flags = uint16_t((slot.flags & ~clear) | set);
  };
  if (!index) {
    for (Slot& slot : m_slots) apply(slot);
  } else if (*index < m_slots.size()) {
    apply(m_slots[*index]);
  }
}

bool ArrayObject::getSpecial(Machine& machine, const String& name, Value& out) {
  // addProperty on an index or on length takes over its reads.
  if (!properties().empty())
    if (const Property* p = own(machine.keyOf(name)); p && p->isAccessor()) return false;
  if (auto index = indexOf(name.view())) {
    const Value* value = element(*index, machine.version());
    if (!value) return false;
    out = *value;
    return true;
  }
  if (machine.keyOf(name) == machine.keyOf(machine.names().length)) {
    out = Value::number(double(length()));
    return true;
  }
  return false;
}

bool ArrayObject::setSpecial(Machine& machine, const String& name, const Value& value) {
  if (auto index = indexOf(name.view())) {
    setElement(machine, *index, value);
    return true;
  }
  if (machine.keyOf(name) == machine.keyOf(machine.names().length)) {
    if (const Property* p = own(machine.keyOf(name)); p && p->isAccessor()) return false;
    double length = machine.toNumber(value);
    if (machine.unwinding()) return true;
    setLength(machine, toInt32(length));
    return true;
  }
  std::optional<int32_t> wrapped = wrappedIndex(name.view());
  if (!wrapped) return false;
  // Stored as a named property by the caller, after the length moved.
  if (*wrapped >= length()) setLength(machine, int32_t(uint32_t(*wrapped) + 1));
  return false;
}

// The elements and the named properties together, in the order they were
// made. The machine skips the named ones that follow, having seen them.
void ArrayObject::enumerateSpecial(Machine& machine, std::vector<String>& names) {
  sync();
  const int version = machine.version();
  std::vector<std::pair<uint32_t, size_t>> order;
  for (size_t i = 0; i < m_slots.size(); ++i) {
    const Slot& slot = m_slots[i];
    if (slot.serial != 0 && !(slot.flags & PropertyFlag::DontEnum) && propertyVisible(slot.flags, version))
      order.emplace_back(slot.serial, i);
  }
  std::sort(order.begin(), order.end());
  const auto& stored = properties();
  size_t next = 0;
  auto addStored = [&](uint64_t before) {
    for (; next < stored.size() && stored[next].serial < before; ++next) {
      const Property& p = stored[next];
      if (!(p.flags & PropertyFlag::DontEnum) && propertyVisible(p.flags, version)) names.push_back(p.name);
    }
  };
  for (const auto& [serial, index] : order) {
    addStored(serial);
    names.push_back(machine.intern(numberToString(double(index))));
  }
  addStored(UINT64_MAX);
}

bool ArrayObject::deleteSpecial(Machine&, const String& name) {
  if (auto index = indexOf(name.view())) return deleteElement(*index);
  return false;
}

void ArrayObject::trace(Tracer& tracer) const {
  Object::trace(tracer);
  for (const Value& v : m_elements) tracer.mark(v);
}

}  // namespace engine::script
