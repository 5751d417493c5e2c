/*
 * Checks the exception family: the fixed texts and base of each class, the display text, and
 * copying that keeps the dynamic class. what() returns a name text that belongs to the class,
 * while the message, code, file, line and nested exception belong to the object. Clone and Rethrow
 * work through a base reference without slicing, and a nested exception is copied along with its
 * owner. One table drives the checks that are common to the whole family; the remaining tests look
 * at formatting, nesting and assignment one by one.
 */
#include "libs/utilities/NException.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace {
// One row per class. The types themselves cannot be stored in a table, so each row keeps two
// functions that know them.
struct FamilyCase
{
    const char* className;
    const char* nameText;
    // Returns a new object that the caller has to delete.
    std::function<NException*(const std::string&)> make;
    // Rethrows the object and tells whether a handler of its direct base catches it.
    std::function<bool(const NException&)> caughtByDirectBase;
};

// The class and its base are template arguments because new and catch need types known at compile
// time. The lambdas capture nothing and can outlive this call.
template <class C, class Base> FamilyCase Case(const char* className, const char* nameText)
{
    // This also accepts an indirect base, as does the catch below, so the table must name the
    // direct one by hand.
    static_assert(std::is_base_of_v<Base, C>);
    return {className, nameText, [](const std::string& msg) -> NException* { return new C(msg, 7); },
            [](const NException& e) {
                try {
                    // Rethrow has to throw the object's own class. If it threw a sliced
                    // NException, the catch for a deeper base would miss it and the row would
                    // fail.
                    e.Rethrow();
                } catch (const Base&) {
                    return true;
                } catch (...) {
                }
                // Reached when another handler caught the exception, and also when Rethrow
                // returned without throwing.
                return false;
            }};
}

