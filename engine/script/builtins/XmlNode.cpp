/*
 * Keeps an XML tree in native parent and child links, mirrors it into a childNodes array made on
 * demand, writes it out as text and builds it from text. Each tree edit ends by rebuilding the
 * affected parent's array, so that array matches the tree after every change. Serialization walks
 * depth first with an explicit stack, converting names and attribute values through the machine,
 * and stops once the output passes the string limit. The parser scans the text once with a stack
 * of open elements; the innermost one receives each new node. parseXml clears the document before
 * parsing, and clears it again when memory runs out.
 */
#include "engine/script/builtins/XmlNode.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/script/Machine.h"
#include "engine/script/Utf8.h"

// Sections: the tree, serialization, the parser.

namespace engine::script::builtins {

// --- The tree ---------------------------------------------------------------

XmlNode* asXmlNode(const Value& value) { return dynamic_cast<XmlNode*>(value.objectOrNull()); }

XmlNode* XmlNode::previousSibling() const {
  if (!m_parent) return nullptr;
  const auto& list = m_parent->m_children;
  auto it = std::find(list.begin(), list.end(), this);
  // A first child (it == begin) has no previous sibling.
  return it == list.begin() || it == list.end() ? nullptr : *(it - 1);
}

XmlNode* XmlNode::nextSibling() const {
  if (!m_parent) return nullptr;
  const auto& list = m_parent->m_children;
  auto it = std::find(list.begin(), list.end(), this);
  // With children [a, b], asking b gives it + 1 == end, so nullptr.
  return it == list.end() || it + 1 == list.end() ? nullptr : *(it + 1);
}

Object* XmlNode::attributes(Machine& m) {
  // Made only when first asked for, so a node without attributes costs no object.
  if (!m_attributes) m_attributes = m.newObject();
  return m_attributes;
}

Object* XmlNode::idMap(Machine& m) {
  // The map lives in the Document of whichever node is asked; the parser always asks the document
  // node.
  if (!m_document.idMap) m_document.idMap = m.newObject();
  return m_document.idMap;
}

ArrayObject* XmlNode::childArray(Machine& m) {
  if (!m_childArray) {
    m_childArray = m.newArray();
    // Filled from the children only when first made; later changes reach it through
    // syncChildArray.
    for (XmlNode* child : m_children) m_childArray->elements().push_back(Value::object(child));
  }
  return m_childArray;
}

bool XmlNode::isSelfOrAncestor(const XmlNode* node) const {
  // Walks the parent links upward from this node. A caller about to hang node under this one must
  // refuse when this is true, or the tree would gain a cycle.
  for (const XmlNode* n = this; n; n = n->m_parent)
    if (n == node) return true;
  return false;
}

// The childNodes array shows the tree again after each change to it:
// what a script pushed onto the array is gone then.
void XmlNode::syncChildArray() {
  // Nothing to rebuild until a script has asked for childNodes.
  if (!m_childArray) return;
  auto& elements = m_childArray->elements();
  elements.clear();
  for (XmlNode* child : m_children) elements.push_back(Value::object(child));
}

void XmlNode::removeFromParent() {
  if (!m_parent) return;
  auto& list = m_parent->m_children;
  // m_parent is set only after the node has been put in that parent's list, so the search finds it
  // here.
  list.erase(std::find(list.begin(), list.end(), this));
  // The parent is kept before the link is cleared, so that its array can still be rebuilt.
  XmlNode* parent = m_parent;
  m_parent = nullptr;
  parent->syncChildArray();
}

void XmlNode::insertChild(XmlNode* child, XmlNode* before) {
  // Detaching comes before the search for before. With children [a, b, c], insertChild(a, c) first
  // gives [b, c], then [b, a, c].
  child->removeFromParent();
  // When before is null or is not a child, the node goes last.
  auto at = before ? std::find(m_children.begin(), m_children.end(), before) : m_children.end();
  m_children.insert(at, child);
  child->m_parent = this;
  syncChildArray();
}

void XmlNode::clearChildren() {
  // The children lose their parent links but stay heap cells; those that nothing reaches go at the
  // next collection.
  for (XmlNode* child : m_children) child->m_parent = nullptr;
  m_children.clear();
  syncChildArray();
}

void XmlNode::trace(Tracer& tracer) const {
  Object::trace(tracer);
  tracer.mark(m_name);
  tracer.mark(m_value);
  // Marking the parent means that holding any one node keeps its whole tree alive, up to the root.
  tracer.mark(m_parent);
  for (const XmlNode* child : m_children) tracer.mark(child);
  tracer.mark(m_attributes);
  tracer.mark(m_childArray);
  tracer.mark(m_document.loaded);
  tracer.mark(m_document.xmlDecl);
  tracer.mark(m_document.docTypeDecl);
  tracer.mark(m_document.idMap);
}

// --- Serialization ----------------------------------------------------------

void appendEscaped(std::string& out, std::string_view text) {
  // Each of the five characters becomes its named entity; a<"b becomes a&lt;&quot;b.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
}

namespace {

// Attributes in the order they were made, as Flash writes them. Their
// values are converted as script converts them, which may run script.
bool appendOpenTag(Machine& m, std::string& out, const std::string& name, Object* attributes) {
  // No '>' is written here, so the caller can still choose between " />" and ">".
  out += '<';
  out += name;
  if (!attributes) return true;
  // A copy: a valueOf run by the conversion may add attributes.
  std::vector<Property> props = attributes->properties();
  for (const Property& p : props) {
    // Hidden and accessor properties are skipped; only plain enumerable values are written.
    if ((p.flags & PropertyFlag::DontEnum) || p.isAccessor()) continue;
    std::string value = m.toStdString(p.value);
    // A conversion that threw leaves the machine unwinding. The step stops there with the output
    // partial.
    if (m.unwinding()) return false;
    out += ' ';
    out += p.name.view();
    out += "=\"";
    appendEscaped(out, value);
    out += '"';
  }
  return true;
}

}  // namespace

bool XmlNode::serialize(Machine& m, std::string& out) const {
  // The document's declarations come first when it is the node written.
  if (m_document.xmlDecl.isString()) out += m_document.xmlDecl.asString().view();
  if (m_document.docTypeDecl.isString()) out += m_document.docTypeDecl.asString().view();
  struct Step {
    const XmlNode* node;
    size_t next;  // the child to write next; SIZE_MAX: not yet opened
  };
  // The walk starts with this node not yet opened.
  std::vector<Step> stack{{this, SIZE_MAX}};
  while (!stack.empty()) {
    // The limit is checked once per step, so one step's text may pass it; the final check catches
    // the last step.
    if (out.size() > ScriptLimits::kMaxStringLength) return false;
    Step& step = stack.back();
    const XmlNode* node = step.node;
    // An element whose name is null, such as the document node, writes no tags, only its children.
    const bool named = node->m_type == kElement && !node->m_name.isNullish();
    if (node->m_type != kElement) {
      // Text is escaped, while a non-string value is converted and written unescaped.
      if (node->m_value.isString()) appendEscaped(out, node->m_value.asString().view());
      else if (!node->m_value.isNullish()) out += m.toStdString(node->m_value);
      stack.pop_back();
      continue;
    }
    if (step.next == SIZE_MAX) {
      step.next = 0;
      if (named) {
        std::string name = m.toStdString(node->m_name);
        if (!appendOpenTag(m, out, name, node->m_attributes)) return false;
        // A named element with no children closes itself, as <br />.
        if (node->m_children.empty()) {
          out += " />";
          stack.pop_back();
          continue;
        }
        out += '>';
      }
    }
    if (step.next < node->m_children.size()) {
      // next is advanced before push_back, which may reallocate the stack and leave step dangling.
      const XmlNode* child = node->m_children[step.next++];
      stack.push_back({child, SIZE_MAX});
      continue;
    }
    if (named && !node->m_children.empty()) {
      out += "</";
      out += m.toStdString(node->m_name);
      out += '>';
    }
    stack.pop_back();
  }
  return out.size() <= ScriptLimits::kMaxStringLength;
}

// --- The parser -------------------------------------------------------------

namespace {

// Status codes for parseXml: 0 for success, a negative value naming the first error met.
constexpr int kOk = 0;
constexpr int kCdataNotTerminated = -2;
constexpr int kDeclNotTerminated = -3;
constexpr int kDoctypeNotTerminated = -4;
constexpr int kCommentNotTerminated = -5;
constexpr int kMalformedElement = -6;
constexpr int kOutOfMemory = -7;
constexpr int kAttributeNotTerminated = -8;
constexpr int kStartWithoutEnd = -9;
constexpr int kEndWithoutStart = -10;

// Only the four XML whitespace characters count as space.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool allSpace(std::string_view text) {
  return std::all_of(text.begin(), text.end(), isSpace);
}

// The character an entity names (without & and ;), or nothing: the five
// named ones and decimal or hexadecimal character references.
bool decodeEntity(std::string_view name, std::string& out) {
  if (name == "amp") out += '&';
  else if (name == "lt") out += '<';
  else if (name == "gt") out += '>';
  else if (name == "quot") out += '"';
  else if (name == "apos") out += '\'';
  else if (name.size() >= 2 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    std::string_view digits = name.substr(hex ? 2 : 1);
    // At most eight digits keeps code within uint32_t, in both bases.
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t code = 0;
    for (char c : digits) {
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return false;
      code = code * (hex ? 16 : 10) + uint32_t(d);
    }
    // Zero and values above 0x10FFFF are refused; "#x41" gives 65 and appends "A".
    if (code == 0 || code > 0x10FFFF) return false;
    appendUtf8(out, code);
  } else {
    return false;
  }
  return true;
}

// Text with its entities decoded; an & that starts no known entity stays
// as it is.
std::string decodeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '&') {
      size_t semi = text.find(';', i + 1);
      // The entity name may be at most 11 characters long; a longer one is left as plain text.
      if (semi != std::string_view::npos && semi - i <= 12 && decodeEntity(text.substr(i + 1, semi - i - 1), out)) {
        i = semi + 1;
        continue;
      }
    }
    // An & that starts no known entity is copied as it is.
    out += text[i++];
  }
  return out;
}

