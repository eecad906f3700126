#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/ArrayObject.h"
#include "engine/script/Object.h"

namespace engine::script {
class Machine;
}

namespace engine::script::builtins {

// One node of an XML tree as scripts see it (XMLNode, and XML, which is the
// document node). The tree itself is kept here, in native links; what
// scripts read (firstChild, childNodes, ...) comes from getters on
// XMLNode.prototype. Nodes point at each other without owning: every node
// is a cell of the machine's heap, so a subtree that nothing reaches is
// collected whole and a cycle costs nothing.
//
// Deep trees are normal input (a movie may parse `<a><a><a>...` ten
// megabytes long), so nothing here recurses over the tree: serialization,
// cloning and the parser all walk with explicit stacks.
class XmlNode : public Object {
public:
  static constexpr int kElement = 1;
  static constexpr int kText = 3;

  XmlNode(Object* proto, int type) : Object(proto), m_type(type) {}

  int type() const { return m_type; }
  // An element's name (null for the document node), or null.
  const Value& name() const { return m_name; }
  void setName(Value name) { m_name = std::move(name); }
  // A text node's text, or null.
  const Value& value() const { return m_value; }
  void setValue(Value value) { m_value = std::move(value); }

  XmlNode* parent() const { return m_parent; }
  const std::vector<XmlNode*>& children() const { return m_children; }
  XmlNode* previousSibling() const;
  XmlNode* nextSibling() const;

  // The plain object that holds the attributes, made on first use.
  Object* attributes(Machine& m);
  // The childNodes array, made on first use and rebuilt from the tree at
  // each change to it (a script that edits it changes only the array,
  // until the tree next changes).
  ArrayObject* childArray(Machine& m);

  // Whether node is this node or lies above it (it cannot become a child).
  bool isSelfOrAncestor(const XmlNode* node) const;
  // Detaches child from its parent and puts it before `before` (a child
  // of this node), or last when before is null. The caller checks that
  // the move keeps the tree a tree.
  void insertChild(XmlNode* child, XmlNode* before);
  void removeFromParent();
  // Drops every child (parseXML replaces a document's content).
  void clearChildren();

  // Flash's serialization: the text of this node and all below it;
  // false when the text would pass the machine's string limit.
  bool serialize(Machine& m, std::string& out) const;

  // The document state of an XML object.
  struct Document {
    double status = 0;
    Value loaded;
    Value xmlDecl;
    Value docTypeDecl;
    // idMap (SWF 8): each parsed element with an id attribute, by that id;
    // one object for the document's life, so parses add to it.
    Object* idMap = nullptr;
  };
  Document& document() { return m_document; }
  Object* idMap(Machine& m);

  void trace(Tracer& tracer) const override;
  size_t extraBytes() const override {
    return Object::extraBytes() + m_children.capacity() * sizeof(XmlNode*);
  }

private:
  void syncChildArray();

  int m_type;
  Value m_name = Value::null();
  Value m_value = Value::null();
  XmlNode* m_parent = nullptr;
  std::vector<XmlNode*> m_children;
  Object* m_attributes = nullptr;
  ArrayObject* m_childArray = nullptr;
  Document m_document;
};

// The node a value stands for, or nullptr.
XmlNode* asXmlNode(const Value& value);

// Replaces document's children with the nodes parsed from text (nodes
// made with nodeProto), sets its xmlDecl and docTypeDecl when the text has
// them, and returns Flash's status code: 0, or the first error met (what
// was parsed before it stays).
int parseXml(Machine& m, XmlNode& document, std::string_view text, bool ignoreWhite, Object* nodeProto);

// Text with & < > " ' written as entities, as Flash writes text and
// attribute values.
void appendEscaped(std::string& out, std::string_view text);

}  // namespace engine::script::builtins
