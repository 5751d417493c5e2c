#include "libs/utilities/NXML.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NDataContainerArray.h"
#include "libs/utilities/NErrorHandler.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NPath.h"
#include "platform/base/Utf.h"

#include <Poco/DOM/Attr.h>
#include <Poco/DOM/CDATASection.h>
#include <Poco/DOM/DOMException.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/DOMWriter.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/NamedNodeMap.h>
#include <Poco/DOM/NodeFilter.h>
#include <Poco/DOM/NodeIterator.h>
#include <Poco/DOM/Text.h>
#include <Poco/Exception.h>
#include <Poco/SAX/InputSource.h>
#include <Poco/SAX/SAXException.h>
#include <Poco/StringTokenizer.h>
#include <Poco/XML/NamePool.h>
#include <Poco/XML/XMLWriter.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <unordered_set>
#include <vector>

using Poco::AutoPtr;
using Poco::XML::Document;
using Poco::XML::Element;
using Poco::XML::NamePool;
using Poco::XML::Node;

N_IMPLEMENT_DYNCREATE(NXML, NBaseObject)

namespace {

// POCO's name pool is a fixed table that refuses a name once it is full, so a
// document gets a pool with room for its names and grows it when an edit
// brings more. Pools are sized from what the document holds: a record of a
// few names must not pay for a table of a thousand (every table entry is
// built and freed with the document, which made small records costly).
constexpr unsigned long kSmallestPool = 31;
// The size every loaded text was once given at least; a text whose names do
// not fit the pool sized from its count gets at least this on the second try,
// so nothing that loaded before is refused now.
constexpr unsigned long kSecondTryPool = 1021;
// Every element name occurrence in a text starts with '<' and every attribute
// has '=', so their count bounds the distinct names; a first try with a
// modest pool spares a large settings file of few names the full table.
constexpr unsigned long kFirstTryNames = 2048;

unsigned long PoolSizeFor(unsigned long names)
{
    // Linear probing stays short at half load; odd sizes spread the hash.
    return std::max(kSmallestPool, 2 * names + 1);
}

unsigned long NameBound(const std::string& text)
{
    return static_cast<unsigned long>(std::count(text.begin(), text.end(), '<') +
                                      std::count(text.begin(), text.end(), '='));
}

bool IsBlank(const Poco::XML::XMLString& text)
{
    return text.find_first_not_of(" \t\r\n") == Poco::XML::XMLString::npos;
}

// The DOM refuses to create an element whose name is not an XML name; POCO's DOM
// takes any text, and a document holding such an element is saved as a file that
// no load accepts (with every other value in it). ASCII names are checked here;
// any other name must read back through the parser itself.
bool IsLoadableName(const std::string& name)
{
    if (name.empty())
        return false;
    bool ascii = true;
    for (size_t i = 0; i < name.size() && ascii; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80 || c == ':') {
            ascii = false; // a prefix must be bound to read back: the parser decides
            continue;
        }
        const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool later = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!start && (i == 0 || !later))
            return false;
    }
    if (ascii)
        return true;
    try {
        Poco::XML::DOMParser parser;
        const std::string text = "<" + name + "/>";
        AutoPtr<Document> document = parser.parseMemory(text.data(), text.size());
        const Element* root = document->documentElement();
        return root != nullptr && root->nodeName() == name;
    } catch (...) { // a probe: a name the parser refuses is the answer
        return false;
    }
}

// Text XML can carry: no control character but tab, line feed and carriage return
// (the writer refuses them, so no save of the document would succeed), and not the
// non-characters U+FFFE and U+FFFF (written as they are, the parser refuses them).
bool IsWritableText(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
        if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE)
            return false;
    }
    return true;
}

Element* CreateElementNamed(Document& document, const std::string& name)
{
    if (!IsLoadableName(name))
        throw Poco::XML::DOMException(Poco::XML::DOMException::INVALID_CHARACTER_ERR);
    return document.createElement(name);
}

// Drops the whitespace-only text between the child elements of an element: the
// indentation of the file that was read. The writer indents on its own, so kept
// indentation would grow on every load and save. A leaf element's text, blank or not,
// is its value and stays.
//
// POCO's DOM finds a child it removes or inserts before by walking the sibling list
// from its start, except the first child; removing each blank in place costs a walk
// per blank, quadratic in an indented settings file's keys. So the children of an
// element holding blanks are all taken off from the front and the kept ones put back
// from the last, each before the current first: one pass over the list.
void DropIndentation(Node* root)
{
    std::vector<Node*> pending{root};
    std::vector<AutoPtr<Node>> kept;
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        bool hasElements = false;
        bool hasBlanks = false;
        for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling())
            if (child->nodeType() == Node::ELEMENT_NODE) {
                hasElements = true;
                pending.push_back(child);
            } else if (child->nodeType() == Node::TEXT_NODE && IsBlank(child->nodeValue())) {
                hasBlanks = true;
            }
        if (!hasElements || !hasBlanks)
            continue;
        kept.clear();
        while (Node* child = node->firstChild()) {
            // Held here: the removal hands the node to the document's release pool.
            AutoPtr<Node> held(child, true);
            node->removeChild(child);
            if (child->nodeType() != Node::TEXT_NODE || !IsBlank(child->nodeValue()))
                kept.push_back(held);
        }
        for (auto it = kept.rbegin(); it != kept.rend(); ++it)
            node->insertBefore(*it, node->firstChild());
    }
}

