/*
 * Checks the process-wide error handler: what the default one prints, how it is replaced, and that
 * reporting an error never throws one. Handle picks one of three OnException overloads, for
 * NException, std::exception or an unknown error, and passes the call to the installed handler.
 * The handler is shared state, so the fixture saves and restores it around each test, along with
 * the buffer of std::cerr.
 */
#include "libs/utilities/NErrorHandler.h"
#include "libs/utilities/NException.h"

#include <Poco/Exception.h>
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <stdexcept>

namespace {
// Captures std::cerr and puts back whatever handler was installed.
class NErrorHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previousHandler = NErrorHandler::Get();
        m_previousBuffer = std::cerr.rdbuf(m_captured.rdbuf());
    }
    void TearDown() override
    {
        // The stream must get its own buffer back before m_captured is destroyed, or later output
        // would go to a dead buffer.
        std::cerr.rdbuf(m_previousBuffer);
        // Tests install handlers that live on their own stack, so the previous one has to return
        // before anything else reports an error.
        NErrorHandler::Set(m_previousHandler);
    }
    std::string Captured() const { return m_captured.str(); }

private:
    std::ostringstream m_captured;
    std::streambuf* m_previousBuffer = nullptr;
    NErrorHandler* m_previousHandler = nullptr;
};

class ThrowingHandler : public NErrorHandler
{
public:
    void OnException() override
    {
        ++calls;
        // An int is no std::exception, so only a catch-all in Handle can stop it.
        throw 17;
    }
    void OnException(const NException&) override
    {
        ++calls;
        throw JovRuntimeException("from the handler");
    }
    void OnException(const std::exception&) override
    {
        ++calls;
        throw std::runtime_error("from the handler");
    }
    // Raised before each throw, so it proves that the handler was reached even though its
    // exception vanishes.
    int calls = 0;
};

class RecordingHandler : public NErrorHandler
{
public:
    void OnException(const NException& e) override { seen += std::string("N:") + e.GetMessage() + ";"; }
    void OnException(const std::exception& e) override { seen += std::string("S:") + e.what() + ";"; }
    void OnException() override { seen += "U;"; }
    // One tagged entry per call, N, S or U for the overload taken, so both the choice and the
    // order can be checked.
    std::string seen;
};
} // namespace

TEST_F(NErrorHandlerTest, DefaultHandlerWritesOneLine)
{
    ASSERT_EQ(NErrorHandler::Get(), NErrorHandler::GetDefault());
    NErrorHandler::Handle(JovFileNotFoundException("data/missing.xml", 4));
    NErrorHandler::Handle(JovFileNotFoundException(0));
    NErrorHandler::Handle(std::runtime_error("disk full"));
    NErrorHandler::Handle();
    // A family exception handed over as a std::exception takes that form: the name text alone.
    const std::exception& asStd = JovPathSyntaxException("a//b");
    // The overload follows the static type, so the path "a//b" is not printed, only what what()
    // returns.
    NErrorHandler::Handle(asStd);
    // The default handler leaves out the code, here 4, and writes the colon and space even when
    // the message is empty.
    EXPECT_EQ(Captured(), "File not found: data/missing.xml\n"
                          "File not found: \n"
                          "disk full\n"
                          "unknown exception\n"
                          "Bad path syntax\n");
}

TEST_F(NErrorHandlerTest, ThrowingHandlerIsSwallowed)
{
    ThrowingHandler handler;
    NErrorHandler::Set(&handler);
    EXPECT_NO_THROW(NErrorHandler::Handle(JovIOException("x")));
    EXPECT_NO_THROW(NErrorHandler::Handle(std::logic_error("y")));
    EXPECT_NO_THROW(NErrorHandler::Handle());
    EXPECT_EQ(handler.calls, 3);
    // The lock was released each time: a later call still reaches the handler.
    EXPECT_NO_THROW(NErrorHandler::Handle());
    EXPECT_EQ(handler.calls, 4);
    // The failures inside the handler are not reported through the default handler either.
    EXPECT_EQ(Captured(), "");
}

TEST_F(NErrorHandlerTest, SetReturnsThePreviousHandler)
{
    NErrorHandler* defaultHandler = NErrorHandler::GetDefault();
    EXPECT_EQ(NErrorHandler::GetDefault(), defaultHandler);

    RecordingHandler handler;
    EXPECT_EQ(NErrorHandler::Set(&handler), defaultHandler);
    EXPECT_EQ(NErrorHandler::Get(), &handler);
    NErrorHandler::Handle(JovDataException("m"));
    NErrorHandler::Handle(std::out_of_range("r"));
    NErrorHandler::Handle();
    EXPECT_EQ(handler.seen, "N:m;S:r;U;");
    EXPECT_EQ(Captured(), "");

    EXPECT_EQ(NErrorHandler::Set(defaultHandler), &handler);
    EXPECT_EQ(NErrorHandler::Get(), defaultHandler);
}

TEST_F(NErrorHandlerTest, SetNullThrowsAndChangesNothing)
{
    RecordingHandler handler;
    NErrorHandler::Set(&handler);
    // The null is refused before the exchange, so the handler installed above still receives the
    // next report.
    EXPECT_THROW(NErrorHandler::Set(nullptr), Poco::NullPointerException);
    EXPECT_EQ(NErrorHandler::Get(), &handler);
    NErrorHandler::Handle();
    EXPECT_EQ(handler.seen, "U;");
}

TEST_F(NErrorHandlerTest, ReportsTheBaseObjectRecord)
{
    // The handler classes declare no record, so they report the one they inherit.
    EXPECT_EQ(NErrorHandler::GetDefault()->GetClassInfo(), NBaseObject::GetThisClass());
}
