// The SQLite side of the kit: statements, hardened connections, the case-folding
// collation and the catalogue check of opened files.
#include "platform/base/Utf.h"
#include "platform/dbkit/Internal.h"

#include <sqlite3.h>
#include <utf8proc.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace fbl {

namespace {

// Counted by the constructor and destructor of I_Unknown. Relaxed order is enough there, since the
// count guards no other data.
std::atomic<long> g_liveObjects{0};
std::atomic<long> g_openConnections{0};
// Zero means that OpenConnection leaves SQLite's own cache size in place. A change reaches
// connections opened afterwards, not those already open.
std::atomic<uint64_t> g_cacheBytes{0};
std::atomic<int64_t> g_busyMilliseconds{kDefaultBusyTimeout.count()};

// The longest value a file may hold; longer ones fail to read instead of exhausting
// memory.
constexpr int kMostValueBytes = 16 << 20;
constexpr size_t kMostNameBytes = 1024;
constexpr size_t kMostTables = 4096;
constexpr size_t kMostFields = 1999; // SQLite's column limit, less the record id
constexpr uint32_t kMostMaxLen = 1 << 20;

bool IsAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Case folding and NFC; text that is not UTF-8 stays as it is.
std::string Fold(std::string_view s)
{
    // For ASCII, lowering A to Z gives the same result as full folding and NFC, without the
    // library call. The two paths must agree, because FoldCollation can compare an ASCII text with
    // one that is not.
    if (IsAscii(s)) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    // utf8proc_map allocates the result with malloc and leaves it to the caller, hence the
    // std::free below. The length is passed and no null-terminated option is set, so a zero byte
    // inside the text does not end it.
    utf8proc_uint8_t* folded = nullptr;
    const auto n = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(s.data()), static_cast<utf8proc_ssize_t>(s.size()), &folded,
        static_cast<utf8proc_option_t>(UTF8PROC_CASEFOLD | UTF8PROC_COMPOSE | UTF8PROC_STABLE));
    // A negative result is an error code, for example for invalid UTF-8. No buffer is handed out
    // then, so there is nothing to free.
    if (n < 0)
        return std::string(s);
    std::string out(reinterpret_cast<const char*>(folded), static_cast<size_t>(n));
    std::free(folded);
    return out;
}