class Parser {
public:
  Parser(Machine& m, XmlNode& document, std::string_view text, bool ignoreWhite, Object* proto)
      : m_m(m), m_document(document), m_text(text), m_ignoreWhite(ignoreWhite), m_proto(proto) {}

  int run() {
    // The document sits at the bottom of the stack, so top-level nodes hang under it.
    m_open.push_back(&m_document);
    while (m_pos < m_text.size()) {
      // Each turn takes either one markup construct or one run of text up to the next '<'.
      int status = m_text[m_pos] == '<' ? markup() : text();
      if (status != kOk) return status;
    }
    // Elements still open at the end give an error, but their nodes stay in the tree.
    return m_open.size() > 1 ? kStartWithoutEnd : kOk;
  }

private:
  bool startsWith(std::string_view prefix) const { return m_text.substr(m_pos, prefix.size()) == prefix; }

  // A node made and hung under the innermost open element; nullptr when
  // the heap's budget is spent.
  XmlNode* add(int type, size_t textBytes) {
    // The budget is checked before the node is made; the charge covers its text and one child
    // slot.
    if (m_m.heap().overBudget()) return nullptr;
    XmlNode* node = m_m.heap().make<XmlNode>(m_proto, type);
    m_m.heap().charge(textBytes + sizeof(XmlNode*));
    m_open.back()->insertChild(node, nullptr);
    return node;
  }