// Joins text that follows text into one node, as a parser reads it.
void JoinAdjacentText(Node* root)
{
    std::vector<Node*> pending{root};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
            if (child->nodeType() == Node::ELEMENT_NODE) {
                pending.push_back(child);
                continue;
            }
            if (child->nodeType() != Node::TEXT_NODE)
                continue;
            for (Node* next = child->nextSibling(); next != nullptr && next->nodeType() == Node::TEXT_NODE;
                 next = child->nextSibling()) {
                static_cast<Poco::XML::Text*>(child)->appendData(next->nodeValue());
                node->removeChild(next);
            }
        }
    }
}

// Of an element's attributes whose names differ only in the case of ASCII letters,
// every lookup reads the first (in document order), while the writer orders attributes
// by name and can put a later one first: a document saved and read again would then
// read another value. Only the first of them is kept, so that what a document read is
// what it saves.
void DropCaseTwinAttributes(Node* root)
{
    std::vector<Node*> pending{root};
    std::unordered_set<std::string> seen;
    std::vector<std::string> twins;
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling())
            if (child->nodeType() == Node::ELEMENT_NODE)
                pending.push_back(child);
        if (node->nodeType() != Node::ELEMENT_NODE || !node->hasAttributes())
            continue;
        auto* element = static_cast<Element*>(node);
        seen.clear();
        twins.clear();
        Poco::XML::NamedNodeMap* map = element->attributes();
        for (const Node* attribute = map->item(0); attribute != nullptr;
             attribute = attribute->nextSibling()) {
            std::string folded = attribute->nodeName();
            for (char& c : folded)
                if (c >= 'A' && c <= 'Z')
                    c = char(c - 'A' + 'a');
            if (!seen.insert(std::move(folded)).second)
                twins.push_back(attribute->nodeName());
        }
        map->release();
        for (const std::string& name : twins)
            element->removeAttribute(name);
    }
}

// No one listens to the DOM's mutation events of these documents, and POCO
// builds one event per node of every subtree inserted or removed unless they
// are suspended: a document copy or an edit pays for them for nothing.
AutoPtr<Document> NewDocument(NamePool* pool)
{
    AutoPtr<Document> document = new Document(pool);
    document->suspendEvents();
    return document;
}

AutoPtr<Document> ParseWithPool(const std::string& text, unsigned long poolSize)
{
    AutoPtr<NamePool> pool = new NamePool(poolSize);
    Poco::XML::DOMParser parser(pool);
    AutoPtr<Document> document = parser.parseMemory(text.data(), text.size());
    document->suspendEvents();
    DropIndentation(document);
    DropCaseTwinAttributes(document);
    return document;
}

AutoPtr<Document> ParseSized(std::istream& stream, unsigned long* poolSize)
{
    const std::string text(std::istreambuf_iterator<char>(stream), {});
    const unsigned long bound = NameBound(text);
    *poolSize = PoolSizeFor(std::min(bound, kFirstTryNames));
    // The bound misses names a document type declaration brings (its default
    // attributes); those documents get the larger second try.
    const unsigned long last = std::max(kSecondTryPool, 2 * bound + 1);
    try {
        return ParseWithPool(text, *poolSize);
    } catch (const Poco::PoolOverflowException&) {
        if (*poolSize >= last)
            throw;
    }
    *poolSize = last;
    return ParseWithPool(text, *poolSize);
}

