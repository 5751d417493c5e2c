#pragma once
// What the kit's sources share: the record buffer's cells, the catalogue entries of
// fields and tables, and the SQLite helpers. Not part of the kit's interface.

#include "platform/dbkit/Kit.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace fbl {

// One value of the record buffer (or a free value). Numbers live in num at their
// type's width, host order; texts and binary values in bytes (a fixed-length binary
// value always holds maxLen bytes).
struct Cell
{
    VALUE_TYPE type = kTypeEmpty;
    uint32_t maxLen = 0;
    bool isNull = true;
    alignas(8) unsigned char num[8] = {};
    std::string bytes;

    // Null, and the content a null value shows.
    void Clear();
};

// A copy of a value in another type (as a search compares it with a field).
Cell ConvertCell(const Cell& from, VALUE_TYPE type, uint32_t maxLen);

size_t TypeWidth(VALUE_TYPE type);
bool IsKnownType(int type);
bool IsTextType(VALUE_TYPE type);
bool IsBinaryType(VALUE_TYPE type);
// The SQLite column type that holds a field type.
const char* ColumnType(VALUE_TYPE type);
// Text cut to at most limit bytes at a UTF-8 character boundary.
std::string CutText(std::string_view text, size_t limit);

// Date and time: the packed forms (year << 9 | month << 5 | day and hour << 27 |
// minute << 21 | second << 15) and their texts "Y/M/D" and "h:m:s".
std::string PackedDateText(uint32_t packed);
std::string PackedTimeText(uint32_t packed);
// Throws kErrBadValue for a text that is not three numbers in range.
uint32_t ParseDateText(std::string_view text);
uint32_t ParseTimeText(std::string_view text);

struct FieldInfo
{
    int64_t column = 0; // the stable internal id that names the SQLite column
    String name;
    VALUE_TYPE type = kTypeEmpty;
    uint16_t flags = 0;
    uint32_t maxLen = 0;
    uint32_t segment = 0;
    String locale;
    int32_t collation = 0;
    bool dropped = false;
};

// A prepared statement that finalizes itself.
class Statement
{
public:
    Statement() = default;
    Statement(sqlite3* db, const std::string& sql);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    ~Statement();

    explicit operator bool() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }
    // Steps once: true for a row, false when done; errors throw.
    bool Step();
    void Reset();
    void BindInt(int index, int64_t value);
    void BindText(int index, std::string_view text);
    void BindCell(int index, const Cell& cell);
    int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;
    int ColumnKind(int column) const;
    // Loads a column into a cell of the cell's type, cutting texts and fixed binary
    // values to their maximum length.
    void LoadCell(int column, Cell& cell) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

[[noreturn]] void ThrowSqlite(sqlite3* db, int rc);
// The same for a result the connection does not record as its error (a backup's step).
[[noreturn]] void ThrowSqliteResult(sqlite3* db, int rc);
void Exec(sqlite3* db, const char* sql);
// A name quoted as an SQL identifier; throws kErrBadName for one that cannot be.
std::string QuoteIdentifier(std::string_view name);
std::string TableSql(int64_t tableId);
std::string ColumnSql(int64_t column);

// Opens a connection with the kit's hardening, collation and functions; throws.
sqlite3* OpenConnection(const std::string& path, int flags);
void CloseConnection(sqlite3* db);
// The number of connections the kit has open.
long OpenConnectionCount();
// Reads the catalogue of an opened file, refusing anything that is not ours.
struct TableInfo
{
    int64_t id = 0;
    String name;
    int32_t a = 0, b = 0, c = 0;
    std::vector<std::shared_ptr<FieldInfo>> fields;
};
std::vector<TableInfo> VerifyAndLoadCatalogue(sqlite3* db);
// The application id that marks the kit's files, in the SQLite header.
constexpr int32_t kApplicationId = 0x5476726B;

} // namespace fbl