// A new class needs a row here and a higher count in the test below. Name texts are not unique:
// JovSignalException and JovUnhandledException share "Signal received", so only the class name
// tells them apart.
std::vector<FamilyCase> FamilyTable()
{
    return {
        Case<NException, std::exception>("NException", "NException"),
        Case<JovLogicException, NException>("JovLogicException", "Logic exception"),
        Case<JovAssertionViolationException, JovLogicException>("JovAssertionViolationException",
                                                                "Assertion violation"),
        Case<JovNullPointerException, JovLogicException>("JovNullPointerException", "Null pointer"),
        Case<JovBugcheckException, JovLogicException>("JovBugcheckException", "Bugcheck"),
        Case<JovInvalidArgumentException, JovLogicException>("JovInvalidArgumentException",
                                                             "Invalid argument"),
        Case<JovNotImplementedException, JovLogicException>("JovNotImplementedException", "Not implemented"),
        Case<JovRangeException, JovLogicException>("JovRangeException", "Out of range"),
        Case<JovIllegalStateException, JovLogicException>("JovIllegalStateException", "Illegal state"),
        Case<JovInvalidAccessException, JovLogicException>("JovInvalidAccessException", "Invalid access"),
        Case<JovSignalException, JovLogicException>("JovSignalException", "Signal received"),
        Case<JovUnhandledException, JovLogicException>("JovUnhandledException", "Signal received"),
        Case<JovRuntimeException, NException>("JovRuntimeException", "Runtime exception"),
        Case<JovNotFoundException, JovRuntimeException>("JovNotFoundException", "Not found"),
        Case<JovExistsException, JovRuntimeException>("JovExistsException", "Exists"),
        Case<JovTimeoutException, JovRuntimeException>("JovTimeoutException", "Timeout"),
        Case<JovSystemException, JovRuntimeException>("JovSystemException", "System exception"),
        Case<JovRegularExpressionException, JovRuntimeException>("JovRegularExpressionException",
                                                                 "Error in regular expression"),
        Case<JovLibraryLoadException, JovRuntimeException>("JovLibraryLoadException", "Cannot load library"),
        Case<JovLibraryAlreadyLoadedException, JovRuntimeException>("JovLibraryAlreadyLoadedException",
                                                                    "Library already loaded"),
        Case<JovNoThreadAvailableException, JovRuntimeException>("JovNoThreadAvailableException",
                                                                 "No thread available"),
        Case<JovPropertyNotSupportedException, JovRuntimeException>("JovPropertyNotSupportedException",
                                                                    "Property not supported"),
        Case<JovPoolOverflowException, JovRuntimeException>("JovPoolOverflowException", "Pool overflow"),
        Case<JovNoPermissionException, JovRuntimeException>("JovNoPermissionException", "No permission"),
        Case<JovOutOfMemoryException, JovRuntimeException>("JovOutOfMemoryException", "Out of memory"),
        Case<JovBadCastException, JovRuntimeException>("JovBadCastException", "Bad cast exception"),
        Case<JovUnknownURISchemeException, JovRuntimeException>("JovUnknownURISchemeException",
                                                                "Unknown URI scheme"),
        Case<JovDataException, JovRuntimeException>("JovDataException", "Data error"),
        Case<JovDataFormatException, JovDataException>("JovDataFormatException", "Bad data format"),
        Case<JovCircularReferenceException, JovDataException>("JovCircularReferenceException",
                                                              "Circular reference"),
        Case<JovSyntaxException, JovDataException>("JovSyntaxException", "Syntax error"),
        Case<JovPathSyntaxException, JovSyntaxException>("JovPathSyntaxException", "Bad path syntax"),
        Case<JovIOException, JovRuntimeException>("JovIOException", "I/O error"),
        Case<JovFileException, JovIOException>("JovFileException", "File access error"),
        Case<JovFileExistsException, JovFileException>("JovFileExistsException", "File exists"),
        Case<JovFileNotFoundException, JovFileException>("JovFileNotFoundException", "File not found"),
        Case<JovPathNotFoundException, JovFileException>("JovPathNotFoundException", "Path not found"),
        Case<JovFileReadOnlyException, JovFileException>("JovFileReadOnlyException", "File is read-only"),
        Case<JovFileAccessDeniedException, JovFileException>("JovFileAccessDeniedException",
                                                             "Access to file denied"),
        Case<JovCreateFileException, JovFileException>("JovCreateFileException", "Cannot create file"),
        Case<JovOpenFileException, JovFileException>("JovOpenFileException", "Cannot open file"),
        Case<JovWriteFileException, JovFileException>("JovWriteFileException", "Cannot write file"),
        Case<JovReadFileException, JovFileException>("JovReadFileException", "Cannot read file"),
        Case<JovSAXParseException, JovRuntimeException>("JovSAXParseException", "XML parse error"),
        Case<JovXMLElementException, JovRuntimeException>("JovXMLElementException", "XML element exception"),
        Case<JovXMLKeyNotFoundException, JovRuntimeException>("JovXMLKeyNotFoundException",
                                                              "XML key not found exception"),
        Case<JovAttributeNotFoundException, JovRuntimeException>("JovAttributeNotFoundException",
                                                                 "Attribute not found exception"),
        Case<JovAttributeListIsEmpty, JovRuntimeException>("JovAttributeListIsEmpty",
                                                           "Attribute list is empty"),
        Case<JovRootNodeCannotBeRemoved, JovRuntimeException>("JovRootNodeCannotBeRemoved",
                                                              "Root element can't be removed"),
        Case<JovSingleObjectsException, JovRuntimeException>("JovSingleObjectsException",
                                                             "Single object exception"),
        Case<JovMultipleObjectsException, JovRuntimeException>("JovMultipleObjectsException",
                                                               "Multiple objects exception"),
        Case<JovApplicationException, NException>("JovApplicationException", "Application exception"),
    };
}
} // namespace

TEST(NException, EveryClassOfTheFamily)
{
    const std::vector<FamilyCase> table = FamilyTable();
    // Stops at once if a row was added or dropped without the count being updated.
    ASSERT_EQ(table.size(), 52u);
    for (const FamilyCase& c : table) {
        SCOPED_TRACE(c.className);
        std::unique_ptr<NException> e(c.make("the message"));
        EXPECT_STREQ(e->what(), c.nameText);
        // GetName and what() give the same text of the class, never the message passed to the
        // constructor.
        EXPECT_STREQ(e->GetName(), c.nameText);
        EXPECT_STREQ(e->GetClassName(), c.className);
        EXPECT_EQ(e->GetMessage(), "the message");
        EXPECT_EQ(e->GetCode(), 7);
        EXPECT_TRUE(c.caughtByDirectBase(*e));
        // The parts are joined as name, colon, message and " Code:" with the number, so
        // JovIOException gives "I/O error:the message Code:7".
        EXPECT_EQ(e->GetDisplayText(), std::string(c.nameText) + ":the message Code:7");

        // Clone and Rethrow through the base keep the dynamic class.
        std::unique_ptr<NException> clone(e->Clone());
        // typeid of a dereferenced pointer to a polymorphic class gives the dynamic type, so a
        // clone sliced down to NException would fail here.
        EXPECT_EQ(typeid(*clone), typeid(*e));
        EXPECT_EQ(clone->GetDisplayText(), e->GetDisplayText());
        // Without the flag, a Rethrow that simply returned would skip the handler and its check,
        // and the test would pass.
        bool rethrown = false;
        try {
            e->Rethrow();
        } catch (const std::exception& caught) {
            rethrown = true;
            // The handler takes a reference, so the caught object keeps its full type although it
            // is seen as a std::exception.
            EXPECT_EQ(typeid(caught), typeid(*e));
        }
        EXPECT_TRUE(rethrown);
    }
}