// The positions of a node among its siblings from the document down, which
// find the same node in a copy of the document.
std::vector<size_t> PathOf(const Node* node)
{
    std::vector<size_t> path;
    for (; node != nullptr && node->parentNode() != nullptr; node = node->parentNode()) {
        size_t index = 0;
        for (const Node* n = node->previousSibling(); n != nullptr; n = n->previousSibling())
            ++index;
        path.push_back(index);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

Node* FollowPath(Node* node, const std::vector<size_t>& path)
{
    for (size_t index : path) {
        node = node->firstChild();
        for (size_t i = 0; node != nullptr && i < index; ++i)
            node = node->nextSibling();
        if (node == nullptr)
            return nullptr;
    }
    return node;
}

bool SameNameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::vector<std::string> Tokens(const std::string& key)
{
    const Poco::StringTokenizer tokens(key, ".", Poco::StringTokenizer::TOK_TRIM);
    return std::vector<std::string>(tokens.begin(), tokens.end());
}

bool IsKeyBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Calls visit with each name of a dotted key, trimmed of blanks as Tokens
// trims them, skipping the empty ones; nothing is copied (a key lookup is the
// most frequent call of the records).
template <class Visit> void ForEachKeyName(std::string_view key, Visit visit)
{
    for (size_t start = 0;;) {
        const size_t dot = key.find('.', start);
        std::string_view name = key.substr(start, dot == std::string_view::npos ? dot : dot - start);
        while (!name.empty() && IsKeyBlank(name.front()))
            name.remove_prefix(1);
        while (!name.empty() && IsKeyBlank(name.back()))
            name.remove_suffix(1);
        if (!name.empty())
            visit(name);
        if (dot == std::string_view::npos)
            return;
        start = dot + 1;
    }
}

// The key's names as written between the dots, the empty ones kept.
std::string LastToken(const std::vector<std::string>& tokens)
{
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it)
        if (!it->empty())
            return *it;
    return std::string();
}

Element* FirstChildElement(const Node* node)
{
    for (Node* child = node != nullptr ? node->firstChild() : nullptr; child != nullptr;
         child = child->nextSibling())
        if (child->nodeType() == Node::ELEMENT_NODE)
            return static_cast<Element*>(child);
    return nullptr;
}

Element* NextSiblingElement(const Node* node)
{
    for (Node* sibling = node->nextSibling(); sibling != nullptr; sibling = sibling->nextSibling())
        if (sibling->nodeType() == Node::ELEMENT_NODE)
            return static_cast<Element*>(sibling);
    return nullptr;
}

Element* NthChildElement(const Node* node, int32_t n)
{
    Element* child = FirstChildElement(node);
    for (int32_t i = 0; child != nullptr && i < n; ++i)
        child = NextSiblingElement(child);
    return child;
}

// Every name, value and text of the tree is UTF-8. The writer reads its text as UTF-8
// and, at the first bytes that are not, stops writing without an error.
bool AllUtf8(const Node* root)
{
    for (const Node* node = root; node != nullptr;) {
        if (!tvrk::base::Utf::IsValidUtf8(node->nodeName()) ||
            !tvrk::base::Utf::IsValidUtf8(node->nodeValue()))
            return false;
        if (node->nodeType() == Node::ELEMENT_NODE) {
            AutoPtr<Poco::XML::NamedNodeMap> attributes = node->attributes();
            for (unsigned long i = 0; attributes && i < attributes->length(); ++i)
                if (!tvrk::base::Utf::IsValidUtf8(attributes->item(i)->nodeName()) ||
                    !tvrk::base::Utf::IsValidUtf8(attributes->item(i)->nodeValue()))
                    return false;
        }
        // Depth first, without recursion: a document may nest deeper than a stack.
        if (node->firstChild() != nullptr) {
            node = node->firstChild();
            continue;
        }
        while (node != root && node->nextSibling() == nullptr)
            node = node->parentNode();
        node = node == root ? nullptr : node->nextSibling();
    }
    return true;
}

// Writes a node's markup. A reader takes every carriage return of element text for a
// line end (CR LF and a lone CR both read as LF), so a value holding one would not
// read back: the writer leaves text's CR as it is, and here it becomes the reference
// "&#13;", which reads back as CR. Comments, CDATA sections and processing
// instructions have no references and keep theirs. The markup is written with LF line
// ends first, so that every CR in it is one of the text's, and the line ends asked
// for are put in afterwards.
void WriteMarkup(const Node* node, std::ostream& stream, int options, const char* newLine)
{
    std::ostringstream markup;
    Poco::XML::DOMWriter writer;
    writer.setNewLine("\n");
    writer.setOptions(options);
    writer.writeNode(markup, const_cast<Node*>(node));
    const std::string text = markup.str();
    std::string out;
    out.reserve(text.size());
    const char* closing = nullptr; // the end of the comment, CDATA or instruction we are in
    for (size_t i = 0; i < text.size(); ++i) {
        if (closing == nullptr && text[i] == '<') {
            if (text.compare(i, 4, "<!--") == 0)
                closing = "-->";
            else if (text.compare(i, 9, "<![CDATA[") == 0)
                closing = "]]>";
            else if (text.compare(i, 2, "<?") == 0)
                closing = "?>";
        } else if (closing != nullptr && text.compare(i, std::strlen(closing), closing) == 0) {
            out.append(closing);
            i += std::strlen(closing) - 1;
            closing = nullptr;
            continue;
        }
        if (text[i] == '\n')
            out.append(newLine);
        else if (text[i] == '\r' && closing == nullptr)
            out.append("&#13;");
        else
            out.push_back(text[i]);
    }
    stream << out;
}

void WriteDocument(const Document* document, std::ostream& stream, int options, const char* newLine)
{
    // Refused before anything is written: the cut text was saved in place of the file,
    // or handed out as the document, as if the writing had succeeded.
    if (!AllUtf8(document))
        throw Poco::XML::XMLException("Text that is not UTF-8");
    WriteMarkup(document, stream, options, newLine);
}

// Sets each attribute; an existing one whose name matches ignoring ASCII case
// keeps its own spelling and takes the new value.
void SetAttributeList(Element* element, const NAttributeList& attributes)
{
    for (const auto& [name, value] : attributes) {
        bool done = false;
        Poco::XML::NamedNodeMap* map = element->attributes();
        for (unsigned long i = 0; map != nullptr && i < map->length(); ++i) {
            Node* attribute = map->item(i);
            if (SameNameNoCase(attribute->nodeName(), name)) {
                element->setAttribute(attribute->nodeName(), value);
                done = true;
                break;
            }
        }
        if (map != nullptr)
            map->release();
        if (!done)
            element->setAttribute(name, value);
    }
}

} // namespace