// SQLite calls this with lengths in bytes and texts that need not end in a zero. Two ASCII texts
// are compared in place without allocating. "Blau" against "blauer" agrees over four bytes, so the
// shorter one comes first and the answer is -1.
int FoldCollation(void*, int na, const void* a, int nb, const void* b)
{
    const std::string_view sa(static_cast<const char*>(a), static_cast<size_t>(na));
    const std::string_view sb(static_cast<const char*>(b), static_cast<size_t>(nb));
    if (IsAscii(sa) && IsAscii(sb)) {
        const size_t n = std::min(sa.size(), sb.size());
        for (size_t i = 0; i < n; ++i) {
            int ca = static_cast<unsigned char>(sa[i]);
            int cb = static_cast<unsigned char>(sb[i]);
            ca = ca >= 'A' && ca <= 'Z' ? ca - 'A' + 'a' : ca;
            cb = cb >= 'A' && cb <= 'Z' ? cb - 'A' + 'a' : cb;
            if (ca != cb)
                return ca < cb ? -1 : 1;
        }
        return sa.size() == sb.size() ? 0 : (sa.size() < sb.size() ? -1 : 1);
    }
    // std::string compares its chars as unsigned bytes, the order the ASCII loop uses too. Mixed
    // pairs therefore sort consistently with pairs that take the short path.
    const int order = Fold(sa).compare(Fold(sb));
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// The SQL function of the same folding as the collation. Null stays null, so that it is not
// mistaken for an empty text.
void FoldFunction(sqlite3_context* context, int, sqlite3_value** args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The text is asked for before its size: the first call converts the value to UTF-8, and the
    // second then gives the length of that form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    const int size = sqlite3_value_bytes(args[0]);
    const std::string folded = Fold(std::string_view(text ? text : "", static_cast<size_t>(size)));
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because folded is gone when the
    // function returns.
    sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

[[noreturn]] void NotOurs(const std::string& why)
{
    throw xException(kErrNotOurFormat, "not a library of this version: " + why);
}

} // namespace

I_Unknown::I_Unknown()
{
    g_liveObjects.fetch_add(1, std::memory_order_relaxed);
}

I_Unknown::~I_Unknown()
{
    g_liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

long LiveObjectCount()
{
    return g_liveObjects.load();
}

xException::xException(ERR_TYPE code, std::string message) : m_code(code), m_message(std::move(message)) {}

void StartUp(uint64_t cacheBytes)
{
    g_cacheBytes = cacheBytes;
    const int rc = sqlite3_initialize();
    if (rc != SQLITE_OK)
        throw xException(kSqliteErrorBase + rc, "the SQLite library could not start");
}

void ShutDown()
{
    g_cacheBytes = 0;
    // SQLite must not be shut down under an open connection. If one is open the library keeps
    // running, and closing that connection later does not make up for it: another ShutDown call is
    // needed.
    if (g_openConnections.load() == 0)
        sqlite3_shutdown();
}

void SetBusyTimeout(std::chrono::milliseconds timeout)
{
    // A negative timeout is taken as 0, with which SQLite does not wait for a lock at all.
    g_busyMilliseconds = std::max<int64_t>(timeout.count(), 0);
}

std::chrono::milliseconds BusyTimeout()
{
    return std::chrono::milliseconds(g_busyMilliseconds.load());
}

long OpenConnectionCount()
{
    return g_openConnections.load();
}

// Type and maxLen survive, so the cell can be loaded again. The zero bytes given to a fixed-length
// binary value are more than a blank content: LoadCell copies into them and relies on their number
// being maxLen.
void Cell::Clear()
{
    isNull = true;
    std::memset(num, 0, sizeof num);
    if (type == kTypeFixedBinary)
        bytes.assign(maxLen, '\0');
    else
        bytes.clear();
}

// The number of bytes of Cell::num in use. Texts, binary values and the empty type answer 0, as
// they keep nothing there.
size_t TypeWidth(VALUE_TYPE type)
{
    switch (type) {
    case kTypeBoolean:
    case kTypeByte:
        return 1;
    case kTypeShort:
    case kTypeUShort:
        return 2;
    case kTypeLong:
    case kTypeULong:
    case kTypeFloat:
    case kTypeDate:
    case kTypeTime:
        return 4;
    case kTypeLLong:
    case kTypeULLong:
    case kTypeDouble:
        return 8;
    default:
        return 0;
    }
}

// Takes an int because the number can come from a file and need not be one of the enumerators.
// kTypeEmpty does not count as known, so no stored field can have it.
bool IsKnownType(int type)
{
    switch (type) {
    case kTypeBoolean:
    case kTypeByte:
    case kTypeShort:
    case kTypeUShort:
    case kTypeLong:
    case kTypeULong:
    case kTypeLLong:
    case kTypeULLong:
    case kTypeFloat:
    case kTypeDouble:
    case kTypeDate:
    case kTypeTime:
    case kTypeString:
    case kTypeFixedBinary:
    case kTypeBLOB:
        return true;
    default:
        return false;
    }
}

bool IsTextType(VALUE_TYPE type)
{
    return type == kTypeString;
}

bool IsBinaryType(VALUE_TYPE type)
{
    return type == kTypeFixedBinary || type == kTypeBLOB;
}

// VerifyAndLoadCatalogue compares these words exactly with the types declared in a file, so
// changing one would make existing files fail to open.
const char* ColumnType(VALUE_TYPE type)
{
    if (type == kTypeFloat || type == kTypeDouble)
        return "REAL";
    if (type == kTypeString)
        return "TEXT";
    if (IsBinaryType(type))
        return "BLOB";
    return "INTEGER";
}

std::string CutText(std::string_view text, size_t limit)
{
    return std::string(text.substr(0, tvrk::base::Utf::Utf8Cut(text, limit)));
}

namespace {

std::string ThreeNumbers(uint32_t a, uint32_t b, uint32_t c, char separator)
{
    return std::to_string(a) + separator + std::to_string(b) + separator + std::to_string(c);
}

// Cuts off one part per round. For "2024/3/7" the first separator is at 4, the part is "2024", and
// "3/7" remains. The last round takes all the rest, so a fourth number, as in "1/2/3/4", fails
// there: "3/4" is not a number.
void SplitThree(std::string_view text, char separator, uint32_t out[3])
{
    for (int i = 0; i < 3; ++i) {
        const size_t end = i < 2 ? text.find(separator) : text.size();
        if (end == std::string_view::npos)
            throw xException(kErrBadValue, "a date or time needs three numbers");
        const std::string_view part = text.substr(0, end);
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), out[i]);
        // std::from_chars stops at the first character that is no digit, so the end pointer must
        // be checked to refuse "12x". It takes no sign or leading space for an unsigned number,
        // accepts leading zeros, and reports a value beyond 32 bits through ec.
        if (part.empty() || ec != std::errc() || ptr != part.data() + part.size())
            throw xException(kErrBadValue, "a date or time part is not a decimal number");
        text.remove_prefix(i < 2 ? end + 1 : end);
    }
}

} // namespace

