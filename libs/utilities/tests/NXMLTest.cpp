#include "libs/utilities/NXML.h"
#include "libs/utilities/NDataContainerArray.h"
#include "libs/utilities/NErrorHandler.h"
#include "libs/utilities/NException.h"

#include <gtest/gtest.h>

#include <Poco/DOM/Element.h>
#include <Poco/SAX/SAXException.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

NXML Parse(const std::string& text)
{
    NXML xml;
    EXPECT_TRUE(xml.FromString(text)) << text;
    return xml;
}

std::string ValueAt(const NXML& xml, const std::string& key)
{
    NXML scratch;
    if (!xml.GetNode(key, &scratch, -1))
        return "<none>";
    return scratch.GetRootName() + "=" + scratch.GetRootValue();
}

// Counts what reaches the error handler.
class CountingHandler : public NErrorHandler
{
public:
    using NErrorHandler::OnException;
    void OnException(const NException& e) override
    {
        ++count;
        last = e.GetMessage();
    }
    int count = 0;
    std::string last;
};

std::string TempDir(const std::string& name)
{
    const fs::path dir = fs::temp_directory_path() / ("nxml-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// Attributes whose names differ only in letter case are one attribute to every lookup,
// which reads the first; the writer orders attributes by name, so the first alone is
// kept and a saved document reads back the value it read.
TEST(NXML, AttributesDifferingOnlyInCaseKeepTheFirst)
{
    const struct
    {
        const char* text;
        const char* value; // of "LongName"
        size_t attributes;
    } cases[] = {
        {"<Ink LongName=\"\" LoNgName=\"B\"/>", "", 1},
        {"<Ink LONGNAME=\"A\" Id=\"1\" longname=\"B\" LongName=\"C\"/>", "A", 2},
        {"<Set><Ink b=\"1\" B=\"2\" a=\"3\"/></Set>", nullptr, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        NXML xml = Parse(c.text);
        NXML saved = Parse(xml.ToString(0));
        for (const NXML* doc : {&xml, &saved}) {
            if (c.value) {
                std::string value;
                ASSERT_TRUE(doc->GetRootAttribute("LongName", &value));
                EXPECT_EQ(value, c.value);
                EXPECT_EQ(doc->GetRootAttributes()->size(), c.attributes);
            } else {
                NAttributeList attributes;
                ASSERT_TRUE(doc->GetAttributes("Set.Ink", &attributes));
                ASSERT_EQ(attributes.size(), c.attributes);
                std::string b;
                for (const auto& [name, value] : attributes)
                    if (name == "b" || name == "B")
                        b = value;
                EXPECT_EQ(b, "1");
            }
        }
    }
}

} // namespace

TEST(NXML, KeyGrammar)
{
    const NXML xml = Parse("<Settings><Window><Width>3</Width></Window><Item>first</Item><item>second</item>"
                           "<Deep><Settings>inner</Settings></Deep></Settings>");
    struct Case
    {
        const char* key;
        const char* expected;
    } cases[] = {
        {"Settings.Window.Width", "Width=3"},
        {"Settings..Window.Width", "Width=3"},
        {" settings . WINDOW . width ", "Width=3"},
        {".Settings.Window.Width.", "Width=3"},
        {"Settings.ITEM", "Item=first"},            // first of two same-named children
        {"Settings.Missing.Settings", "Settings="}, // a miss restarts at the document
        {"Settings.Missing.Window", "<none>"},
        {"Window.Width", "<none>"},   // the first name must be the root
        {"Settings.Width", "<none>"}, // only direct children match
        {"Settings.Deep.Settings", "Settings=inner"},
        {"", "<none>"},
        {"...", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueAt(xml, c.key), c.expected) << "key '" << c.key << "'";
    EXPECT_EQ(ValueAt(NXML(), "Settings"), "<none>");
}

TEST(NXML, SetValueReplacesTheElementKeepingAttributes)
{
    NXML xml = Parse("<Root><WINDOW a=\"1\" b=\"2\"><Child/>text</WINDOW></Root>");
    EXPECT_TRUE(xml.SetValue("Root.Window", std::string("5")));
    EXPECT_EQ(xml.ToString(0), "<Root><Window a=\"1\" b=\"2\">5</Window></Root>");
    EXPECT_FALSE(xml.SetValue("Root.A.B", std::string("x")));
    EXPECT_EQ(xml.CountElements(), 2u);
    EXPECT_TRUE(xml.SetValue("Root.New", "abc"));
    EXPECT_TRUE(xml.SetValueCDATA("Root.Data", "<raw>"));
    EXPECT_EQ(xml.ToString(0),
              "<Root><Window a=\"1\" b=\"2\">5</Window><New>abc</New><Data><![CDATA[<raw>]]></Data></Root>");
    // An NString value is converted to the container's UTF-8.
    EXPECT_TRUE(xml.SetValue("Root.New", NString(std::string("caf\xE9"), NString::kEncodingLatin1)));
    EXPECT_EQ(ValueAt(xml, "Root.New"), "New=caf\xC3\xA9");
}

TEST(NXML, NodesChildrenAndAttributes)
{
    NXML xml = Parse("<Root TYPE=\"a\"><A type=\"a\" x=\"1\"/><B type=\"A\"/><C kind=\"b\"/><D/></Root>");
    NXML out = Parse("<Keep/>");
    EXPECT_TRUE(xml.GetNode("Root", &out, 1));
    EXPECT_EQ(out.GetRootName(), "B");
    NXML untouched = Parse("<Keep/>");
    EXPECT_FALSE(xml.GetNode("Root", &untouched, 4)); // one past the last child
    EXPECT_EQ(untouched.GetRootName(), "Keep");

    NDataContainerArray children;
    EXPECT_TRUE(xml.GetChildren("Root", &children));
    EXPECT_EQ(children.GetCount(), 4u);
    NDataContainerArray filtered;
    EXPECT_TRUE(xml.GetChildrenWithAttributes("Root", &filtered, {{"TYPE", "a"}, {"kind", "b"}}));
    ASSERT_EQ(filtered.GetCount(), 2u);
    EXPECT_EQ(filtered.GetAt(0)->GetRootName(), "A");
    EXPECT_EQ(filtered.GetAt(1)->GetRootName(), "C");
    NDataContainerArray none;
    EXPECT_FALSE(xml.GetChildren("Root.D", &none));

    NAttributeList attributes;
    EXPECT_TRUE(xml.GetAttributes("Root.A", &attributes));
    EXPECT_TRUE(xml.GetAttributes("Root.A", &attributes));
    EXPECT_EQ(attributes.size(), 4u); // appended twice
    EXPECT_TRUE(xml.SetAttributes("Root.A", {{"X", "9"}, {"new", "n"}}));
    // X matched x ignoring case and kept its spelling; new was added.
    NAttributeList after;
    xml.GetAttributes("Root.A", &after);
    EXPECT_EQ(after.size(), 3u);
    EXPECT_NE(std::find(after.begin(), after.end(), std::make_pair(std::string("x"), std::string("9"))),
              after.end());
    EXPECT_NE(std::find(after.begin(), after.end(), std::make_pair(std::string("new"), std::string("n"))),
              after.end());
    EXPECT_FALSE(xml.SetAttributes("Root.A", {}));
    std::string value;
    EXPECT_TRUE(xml.GetRootAttribute("type", &value));
    EXPECT_EQ(value, "a");
    EXPECT_FALSE(xml.GetRootAttribute("none", &value));
    EXPECT_EQ(value, "");

    // Arrays copy deeply.
    NDataContainerArray copy(children);
    children.Clear();
    EXPECT_EQ(copy.GetCount(), 4u);
    EXPECT_EQ(copy.GetAt(3)->GetRootName(), "D");
    NXML target = Parse("<T/>");
    EXPECT_TRUE(target.AppendChildren("T", copy));
    EXPECT_EQ(target.ToString(0), "<T><A type=\"a\" x=\"1\"/><B type=\"A\"/><C kind=\"b\"/><D/></T>");
}

TEST(NXML, PutAndRemove)
{
    NXML xml = Parse("<Root><A>1</A><Item/><item/><B/></Root>");
    const NXML part = Parse("<Z>z</Z>");
    EXPECT_TRUE(xml.PutNode("Root.A", part));   // replaced in place, keeps its own name
    EXPECT_TRUE(xml.PutNode("Root.New", part)); // appended to the parent
    EXPECT_FALSE(xml.PutNode("Root.X.Y", part));
    EXPECT_EQ(xml.ToString(0), "<Root><Z>z</Z><Item/><item/><B/><Z>z</Z></Root>");
    EXPECT_TRUE(xml.RemoveChildren("Root", {"item"}));
    EXPECT_EQ(xml.ToString(0), "<Root><Z>z</Z><Item/><B/><Z>z</Z></Root>");
    EXPECT_TRUE(xml.RemoveChildren("Root", {"Z"}));
    EXPECT_FALSE(xml.RemoveChildren("Root", {}));
    EXPECT_FALSE(xml.RemoveNode("Root", -1)); // the root stays
    EXPECT_TRUE(xml.RemoveNode("Root", 1));
    EXPECT_EQ(xml.ToString(0), "<Root><Item/></Root>");
    EXPECT_FALSE(xml.RemoveNode("Root", 5));
}

TEST(NXML, DocumentLifecycle)
{
    NXML xml;
    EXPECT_TRUE(xml.IsEmpty());
    EXPECT_EQ(xml.ToString(0), "");
    EXPECT_THROW(xml.GetRootName(), Poco::XML::SAXException);
    EXPECT_FALSE(xml.FromString("<a><b></a>"));
    EXPECT_THROW(
        {
            std::istringstream bad("<a><b></a>");
            xml.LoadStream(bad);
        },
        JovSAXParseException);
    EXPECT_EQ(xml.GetRootAttributes(), nullptr); // no half-built document is left
    EXPECT_EQ(xml.CreateDocument("Fresh"), 0);
    EXPECT_TRUE(xml.IsEmpty());
    NXML other;
    xml.CopyFrom(other); // nothing to copy: unchanged
    EXPECT_EQ(xml.GetRootName(), "Fresh");
    const NXML copy(Parse("<X a=\"1\"/>"));
    EXPECT_FALSE(copy.IsEmpty());
    EXPECT_EQ(ValueAt(copy, "X"), "X=");

    NBaseObject* made = NClassInfo::CreateObject(NXML::GetThisClass());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(NXML::GetThisClass()));
    delete made;

    std::string escaped;
    EscapeXMLText("a<b & 'c'", escaped);
    EXPECT_EQ(escaped, "a&lt;b &amp; &apos;c&apos;");
}

TEST(NXML, SavedFileBytesAndLineEnds)
{
    const std::string dir = TempDir("save");
    NXML xml = Parse("<Settings><Width>3</Width></Settings>");
    ASSERT_TRUE(xml.SaveFile(dir + "/s.xml"));
    std::ifstream in(dir + "/s.xml", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(
        bytes,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Settings>\r\n\t<Width>3</Width>\r\n</Settings>\r\n");
    EXPECT_EQ(xml.ToString(0), "<Settings><Width>3</Width></Settings>");

    NXML back;
    EXPECT_TRUE(back.LoadFile(dir + "/s.xml", true));
    EXPECT_EQ(ValueAt(back, "Settings.Width"), "Width=3");
    {
        std::ofstream lf(dir + "/lf.xml");
        lf << "<Settings>\n\t<Width>3</Width>\n</Settings>\n";
    }
    NXML fromLf;
    EXPECT_TRUE(fromLf.LoadFile(dir + "/lf.xml", true));
    EXPECT_EQ(fromLf.ToString(0), back.ToString(0));

    // A failed save keeps the old file.
    EXPECT_THROW(xml.SaveFile(dir + "/missing/s.xml"), JovPathNotFoundException);
    fs::remove_all(dir);
}

TEST(NXML, ReadIndentationIsDroppedAndLeafValuesKept)
{
    const std::string dir = TempDir("indent");
    // Saved, read and saved again: the file stays the same, however it was indented.
    NXML first = Parse("<Set>\n    <Item Name=\"a\">\n        <Blank> </Blank>\n        <Text>  x  </Text>\n"
                       "    </Item>\n    <Empty/>\n</Set>\n");
    EXPECT_EQ(first.ToString(0),
              "<Set><Item Name=\"a\"><Blank> </Blank><Text>  x  </Text></Item><Empty/></Set>");
    ASSERT_TRUE(first.SaveFile(dir + "/a.xml"));
    NXML second;
    ASSERT_TRUE(second.LoadFile(dir + "/a.xml", true));
    ASSERT_TRUE(second.SaveFile(dir + "/b.xml"));
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    EXPECT_EQ(bytes(dir + "/a.xml"), bytes(dir + "/b.xml"));
    EXPECT_EQ(ValueAt(second, "Set.Item.Blank"), "Blank= ") << "a leaf's blank value is its value";
    EXPECT_EQ(ValueAt(second, "Set.Item.Text"), "Text=  x  ");
    fs::remove_all(dir);
}

TEST(NXML, LoadFileErrorsReachTheHandlerOnlyWhenNotQuiet)
{
    const std::string dir = TempDir("load");
    CountingHandler handler;
    NErrorHandler* previous = NErrorHandler::Set(&handler);
    NXML xml = Parse("<Kept/>");
    EXPECT_FALSE(xml.LoadFile(dir + "/", false));
    EXPECT_EQ(handler.last, dir + "/ is not a file");
    EXPECT_FALSE(xml.LoadFile(dir + "/none.xml", false));
    EXPECT_EQ(handler.last, "File " + dir + "/none.xml not found");
    EXPECT_EQ(handler.count, 2);
    EXPECT_FALSE(xml.LoadFile(dir + "/none.xml", true));
    EXPECT_EQ(handler.count, 2);
    EXPECT_EQ(xml.GetRootName(), "Kept"); // refused before parsing: unchanged
    NErrorHandler::Set(previous);
    fs::remove_all(dir);
}

// A document's name table holds every distinct element and attribute name; it
// must take as many as the file or the edits bring, and the names must stay
// the ones written, wherever they sit.
TEST(NXML, DocumentsOfManyDistinctNames)
{
    struct Case
    {
        const char* what;
        int keys;
        int depth;     // keys nested under this many levels of their own names
        bool indented; // one key a line, as the project's saves write them
    };
    const Case cases[] = {{"flat file of 1,100 keys", 1100, 0, false},
                          {"flat file of 100,000 keys", 100000, 0, false},
                          {"indented file of 100,000 keys", 100000, 0, true},
                          {"nested keys", 3000, 2, false},
                          {"indented nested keys", 3000, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The text as it loads, and the same text as the file holds it.
        std::string text = "<Settings>";
        std::string file = "<Settings>";
        for (int i = 0; i < c.keys; ++i) {
            const std::string n = std::to_string(i);
            std::string open, close, fileOpen, fileClose;
            for (int d = 0; d < c.depth; ++d) {
                const std::string margin = "\n" + std::string(size_t(2 * (d + 1)), ' ');
                open += "<L" + std::to_string(d) + "_" + n + ">";
                close = "</L" + std::to_string(d) + "_" + n + ">" + close;
                fileOpen += margin + "<L" + std::to_string(d) + "_" + n + ">";
                fileClose = margin + "</L" + std::to_string(d) + "_" + n + ">" + fileClose;
            }
            const std::string key = "<Key" + n + " a" + n + "=\"" + n + "\">" + n + "</Key" + n + ">";
            text += open + key + close;
            file += fileOpen + "\n" + std::string(size_t(2 * (c.depth + 1)), ' ') + key + fileClose;
        }
        text += "</Settings>";
        file += "\n</Settings>\n";
        NXML xml;
        ASSERT_TRUE(xml.FromString(c.indented ? file : text));
        EXPECT_EQ(xml.ToString(0), text);
        for (int i : {0, c.keys / 2, c.keys - 1}) {
            const std::string n = std::to_string(i);
            std::string key = "Settings.";
            for (int d = 0; d < c.depth; ++d)
                key += "L" + std::to_string(d) + "_" + n + ".";
            EXPECT_EQ(ValueAt(xml, key + "Key" + n), "Key" + n + "=" + n);
            std::string attribute;
            NAttributeList attributes;
            ASSERT_TRUE(xml.GetAttributes(key + "Key" + n, &attributes));
            EXPECT_EQ(attributes, (NAttributeList{{"a" + n, n}}));
        }
        // An edit that brings new names after loading still finds room.
        EXPECT_TRUE(xml.SetValue("Settings.Added", "x"));
        EXPECT_EQ(ValueAt(xml, "Settings.Added"), "Added=x");
    }
}

TEST(NXML, EditsBeyondTheFirstNameTable)
{
    // Keys, attributes, put and appended nodes with new names, each past the
    // room a new document starts with; the document keeps everything before.
    NXML xml;
    ASSERT_EQ(xml.CreateDocument("Root"), 0);
    ASSERT_TRUE(xml.FromString("<!-- kept --><Root><Head/></Root>"));
    std::string expected = "<!-- kept --><Root><Head";
    NAttributeList attributes;
    for (int i = 0; i < 300; ++i)
        attributes.emplace_back("h" + std::to_string(i), std::to_string(i));
    ASSERT_TRUE(xml.SetAttributes("Root.Head", attributes));
    NAttributeList written = attributes; // written in name order
    written.sort();
    for (const auto& [name, value] : written)
        expected += " " + name + "=\"" + value + "\"";
    expected += "/>";
    for (int i = 0; i < 1500; ++i) {
        const std::string n = std::to_string(i);
        ASSERT_TRUE(xml.SetValue("Root.Key" + n, n)) << i;
        expected += "<Key" + n + ">" + n + "</Key" + n + ">";
    }
    NXML part;
    ASSERT_EQ(part.CreateDocument("Part"), 0);
    for (int i = 0; i < 1200; ++i)
        ASSERT_TRUE(part.SetValue("Part.P" + std::to_string(i), "p"));
    std::string partText = "<Part>";
    for (int i = 0; i < 1200; ++i)
        partText += "<P" + std::to_string(i) + ">p</P" + std::to_string(i) + ">";
    partText += "</Part>";
    ASSERT_EQ(part.ToString(0), partText);
    ASSERT_TRUE(xml.PutNode("Root.Key7", part));
    expected.replace(expected.find("<Key7>7</Key7>"), 14, partText);
    NDataContainerArray array;
    NXML more;
    ASSERT_TRUE(more.FromString("<M><Q/></M>"));
    ASSERT_TRUE(xml.GetNode("Root.Key0", &more, -1));
    array.Append(new NXML(more));
    ASSERT_TRUE(xml.AppendChildren("Root", array));
    expected += "<Key0>0</Key0></Root>";
    const std::string text = xml.ToString(0);
    const auto differ = std::mismatch(text.begin(), text.end(), expected.begin(), expected.end());
    EXPECT_TRUE(text == expected) << "first difference at " << (differ.first - text.begin()) << ": "
                                  << text.substr(differ.first - text.begin(), 40);
    // The copies taken before the table grew still read.
    EXPECT_EQ(more.ToString(0), "<Key0>0</Key0>");
    NXML element;
    ASSERT_TRUE(xml.FromString("<R/>"));
    ASSERT_NE(xml.AddElement("E", &attributes, nullptr), nullptr);
    EXPECT_EQ(xml.CountElements(), 2u);
}

// A document type's default attributes bring names the text itself does not
// show; such a document loads all the same, with the defaults in place.
TEST(NXML, NamesBroughtByTheDocumentType)
{
    // 1,020 defaults and the root fill the largest table such a short text
    // gets; one more is refused as it always was.
    for (int defaults : {3, 40, 1020, 1021}) {
        SCOPED_TRACE(defaults);
        std::string text = "<!DOCTYPE R [<!ATTLIST R";
        for (int i = 0; i < defaults; ++i)
            text += " d" + std::to_string(i) + " CDATA \"" + std::to_string(i) + "\"";
        text += ">]><R/>";
        NXML xml;
        const bool loaded = xml.FromString(text);
        ASSERT_EQ(loaded, defaults <= 1020);
        if (!loaded)
            continue;
        std::string value;
        EXPECT_TRUE(xml.GetRootAttribute("d" + std::to_string(defaults - 1), &value));
        EXPECT_EQ(value, std::to_string(defaults - 1));
        EXPECT_TRUE(xml.SetValue("R.Added", "x"));
        EXPECT_EQ(ValueAt(xml, "R.Added"), "Added=x");
    }
}

// A node copied into a container of its own reads and writes as the same
// node printed and read back did: values with blanks, CDATA, comments,
// attributes, nesting and mixed content. A carriage return written as a
// character reference stays one (reading the printed text turned it into a
// line feed).
TEST(NXML, NodeCopiedIntoAContainer)
{
    struct Case
    {
        const char* source;
        const char* key;
        const char* written;
        const char* value;
    };
    const Case cases[] = {
        {"<R><A x=\" a  b \" y=\"&lt;&amp;&quot;&gt;\"/></R>", "R.A",
         "<A x=\" a  b \" y=\"&lt;&amp;&quot;&gt;\"/>", ""},
        {"<R><V>  two  words  </V></R>", "R.V", "<V>  two  words  </V>", "  two  words  "},
        {"<R><B>   </B></R>", "R.B", "<B>   </B>", "   "},
        {"<R><C><![CDATA[ <raw> & ]]></C></R>", "R.C", "<C><![CDATA[ <raw> & ]]></C>", " <raw> & "},
        {"<R><N a=\"1\"><!-- note --><K>1</K><L b=\"2\"><M/></L><?pi data?></N></R>", "R.N",
         "<N a=\"1\"><!-- note --><K>1</K><L b=\"2\"><M/></L><?pi data?></N>", ""},
        {"<R><T>a&#9;b&#10;c</T></R>", "R.T", "<T>a\tb\nc</T>", "a\tb\nc"},
        {"<R><X>head<Y/>tail</X></R>", "R.X", "<X>head<Y/>tail</X>", "head"},
        {"<R><T>a&#13;b</T></R>", "R.T", "<T>a&#13;b</T>", "a\rb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const NXML source = Parse(c.source);
        const std::string before = source.ToString(0);
        NXML target = Parse("<Old><Kept/></Old>");
        NXML::CopyNodeInto(source.FindNode(c.key), target);
        EXPECT_EQ(target.ToString(0), c.written);
        EXPECT_EQ(target.GetRootValue(), c.value);
        // The copy is a document of its own: editing it leaves the source alone.
        EXPECT_TRUE(target.SetAttribute(target.GetRootName(), "New", "1"));
        EXPECT_EQ(source.ToString(0), before);
    }
    // Text added in pieces reads as one value; blanks added between child
    // elements are dropped like the indentation of a file.
    NXML built = Parse("<R><P/><Q><K/></Q></R>");
    ASSERT_TRUE(built.AddText("one ", built.FindNode("R.P")));
    ASSERT_TRUE(built.AddText("two", built.FindNode("R.P")));
    ASSERT_TRUE(built.AddText("  ", built.FindNode("R.Q")));
    NXML copy;
    NXML::CopyNodeInto(built.FindNode("R.P"), copy);
    EXPECT_EQ(copy.GetRootValue(), "one two");
    NXML::CopyNodeInto(built.FindNode("R.Q"), copy);
    EXPECT_EQ(copy.ToString(0), "<Q><K/></Q>");
    EXPECT_THROW(NXML::CopyNodeInto(nullptr, copy), JovSAXParseException);
}

TEST(NXML, CarriageReturnsInTextAndAttributesReadBack)
{
    // XML reads a CR, alone or before LF, as a line feed: the writer must keep the value.
    const std::string dir = TempDir("cr");
    const std::string values[] = {"a\rb", "line\r\nnext", "\r", "end\r\n\r", "no cr\nat all"};
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        NXML xml = Parse("<Set/>");
        ASSERT_TRUE(xml.SetValue("Set.Text", value));
        ASSERT_TRUE(xml.SetAttribute("Set.Text", "Note", value));
        ASSERT_TRUE(xml.SaveFile(dir + "/cr.xml"));
        NXML back;
        ASSERT_TRUE(back.LoadFile(dir + "/cr.xml", true));
        EXPECT_EQ(ValueAt(back, "Set.Text"), "Text=" + value);
        NAttributeList attributes;
        ASSERT_TRUE(back.GetAttributes("Set.Text", &attributes));
        ASSERT_EQ(attributes.size(), 1u);
        EXPECT_EQ(attributes.front().second, value);
        NXML fromText;
        ASSERT_TRUE(fromText.FromString(xml.ToString(NDataContainer::kPrettyPrint)));
        EXPECT_EQ(ValueAt(fromText, "Set.Text"), "Text=" + value);
    }
    fs::remove_all(dir);
}