NXML::NXML() = default;

NXML::NXML(const NXML& other) : NDataContainer()
{
    CopyFrom(other);
}

NXML::~NXML()
{
    m_document = nullptr;
    m_rootAttributes.clear();
}

Element* NXML::Root() const
{
    return m_document.isNull() ? nullptr : m_document->documentElement();
}

Poco::XML::NamePool* NXML::GetNamePool() const
{
    return m_document.isNull() ? nullptr : &const_cast<Document*>(m_document.get())->namePool();
}

Element* NXML::FindNode(const std::string& key) const
{
    if (m_document.isNull())
        return nullptr;
    Element* current = nullptr;
    ForEachKeyName(key, [&](std::string_view token) {
        const Node* start = current != nullptr ? static_cast<const Node*>(current) : m_document.get();
        // Only direct children can match, so the scan never walks deeper.
        Element* found = nullptr;
        for (Element* child = FirstChildElement(start); child != nullptr; child = NextSiblingElement(child)) {
            if (SameNameNoCase(child->nodeName(), token)) {
                found = child;
                break;
            }
        }
        current = found; // a miss restarts the next name from the document
    });
    return current;
}

void NXML::ReplaceDocumentWithCopyOf(const Element* element, const NXML& owner)
{
    m_document = nullptr;
    AutoPtr<Document> document = NewDocument(owner.GetNamePool());
    AutoPtr<Node> copy = document->importNode(const_cast<Element*>(element), true);
    document->appendChild(copy);
    m_namePoolSize = owner.m_namePoolSize;
    m_document = document;
}

Node* NXML::GrowNamePool(const Node* anchor)
{
    const std::vector<size_t> path = PathOf(anchor);
    const unsigned long size = PoolSizeFor(m_namePoolSize);
    AutoPtr<NamePool> pool = new NamePool(size);
    AutoPtr<Document> document = NewDocument(pool);
    for (Node* child = m_document->firstChild(); child != nullptr; child = child->nextSibling()) {
        // A document type cannot be copied into another document; only a
        // parsed file has one, and a parsed file's pool has room already.
        if (child->nodeType() == Node::DOCUMENT_TYPE_NODE)
            continue;
        AutoPtr<Node> copy = document->importNode(child, true);
        document->appendChild(copy);
    }
    m_document = document;
    m_namePoolSize = size;
    return FollowPath(document, path);
}

void NXML::AdoptCopyOf(const Element* element)
{
    // A pool of the subtree's own size, counted first: POCO's copy of a
    // subtree leaves a part behind when the pool overflows midway.
    unsigned long names = 0;
    std::vector<const Node*> pending{element};
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        if (node->nodeType() != Node::ELEMENT_NODE)
            continue;
        ++names;
        Poco::XML::NamedNodeMap* map = node->attributes();
        names += map->length();
        map->release();
        for (const Node* child = node->firstChild(); child != nullptr; child = child->nextSibling())
            pending.push_back(child);
    }
    m_document = nullptr;
    const unsigned long size = PoolSizeFor(names);
    AutoPtr<NamePool> pool = new NamePool(size);
    AutoPtr<Document> document = NewDocument(pool);
    AutoPtr<Node> copy = document->importNode(const_cast<Element*>(element), true);
    document->appendChild(copy);
    // As a text read in: text split over several nodes joined into one, then
    // blanks between child elements dropped.
    JoinAdjacentText(document);
    DropIndentation(document);
    m_namePoolSize = size;
    m_document = document;
}

void NXML::AddNamesOf(const Node* subtree)
{
    Poco::XML::NamePool& pool = m_document->namePool();
    std::vector<const Node*> pending{subtree};
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        if (node->nodeType() != Node::ELEMENT_NODE)
            continue;
        pool.insert(node->nodeName(), node->namespaceURI(), node->localName());
        Poco::XML::NamedNodeMap* map = node->attributes();
        for (unsigned long i = 0; map != nullptr && i < map->length(); ++i) {
            const Node* attribute = map->item(i);
            try {
                pool.insert(attribute->nodeName(), attribute->namespaceURI(), attribute->localName());
            } catch (...) {
                map->release();
                throw;
            }
        }
        if (map != nullptr)
            map->release();
        for (const Node* child = node->firstChild(); child != nullptr; child = child->nextSibling())
            pending.push_back(child);
    }
}