// Year 2024, month 3 and day 7 are packed as 2024 * 512 + 3 * 32 + 7 = 1036391. Shifting that
// right by 9 gives 2024, the four bits above the lowest five give 3, and the lowest five give 7.
std::string PackedDateText(uint32_t packed)
{
    return ThreeNumbers(packed >> 9, (packed >> 5) & 15, packed & 31, '/');
}

// The lowest 15 bits lie below the seconds and do not show in the text, so a value that has some
// of them set does not come back the same through ParseTimeText.
std::string PackedTimeText(uint32_t packed)
{
    return ThreeNumbers(packed >> 27, (packed >> 21) & 63, (packed >> 15) & 63, ':');
}

uint32_t ParseDateText(std::string_view text)
{
    uint32_t p[3];
    SplitThree(text, '/', p);
    // The limits are the widths of the packed parts, not the calendar: 2024/15/31 passes, while a
    // month of 16 would spill into the bits of the year.
    if (p[0] >= (1u << 23) || p[1] > 15 || p[2] > 31)
        throw xException(kErrBadValue, "a date part is out of range");
    return p[0] << 9 | p[1] << 5 | p[2];
}

uint32_t ParseTimeText(std::string_view text)
{
    uint32_t p[3];
    SplitThree(text, ':', p);
    // Bit widths again: five bits for the hour and six each for minute and second, so 31:63:63 is
    // the largest time taken.
    if (p[0] > 31 || p[1] > 63 || p[2] > 63)
        throw xException(kErrBadValue, "a time part is out of range");
    return p[0] << 27 | p[1] << 21 | p[2] << 15;
}

namespace {

[[noreturn]] void ThrowResult(sqlite3* db, int code, const char* what)
{
    // The text is copied first, because it can belong to the connection and a later SQLite call
    // may overwrite it.
    const std::string message = std::string("SQLite: ") + what;
    // Busy only after the busy timeout: another connection kept its lock that long.
    if ((code & 0xFF) == SQLITE_BUSY) {
        // An in-memory or temporary database has an empty file name; the message then leaves the
        // name out.
        const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
        throw xException(kSqliteErrorBase + code,
                         "the library " + (file && *file ? "\"" + std::string(file) + "\" " : "") +
                             "is in use by another program (" + message + ")");
    }
    throw xException(kSqliteErrorBase + code, message);
}

} // namespace

