// XMLNode and XML: a tree of nodes a movie builds or parses from text, and
// the document that parses, loads and serializes it. The tree lives in
// XmlNode; the properties scripts read are getters (and a few setters) on
// XMLNode.prototype and XML.prototype, as Flash keeps them, so that a node
// has no own properties but the ones a script gives it.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "engine/script/Machine.h"
#include "engine/script/builtins/Install.h"
#include "engine/script/builtins/XmlNode.h"

namespace engine::script::builtins {

namespace {

XmlNode* self(NativeCall& c) { return asXmlNode(Value::object(c.machine.liveObject(c.thisObject()))); }

Value nodeOrNull(XmlNode* node) { return node ? Value::object(node) : Value::null(); }

// The prototype nodes are made with: the current prototype of the XMLNode
// class, whose constructor is kept in the data of the natives that make
// them (a script that replaces the global XMLNode changes nothing, one
// that replaces XMLNode.prototype changes the nodes made from then on).
Object* nodeProtoOf(NativeCall& c) {
  Machine& m = c.machine;
  Value ctor = c.callee.data();
  return ctor.isObject() ? m.get(ctor, m.names().prototype).objectOrNull() : nullptr;
}

// --- XMLNode getters and setters --------------------------------------------

Value getNodeType(NativeCall& c) {
  XmlNode* n = self(c);
  return n ? Value::number(n->type()) : Value();
}

Value getNodeName(NativeCall& c) {
  XmlNode* n = self(c);
  if (!n) return Value();
  return n->type() == XmlNode::kElement ? n->name() : Value::null();
}

// Writing undefined keeps the name; null takes it away.
Value setNodeName(NativeCall& c) {
  XmlNode* n = self(c);
  if (n && n->type() == XmlNode::kElement && !c.arg(0).isUndefined())
    n->setName(c.arg(0).isNullish() ? Value::null() : Value::string(c.machine.toString(c.arg(0))));
  return Value();
}

Value getNodeValue(NativeCall& c) {
  XmlNode* n = self(c);
  if (!n) return Value();
  return n->type() == XmlNode::kElement ? Value::null() : n->value();
}

Value setNodeValue(NativeCall& c) {
  XmlNode* n = self(c);
  if (n && n->type() != XmlNode::kElement)
    n->setValue(c.arg(0).isNullish() ? Value::null() : Value::string(c.machine.toString(c.arg(0))));
  return Value();
}

Value getAttributes(NativeCall& c) {
  XmlNode* n = self(c);
  return n ? Value::object(n->attributes(c.machine)) : Value();
}

Value getChildNodes(NativeCall& c) {
  XmlNode* n = self(c);
  return n ? Value::object(n->childArray(c.machine)) : Value();
}

Value getFirstChild(NativeCall& c) {
  XmlNode* n = self(c);
  if (!n) return Value();
  return n->children().empty() ? Value::null() : Value::object(n->children().front());
}

Value getLastChild(NativeCall& c) {
  XmlNode* n = self(c);
  if (!n) return Value();
  return n->children().empty() ? Value::null() : Value::object(n->children().back());
}

Value getNextSibling(NativeCall& c) {
  XmlNode* n = self(c);
  return n ? nodeOrNull(n->nextSibling()) : Value();
}

Value getPreviousSibling(NativeCall& c) {
  XmlNode* n = self(c);
  return n ? nodeOrNull(n->previousSibling()) : Value();
}

Value getParentNode(NativeCall& c) {
  XmlNode* n = self(c);
  return n ? nodeOrNull(n->parent()) : Value();
}

// --- Namespaces (SWF 8) -----------------------------------------------------

// An element's name split at its first colon: the prefix ("" when there
// is none) and the local name.
bool splitName(Machine& m, XmlNode* n, std::string& prefix, std::string& local) {
  if (!n || n->type() != XmlNode::kElement || !n->name().isString()) return false;
  std::string name(n->name().asString().view());
  size_t colon = name.find(':');
  prefix = colon == std::string::npos ? std::string() : name.substr(0, colon);
  local = colon == std::string::npos ? name : name.substr(colon + 1);
  (void)m;
  return true;
}

// The prefix an attribute declares a namespace for, when it declares one:
// Flash takes every attribute whose name begins with "xmlns", the text
// after "xmlns:" as the prefix, and the empty prefix for any other
// ("xmlns", "xmlns:", even "xmlnsfoo").
std::optional<std::string_view> declaredPrefix(std::string_view name) {
  if (name.substr(0, 5) != "xmlns") return std::nullopt;
  return name.size() > 5 && name[5] == ':' ? name.substr(6) : std::string_view();
}

// The namespace a prefix stands for at n: the first declaration of it, in
// attribute order, on n or the nearest element above it that has one.
Value namespaceFor(Machine& m, XmlNode* n, const std::string& prefix) {
  for (; n; n = n->parent()) {
    if (n->type() != XmlNode::kElement) continue;
    for (const Property& p : n->attributes(m)->properties()) {
      if (p.isAccessor()) continue;
      auto declared = declaredPrefix(p.name.view());
      if (declared && *declared == prefix) return Value::string(m.toString(p.value));
    }
  }
  return Value::null();
}

Value getPrefix(NativeCall& c) {
  std::string prefix, local;
  if (!splitName(c.machine, self(c), prefix, local)) return Value::null();
  return Value::string(std::string_view(prefix));
}

Value getLocalName(NativeCall& c) {
  std::string prefix, local;
  if (!splitName(c.machine, self(c), prefix, local)) return Value::null();
  return Value::string(std::string_view(local));
}

Value getNamespaceURI(NativeCall& c) {
  std::string prefix, local;
  XmlNode* n = self(c);
  if (!splitName(c.machine, n, prefix, local)) return Value::null();
  Value uri = namespaceFor(c.machine, n, prefix);
  return uri.isNull() && prefix.empty() ? Value::string(std::string_view()) : uri;
}

Value getNamespaceForPrefix(NativeCall& c) {
  XmlNode* n = self(c);
  if (!n || c.count() == 0) return Value::null();
  return namespaceFor(c.machine, n, c.machine.toStdString(c.arg(0)));
}

Value getPrefixForNamespace(NativeCall& c) {
  Machine& m = c.machine;
  XmlNode* n = self(c);
  if (!n || c.count() == 0) return Value::null();
  std::string uri = m.toStdString(c.arg(0));
  for (; n; n = n->parent()) {
    if (n->type() != XmlNode::kElement) continue;
    // A copy: converting a value may run script that edits the attributes.
    std::vector<Property> props = n->attributes(m)->properties();
    for (const Property& p : props) {
      auto declared = declaredPrefix(p.name.view());
      if (!declared || p.isAccessor()) continue;
      std::string value = m.toStdString(p.value);
      if (m.unwinding()) return Value();
      if (value != uri) continue;
      return Value::string(*declared);
    }
  }
  return Value::null();
}

// --- XMLNode methods --------------------------------------------------------

Value appendChild(NativeCall& c) {
  XmlNode* n = self(c);
  XmlNode* child = asXmlNode(c.arg(0));
  // A node cannot hold itself or what holds it; one that is already a
  // child of this node stays where it is.
  if (n && child && child->parent() != n && !n->isSelfOrAncestor(child)) n->insertChild(child, nullptr);
  return Value();
}

Value insertBefore(NativeCall& c) {
  XmlNode* n = self(c);
  XmlNode* child = asXmlNode(c.arg(0));
  XmlNode* before = asXmlNode(c.arg(1));
  if (!n || !child || !before || child == before || before->parent() != n || child->parent() == n ||
      n->isSelfOrAncestor(child))
    return Value();
  n->insertChild(child, before);
  return Value();
}

Value removeNode(NativeCall& c) {
  if (XmlNode* n = self(c)) n->removeFromParent();
  return Value();
}

Value hasChildNodes(NativeCall& c) {
  XmlNode* n = self(c);
  return Value::boolean(n && !n->children().empty());
}

// A copy of a node's type, name, value and attributes (not what scripts
// added to it); deep copies the subtree too, walking it with a stack.
XmlNode* copyNode(Machine& m, XmlNode* from, Object* proto) {
  XmlNode* to = m.heap().make<XmlNode>(proto, from->type());
  to->setName(from->name());
  to->setValue(from->value());
  Object* attrs = from->attributes(m);
  if (!attrs->properties().empty()) {
    Object* copy = to->attributes(m);
    for (const Property& p : attrs->properties())
      if (!p.isAccessor()) copy->put(m.keyOf(p.name), p.name, p.value, p.flags);
  }
  return to;
}

Value cloneNode(NativeCall& c) {
  Machine& m = c.machine;
  XmlNode* n = self(c);
  if (!n) return Value();
  Object* proto = n->proto();
  XmlNode* root = copyNode(m, n, proto);
  if (!m.toBoolean(c.arg(0))) return Value::object(root);
  std::vector<std::pair<XmlNode*, XmlNode*>> work{{n, root}};
  while (!work.empty()) {
    auto [from, to] = work.back();
    work.pop_back();
    for (XmlNode* child : from->children()) {
      if (m.heap().overBudget()) {
        m.abort("script: the script heap is full; script stopped");
        return Value();
      }
      XmlNode* copy = copyNode(m, child, child->proto());
      to->insertChild(copy, nullptr);
      if (!child->children().empty()) work.push_back({child, copy});
    }
  }
  return Value::object(root);
}

Value nodeToString(NativeCall& c) {
  Machine& m = c.machine;
  XmlNode* n = self(c);
  if (!n) return Value();
  std::string out;
  if (!n->serialize(m, out)) {
    if (!m.unwinding()) return m.makeString(std::move(out));  // past the limit: makeString stops the script
    return Value();
  }
  return m.makeString(std::move(out));
}

Value xmlNodeConstruct(NativeCall& c) {
  Machine& m = c.machine;
  Object* proto = m.get(Value::object(&c.callee), m.names().prototype).objectOrNull();
  // Any type but an element's (1) makes a text node; NaN and huge numbers
  // included.
  const int type = m.toNumber(c.arg(0)) == XmlNode::kElement ? XmlNode::kElement : XmlNode::kText;
  XmlNode* node = m.heap().make<XmlNode>(proto, type);
  if (!c.arg(1).isUndefined()) {
    Value text = Value::string(m.toString(c.arg(1)));
    if (type == XmlNode::kElement) node->setName(text);
    else node->setValue(text);
  }
  return Value::object(node);
}

Value noop(NativeCall&) { return Value(); }

// --- XML --------------------------------------------------------------------

Value xmlConstruct(NativeCall& c) {
  Machine& m = c.machine;
  Object* proto = m.get(Value::object(&c.callee), m.names().prototype).objectOrNull();
  XmlNode* doc = m.heap().make<XmlNode>(proto, XmlNode::kElement);
  if (Object* made = c.thisObject())
    for (const Property& p : made->properties()) doc->add(m.keyOf(p.name), p.name, p.value, p.flags);
  if (!c.arg(0).isNullish()) {
    m.callMethod(Value::object(doc), m.intern("parseXML"), c.args.subspan(0, 1));
    if (m.unwinding()) return Value();
  }
  return Value::object(doc);
}

Value parseXML(NativeCall& c) {
  Machine& m = c.machine;
  XmlNode* doc = self(c);
  if (!doc || c.count() == 0) return Value();
  String text = m.toString(c.arg(0));
  bool ignoreWhite = m.toBoolean(m.get(c.thisValue, m.intern("ignoreWhite")));
  if (m.unwinding()) return Value();
  doc->document().status = parseXml(m, *doc, text.view(), ignoreWhite, nodeProtoOf(c));
  return Value();
}

Value createElement(NativeCall& c) {
  Machine& m = c.machine;
  XmlNode* node = m.heap().make<XmlNode>(nodeProtoOf(c), XmlNode::kElement);
  node->setName(Value::string(m.toString(c.arg(0))));
  return Value::object(node);
}

Value createTextNode(NativeCall& c) {
  Machine& m = c.machine;
  XmlNode* node = m.heap().make<XmlNode>(nodeProtoOf(c), XmlNode::kText);
  node->setValue(Value::string(m.toString(c.arg(0))));
  return Value::object(node);
}

Value getStatus(NativeCall& c) {
  XmlNode* n = self(c);
  return n ? Value::number(n->document().status) : Value();
}

// status keeps an integer: a value out of the 32-bit range (or NaN) turns
// into the lowest one, as the conversion of the processor Flash runs on
// gives.
Value setStatus(NativeCall& c) {
  XmlNode* n = self(c);
  if (!n) return Value();
  double d = c.machine.toNumber(c.arg(0));
  if (std::isnan(d) || d <= -2147483649.0 || d >= 2147483648.0) d = -2147483648.0;
  n->document().status = std::trunc(d);
  return Value();
}

Value getIdMap(NativeCall& c) {
  XmlNode* n = self(c);
  return n ? Value::object(n->idMap(c.machine)) : Value();
}

Value getLoaded(NativeCall& c) {
  XmlNode* n = self(c);
  return n ? n->document().loaded : Value();
}

Value setLoaded(NativeCall& c) {
  if (XmlNode* n = self(c)) n->document().loaded = Value::boolean(c.machine.toBoolean(c.arg(0)));
  return Value();
}

Value getXmlDecl(NativeCall& c) {
  XmlNode* n = self(c);
  return n ? n->document().xmlDecl : Value();
}

Value setXmlDecl(NativeCall& c) {
  if (XmlNode* n = self(c)) n->document().xmlDecl = c.arg(0);
  return Value();
}

Value getDocTypeDecl(NativeCall& c) {
  XmlNode* n = self(c);
  return n ? n->document().docTypeDecl : Value();
}

Value setDocTypeDecl(NativeCall& c) {
  if (XmlNode* n = self(c)) n->document().docTypeDecl = c.arg(0);
  return Value();
}

Value getBytesLoaded(NativeCall& c) { return c.machine.get(c.thisValue, c.machine.intern("_bytesLoaded")); }
Value getBytesTotal(NativeCall& c) { return c.machine.get(c.thisValue, c.machine.intern("_bytesTotal")); }

// The default onData: text parses and reports success; no text reports
// failure.
Value onData(NativeCall& c) {
  Machine& m = c.machine;
  if (c.arg(0).isUndefined()) {
    m.set(c.thisValue, m.intern("loaded"), Value::boolean(false));
    if (m.unwinding()) return Value();
    Value failed[] = {Value::boolean(false)};
    m.callMethod(c.thisValue, m.intern("onLoad"), failed);
    return Value();
  }
  m.callMethod(c.thisValue, m.intern("parseXML"), c.args.subspan(0, 1));
  if (m.unwinding()) return Value();
  m.set(c.thisValue, m.intern("loaded"), Value::boolean(true));
  if (m.unwinding()) return Value();
  Value done[] = {Value::boolean(true)};
  m.callMethod(c.thisValue, m.intern("onLoad"), done);
  return Value();
}

// What a load hands over a frame after it was asked for: the counts, then
// onData with the text (undefined when the host had none).
Value deliver(NativeCall& c) {
  Machine& m = c.machine;
  Value target = c.callee.data();
  if (c.arg(0).isString()) {
    // The counts of what arrived stay through a script's delete.
    Value bytes = Value::number(double(c.arg(0).asString().view().size()));
    for (std::string_view name : {"_bytesLoaded", "_bytesTotal"}) {
      String atom = m.intern(name);
      m.set(target, atom, bytes);
      if (m.unwinding()) return Value();
      if (Object* object = target.objectOrNull())
        if (Property* p = object->own(m.keyOf(atom))) p->flags |= PropertyFlag::DontDelete;
    }
  }
  m.callMethod(target, m.intern("onData"), c.args.subspan(0, 1));
  return Value();
}

// Starts a load into target: it is not loaded, nothing has arrived, and
// the host's answer comes a frame later.
bool startLoad(Machine& m, const Value& target, const Value& url) {
  if (!target.isObject()) return false;
  std::string where = m.toStdString(url);
  if (m.unwinding()) return false;
  m.set(target, m.intern("loaded"), Value::boolean(false));
  m.set(target, m.intern("_bytesLoaded"), Value::number(0));
  if (m.unwinding()) return false;
  std::optional<std::string> text = m.host().loadText(where);
  std::vector<Value> args{text ? m.makeString(std::move(*text)) : Value()};
  if (m.unwinding()) return false;
  FunctionObject* handOver = m.newNative(deliver);
  handOver->data() = target;
  m.addTimer(Value::object(handOver), Value(), String(), std::move(args), 0, true);
  return true;
}

Value load(NativeCall& c) {
  if (c.count() == 0) return Value::boolean(false);
  return Value::boolean(startLoad(c.machine, c.thisValue, c.arg(0)));
}

// sendAndLoad(url, target): nothing is sent; the answer goes to target.
Value sendAndLoad(NativeCall& c) {
  if (c.count() < 2) return Value::boolean(false);
  return Value::boolean(startLoad(c.machine, c.arg(1), c.arg(0)));
}

void defineAccessor(Machine& m, Object* proto, std::string_view name, NativeFunction get, NativeFunction set,
                    uint16_t flags = PropertyFlag::Hidden) {
  String atom = m.intern(name);
  FunctionObject* getter = m.newNative(get);
  FunctionObject* setter = set ? m.newNative(set) : nullptr;
  Property& p = proto->add(m.keyOf(atom), atom, Value(), flags);
  p.getter = getter;
  p.setter = setter;
}

}  // namespace

void installXml(Machine& m) {
  Object* nodeProto = m.newObject();
  Value nodeClass = Value::object(m.defineClass("XMLNode", noop, xmlNodeConstruct, nodeProto));
  defineAccessor(m, nodeProto, "nodeType", getNodeType, nullptr);
  defineAccessor(m, nodeProto, "nodeName", getNodeName, setNodeName);
  defineAccessor(m, nodeProto, "nodeValue", getNodeValue, setNodeValue);
  defineAccessor(m, nodeProto, "attributes", getAttributes, nullptr);
  defineAccessor(m, nodeProto, "childNodes", getChildNodes, nullptr);
  defineAccessor(m, nodeProto, "firstChild", getFirstChild, nullptr);
  defineAccessor(m, nodeProto, "lastChild", getLastChild, nullptr);
  defineAccessor(m, nodeProto, "nextSibling", getNextSibling, nullptr);
  defineAccessor(m, nodeProto, "previousSibling", getPreviousSibling, nullptr);
  defineAccessor(m, nodeProto, "parentNode", getParentNode, nullptr);
  const uint16_t v8 = PropertyFlag::Hidden | PropertyFlag::Version8;
  defineAccessor(m, nodeProto, "prefix", getPrefix, nullptr, v8);
  defineAccessor(m, nodeProto, "localName", getLocalName, nullptr, v8);
  defineAccessor(m, nodeProto, "namespaceURI", getNamespaceURI, nullptr, v8);
  m.defineMethod(nodeProto, "getNamespaceForPrefix", getNamespaceForPrefix, v8);
  m.defineMethod(nodeProto, "getPrefixForNamespace", getPrefixForNamespace, v8);
  m.defineMethod(nodeProto, "appendChild", appendChild);
  m.defineMethod(nodeProto, "insertBefore", insertBefore);
  m.defineMethod(nodeProto, "removeNode", removeNode);
  m.defineMethod(nodeProto, "cloneNode", cloneNode);
  m.defineMethod(nodeProto, "hasChildNodes", hasChildNodes);
  m.defineMethod(nodeProto, "toString", nodeToString);

  Object* xmlProto = m.newObject(nodeProto);
  m.defineClass("XML", noop, xmlConstruct, xmlProto);
  m.defineMethod(xmlProto, "createElement", createElement)->data() = nodeClass;
  m.defineMethod(xmlProto, "createTextNode", createTextNode)->data() = nodeClass;
  m.defineMethod(xmlProto, "parseXML", parseXML)->data() = nodeClass;
  m.defineMethod(xmlProto, "load", load);
  m.defineMethod(xmlProto, "sendAndLoad", sendAndLoad);
  m.defineMethod(xmlProto, "send", noop);
  m.defineMethod(xmlProto, "addRequestHeader", noop);
  m.defineMethod(xmlProto, "getBytesLoaded", getBytesLoaded);
  m.defineMethod(xmlProto, "getBytesTotal", getBytesTotal);
  m.defineMethod(xmlProto, "onData", onData);
  m.defineMethod(xmlProto, "onLoad", noop);
  defineAccessor(m, xmlProto, "status", getStatus, setStatus);
  defineAccessor(m, xmlProto, "loaded", getLoaded, setLoaded);
  defineAccessor(m, xmlProto, "idMap", getIdMap, nullptr, v8);
  defineAccessor(m, xmlProto, "xmlDecl", getXmlDecl, setXmlDecl);
  defineAccessor(m, xmlProto, "docTypeDecl", getDocTypeDecl, setDocTypeDecl);
  m.defineValue(xmlProto, "contentType", Value::string(std::string_view("application/x-www-form-urlencoded")));
  m.defineValue(xmlProto, "ignoreWhite", Value::boolean(false));
}

}  // namespace engine::script::builtins
