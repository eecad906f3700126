#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/Machine.h"
#include "tests/engine/support/TracingHost.h"

using namespace engine::script;
using engine::test::TracingHost;

namespace {

Value parse(Machine& m, std::string_view text) {
  Value arg[] = {Value::string(text)};
  return m.construct(m.get(m.global(), "XML"), arg);
}

std::string show(Machine& m, const Value& v) { return m.toStdString(m.callMethod(v, m.intern("toString"), {})); }

struct ParseCase {
  const char* text;
  int status;
  const char* serialized;  // what toString gives back
};

TEST(XmlClass, ParsesAndSerializesAsFlashDoes) {
  TracingHost host;
  Machine m(host, 8);
  const std::vector<ParseCase> cases = {
      {"<a/>", 0, "<a />"},
      {"<a x=\"1\" y='2'>t</a>", 0, "<a x=\"1\" y=\"2\">t</a>"},
      {"<a>&amp;&lt;&gt;&quot;&apos;&#65;&#x42;</a>", 0, "<a>&amp;&lt;&gt;&quot;&apos;AB</a>"},
      {"A &thing; &&amp; B", 0, "A &amp;thing; &amp;&amp; B"},
      {"<a><!-- gone --><![CDATA[<raw>]]></a>", 0, "<a>&lt;raw&gt;</a>"},
      {"<?xml version=\"1.0\"?><!DOCTYPE d><d/>", 0, "<?xml version=\"1.0\"?><!DOCTYPE d><d />"},
      {"<a><![CDATA[x", -2, "<a />"},
      {"<?xml", -3, ""},
      {"<!DOCTYPE", -4, ""},
      {"<!-- x", -5, ""},
      {"<a", -6, ""},
      {"<a b=c>", -6, "<a />"},
      {"<a b=\"c>", -8, "<a />"},
      {"<a><b>", -9, "<a><b /></a>"},
      {"</a>", -10, ""},
      {"<a></b>", -10, "<a />"},
  };
  for (const ParseCase& c : cases) {
    Value doc = parse(m, c.text);
    EXPECT_EQ(c.status, m.toNumber(m.get(doc, m.intern("status")))) << c.text;
    EXPECT_EQ(c.serialized, show(m, doc)) << c.text;
  }
}

TEST(XmlClass, TreeLinksStayInStepWithEdits) {
  TracingHost host;
  Machine m(host, 8);
  Value doc = parse(m, "<r><a/><b/><c/></r>");
  Value r = m.get(doc, m.intern("firstChild"));
  Value a = m.get(r, m.intern("firstChild"));
  Value c = m.get(r, m.intern("lastChild"));
  Value kids = m.get(r, m.intern("childNodes"));
  EXPECT_EQ(3, m.toNumber(m.get(kids, m.intern("length"))));

  // A child of the node stays where it is when inserted again; taken out
  // first, it goes where asked.
  Value before[] = {c, a};
  m.callMethod(r, m.intern("insertBefore"), before);
  EXPECT_EQ("<r><a /><b /><c /></r>", show(m, r));
  m.callMethod(c, m.intern("removeNode"), {});
  m.callMethod(r, m.intern("insertBefore"), before);
  EXPECT_EQ("<r><c /><a /><b /></r>", show(m, r));
  EXPECT_EQ("<c />,<a />,<b />", show(m, kids));  // the same array, updated
  EXPECT_TRUE(strictEquals(c, m.get(a, m.intern("previousSibling"))));

  Value again[] = {c};
  m.callMethod(r, m.intern("appendChild"), again);
  EXPECT_EQ("<r><c /><a /><b /></r>", show(m, r));

  // What a script pushes onto childNodes lasts until the tree next changes.
  Value extra[] = {Value::string("x")};
  m.callMethod(kids, m.intern("push"), extra);
  EXPECT_EQ("<c />,<a />,<b />,x", show(m, kids));
  Value moved[] = {c};
  m.callMethod(m.get(kids, m.intern("1")), m.intern("appendChild"), moved);
  EXPECT_EQ("<a><c /></a>,<b />", show(m, kids));
  Value back[] = {c, a};
  m.callMethod(r, m.intern("insertBefore"), back);
  EXPECT_EQ("<c />,<a />,<b />", show(m, kids));

  // A node cannot take in what holds it.
  Value self[] = {r};
  m.callMethod(a, m.intern("appendChild"), self);
  EXPECT_TRUE(strictEquals(r, m.get(a, m.intern("parentNode"))));

  Value deep[] = {Value::boolean(true)};
  Value copy = m.callMethod(r, m.intern("cloneNode"), deep);
  m.callMethod(a, m.intern("removeNode"), {});
  EXPECT_EQ("<r><c /><b /></r>", show(m, r));
  EXPECT_EQ("<r><c /><a /><b /></r>", show(m, copy));
  EXPECT_TRUE(m.get(a, m.intern("parentNode")).isNull());
}

TEST(XmlClass, NamespacesResolveThroughAncestors) {
  TracingHost host;
  Machine m(host, 8);
  Value doc = parse(m, "<p:a xmlns:p=\"urn:p\" xmlns=\"urn:d\"><p:b/><c/></p:a>");
  Value a = m.get(doc, m.intern("firstChild"));
  Value b = m.get(a, m.intern("firstChild"));
  EXPECT_EQ("p", m.toStdString(m.get(b, m.intern("prefix"))));
  EXPECT_EQ("b", m.toStdString(m.get(b, m.intern("localName"))));
  EXPECT_EQ("urn:p", m.toStdString(m.get(b, m.intern("namespaceURI"))));
  Value uri[] = {Value::string("urn:d")};
  EXPECT_EQ("", m.toStdString(m.callMethod(b, m.intern("getPrefixForNamespace"), uri)));
  Value prefix[] = {Value::string("q")};
  EXPECT_TRUE(m.callMethod(b, m.intern("getNamespaceForPrefix"), prefix).isNull());

  // Any attribute named xmlns... declares the default namespace unless a
  // colon follows; the first in attribute order wins.
  struct Case {
    const char* text;
    const char* uri;
  };
  for (Case c : {Case{"<a xmlnsfoo='u1' xmlns='u2'/>", "u1"}, Case{"<a xmlns:='u1' xmlns='u2'/>", "u1"},
                 Case{"<a xmlns='u2' xmlnsfoo='u1'/>", "u2"}, Case{"<a xmlns:p='u1'/>", ""}}) {
    Value node = m.get(parse(m, c.text), m.intern("firstChild"));
    EXPECT_EQ(c.uri, m.toStdString(m.get(node, m.intern("namespaceURI")))) << c.text;
  }
}

TEST(XmlClass, IdMapHoldsEachParsedIdAcrossParses) {
  TracingHost host;
  Machine m(host, 8);
  Value doc = parse(m, "<a id='x'><b id='y'/></a>");
  Value map = m.get(doc, m.intern("idMap"));
  Value text[] = {Value::string("<c id='z'/>")};
  m.callMethod(doc, m.intern("parseXML"), text);
  EXPECT_TRUE(strictEquals(map, m.get(doc, m.intern("idMap"))));
  EXPECT_EQ("<b id=\"y\" />", show(m, m.get(map, m.intern("y"))));
  EXPECT_EQ("<c id=\"z\" />", show(m, m.get(map, m.intern("z"))));
  Value made[] = {Value::string("d")};
  Value d = m.callMethod(doc, m.intern("createElement"), made);
  m.set(m.get(d, m.intern("attributes")), m.intern("id"), Value::string("w"));
  Value child[] = {d};
  m.callMethod(doc, m.intern("appendChild"), child);
  EXPECT_TRUE(m.get(map, m.intern("w")).isUndefined());
}

// A hostile movie's deep nesting: parsing, serializing and cloning walk
// with stacks of their own, so depth costs heap, not native stack.
TEST(XmlClass, DeepNestingNeitherRecursesNorEscapesTheBudget) {
  TracingHost host;
  Machine m(host, 8);
  std::string deep;
  const int depth = 200000;
  for (int i = 0; i < depth; ++i) deep += "<a>";
  for (int i = 0; i < depth; ++i) deep += "</a>";
  Value doc = parse(m, deep);
  EXPECT_EQ(0, m.toNumber(m.get(doc, m.intern("status"))));
  EXPECT_EQ(deep.size() - 2, show(m, doc).size());  // the innermost <a></a> is written <a />

  // With a small budget the same text gives status -7 and keeps nothing.
  m.heap().setBudget(m.heap().bytes() + 100000);
  Value small = parse(m, deep);
  EXPECT_EQ(-7, m.toNumber(m.get(small, m.intern("status"))));
  EXPECT_TRUE(m.get(small, m.intern("firstChild")).isNull());
}

}  // namespace