// Prefers the connection's extended code, which tells more than rc. If the connection has no error
// recorded, rc is thrown, so a failure is not reported with code 0. ThrowResult looks at the low
// byte to find a busy result, as an extended code such as 517 (SQLITE_BUSY_SNAPSHOT) keeps the
// primary code 5 there.
void ThrowSqlite(sqlite3* db, int rc)
{
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    ThrowResult(db, extended != 0 ? extended : rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

void ThrowSqliteResult(sqlite3* db, int rc)
{
    ThrowResult(db, rc, sqlite3_errstr(rc));
}

void Exec(sqlite3* db, const char* sql)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        ThrowSqlite(db, rc);
}

std::string QuoteIdentifier(std::string_view name)
{
    // A zero byte would end the SQL text early when it is passed as a C string, and SQLite expects
    // UTF-8.
    if (name.empty() || name.find('\0') != std::string_view::npos || !tvrk::base::Utf::IsValidUtf8(name))
        throw xException(kErrBadName, "a name that cannot be quoted for SQL");
    std::string out = "\"";
    for (const char c : name) {
        out += c;
        // A quote inside the name is doubled, which is how SQL writes it within a quoted
        // identifier: a"b becomes "a""b".
        if (c == '"')
            out += '"';
    }
    return out + '"';
}

// Tables are named by their id, so table 7 is "t7" whatever name its catalogue entry carries, and
// a catalogue name never has to fit into SQL here.
std::string TableSql(int64_t tableId)
{
    return QuoteIdentifier("t" + std::to_string(tableId));
}

std::string ColumnSql(int64_t column)
{
    return QuoteIdentifier("c" + std::to_string(column));
}

Statement::Statement(sqlite3* db, const std::string& sql) : m_db(db)
{
    // The persistent flag tells SQLite that the statement is likely to be kept and reused. With no
    // tail pointer given, text after the first statement would be ignored without an error.
    const int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    // A failed prepare leaves m_stmt null, so throwing here leaks nothing although the destructor
    // does not run.
    if (rc != SQLITE_OK)
        ThrowSqlite(db, rc);
}

Statement::Statement(Statement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_stmt(std::exchange(other.m_stmt, nullptr))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        // The statement held so far is finalized before its pointer is replaced. The source is
        // left empty, and finalizing a null statement does nothing, so its destructor needs no
        // check.
        sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

bool Statement::Step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Ends the failed run, so that the statement holds no lock and can be stepped again. The reset
    // leaves the error of the failed step on the connection, where ThrowSqlite reads it.
    sqlite3_reset(m_stmt);
    ThrowSqlite(m_db, rc);
}

void Statement::Reset()
{
    sqlite3_reset(m_stmt);
    // sqlite3_reset alone keeps the bound values. Clearing them makes a parameter that is not
    // bound again null, and drops the pointers into cells that BindCell leaves behind.
    sqlite3_clear_bindings(m_stmt);
}

// Parameters are counted from 1, as in SQLite, while the columns read by Int, Text and LoadCell
// are counted from 0.
void Statement::BindInt(int index, int64_t value)
{
    sqlite3_bind_int64(m_stmt, index, value);
}

void Statement::BindText(int index, std::string_view text)
{
    sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Numbers are copied out at their own width and signedness before they widen to 64 bits: the bytes
// FF FF are stored as -1 from a kTypeShort and as 65535 from a kTypeUShort. LoadCell reverses this
// by keeping the low bytes.
void Statement::BindCell(int index, const Cell& cell)
{
    if (cell.isNull) {
        sqlite3_bind_null(m_stmt, index);
        return;
    }
    switch (cell.type) {
    case kTypeBoolean:
    case kTypeByte:
        sqlite3_bind_int64(m_stmt, index, cell.num[0]);
        break;
    case kTypeShort: {
        int16_t v;
        std::memcpy(&v, cell.num, 2);
        sqlite3_bind_int64(m_stmt, index, v);
        break;
    }
    case kTypeUShort: {
        uint16_t v;
        std::memcpy(&v, cell.num, 2);
        sqlite3_bind_int64(m_stmt, index, v);
        break;
    }
    case kTypeLong: {
        int32_t v;
        std::memcpy(&v, cell.num, 4);
        sqlite3_bind_int64(m_stmt, index, v);
        break;
    }
    case kTypeULong:
    case kTypeDate:
    case kTypeTime: {
        // Read as unsigned, so a packed date or time is stored as a number that is not negative,
        // and numeric order is order in time.
        uint32_t v;
        std::memcpy(&v, cell.num, 4);
        sqlite3_bind_int64(m_stmt, index, v);
        break;
    }
    case kTypeLLong:
    case kTypeULLong: {
        // SQLite has no unsigned 64-bit integer, so the bits go in as a signed one. The largest
        // kTypeULLong is stored as -1 and comes back with the same eight bytes.
        int64_t v;
        std::memcpy(&v, cell.num, 8);
        sqlite3_bind_int64(m_stmt, index, v);
        break;
    }
    case kTypeFloat: {
        float v;
        std::memcpy(&v, cell.num, 4);
        sqlite3_bind_double(m_stmt, index, v);
        break;
    }
    case kTypeDouble: {
        double v;
        std::memcpy(&v, cell.num, 8);
        sqlite3_bind_double(m_stmt, index, v);
        break;
    }
    case kTypeString:
        // SQLITE_STATIC saves a copy: SQLite reads the cell's own bytes when the statement is
        // stepped. The cell must stay alive and unchanged until then, and until the parameter is
        // bound anew or cleared. BindText copies instead, so it can take a temporary.
        sqlite3_bind_text(m_stmt, index, cell.bytes.data(), static_cast<int>(cell.bytes.size()),
                          SQLITE_STATIC);
        break;
    default:
        // data() of an empty std::string is not null, so an empty value is stored as an empty blob
        // and stays distinct from null.
        sqlite3_bind_blob(m_stmt, index, cell.bytes.data(), static_cast<int>(cell.bytes.size()),
                          SQLITE_STATIC);
        break;
    }
}

int64_t Statement::Int(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

std::string Statement::Text(int column) const
{
    // As in FoldFunction, the text comes before its length. A null column gives an empty string,
    // so a caller who must tell the two apart asks IsNull first.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)))
                : std::string();
}

bool Statement::IsNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

// Ask for the kind before reading the column in another type: a conversion by SQLite can leave the
// reported type undefined.
int Statement::ColumnKind(int column) const
{
    return sqlite3_column_type(m_stmt, column);
}

void Statement::LoadCell(int column, Cell& cell) const
{
    // Clearing first removes the previous record's value, so a null column leaves the cell in its
    // blank state.
    cell.Clear();
    if (IsNull(column))
        return;
    cell.isNull = false;
    switch (cell.type) {
    case kTypeFloat: {
        const float v = static_cast<float>(sqlite3_column_double(m_stmt, column));
        std::memcpy(cell.num, &v, 4);
        return;
    }
    case kTypeDouble: {
        const double v = sqlite3_column_double(m_stmt, column);
        std::memcpy(cell.num, &v, 8);
        return;
    }
    case kTypeString:
        cell.bytes = CutText(Text(column), cell.maxLen);
        return;
    case kTypeFixedBinary:
    case kTypeBLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        const size_t size = static_cast<size_t>(sqlite3_column_bytes(m_stmt, column));
        if (cell.type == kTypeFixedBinary)
            std::memcpy(cell.bytes.data(), data, std::min<size_t>(size, cell.maxLen));
        else
            cell.bytes.assign(data ? data : "", data ? size : 0);
        return;
    }
    default: {
        // Host order at the type's width: the low bytes of the 64-bit value.
        const int64_t v = sqlite3_column_int64(m_stmt, column);
        // A stored number too large for the field wraps: 70000 in a two-byte field becomes 70000 -
        // 65536 = 4464. Signed types can go through the unsigned ones below because the bytes are
        // the same.
        const size_t width = TypeWidth(cell.type);
        if (width == 1) {
            // A boolean is tested as a whole instead of cut to its low byte, which would turn 256
            // into false.
            cell.num[0] = cell.type == kTypeBoolean ? (v != 0) : static_cast<uint8_t>(v);
        } else if (width == 2) {
            const auto w = static_cast<uint16_t>(v);
            std::memcpy(cell.num, &w, 2);
        } else if (width == 4) {
            const auto w = static_cast<uint32_t>(v);
            std::memcpy(cell.num, &w, 4);
        } else {
            std::memcpy(cell.num, &v, 8);
        }
        return;
    }
    }
}

sqlite3* OpenConnection(const std::string& path, int flags)
{
    // A path that does not begin with "/" gets "./", so that it is never read as a URI.
    const std::string name = !path.empty() && path[0] == '/' ? path : "./" + path;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        // SQLite usually hands out a connection even when opening fails, and it has to be closed.
        // Message and code are taken from it beforehand. CloseConnection is not used, as this
        // connection has not been counted yet.
        sqlite3_close_v2(db);
        throw xException(kSqliteErrorBase + code, "SQLite: " + message);
    }
    // Counted before the setup, because the handler below closes through CloseConnection, which
    // counts down again.
    g_openConnections.fetch_add(1);
    try {
        sqlite3_extended_result_codes(db, 1);
        // Another program's short write waits instead of failing at once.
        sqlite3_busy_timeout(db, static_cast<int>(std::min<int64_t>(g_busyMilliseconds.load(), INT32_MAX)));
        // A library is outside input: its schema runs nothing, loads nothing and may
        // not be written around SQLite.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMostValueBytes);
        // With a limit of 0 attached databases, an ATTACH on this connection fails.
        sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
        // Collations and functions belong to a connection, not to the file, so they are registered
        // at each open. The shared name is no conflict, as SQLite keeps the two apart.
        // SQLITE_DIRECTONLY bars the function from use inside a schema, such as in a view or
        // trigger.
        int ok = sqlite3_create_collation_v2(db, "tvrk_fold", SQLITE_UTF8, nullptr, FoldCollation, nullptr);
        if (ok == SQLITE_OK)
            ok = sqlite3_create_function_v2(db, "tvrk_fold", 1,
                                            SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                                            FoldFunction, nullptr, nullptr, nullptr);
        if (ok != SQLITE_OK)
            ThrowSqlite(db, ok);
        Exec(db, "PRAGMA trusted_schema=OFF");
        Exec(db, "PRAGMA cell_size_check=ON");
        // A negative cache_size counts in KiB: 67108864 bytes become -65536. Less than 1024 bytes
        // is raised to 1 KiB, as the division would give 0.
        if (const uint64_t cache = g_cacheBytes.load(); cache != 0)
            Exec(db, ("PRAGMA cache_size=-" + std::to_string(std::max<uint64_t>(cache / 1024, 1))).c_str());
    } catch (...) {
        CloseConnection(db);
        throw;
    }
    return db;
}

void CloseConnection(sqlite3* db)
{
    if (db == nullptr)
        return;
    // If statements on the connection are still alive, sqlite3_close_v2 puts off the real closing
    // until the last one is finalized, though the count drops at once. Destroy the statements
    // first where the file has to be released.
    sqlite3_close_v2(db);
    g_openConnections.fetch_sub(1);
}

namespace {

struct ColumnShape
{
    std::string name;
    std::string type;
};

// Every column of a table, as SQLite sees it; generated, hidden or defaulted columns,
// and key columns other than "id", are not ours.
std::vector<ColumnShape> Columns(sqlite3* db, const std::string& table)
{
    Statement s(db,
                "SELECT name, type, pk, hidden, dflt_value IS NULL, \"notnull\" FROM pragma_table_xinfo(?1)");
    s.BindText(1, table);
    std::vector<ColumnShape> columns;
    while (s.Step()) {
        ColumnShape c{s.Text(0), s.Text(1)};
        const bool isKey = s.Int(2) != 0;
        // The key test works both ways: a key column with another name is refused, and so is an
        // "id" that is no key.
        if (s.Int(3) != 0 || s.Int(4) == 0 || isKey != (c.name == "id"))
            NotOurs("a column of table " + table + " has a form the kit does not make");
        columns.push_back(std::move(c));
    }
    return columns;
}

// Order, names and type words must all match. A table that does not exist yields no columns and so
// fails on the count.
void ExpectColumns(sqlite3* db, const std::string& table, const std::vector<ColumnShape>& expected)
{
    const auto actual = Columns(db, table);
    bool same = actual.size() == expected.size();
    for (size_t i = 0; same && i < actual.size(); ++i)
        same = actual[i].name == expected[i].name && actual[i].type == expected[i].type;
    if (!same)
        NotOurs("table " + table + " does not have the kit's columns");
}

// A column's declared type does not bind its values in SQLite, so a text can sit in an INTEGER
// column. Statement::Int would quietly turn it into a number, hence this test beforehand.
bool IsInteger(const Statement& s, int column)
{
    return s.ColumnKind(column) == SQLITE_INTEGER;
}

std::string BoundedText(const Statement& s, int column, size_t most, const char* what)
{
    if (s.ColumnKind(column) != SQLITE_TEXT)
        NotOurs(std::string(what) + " is not a text");
    // The length is checked before the text is copied into a string. It counts bytes of UTF-8, not
    // characters.
    if (static_cast<size_t>(sqlite3_column_bytes(s.get(), column)) > most)
        NotOurs(std::string(what) + " is too long");
    return s.Text(column);
}

} // namespace

// Checks from the outside in: the marks in the file header, the shape of the two catalogue tables,
// their entries, the schema, and last each data table against its entries. Later steps build on
// earlier ones, as the queries name columns already checked. The first mismatch throws, so a
// caller gets a whole catalogue or none.
std::vector<TableInfo> VerifyAndLoadCatalogue(sqlite3* db)
{
    {
        Statement id(db, "PRAGMA application_id");
        Statement version(db, "PRAGMA user_version");
        if (!id.Step() || id.Int(0) != kApplicationId)
            NotOurs("the file was not made by the kit");
        if (!version.Step() || (version.Int(0) != kFormatVersion && version.Int(0) != kFirstFormatVersion))
            NotOurs("the format version is " + std::to_string(version.Int(0)));
    }
    ExpectColumns(
        db, "tvrk_tables",
        {{"id", "INTEGER"}, {"name", "TEXT"}, {"a", "INTEGER"}, {"b", "INTEGER"}, {"c", "INTEGER"}});
    ExpectColumns(db, "tvrk_fields",
                  {{"tbl", "INTEGER"},
                   {"pos", "INTEGER"},
                   {"col", "INTEGER"},
                   {"name", "TEXT"},
                   {"type", "INTEGER"},
                   {"flags", "INTEGER"},
                   {"maxlen", "INTEGER"},
                   {"segment", "INTEGER"},
                   {"locale", "TEXT"},
                   {"collation", "INTEGER"}});

    std::vector<TableInfo> tables;
    // Maps a table id to its index in tables. An index stays valid while the vector grows, which a
    // pointer would not.
    std::map<int64_t, size_t> byId;
    {
        Statement s(db, "SELECT id, name, a, b, c FROM tvrk_tables ORDER BY id");
        while (s.Step()) {
            if (tables.size() >= kMostTables)
                NotOurs("too many tables");
            TableInfo t;
            t.id = s.Int(0);
            if (t.id < 1 || t.id > INT32_MAX || !IsInteger(s, 2) || !IsInteger(s, 3) || !IsInteger(s, 4))
                NotOurs("a table entry is out of range");
            t.name = String::FromUtf8(BoundedText(s, 1, kMostNameBytes, "a table name"));
            t.a = static_cast<int32_t>(s.Int(2));
            t.b = static_cast<int32_t>(s.Int(3));
            t.c = static_cast<int32_t>(s.Int(4));
            byId[t.id] = tables.size();
            tables.push_back(std::move(t));
        }
    }
    // Every object of the schema must be one the kit made: its two catalogue tables
    // and one table per catalogue entry. A trigger, view or index is refused.
    {
        std::set<std::string> expected = {"tvrk_tables", "tvrk_fields"};
        for (const auto& t : tables)
            expected.insert("t" + std::to_string(t.id));
        std::set<std::string> seen;
        Statement s(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema");
        while (s.Step()) {
            const std::string type = s.Text(0);
            const std::string name = s.Text(1);
            const std::string sql = s.Text(3);
            // The prefix test refuses virtual tables, which have the type "table" too but begin
            // with CREATE VIRTUAL TABLE. Tables and indexes that SQLite adds by itself, such as
            // those for AUTOINCREMENT, ANALYZE or a UNIQUE constraint, are refused as well, so the
            // kit's own SQL must not cause them.
            if (type != "table" || name != s.Text(2) || !expected.count(name) ||
                sql.rfind("CREATE TABLE ", 0) != 0)
                NotOurs("the schema holds the " + type + " \"" + name + "\", which the kit does not make");
            seen.insert(name);
        }
        // Names outside expected have thrown above, so a difference here means that a table is
        // absent.
        if (seen != expected)
            NotOurs("a table of the catalogue is missing");
    }
    {
        Statement s(
            db,
            "SELECT tbl, pos, col, name, type, flags, maxlen, segment, locale, collation FROM tvrk_fields "
            "ORDER BY tbl, pos");
        while (s.Step()) {
            // Columns 3 and 8 are the texts, which BoundedText checks.
            for (const int column : {0, 1, 2, 4, 5, 6, 7, 9})
                if (!IsInteger(s, column))
                    NotOurs("a field entry holds a number that is not an integer");
            const auto table = byId.find(s.Int(0));
            if (table == byId.end())
                NotOurs("a field belongs to no table");
            auto& fields = tables[table->second].fields;
            if (fields.size() >= kMostFields)
                NotOurs("too many fields");
            // The rows come ordered by table and position, so after two fields the next must have
            // position 3. Gaps and repeated positions are refused, and a field's index in the
            // vector is its position less one.
            if (s.Int(1) != static_cast<int64_t>(fields.size()) + 1)
                NotOurs("the field positions are not 1, 2, 3 ...");
            auto f = std::make_shared<FieldInfo>();
            f->column = s.Int(2);
            f->name = String::FromUtf8(BoundedText(s, 3, kMostNameBytes, "a field name"));
            const int64_t type = s.Int(4);
            // Clamped before the narrowing: 4294967298 cast straight to int would wrap to 2 and
            // pass as kTypeBoolean. Clamped it is 1000, which is no known type.
            if (!IsKnownType(static_cast<int>(std::clamp<int64_t>(type, -1, 1000))))
                NotOurs("a field has a type the kit does not know");
            f->type = static_cast<VALUE_TYPE>(type);
            const int64_t flags = s.Int(5), maxLen = s.Int(6), segment = s.Int(7), collation = s.Int(9);
            // Texts and fixed-length binary values need a maximum length of 1 to kMostMaxLen,
            // which also bounds what Cell::Clear allocates. For the other types it must be 0, and
            // likewise the segment size for all but BLOB fields.
            const bool sized = f->type == kTypeString || f->type == kTypeFixedBinary;
            if (f->column < 1 || f->column > INT32_MAX || flags < 0 || flags > 0xFFFF ||
                (sized ? maxLen < 1 || maxLen > kMostMaxLen : maxLen != 0) ||
                (f->type == kTypeBLOB ? segment < 1 || segment > kMostMaxLen : segment != 0) ||
                collation < INT32_MIN || collation > INT32_MAX)
                NotOurs("a field entry is out of range");
            // The column id names the SQLite column, so two fields with the same id would share
            // their values.
            for (const auto& other : fields)
                if (other->column == f->column)
                    NotOurs("two fields share a column");
            f->flags = static_cast<uint16_t>(flags);
            f->maxLen = static_cast<uint32_t>(maxLen);
            f->segment = static_cast<uint32_t>(segment);
            f->locale = String::FromUtf8(BoundedText(s, 8, 64, "a locale name"));
            f->collation = static_cast<int32_t>(collation);
            fields.push_back(std::move(f));
        }
    }
    for (const auto& t : tables) {
        // The SQLite columns must stand in the order of the field positions: fields with the
        // column ids 1 and 4 call for id, c1, c4.
        std::vector<ColumnShape> expected = {{"id", "INTEGER"}};
        for (const auto& f : t.fields)
            expected.push_back({"c" + std::to_string(f->column), ColumnType(f->type)});
        ExpectColumns(db, "t" + std::to_string(t.id), expected);
        Statement range(db, "SELECT min(id), max(id) FROM " + TableSql(t.id));
        // In an empty table min(id) is null, which is accepted. Otherwise both ends must fit
        // REC_ID, which has 32 bits and keeps 0 for no record.
        if (range.Step() && !range.IsNull(0) && (range.Int(0) < 1 || range.Int(1) > UINT32_MAX))
            NotOurs("a record id is out of range");
    }
    return tables;
}

} // namespace fbl
