/*
 * Implements the exception family: NException holds the data and the behaviour, and a macro stamps
 * out the members each derived class needs. Copying is deep, since an exception owns the chain of
 * causes below it; the copy constructor, the nested constructor and assignment all reach Clone,
 * which copies the next link in turn. Clone, Rethrow and the name functions are virtual and
 * repeated per class, so code that holds only an NException reference still copies, throws and
 * names the real class. GetDisplayText joins name and fields into one line.
 */
#include "libs/utilities/NException.h"

namespace {
// Turns an optional cause into an owned copy; null, meaning no cause, stays null. Going through
// the virtual Clone keeps the cause's own class, which a plain new NException(*pOther) would cut
// down to the root.
std::unique_ptr<NException> CloneOf(const NException* pOther)
{
    return std::unique_ptr<NException>(pOther != nullptr ? pOther->Clone() : nullptr);
}
} // namespace

NException::NException(int32_t code) : m_code(code) {}

// Copies the whole chain: if A holds B and B holds C, copying A clones B, whose own copy
// constructor clones C. The two objects share no links afterwards, so either may be destroyed
// first.
NException::NException(const NException& other)
    : std::exception(other), m_message(other.m_message), m_nested(CloneOf(other.m_nested.get())),
      m_line(other.m_line), m_file(other.m_file), m_code(other.m_code)
{
}

NException::NException(const std::string& msg, const std::string& arg, int32_t code)
    : m_message(msg), m_code(code)
{
    // The message "open" with the argument "a.txt" becomes "open:a.txt"; an empty argument adds no
    // colon, so the message stays as given.
    if (!arg.empty()) {
        m_message += ':';
        m_message += arg;
    }
}

// The cause is cloned because it may be an object that a handler caught by reference, which dies
// when that handler ends.
NException::NException(const std::string& msg, const NException& nested, int32_t code)
    : m_message(msg), m_nested(nested.Clone()), m_code(code)
{
}

NException::NException(const std::string& msg, int32_t code) : m_message(msg), m_code(code) {}

// The generated classes have no counterpart to this constructor; one of them gets a line and file
// by copying or by being assigned from an NException.
NException::NException(const std::string& msg, int32_t line, const std::string& file, int32_t code)
    : m_message(msg), m_line(line), m_file(file), m_code(code)
{
}

NException::~NException() = default;

const char* NException::what() const noexcept
{
    // The call is virtual, so a JovFileException caught as std::exception reports "File access
    // error". The names are string literals, which stay valid after the exception is gone.
    return GetName();
}

const char* NException::GetName() const noexcept
{
    return "NException";
}

const char* NException::GetClassName() const noexcept
{
    return "NException";
}

NException* NException::Clone() const
{
    // Copies as the class written here, whatever the dynamic class, so each derived class has to
    // override this.
    return new NException(*this);
}

void NException::Rethrow() const
{
    // A throw expression copies by static type, so without an override a derived object would
    // leave here as a plain NException and miss the handlers for its class.
    throw *this;
}

void NException::Hook() {}

NException& NException::operator=(const NException& other)
{
    if (this != &other) {
        // Take everything from other before touching this object: other may be
        // part of the chain this object is about to release.
        std::string message = other.m_message;
        // For e = *e.GetNested(), other sits inside m_nested, and replacing m_nested frees it. The
        // clone taken here is of other's own cause, so e ends up with a chain one link shorter.
        std::unique_ptr<NException> nested = CloneOf(other.m_nested.get());
        std::string file = other.m_file;
        const int32_t line = other.m_line;
        const int32_t code = other.m_code;
        // The steps that can throw, the string copies and the clone, are done by now; the moves
        // and integer copies below cannot fail, so the object is either fully replaced or
        // unchanged.
        m_message = std::move(message);
        m_nested = std::move(nested);
        m_line = line;
        m_file = std::move(file);
        m_code = code;
    }
    return *this;
}

std::string NException::GetDisplayText() const
{
    std::string text = GetName();
    if (!m_message.empty())
        text += ":" + m_message;
    if (m_code != 0)
        text += " Code:" + std::to_string(m_code);
    if (!m_file.empty())
        text += " File:" + m_file;
    if (m_line != 0)
        text += " Line:" + std::to_string(m_line);
    return text;
}