TEST(NException, FileNotFoundCaughtByEveryBase)
{
    // Throws a fresh object on each call, since each check below consumes one.
    auto throwIt = [] { throw JovFileNotFoundException("missing.xml", 0); };
    EXPECT_THROW(throwIt(), JovFileNotFoundException);
    EXPECT_THROW(throwIt(), JovFileException);
    EXPECT_THROW(throwIt(), JovIOException);
    EXPECT_THROW(throwIt(), JovRuntimeException);
    EXPECT_THROW(throwIt(), NException);
    EXPECT_THROW(throwIt(), std::exception);
    // A sibling branch does not catch it.
    bool caughtAsLogic = false;
    // The inner handler is the one under test and must be passed over. The outer one then takes
    // the exception, so that it does not end the test.
    try {
        try {
            throwIt();
        } catch (const JovLogicException&) {
            caughtAsLogic = true;
        }
    } catch (const NException&) {
    }
    EXPECT_FALSE(caughtAsLogic);
}

TEST(NException, DisplayText)
{
    struct Row
    {
        const char* label;
        // A shared pointer to the base lets objects of different classes sit in one array, whose
        // entries are copied from an initializer list.
        std::shared_ptr<NException> e;
        const char* expected;
    };
    // A part appears only when it is set: a code or line other than 0, a text that is not empty.
    // Negative numbers count as set, so -2 gives "Line:-2". The order is name, message, argument,
    // code, file, line, whatever the order of the constructor's arguments: ("CPlug::Run", 442,
    // "plug.cpp", -43) prints the code first and the line last.
    const Row rows[] = {
        {"code 0 alone", std::make_shared<NException>(0), "NException"},
        {"code alone", std::make_shared<JovRangeException>(12), "Out of range Code:12"},
        {"negative code", std::make_shared<JovIOException>(-36), "I/O error Code:-36"},
        {"message", std::make_shared<JovFileNotFoundException>("a/b.xml"), "File not found:a/b.xml"},
        {"message and empty arg", std::make_shared<NException>("msg", "", 0), "NException:msg"},
        {"message and arg", std::make_shared<JovSyntaxException>("msg", "arg", 3),
         "Syntax error:msg:arg Code:3"},
        {"line and file", std::make_shared<NException>("CPlug::Run", 442, "plug.cpp", -43),
         "NException:CPlug::Run Code:-43 File:plug.cpp Line:442"},
        {"line only", std::make_shared<NException>("", 9, "", 0), "NException Line:9"},
        {"file only", std::make_shared<NException>("", 0, "f.cpp", 0), "NException File:f.cpp"},
        {"negative line", std::make_shared<NException>("m", -2, "", 0), "NException:m Line:-2"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.e->GetDisplayText(), r.expected) << r.label;
}

TEST(NException, DisplayTextUsesDynamicName)
{
    JovPathSyntaxException derived("p", 1);
    const NException& base = derived;
    // GetDisplayText must ask the object for its name. Taking the name of the static type would
    // give "NException:p Code:1".
    EXPECT_EQ(base.GetDisplayText(), "Bad path syntax:p Code:1");
}

TEST(NException, CloneAndRethrowKeepDynamicClassThroughBaseReference)
{
    JovPathSyntaxException original("bad//path", -1);
    // From here on the object is reached only through its base, as in code that passes exceptions
    // on.
    const NException& ref = original;

    std::unique_ptr<NException> clone(ref.Clone());
    // The cast gives null for a sliced clone, so the message checks below run only on an object of
    // the right class.
    ASSERT_NE(dynamic_cast<JovPathSyntaxException*>(clone.get()), nullptr);
    EXPECT_EQ(clone->GetMessage(), "bad//path");
    EXPECT_EQ(clone->GetCode(), -1);

    bool caught = false;
    try {
        ref.Rethrow();
    } catch (const JovSyntaxException& e) {
        caught = true;
        // JovSyntaxException is one level above the thrown class; catching by reference there
        // still leaves the full type in place.
        EXPECT_EQ(typeid(e), typeid(JovPathSyntaxException));
        EXPECT_EQ(e.GetMessage(), "bad//path");
    }
    EXPECT_TRUE(caught);
}

TEST(NException, NestedChainIsCopiedNotShared)
{
    // The chain is built from the inside out, because each constructor copies the exception it is
    // given as its nested one.
    JovFileNotFoundException root("root.xml", 2);
    auto middle = std::make_unique<JovIOException>("read failed", root, 3);
    auto outer = std::make_unique<NException>("load failed", *middle, 4);
    // The middle exception is destroyed before the chain is read. If outer had kept a pointer to
    // it and not a copy, the reads below would touch freed memory.
    middle.reset();

    // A chain of two below the outer exception, each with its own class.
    ASSERT_NE(outer->GetNested(), nullptr);
    EXPECT_EQ(typeid(*outer->GetNested()), typeid(JovIOException));
    ASSERT_NE(outer->GetNested()->GetNested(), nullptr);
    // The copy goes all the way down: the innermost exception keeps its own class too, not just
    // the first level.
    EXPECT_EQ(typeid(*outer->GetNested()->GetNested()), typeid(JovFileNotFoundException));

    NException copy(*outer);
    std::unique_ptr<NException> clone(outer->Clone());
    // Different addresses show that the copy constructor made its own nested object, so the two
    // exceptions do not both own one.
    EXPECT_NE(copy.GetNested(), outer->GetNested());
    // With the source gone, the copy and the clone have to stand on their own in the loop below.
    outer.reset();

    for (const NException* e : {&copy, clone.get()}) {
        ASSERT_NE(e->GetNested(), nullptr);
        EXPECT_EQ(e->GetNested()->GetDisplayText(), "I/O error:read failed Code:3");
        ASSERT_NE(e->GetNested()->GetNested(), nullptr);
        // Code 2 and code 3 belong to different levels, so a nested exception mixed up with its
        // owner would show here.
        EXPECT_EQ(e->GetNested()->GetNested()->GetDisplayText(), "File not found:root.xml Code:2");
    }
}

TEST(NException, Assignment)
{
    JovFileException target("old", 1);
    const NException inner("inner", 5);
    JovRangeException source("new", inner, 2);

    NException& base = target;
    // Assigns through the base, so the message, code and nested exception move over while the
    // class stays JovFileException.
    base = source;
    EXPECT_EQ(typeid(target), typeid(JovFileException));
    // The name is that of the target's class, the message and code are those of the source, which
    // is how the two differ in ownership.
    EXPECT_EQ(target.GetDisplayText(), "File access error:new Code:2");
    ASSERT_NE(target.GetNested(), nullptr);
    // The nested exception is cloned on assignment as well, so source and target can be destroyed
    // in either order.
    EXPECT_NE(target.GetNested(), source.GetNested());
    EXPECT_EQ(target.GetNested()->GetMessage(), "inner");

    // Direct assignment between different classes goes through the base too.
    JovFileException other(9);
    other = source;
    // JovRangeException is no relative of JovFileException below NException, yet its "Out of
    // range" name does not come across.
    EXPECT_STREQ(other.what(), "File access error");
    EXPECT_EQ(other.GetCode(), 2);

    // Self-assignment leaves everything, nested included, in place.
    const NException* nestedBefore = target.GetNested();
    NException& self = target;
    // Going through a base reference makes source and target the same object without it being
    // obvious in the types.
    target = static_cast<const NException&>(self);
    // The same pointer, not just equal text, shows that the nested object was neither freed nor
    // cloned again.
    EXPECT_EQ(target.GetNested(), nestedBefore);
    EXPECT_EQ(target.GetDisplayText(), "File access error:new Code:2");

    // Assigning an exception that holds this one's own nested object.
    NException holder("h", 0);
    // After this, holder owns a copy of target, which in turn owns a copy of inner: "x", then
    // "new", then "inner".
    holder = NException("x", target, 1);
    // The source lives inside the target. The operator must finish copying from it before it
    // deletes the old nested object, otherwise the source would be gone halfway through. The
    // result moves up one level: "new" outside, "inner" inside.
    holder = *holder.GetNested();
    EXPECT_EQ(holder.GetMessage(), "new");
    ASSERT_NE(holder.GetNested(), nullptr);
    EXPECT_EQ(holder.GetNested()->GetMessage(), "inner");
}

TEST(NException, SetMessageReplacesAndWhatStaysTheName)
{
    JovTimeoutException e("first", 0);
    // Replaces the text and does not append to it; the class's name text stays untouched by it.
    e.SetMessage("second");
    EXPECT_EQ(e.GetMessage(), "second");
    EXPECT_STREQ(e.what(), "Timeout");
    EXPECT_EQ(e.GetLine(), 0);
    EXPECT_EQ(e.GetFile(), "");
    EXPECT_EQ(e.GetNested(), nullptr);
}
