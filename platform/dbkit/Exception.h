#pragma once
// The kit's one exception. Its code is positive and fits 16 bits: an SQLite extended
// result code plus 20000, or one of the kit's own codes from 30001 (README.md has the
// table). The program's own result codes are negative, so the ranges never meet.

#include "platform/dbkit/String.h"

#include <cstdint>
#include <exception>
#include <string>

namespace fbl {

using ERR_TYPE = int32_t;

// Errors of the kit itself.
enum : ERR_TYPE {
    kSqliteErrorBase = 20000,
    kErrNotOurFormat = 30001,    // not a library of this version (or a damaged one)
    kErrNoCurrentRecord = 30002, // a current-record operation with no record current
    kErrBadArgument = 30003,     // an argument the operation cannot take
    kErrClosed = 30004,          // the database is not open, or the object left it
    kErrFileExists = 30005,      // create over an existing file
    kErrFileMissing = 30006,     // open or version of a missing file
    kErrBadName = 30007,         // a name that cannot be quoted as an SQL identifier
    kErrUnknownType = 30008,     // a field type the kit does not have
    kErrReadOnly = 30009,        // a write through a value handed out for reading
    kErrBadValue = 30010,        // a text that is not a value of the field's type
    kErrTooLarge = 30011,        // a record id or count past what the kit holds
    kErrCopyFailed = 30012,      // a database copy that could not be put in place
};

class xException : public std::exception
{
public:
    xException(ERR_TYPE code, std::string message);

    ERR_TYPE get_ErrorCode() const { return m_code; }
    String get_ErrorString() const { return String(m_message.c_str()); }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    ERR_TYPE m_code;
    std::string m_message;
};

} // namespace fbl