// Defines the members that JOV_DECLARE_EXCEPTION declares. The constructors only pass their
// arguments up, for JovFileNotFoundException through JovFileException, JovIOException and
// JovRuntimeException to NException, where the private fields are set. Assignment skips the
// classes between and calls NException directly, which loses nothing because the generated classes
// add no fields.
#define JOV_IMPLEMENT_EXCEPTION(ClassName, BaseName, NameText)                                               \
    ClassName::ClassName(int32_t code) : BaseName(code) {}                                                   \
    ClassName::ClassName(const ClassName& other) : BaseName(other) {}                                        \
    ClassName::ClassName(const std::string& msg, const std::string& arg, int32_t code)                       \
        : BaseName(msg, arg, code)                                                                           \
    {                                                                                                        \
    }                                                                                                        \
    ClassName::ClassName(const std::string& msg, const NException& nested, int32_t code)                     \
        : BaseName(msg, nested, code)                                                                        \
    {                                                                                                        \
    }                                                                                                        \
    ClassName::ClassName(const std::string& msg, int32_t code) : BaseName(msg, code) {}                      \
    ClassName::~ClassName() = default;                                                                       \
    ClassName& ClassName::operator=(const ClassName& other)                                                  \
    {                                                                                                        \
        NException::operator=(other);                                                                        \
        return *this;                                                                                        \
    }                                                                                                        \
    const char* ClassName::GetName() const noexcept                                                          \
    {                                                                                                        \
        return NameText;                                                                                     \
    }                                                                                                        \
    const char* ClassName::GetClassName() const noexcept                                                     \
    {                                                                                                        \
        return #ClassName;                                                                                   \
    }                                                                                                        \
    NException* ClassName::Clone() const                                                                     \
    {                                                                                                        \
        return new ClassName(*this);                                                                         \
    }                                                                                                        \
    void ClassName::Rethrow() const                                                                          \
    {                                                                                                        \
        throw *this;                                                                                         \
    }

