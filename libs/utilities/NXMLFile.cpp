/*
 * Typed settings kept as text in an XML document: the setters format a value and hand it to
 * WriteText, the getters convert what ReadText finds. Both build the element's name from the
 * prefix in force at that moment, so SetPrefix has to come before the calls it should affect.
 * Changes stay in memory until Save, SaveAs or the destructor writes them out.
 */
#include "libs/utilities/NXMLFile.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NXML.h"

#include <cstring>

namespace {

constexpr int32_t kUTF8 = NString::kEncodingUTF8;

void MakeParentFolder(const NPath& path)
{
    NFile folder(path.GetParent());
    if (!folder.GetPath().IsEmpty() && !folder.Exists())
        folder.CreateDirectories();
}

} // namespace

NXMLFile::NXMLFile() : m_document(std::make_unique<NXML>()), m_prefix("Content") {}

// Delegating first gives Load a document to fill. Its result is dropped here, so a caller who must
// know whether the file loaded uses Open instead.
NXMLFile::NXMLFile(const std::string& path) : NXMLFile()
{
    if (path.empty())
        return;
    m_path = NPath(path);
    if (NFile(m_path).Exists())
        Load(m_path);
}

NXMLFile::~NXMLFile()
{
    // Load, Save and SaveAs bind no path, so an object that used only these writes nothing here.
    if (m_path.IsEmpty())
        return;
    // An exception leaving a destructor would end the process. Save catches its own, so this
    // guards the making of the folder.
    try {
        MakeParentFolder(m_path);
        Save(m_path);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

int32_t NXMLFile::Open(const std::string& path)
{
    if (path.empty())
        return -43;
    try {
        // Bound before the file is looked for: after -43 for a missing file, values can still be
        // set and the destructor saves them to this path.
        m_path = NPath(path);
        if (!NFile(m_path).Exists())
            return -43;
        // Load turns its own exceptions into false, so a throw while loading also gives -999; -36
        // is left for failures in making the path or looking for the file.
        return Load(m_path) ? 0 : -999;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -36;
    }
}

int32_t NXMLFile::SaveAs(const std::string& path)
{
    if (path.empty())
        return -43;
    try {
        const NPath target(path);
        MakeParentFolder(target);
        return Save(target) ? 0 : -998;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -36;
    }
}

bool NXMLFile::Load(const NString& path)
{
    try {
        return m_document->LoadFile(path.GetUtf8(), false);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

bool NXMLFile::Save(const NString& path)
{
    try {
        return m_document->SaveFile(path.GetUtf8());
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

// With the prefix "Content", the name "Window.Left" becomes "Content.Window.Left": each dot is one
// level of elements, as EnsurePath splits it.
std::string NXMLFile::Key(const std::string& name) const
{
    return m_prefix.GetStdString() + "." + name;
}

// When the element is missing, text is left alone and the getters return before they touch their
// output, so a caller's default survives. An element that is present but empty still counts as
// read.
bool NXMLFile::ReadText(const std::string& name, NString* text)
{
    try {
        // The value is read where it is: no copy of the element is made.
        const Poco::XML::Element* element = m_document->FindNode(Key(name));
        if (element == nullptr)
            return false;
        *text = NString(NXML::ValueOf(element), kUTF8);
        return true;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

bool NXMLFile::WriteText(const std::string& name, const std::string& utf8)
{
    try {
        // A refused value leaves the document as it was: without this check the levels
        // of a new key were made before the value was refused, so the key then read as
        // an empty value, and a file that did not load was replaced on close.
        if (!NXML::CanCarryText(utf8))
            return false;
        const std::string key = Key(name);
        // EnsurePath reports nothing back, so the answer of SetValue is what tells whether the
        // value was stored.
        EnsurePath(key, *m_document);
        return m_document->SetValue(key, utf8);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

bool NXMLFile::GetValue(const std::string& name, bool* value)
{
    NString text;
    if (!ReadText(name, &text))
        return false;
    // Only the first letter counts, in either case: "yes" reads as true, while "N", "1" and an
    // empty text read as false. The return value says that the element was there, not what it
    // held.
    text.MakeUpper();
    *value = !text.IsEmpty() && text.GetStdString()[0] == 'Y';
    return true;
}

bool NXMLFile::GetValue(const std::string& name, char* buffer, int32_t encoding, size_t bufferSize)
{
    NString text;
    if (buffer == nullptr || bufferSize == 0 || !ReadText(name, &text))
        return false;
    // Converted before it is measured, since the number of bytes depends on the encoding.
    text.ConvertTo(encoding);
    const std::string& bytes = text.GetStdString();
    // The cut counts bytes and still returns true: "Hello" into a buffer of 4 gives "Hel" and the
    // terminator. A size of 0 was refused above, as the subtraction would wrap.
    const size_t n = std::min(bytes.size(), bufferSize - 1);
    std::memcpy(buffer, bytes.data(), n);
    buffer[n] = '\0';
    return true;
}

// The char is stored as a number: the text "65" gives 'A', not '6', matching the char setter.
bool NXMLFile::GetValue(const std::string& name, char* value)
{
    NString text;
    if (!ReadText(name, &text))
        return false;
    *value = static_cast<char>(text.ToInt());
    return true;
}

bool NXMLFile::GetValue(const std::string& name, double* value)
{
    NString text;
    if (!ReadText(name, &text))
        return false;
    *value = text.ToDouble();
    return true;
}

bool NXMLFile::GetValue(const std::string& name, float* value)
{
    NString text;
    if (!ReadText(name, &text))
        return false;
    *value = text.ToFloat();
    return true;
}

// A number outside the range is narrowed to its low 16 bits: "70000" reads as 4464.
bool NXMLFile::GetValue(const std::string& name, int16_t* value)
{
    NString text;
    if (!ReadText(name, &text))
        return false;
    *value = static_cast<int16_t>(text.ToInt());
    return true;
}

bool NXMLFile::GetValue(const std::string& name, int32_t* value)
{
    NString text;
    if (!ReadText(name, &text))
        return false;
    *value = text.ToInt();
    return true;
}

bool NXMLFile::GetValue(const std::string& name, unsigned char* pascal, int32_t encoding)
{
    NString text;
    if (pascal == nullptr || !ReadText(name, &text))
        return false;
    text.ConvertTo(encoding);
    const unsigned char* source = text.GetPascalString();
    // The first byte is the length, so "abc" copies 4 bytes. No size is passed: the caller's
    // buffer must have room for 256.
    std::memcpy(pascal, source, size_t(source[0]) + 1);
    return true;
}

bool NXMLFile::GetValue(const std::string& name, std::string* value)
{
    NString text;
    if (!ReadText(name, &text))
        return false;
    *value = text.GetBytesWithBOM();
    return true;
}

bool NXMLFile::GetValue(const std::string& name, uint8_t* value)
{
    NString text;
    if (!ReadText(name, &text))
        return false;
    *value = static_cast<uint8_t>(text.ToInt());
    return true;
}

bool NXMLFile::GetValue(const std::string& name, uint16_t* value)
{
    NString text;
    if (!ReadText(name, &text))
        return false;
    *value = static_cast<uint16_t>(text.ToInt());
    return true;
}

// Reads back what the uint32 setter wrote: "-1" becomes 4294967295 through the cast.
bool NXMLFile::GetValue(const std::string& name, uint32_t* value)
{
    NString text;
    if (!ReadText(name, &text))
        return false;
    *value = static_cast<uint32_t>(text.ToInt());
    return true;
}

bool NXMLFile::SetValue(const std::string& name, bool value)
{
    return WriteText(name, value ? "Y" : "N");
}

bool NXMLFile::SetValue(const std::string& name, const char* value)
{
    NString text;
    // A null pointer is written as an empty value; it does not remove the element.
    text.Set(value != nullptr ? value : "");
    return WriteText(name, text.GetUtf8());
}

bool NXMLFile::SetValue(const std::string& name, char value)
{
    NString text;
    text.SetInt(static_cast<int32_t>(value));
    return WriteText(name, text.GetStdString());
}

bool NXMLFile::SetValue(const std::string& name, double value)
{
    NString text;
    text.SetDouble(value);
    return WriteText(name, text.GetStdString());
}

bool NXMLFile::SetValue(const std::string& name, float value)
{
    NString text;
    text.SetFloat(value);
    return WriteText(name, text.GetStdString());
}

bool NXMLFile::SetValue(const std::string& name, int16_t value)
{
    NString text;
    text.SetInt(value);
    return WriteText(name, text.GetStdString());
}

bool NXMLFile::SetValue(const std::string& name, int32_t value)
{
    NString text;
    text.SetInt(value);
    return WriteText(name, text.GetStdString());
}

bool NXMLFile::SetValue(const std::string& name, const unsigned char* pascal)
{
    NString text;
    if (pascal != nullptr)
        text.Set(pascal);
    return WriteText(name, text.GetUtf8());
}

bool NXMLFile::SetValue(const std::string& name, const std::string& value)
{
    NString text;
    text.Set(value);
    return WriteText(name, text.GetUtf8());
}

bool NXMLFile::SetValue(const std::string& name, uint8_t value)
{
    NString text;
    text.SetInt(static_cast<int32_t>(value));
    return WriteText(name, text.GetStdString());
}

bool NXMLFile::SetValue(const std::string& name, uint16_t value)
{
    NString text;
    text.SetInt(static_cast<int32_t>(value));
    return WriteText(name, text.GetStdString());
}

bool NXMLFile::SetValue(const std::string& name, uint32_t value)
{
    NString text;
    text.SetLong(static_cast<int32_t>(value));
    return WriteText(name, text.GetStdString());
}

bool NXMLFile::SetLongValue(const std::string& name, int32_t value)
{
    NString text;
    text.SetLong(value);
    return WriteText(name, text.GetStdString());
}

bool NXMLFile::Remove(const std::string& name)
{
    try {
        return m_document->RemoveNode(Key(name), -1);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

bool NXMLFile::SetPrefix(const std::string& prefix)
{
    try {
        NString text;
        text.Set(prefix);
        text.ConvertTo(kUTF8);
        // Assigned last, so a failed conversion keeps the old prefix. Elements written under the
        // old prefix stay where they are and are no longer found by their short names.
        m_prefix = text;
        return true;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

std::string NXMLFile::GetPrefix() const
{
    // Key takes the prefix without the byte order mark, which would otherwise become part of the
    // element's name.
    return m_prefix.GetBytesWithBOM();
}

// Works from the leaf up to the first level that exists, then adds downwards. For
// "Content.Window.Left" with only "Content" present, the inner call adds Window and the outer one
// then adds Left.
void NXMLFile::EnsurePath(const std::string& key, NXML& document)
{
    try {
        if (key.empty() || document.FindNode(key) != nullptr)
            return;
        const size_t dot = key.rfind('.');
        if (dot == std::string::npos) {
            // A single name that is not the root: the document starts over with it as root.
            document.CreateDocument(key);
            return;
        }
        // Each missing level is appended to its parent where it stands, one level per dot.
        const std::string parentKey = key.substr(0, dot);
        EnsurePath(parentKey, document);
        // Looked up again because the inner call catches its own failures: a level that could not
        // be made shows only as a null parent, and nothing is added.
        if (Poco::XML::Element* parent = document.FindNode(parentKey))
            document.AddElement(key.substr(dot + 1), nullptr, parent);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}
