/*
 * Declares one hand-written root and, through a macro, the classes derived from it. The derived
 * classes add no data, so a handler chooses by type: catching JovFileException also takes
 * JovFileNotFoundException, while JovLogicException and JovRuntimeException start separate
 * branches. To keep an exception beyond its handler, take a Clone and later call Rethrow on it,
 * which throws it again with its class and data intact.
 */
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

// Root of the exceptions thrown inside a deliverable. Every class of the family
// has a fixed name text (what() and GetName(), never the message) and carries a
// message, an owned copy of the exception that caused it, a source line and
// file, and a code. Thrown by value, caught by reference.
class NException : public std::exception
{
public:
    // Serves as the default constructor as well; code 0 is the value GetDisplayText treats as no
    // code. Being explicit, it stops a bare integer from passing as an exception.
    explicit NException(int32_t code = 0);
    // The nested cause is cloned too, so a copy allocates for each link of the chain and may
    // throw.
    NException(const NException& other);
    // The two texts are not kept apart: GetMessage returns them joined as "msg:arg".
    NException(const std::string& msg, const std::string& arg, int32_t code = 0);
    // Clones nested, so the caller's object may be destroyed right after.
    NException(const std::string& msg, const NException& nested, int32_t code = 0);
    explicit NException(const std::string& msg, int32_t code = 0);
    // Reports a failed call: msg names the function, then where it was called.
    NException(const std::string& msg, int32_t line, const std::string& file, int32_t code);

    ~NException() override;
    const char* what() const noexcept override;
    virtual const char* GetName() const noexcept;
    // The identifier rather than the readable text: "JovFileNotFoundException" where GetName gives
    // "File not found".
    virtual const char* GetClassName() const noexcept;
    // A heap copy of the object's own dynamic class; the caller owns it.
    virtual NException* Clone() const;
    // Throws a copy as the object's own dynamic class.
    [[noreturn]] virtual void Rethrow() const;
    virtual void Hook();

    // Copies the fields; the target keeps its own class.
    NException& operator=(const NException& other);

    // Name text, then ":message", " Code:n", " File:f", " Line:n" where present.
    std::string GetDisplayText() const;

    // Replaces the text alone; code, cause, line and file stay, and so does the what() text.
    void SetMessage(const std::string& msg) { m_message = msg; }
    // The reference points into this object: it ends with the exception and shows later changes by
    // SetMessage or assignment.
    const std::string& GetMessage() const { return m_message; }
    int32_t GetCode() const { return m_code; }
    // Null when there is no cause. This object keeps ownership, so the pointer is invalid once the
    // exception is destroyed or assigned to.
    const NException* GetNested() const { return m_nested.get(); }
    int32_t GetLine() const { return m_line; }
    const std::string& GetFile() const { return m_file; }

private:
    std::string m_message;
    // Sole owner of the next link, so destroying an exception destroys the causes down the chain.
    // A unique_ptr cannot be copied, which is why the copy constructor and assignment are written
    // out.
    std::unique_ptr<NException> m_nested;
    // 0 means not recorded, as does an empty m_file.
    int32_t m_line = 0;
    std::string m_file;
    int32_t m_code = 0;
};

// The using line brings back NException's assignment, which the class's own operator= would
// otherwise hide: a JovFileException can then take the fields of any NException while staying a
// JovFileException.
#define JOV_DECLARE_EXCEPTION(ClassName, BaseName)                                                           \
    class ClassName : public BaseName                                                                        \
    {                                                                                                        \
    public:                                                                                                  \
        explicit ClassName(int32_t code = 0);                                                                \
        ClassName(const ClassName& other);                                                                   \
        ClassName(const std::string& msg, const std::string& arg, int32_t code = 0);                         \
        ClassName(const std::string& msg, const NException& nested, int32_t code = 0);                       \
        explicit ClassName(const std::string& msg, int32_t code = 0);                                        \
        ~ClassName() override;                                                                               \
        ClassName& operator=(const ClassName& other);                                                        \
        using NException::operator=;                                                                         \
        const char* GetName() const noexcept override;                                                       \
        const char* GetClassName() const noexcept override;                                                  \
        NException* Clone() const override;                                                                  \
        [[noreturn]] void Rethrow() const override;                                                          \
    };

// A base has to be declared above the classes derived from it, so the order of these lines
// matters. A new class also needs a JOV_IMPLEMENT_EXCEPTION line with the same base in
// NException.cpp, or linking fails where it is used. In a row of catch clauses a derived class has
// to come before its base to be reached.
JOV_DECLARE_EXCEPTION(JovLogicException, NException)
JOV_DECLARE_EXCEPTION(JovAssertionViolationException, JovLogicException)
JOV_DECLARE_EXCEPTION(JovNullPointerException, JovLogicException)
JOV_DECLARE_EXCEPTION(JovBugcheckException, JovLogicException)
JOV_DECLARE_EXCEPTION(JovInvalidArgumentException, JovLogicException)
JOV_DECLARE_EXCEPTION(JovNotImplementedException, JovLogicException)
JOV_DECLARE_EXCEPTION(JovRangeException, JovLogicException)
JOV_DECLARE_EXCEPTION(JovIllegalStateException, JovLogicException)
JOV_DECLARE_EXCEPTION(JovInvalidAccessException, JovLogicException)
JOV_DECLARE_EXCEPTION(JovSignalException, JovLogicException)
JOV_DECLARE_EXCEPTION(JovUnhandledException, JovLogicException)
JOV_DECLARE_EXCEPTION(JovRuntimeException, NException)
JOV_DECLARE_EXCEPTION(JovNotFoundException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovExistsException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovTimeoutException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovSystemException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovRegularExpressionException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovLibraryLoadException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovLibraryAlreadyLoadedException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovNoThreadAvailableException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovPropertyNotSupportedException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovPoolOverflowException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovNoPermissionException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovOutOfMemoryException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovBadCastException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovUnknownURISchemeException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovDataException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovDataFormatException, JovDataException)
JOV_DECLARE_EXCEPTION(JovCircularReferenceException, JovDataException)
JOV_DECLARE_EXCEPTION(JovSyntaxException, JovDataException)
JOV_DECLARE_EXCEPTION(JovPathSyntaxException, JovSyntaxException)
JOV_DECLARE_EXCEPTION(JovIOException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovFileException, JovIOException)
JOV_DECLARE_EXCEPTION(JovFileExistsException, JovFileException)
JOV_DECLARE_EXCEPTION(JovFileNotFoundException, JovFileException)
JOV_DECLARE_EXCEPTION(JovPathNotFoundException, JovFileException)
JOV_DECLARE_EXCEPTION(JovFileReadOnlyException, JovFileException)
JOV_DECLARE_EXCEPTION(JovFileAccessDeniedException, JovFileException)
JOV_DECLARE_EXCEPTION(JovCreateFileException, JovFileException)
JOV_DECLARE_EXCEPTION(JovOpenFileException, JovFileException)
JOV_DECLARE_EXCEPTION(JovWriteFileException, JovFileException)
JOV_DECLARE_EXCEPTION(JovReadFileException, JovFileException)
JOV_DECLARE_EXCEPTION(JovSAXParseException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovXMLElementException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovXMLKeyNotFoundException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovAttributeNotFoundException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovAttributeListIsEmpty, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovRootNodeCannotBeRemoved, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovSingleObjectsException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovMultipleObjectsException, JovRuntimeException)
JOV_DECLARE_EXCEPTION(JovApplicationException, NException)

#undef JOV_DECLARE_EXCEPTION