// The second argument must be the direct base given in the header, or the constructors do not
// compile. The third is what what() returns and GetDisplayText starts with, so changing it changes
// visible output.
JOV_IMPLEMENT_EXCEPTION(JovLogicException, NException, "Logic exception")
JOV_IMPLEMENT_EXCEPTION(JovAssertionViolationException, JovLogicException, "Assertion violation")
JOV_IMPLEMENT_EXCEPTION(JovNullPointerException, JovLogicException, "Null pointer")
JOV_IMPLEMENT_EXCEPTION(JovBugcheckException, JovLogicException, "Bugcheck")
JOV_IMPLEMENT_EXCEPTION(JovInvalidArgumentException, JovLogicException, "Invalid argument")
JOV_IMPLEMENT_EXCEPTION(JovNotImplementedException, JovLogicException, "Not implemented")
JOV_IMPLEMENT_EXCEPTION(JovRangeException, JovLogicException, "Out of range")
JOV_IMPLEMENT_EXCEPTION(JovIllegalStateException, JovLogicException, "Illegal state")
JOV_IMPLEMENT_EXCEPTION(JovInvalidAccessException, JovLogicException, "Invalid access")
JOV_IMPLEMENT_EXCEPTION(JovSignalException, JovLogicException, "Signal received")
JOV_IMPLEMENT_EXCEPTION(JovUnhandledException, JovLogicException, "Signal received")
JOV_IMPLEMENT_EXCEPTION(JovRuntimeException, NException, "Runtime exception")
JOV_IMPLEMENT_EXCEPTION(JovNotFoundException, JovRuntimeException, "Not found")
JOV_IMPLEMENT_EXCEPTION(JovExistsException, JovRuntimeException, "Exists")
JOV_IMPLEMENT_EXCEPTION(JovTimeoutException, JovRuntimeException, "Timeout")
JOV_IMPLEMENT_EXCEPTION(JovSystemException, JovRuntimeException, "System exception")
JOV_IMPLEMENT_EXCEPTION(JovRegularExpressionException, JovRuntimeException, "Error in regular expression")
JOV_IMPLEMENT_EXCEPTION(JovLibraryLoadException, JovRuntimeException, "Cannot load library")
JOV_IMPLEMENT_EXCEPTION(JovLibraryAlreadyLoadedException, JovRuntimeException, "Library already loaded")
JOV_IMPLEMENT_EXCEPTION(JovNoThreadAvailableException, JovRuntimeException, "No thread available")
JOV_IMPLEMENT_EXCEPTION(JovPropertyNotSupportedException, JovRuntimeException, "Property not supported")
JOV_IMPLEMENT_EXCEPTION(JovPoolOverflowException, JovRuntimeException, "Pool overflow")
JOV_IMPLEMENT_EXCEPTION(JovNoPermissionException, JovRuntimeException, "No permission")
JOV_IMPLEMENT_EXCEPTION(JovOutOfMemoryException, JovRuntimeException, "Out of memory")
JOV_IMPLEMENT_EXCEPTION(JovBadCastException, JovRuntimeException, "Bad cast exception")
JOV_IMPLEMENT_EXCEPTION(JovUnknownURISchemeException, JovRuntimeException, "Unknown URI scheme")
JOV_IMPLEMENT_EXCEPTION(JovDataException, JovRuntimeException, "Data error")
JOV_IMPLEMENT_EXCEPTION(JovDataFormatException, JovDataException, "Bad data format")
JOV_IMPLEMENT_EXCEPTION(JovCircularReferenceException, JovDataException, "Circular reference")
JOV_IMPLEMENT_EXCEPTION(JovSyntaxException, JovDataException, "Syntax error")
JOV_IMPLEMENT_EXCEPTION(JovPathSyntaxException, JovSyntaxException, "Bad path syntax")
JOV_IMPLEMENT_EXCEPTION(JovIOException, JovRuntimeException, "I/O error")
JOV_IMPLEMENT_EXCEPTION(JovFileException, JovIOException, "File access error")
JOV_IMPLEMENT_EXCEPTION(JovFileExistsException, JovFileException, "File exists")
JOV_IMPLEMENT_EXCEPTION(JovFileNotFoundException, JovFileException, "File not found")
JOV_IMPLEMENT_EXCEPTION(JovPathNotFoundException, JovFileException, "Path not found")
JOV_IMPLEMENT_EXCEPTION(JovFileReadOnlyException, JovFileException, "File is read-only")
JOV_IMPLEMENT_EXCEPTION(JovFileAccessDeniedException, JovFileException, "Access to file denied")
JOV_IMPLEMENT_EXCEPTION(JovCreateFileException, JovFileException, "Cannot create file")
JOV_IMPLEMENT_EXCEPTION(JovOpenFileException, JovFileException, "Cannot open file")
JOV_IMPLEMENT_EXCEPTION(JovWriteFileException, JovFileException, "Cannot write file")
JOV_IMPLEMENT_EXCEPTION(JovReadFileException, JovFileException, "Cannot read file")
JOV_IMPLEMENT_EXCEPTION(JovSAXParseException, JovRuntimeException, "XML parse error")
JOV_IMPLEMENT_EXCEPTION(JovXMLElementException, JovRuntimeException, "XML element exception")
JOV_IMPLEMENT_EXCEPTION(JovXMLKeyNotFoundException, JovRuntimeException, "XML key not found exception")
JOV_IMPLEMENT_EXCEPTION(JovAttributeNotFoundException, JovRuntimeException, "Attribute not found exception")
JOV_IMPLEMENT_EXCEPTION(JovAttributeListIsEmpty, JovRuntimeException, "Attribute list is empty")
JOV_IMPLEMENT_EXCEPTION(JovRootNodeCannotBeRemoved, JovRuntimeException, "Root element can't be removed")
JOV_IMPLEMENT_EXCEPTION(JovSingleObjectsException, JovRuntimeException, "Single object exception")
JOV_IMPLEMENT_EXCEPTION(JovMultipleObjectsException, JovRuntimeException, "Multiple objects exception")
JOV_IMPLEMENT_EXCEPTION(JovApplicationException, NException, "Application exception")