  int text() {
    // With no '<' left, find returns npos and min turns that into the end of the text.
    size_t end = std::min(m_text.find('<', m_pos), m_text.size());
    std::string_view raw = m_text.substr(m_pos, end - m_pos);
    m_pos = end;
    // A run is dropped only when it is all whitespace; a run with any other character keeps its
    // spaces.
    if (m_ignoreWhite && allSpace(raw)) return kOk;
    return addText(decodeText(raw));
  }

  int addText(std::string value) {
    XmlNode* node = add(XmlNode::kText, value.size());
    if (!node) return kOutOfMemory;
    node->setValue(Value::string(std::string_view(value)));
    return kOk;
  }

  int markup() {
    // Comments make no node.
    if (startsWith("<!--")) {
      size_t end = m_text.find("-->", m_pos + 4);
      if (end == std::string_view::npos) return kCommentNotTerminated;
      m_pos = end + 3;
      return kOk;
    }
    if (startsWith("<![CDATA[")) {
      size_t end = m_text.find("]]>", m_pos + 9);
      if (end == std::string_view::npos) return kCdataNotTerminated;
      // CDATA content is taken raw, with no entity decoding, so &amp; stays as five characters.
      std::string_view raw = m_text.substr(m_pos + 9, end - m_pos - 9);
      m_pos = end + 3;
      if (m_ignoreWhite && allSpace(raw)) return kOk;
      return addText(std::string(raw));
    }
    if (startsWith("<!")) {
      // A DOCTYPE, with its internal subset in brackets when it has one.
      size_t i = m_pos + 2;
      int brackets = 0;
      // A '>' inside brackets does not end it; <!DOCTYPE a [<!ENTITY b "c">]> ends at its last
      // '>'.
      while (i < m_text.size() && (m_text[i] != '>' || brackets > 0)) {
        if (m_text[i] == '[') ++brackets;
        else if (m_text[i] == ']' && brackets > 0) --brackets;
        ++i;
      }
      if (i >= m_text.size()) return kDoctypeNotTerminated;
      // A later DOCTYPE in the same text replaces an earlier one.
      m_document.document().docTypeDecl = Value::string(m_text.substr(m_pos, i + 1 - m_pos));
      m_pos = i + 1;
      return kOk;
    }
    if (startsWith("<?")) {
      size_t end = m_text.find("?>", m_pos + 2);
      if (end == std::string_view::npos) return kDeclNotTerminated;
      std::string decl(m_text.substr(m_pos, end + 2 - m_pos));
      // Several declarations are kept together, one after another.
      Value& kept = m_document.document().xmlDecl;
      // m_declSeen limits joining to declarations of this parse, so a declaration left from an
      // earlier parse is replaced.
      if (m_declSeen && kept.isString()) decl = std::string(kept.asString().view()) + decl;
      m_declSeen = true;
      kept = Value::string(std::string_view(decl));
      m_pos = end + 2;
      return kOk;
    }
    if (startsWith("</")) return endTag();
    return startTag();
  }