template <class Edit> auto NXML::WithNameRoom(Node*& anchor, Edit edit)
{
    for (;;) {
        try {
            return edit();
        } catch (const Poco::PoolOverflowException&) {
            anchor = GrowNamePool(anchor);
            if (anchor == nullptr)
                throw;
        }
    }
}

bool NXML::LoadFile(const std::string& path, bool quiet)
{
    try {
        const NPath file(path, NString::kEncodingUTF8);
        if (!file.IsFile())
            throw JovInvalidArgumentException(path + " is not a file", 0);
        if (!NFile(file).Exists())
            throw JovFileNotFoundException("File " + path + " not found", 0);
        std::ifstream stream(path);
        if (!stream)
            throw JovOpenFileException(path, 0);
        return LoadStream(stream);
    } catch (const NException& e) {
        if (!quiet)
            NErrorHandler::Handle(e);
        return false;
    } catch (...) {
        if (!quiet)
            tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

bool NXML::LoadStream(std::istream& stream)
{
    m_document = nullptr;
    try {
        AutoPtr<Document> document = ParseSized(stream, &m_namePoolSize);
        // The parser reads '\r' as content only inside a line; files written on
        // other systems end lines with CR LF, which XML reads as one line end.
        m_document = document;
        return true;
    } catch (const Poco::XML::SAXParseException& e) {
        throw JovSAXParseException(e.message(), 0);
    } catch (const Poco::FileNotFoundException& e) {
        throw JovFileNotFoundException(e.message(), 0);
    } catch (const Poco::InvalidArgumentException& e) {
        throw JovInvalidArgumentException(e.message(), 0);
    } catch (const Poco::XML::XMLException& e) {
        throw JovLogicException(e.message(), 0);
    } catch (const Poco::Exception& e) {
        throw JovLogicException(e.message(), 0);
    } catch (const std::exception& e) {
        throw JovRuntimeException(e.what(), 0);
    } catch (...) {
        throw JovRuntimeException("Unkwnown exception", 0);
    }
}

int NXML::CreateDocument(const std::string& rootName)
{
    return CreateDocument(rootName, 1);
}

int NXML::CreateDocument(const std::string& rootName, unsigned long names)
{
    m_document = nullptr;
    try {
        const unsigned long size = PoolSizeFor(names);
        AutoPtr<NamePool> pool = new NamePool(size);
        AutoPtr<Document> document = NewDocument(pool);
        m_namePoolSize = size;
        AutoPtr<Element> root = CreateElementNamed(*document, rootName);
        document->appendChild(root);
        m_document = document;
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

bool NXML::SaveFile(const std::string& path) const
{
    if (m_document.isNull())
        return false;
    try {
        std::ostringstream text;
        WriteDocument(m_document.get(), text,
                      Poco::XML::XMLWriter::WRITE_XML_DECLARATION | Poco::XML::XMLWriter::PRETTY_PRINT,
                      "\r\n");
        WriteFileReplacing(path, text.str());
        return true;
    } catch (const Poco::PathNotFoundException& e) {
        throw JovPathNotFoundException(e.message(), 0);
    } catch (const Poco::FileException& e) {
        throw JovFileException(e.message(), 0);
    } catch (...) {
        throw JovRuntimeException("Exception saving XML document", 0);
    }
}

bool NXML::SaveStream(std::ostream& stream, uint32_t options) const
{
    if (m_document.isNull())
        return false;
    try {
        int flags = 0;
        if (options & kPrettyPrint)
            flags |= Poco::XML::XMLWriter::PRETTY_PRINT;
        if (options & kXMLDeclaration)
            flags |= Poco::XML::XMLWriter::WRITE_XML_DECLARATION;
        WriteDocument(m_document.get(), stream, flags, "\n");
        return true;
    } catch (...) {
        throw JovRuntimeException("Exception saving XML document", 0);
    }
}

bool NXML::GetNode(const std::string& key, NDataContainer* output, int32_t index) const
{
    auto* target = dynamic_cast<NXML*>(output);
    if (target == nullptr)
        return false;
    try {
        Element* element = FindNode(key);
        if (element == nullptr)
            return false;
        if (index >= 0) {
            element = NthChildElement(element, index);
            if (element == nullptr)
                return false;
        }
        if (target == this) {
            AutoPtr<Document> keep = m_document; // the element lives in the document being replaced
            target->ReplaceDocumentWithCopyOf(element, *this);
        } else {
            target->ReplaceDocumentWithCopyOf(element, *this);
        }
        return true;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

bool NXML::GetChildren(const std::string& key, NDataContainerArray* array) const
{
    return GetChildrenWithAttributes(key, array, NAttributeList());
}

bool NXML::GetChildrenWithAttributes(const std::string& key, NDataContainerArray* array,
                                     const NAttributeList& filter) const
{
    if (array == nullptr)
        return false;
    try {
        Element* element = FindNode(key);
        Element* child = element != nullptr ? FirstChildElement(element) : nullptr;
        if (child == nullptr)
            return false;
        for (; child != nullptr; child = NextSiblingElement(child)) {
            if (!filter.empty()) {
                NAttributeList attributes;
                if (!CollectAttributes(child, &attributes))
                    continue;
                bool match = false;
                for (const auto& [name, value] : filter)
                    for (const auto& [attrName, attrValue] : attributes)
                        if (SameNameNoCase(attrName, name) && attrValue == value)
                            match = true;
                if (!match)
                    continue;
            }
            auto copy = std::make_unique<NXML>();
            copy->ReplaceDocumentWithCopyOf(child, *this);
            array->Append(copy.release());
        }
        return true;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

bool NXML::AppendChildren(const std::string& key, const NDataContainerArray& array)
{
    Element* element = FindNode(key);
    if (element == nullptr)
        return false;
    try {
        for (const NDataContainer* entry : array) {
            const auto* other = dynamic_cast<const NXML*>(entry);
            if (other == nullptr)
                return false;
            std::string rootName;
            other->GetRootName(&rootName);
            if (rootName.empty())
                continue;
            Element* root = other->Root();
            if (root == nullptr)
                return false;
            Node* anchor = element;
            WithNameRoom(anchor, [&] { AddNamesOf(root); });
            element = static_cast<Element*>(anchor);
            AutoPtr<Node> copy = m_document->importNode(root, true);
            element->appendChild(copy);
        }
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
    return true;
}

Element* NXML::ParentOfKey(const std::string& key, std::string* lastName) const
{
    const std::vector<std::string> tokens = Tokens(key);
    if (tokens.empty())
        return nullptr;
    std::string parentKey;
    for (size_t i = 0; i + 1 < tokens.size(); ++i)
        parentKey += tokens[i] + ".";
    if (lastName != nullptr)
        *lastName = tokens.back();
    return FindNode(parentKey);
}

bool NXML::PutNode(const std::string& key, const NDataContainer& other)
{
    const auto* source = dynamic_cast<const NXML*>(&other);
    if (source == nullptr || m_document.isNull())
        return false;
    Element* sourceRoot = source->Root();
    if (sourceRoot == nullptr)
        return false;
    Element* element = FindNode(key);
    // The element's parent may be the document itself (the root is replaced then).
    Node* container = element != nullptr ? element->parentNode() : ParentOfKey(key, nullptr);
    if (container == nullptr)
        return false;
    Node* anchor = element != nullptr ? static_cast<Node*>(element) : container;
    WithNameRoom(anchor, [&] { AddNamesOf(sourceRoot); });
    if (element != nullptr) {
        element = static_cast<Element*>(anchor);
        container = element->parentNode();
    } else {
        container = anchor;
    }
    AutoPtr<Node> copy = m_document->importNode(sourceRoot, true);
    if (element != nullptr)
        container->replaceChild(copy, element);
    else
        container->appendChild(copy);
    return true;
}

bool NXML::SetValue(const std::string& key, const std::string& value)
{
    return SetValueNode(key, value, false);
}

bool NXML::SetValueCDATA(const std::string& key, const std::string& value)
{
    return SetValueNode(key, value, true);
}

bool NXML::SetValueNode(const std::string& key, const std::string& value, bool cdata)
{
    if (m_document.isNull())
        return false;
    const std::string name = LastToken(Tokens(key));
    // What the document could not save or read back is refused before anything changes.
    if (!IsWritableText(value) || !IsLoadableName(name))
        return false;
    Element* element = FindNode(key);
    if (element != nullptr) {
        Node* parent = element->parentNode();
        if (parent == nullptr)
            return false;
        NAttributeList attributes;
        CollectAttributes(element, &attributes);
        AutoPtr<Element> replacement;
        try {
            Node* anchor = element;
            replacement =
                WithNameRoom(anchor, [&] { return AutoPtr<Element>(m_document->createElement(name)); });
            element = static_cast<Element*>(anchor);
            parent = element->parentNode();
        } catch (...) {
            throw JovXMLElementException("Exception adding element item into XML document", 0);
        }
        if (cdata)
            AddCDATA(value, replacement);
        else
            AddText(value, replacement);
        parent->replaceChild(replacement, element);
        for (const auto& [attrName, attrValue] : attributes)
            replacement->setAttribute(attrName, attrValue);
        return true;
    }
    Element* parent = ParentOfKey(key, nullptr);
    if (parent == nullptr)
        return false;
    Element* added = AddElement(name, nullptr, parent);
    if (added == nullptr)
        return false;
    return cdata ? AddCDATA(value, added) : AddText(value, added);
}

bool NXML::SetAttributes(const std::string& key, const NAttributeList& attributes)
{
    Element* element = FindNode(key);
    if (element == nullptr || attributes.empty())
        return false;
    Node* anchor = element;
    WithNameRoom(anchor, [&] { SetAttributeList(static_cast<Element*>(anchor), attributes); });
    return true;
}

bool NXML::GetAttributes(const std::string& key, NAttributeList* attributes) const
{
    try {
        return CollectAttributes(FindNode(key), attributes);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

bool NXML::SetAttribute(const std::string& key, const std::string& name, const std::string& value)
{
    return SetAttributes(key, NAttributeList{{name, value}});
}

bool NXML::RemoveAttribute(const std::string& key, const std::string& name)
{
    Element* element = FindNode(key);
    if (element == nullptr || !element->hasAttributes())
        return false;
    element->removeAttribute(name);
    return true;
}

bool NXML::RemoveAllAttributes(const std::string& key)
{
    try {
        Element* element = FindNode(key);
        if (element == nullptr || !element->hasAttributes())
            return false;
        Poco::XML::NamedNodeMap* map = element->attributes();
        const unsigned long count = map->length();
        map->release();
        for (unsigned long i = 0; i < count; ++i) {
            Poco::XML::NamedNodeMap* current = element->attributes();
            const std::string name = current->length() > 0 ? current->item(0)->nodeName() : std::string();
            current->release();
            if (!name.empty())
                element->removeAttribute(name);
        }
        return true;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

bool NXML::RemoveChildren(const std::string& key, std::list<std::string> names)
{
    try {
        Element* element = FindNode(key);
        if (element == nullptr)
            return false;
        if (element == Root() && names.empty())
            return false;
        if (!element->hasChildNodes())
            return false;
        for (const std::string& name : names) {
            for (;;) {
                Element* match = nullptr;
                for (Element* child = FirstChildElement(element); child != nullptr;
                     child = NextSiblingElement(child)) {
                    if (child->nodeName() == name) {
                        match = child;
                        break;
                    }
                }
                if (match == nullptr)
                    break;
                element->removeChild(match);
            }
        }
        return true;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

bool NXML::RemoveNode(const std::string& key, int32_t index)
{
    try {
        Element* element = FindNode(key);
        if (element == nullptr)
            return false;
        Element* victim = element;
        if (index < 0) {
            if (element == Root())
                return false;
        } else {
            victim = NthChildElement(element, index);
            if (victim == nullptr)
                return false;
        }
        victim->parentNode()->removeChild(victim);
        return true;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

bool NXML::EnumerateChildNames(const std::string& key, EnumerateCallback callback) const
{
    if (callback == nullptr)
        return false;
    Element* element = key.empty() ? Root() : FindNode(key);
    Element* child = element != nullptr ? FirstChildElement(element) : nullptr;
    if (child == nullptr)
        return false;
    for (; child != nullptr; child = NextSiblingElement(child))
        callback(child->nodeName(), nullptr);
    return true;
}

uint32_t NXML::CountElements() const
{
    if (m_document.isNull())
        return 0;
    uint32_t count = 0;
    Poco::XML::NodeIterator it(const_cast<Document*>(m_document.get()), Poco::XML::NodeFilter::SHOW_ELEMENT);
    for (Node* node = it.nextNode(); node != nullptr; node = it.nextNode())
        ++count;
    return count;
}

void NXML::CopyFrom(const NDataContainer& other)
{
    if (&other == this || !other.IsKindOf(NXML::GetThisClass()))
        return;
    const auto& source = static_cast<const NXML&>(other);
    Element* root = source.Root();
    if (root == nullptr)
        return;
    try {
        ReplaceDocumentWithCopyOf(root, source);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

NXML& NXML::Assign(const NXML& other)
{
    if (&other != this)
        CopyFrom(other);
    return *this;
}

bool NXML::IsEmpty() const
{
    try {
        Element* root = Root();
        if (root == nullptr)
            return true;
        return !root->hasChildNodes() && !root->hasAttributes();
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return true;
    }
}

std::string NXML::GetRootName() const
{
    Element* root = Root();
    if (root == nullptr)
        throw Poco::XML::SAXException(0);
    return root->nodeName();
}

bool NXML::GetRootName(std::string* name) const
{
    Element* root = Root();
    if (root == nullptr || name == nullptr)
        return false;
    *name = root->nodeName();
    return true;
}

std::string NXML::GetRootValue() const
{
    Element* root = Root();
    if (root == nullptr)
        throw Poco::XML::SAXException(0);
    return ValueOf(root);
}

bool NXML::CanCarryText(const std::string& text)
{
    return IsWritableText(text);
}

std::string NXML::ValueOf(const Element* element)
{
    const Node* first = element->firstChild();
    if (first != nullptr &&
        (first->nodeType() == Node::TEXT_NODE || first->nodeType() == Node::CDATA_SECTION_NODE))
        return first->nodeValue();
    return std::string();
}

NAttributeList* NXML::GetRootAttributes() const
{
    if (m_document.isNull())
        return nullptr;
    m_rootAttributes.clear();
    try {
        CollectAttributes(Root(), &m_rootAttributes);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
    return &m_rootAttributes;
}

bool NXML::GetRootAttribute(const std::string& name, std::string* value) const
{
    if (value == nullptr)
        return false;
    value->clear();
    const Element* root = Root();
    if (root == nullptr || !root->hasAttributes())
        return false;
    // The first match in document order; read in place, as records ask this
    // for every value they read.
    Poco::XML::NamedNodeMap* map = root->attributes();
    const Node* match = nullptr;
    for (const Node* attribute = map->item(0); attribute != nullptr && match == nullptr;
         attribute = attribute->nextSibling())
        if (SameNameNoCase(attribute->nodeName(), name))
            match = attribute;
    map->release();
    if (match == nullptr)
        return false;
    *value = match->nodeValue();
    return true;
}

bool NXML::AddText(const std::string& value, Element* element)
{
    try {
        Element* target = element != nullptr ? element : Root();
        if (target == nullptr)
            return false;
        if (!IsWritableText(value))
            return false;
        AutoPtr<Poco::XML::Text> text = m_document->createTextNode(value);
        target->appendChild(text);
        return true;
    } catch (...) {
        throw JovXMLElementException("Exception adding text item to XML document", 0);
    }
}

bool NXML::AddCDATA(const std::string& value, Element* element)
{
    try {
        Element* target = element != nullptr ? element : Root();
        if (target == nullptr)
            return false;
        if (!IsWritableText(value))
            return false;
        AutoPtr<Poco::XML::CDATASection> section = m_document->createCDATASection(value);
        target->appendChild(section);
        return true;
    } catch (...) {
        throw JovXMLElementException("Exception adding text item to XML document", 0);
    }
}

Element* NXML::AddElement(const std::string& name, const NAttributeList* attributes, Element* parent)
{
    try {
        Element* target = parent != nullptr ? parent : Root();
        if (target == nullptr)
            return nullptr;
        Node* anchor = target;
        AutoPtr<Element> element =
            WithNameRoom(anchor, [&] { return AutoPtr<Element>(CreateElementNamed(*m_document, name)); });
        anchor->appendChild(element);
        if (attributes != nullptr) {
            anchor = element;
            WithNameRoom(anchor, [&] { SetAttributeList(static_cast<Element*>(anchor), *attributes); });
            return static_cast<Element*>(anchor);
        }
        return element.get();
    } catch (...) {
        throw JovXMLElementException("Exception adding element item into XML document", 0);
    }
}

bool NXML::CollectAttributes(const Element* element, NAttributeList* attributes)
{
    if (element == nullptr || attributes == nullptr || !element->hasAttributes())
        return false;
    Poco::XML::NamedNodeMap* map = element->attributes();
    for (unsigned long i = 0; i < map->length(); ++i) {
        Node* attribute = map->item(i);
        attributes->emplace_back(attribute->nodeName(), attribute->nodeValue());
    }
    map->release();
    return true;
}

Element* NXML::FindChildElement(const std::string& name, const Node* node)
{
    for (Element* child = FirstChildElement(node); child != nullptr; child = NextSiblingElement(child))
        if (SameNameNoCase(child->nodeName(), name))
            return child;
    return nullptr;
}

bool NXML::SplitAttributes(const Element* element, std::list<std::string>* names,
                           std::list<std::string>* values)
{
    NAttributeList attributes;
    if (!CollectAttributes(element, &attributes))
        return false;
    for (const auto& [name, value] : attributes) {
        if (names != nullptr)
            names->push_back(name);
        if (values != nullptr)
            values->push_back(value);
    }
    return true;
}

void NXML::CopyNodeInto(const Node* node, NDataContainer& target)
{
    if (node == nullptr)
        throw JovSAXParseException(std::string(), 0);
    auto* xml = dynamic_cast<NXML*>(&target);
    if (xml != nullptr && node->nodeType() == Node::ELEMENT_NODE) {
        try {
            xml->AdoptCopyOf(static_cast<const Element*>(node));
            return;
        } catch (...) {
            throw JovRuntimeException("Unkwnon error", 0);
        }
    }
    // Other nodes (a whole document, say) and other containers go through text.
    try {
        std::ostringstream text;
        WriteMarkup(node, text,
                    Poco::XML::XMLWriter::WRITE_XML_DECLARATION | Poco::XML::XMLWriter::PRETTY_PRINT, "\r\n");
        std::istringstream in(text.str());
        target.LoadStream(in);
    } catch (const JovSAXParseException& e) {
        throw JovSAXParseException(e.GetMessage(), 0);
    } catch (...) {
        throw JovRuntimeException("Unkwnon error", 0);
    }
}

void EscapeXMLText(const std::string& in, std::string& out)
{
    out.clear();
    out.reserve(in.size());
    for (char c : in) {
        switch (c) {
        case '"':
            out += "&quot;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
}