  int endTag() {
    size_t end = m_text.find('>', m_pos + 2);
    if (end == std::string_view::npos) return kMalformedElement;
    std::string_view name = m_text.substr(m_pos + 2, end - m_pos - 2);
    while (!name.empty() && isSpace(name.back())) name.remove_suffix(1);
    m_pos = end + 1;
    // A stack of size one holds only the document: nothing is open to close.
    if (m_open.size() <= 1) return kEndWithoutStart;
    const Value& open = m_open.back()->name();
    if (!open.isString() || open.asString().view() != name) return kEndWithoutStart;
    m_open.pop_back();
    return kOk;
  }

  static bool endsName(char c) { return isSpace(c) || c == '/' || c == '>' || c == '='; }

  int startTag() {
    size_t i = m_pos + 1;
    size_t nameStart = i;
    while (i < m_text.size() && !endsName(m_text[i])) ++i;
    // "<>" and a tag that runs to the end of the text, such as "<a", are malformed.
    if (i == nameStart || i >= m_text.size()) return kMalformedElement;
    std::string_view name = m_text.substr(nameStart, i - nameStart);
    // The element is hung in the tree before its attributes are read, so a malformed tag still
    // leaves it there.
    XmlNode* node = add(XmlNode::kElement, name.size());
    if (!node) return kOutOfMemory;
    node->setName(Value::string(name));
    for (;;) {
      while (i < m_text.size() && isSpace(m_text[i])) ++i;
      if (i >= m_text.size()) return kMalformedElement;
      if (m_text[i] == '>') {
        m_pos = i + 1;
        // Only '>' opens the element for children; "/>" leaves it closed.
        m_open.push_back(node);
        return kOk;
      }
      if (m_text[i] == '/') {
        if (i + 1 >= m_text.size() || m_text[i + 1] != '>') return kMalformedElement;
        m_pos = i + 2;
        return kOk;
      }
      size_t attrStart = i;
      while (i < m_text.size() && !endsName(m_text[i])) ++i;
      std::string_view attrName = m_text.substr(attrStart, i - attrStart);
      while (i < m_text.size() && isSpace(m_text[i])) ++i;
      if (attrName.empty() || i >= m_text.size() || m_text[i] != '=') return kMalformedElement;
      ++i;
      while (i < m_text.size() && isSpace(m_text[i])) ++i;
      if (i >= m_text.size() || (m_text[i] != '"' && m_text[i] != '\'')) return kMalformedElement;
      // The value ends at the next quote of the same kind, so the other kind may appear inside.
      size_t close = m_text.find(m_text[i], i + 1);
      if (close == std::string_view::npos) return kAttributeNotTerminated;
      std::string value = decodeText(m_text.substr(i + 1, close - i - 1));
      i = close + 1;
      m_m.heap().charge(attrName.size() + value.size() + sizeof(Property));
      String atom = m_m.intern(attrName);
      Value text = Value::string(std::string_view(value));
      node->attributes(m_m)->put(m_m.keyOf(atom), atom, text);
      // ids are collected only from SWF version 8 on, into the map the document keeps across
      // parses.
      if (attrName == "id" && m_m.version() >= 8) {
        String id = m_m.intern(text.asString().view());
        m_document.idMap(m_m)->put(m_m.keyOf(id), id, Value::object(node));
      }
    }
  }

  Machine& m_m;
  XmlNode& m_document;
  std::string_view m_text;
  bool m_ignoreWhite;
  Object* m_proto;
  size_t m_pos = 0;
  bool m_declSeen = false;
  std::vector<XmlNode*> m_open;  // the document, then each element not yet closed
};

}  // namespace

int parseXml(Machine& m, XmlNode& document, std::string_view text, bool ignoreWhite, Object* nodeProto) {
  // Clearing first makes the parse replace the document's content rather than add to it.
  document.clearChildren();
  int status = Parser(m, document, text, ignoreWhite, nodeProto).run();
  // What was made before memory ran out is let go, so that the next
  // collection can take it back.
  if (status == kOutOfMemory) document.clearChildren();
  // For any other error, what was parsed before it stays in the tree.
  return status;
}

}  // namespace engine::script::builtins
