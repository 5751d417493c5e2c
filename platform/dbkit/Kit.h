#pragma once
// The database kit of the colour libraries: databases of tables of typed fields, one
// SQLite file per database. Objects are counted interfaces behind fbl::smart_ptr;
// errors throw fbl::xException. README.md gives the types, the codes and the format.

#include "platform/dbkit/Exception.h"
#include "platform/dbkit/Properties.h"
#include "platform/dbkit/Sets.h"
#include "platform/dbkit/SmartPtr.h"
#include "platform/dbkit/String.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace fbl {

// Field types. The numbers are part of the interface: callers keep them in their own
// field lists.
enum VALUE_TYPE : uint16_t {
    kTypeEmpty = 0,
    kTypeBoolean = 2,
    kTypeByte = 3,
    kTypeShort = 4,
    kTypeUShort = 5,
    kTypeLong = 8,
    kTypeULong = 9,
    kTypeLLong = 10,
    kTypeULLong = 11,
    kTypeFloat = 12,
    kTypeDouble = 13,
    kTypeDate = 16,
    kTypeTime = 17,
    kTypeString = 19,
    kTypeFixedBinary = 21,
    kTypeBLOB = 23,
};

// How a value is reached: for reading, for the record being prepared, or for the
// current record.
enum EValueAccess : int { forRead = 0, forAdd = 1, forUpdate = 2 };

// Field flags. They are kept with the field and given back; they change no behaviour.
enum EFieldFlags : uint16_t { fNone = 0, fNullable = 2, fIndexed = 4 };

// Comparison codes of I_Field::FindValue: 92 is SQL LIKE where "%" is the only wildcard.
enum ECompare : int { kCompareLike = 92 };

class I_Database;
class I_Table;

struct Cell;

// A start and stop of the whole kit. StartUp sets the page cache of every database
// opened later; it leaves the C locale alone. ShutDown ends the SQLite library once no
// database is open. Using the kit without StartUp works with SQLite's own cache size.
void StartUp(uint64_t cacheBytes);
void ShutDown();

// How long an operation waits while another connection (another program, or another
// database object here) holds the file's lock. Past it the operation fails with code
// 20005 and a message that names the file and says it is in use. Connections opened
// later take the setting; it is kDefaultBusyTimeout until set.
constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};
void SetBusyTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds BusyTimeout();

// A value of a field's type: the current record's value of a field, or a free copy.
class I_Value : public virtual I_Unknown
{
public:
    I_Value(std::shared_ptr<Cell> cell, bool writable);
    ~I_Value() override;

    VALUE_TYPE get_Type() const;
    bool get_IsNull() const;
    void put_IsNull(bool isNull);

    bool get_Boolean() const;
    uint8_t get_Byte() const;
    int16_t get_Short() const;
    uint16_t get_UShort() const;
    int32_t get_Long() const;
    uint32_t get_ULong() const;
    int64_t get_LLong() const;
    uint64_t get_ULLong() const;
    float get_Float() const;
    double get_Double() const;
    // The value's text: numbers in decimal, dates "Y/M/D" and times "h:m:s" without
    // leading zeros, binary values as their bytes taken as UTF-8.
    String get_String() const;

    // A setter converts to the field's type as C does (integers wrap, texts are cut to
    // the maximum length at a character boundary), and clears the null flag.
    void put_Boolean(bool v);
    void put_Byte(uint8_t v);
    void put_Short(int16_t v);
    void put_UShort(uint16_t v);
    void put_Long(int32_t v);
    void put_ULong(uint32_t v);
    void put_LLong(int64_t v);
    void put_ULLong(uint64_t v);
    void put_Float(float v);
    void put_Double(double v);
    // Numbers from decimal text; dates and times from their text forms (leading zeros
    // taken); other text throws kErrBadValue.
    void put_String(const String& v);

    // The value's bytes: numbers in host order at their width, texts as UTF-8, binary
    // values as stored (a fixed-length binary value always has its maximum length).
    const unsigned char* begin() const;
    // The same bytes for changing in place; throws on a value handed out for reading.
    // A change reaches the file when the record is stored.
    unsigned char* begin_writable();
    size_t get_ByteLength() const;
    // Copies at most capacity bytes; answers how many were copied.
    size_t CopyToIndirect(void* to, size_t capacity) const;
    void put_Data(const void* first, const void* last);

    // A free value of the same type and content (writable, bound to no record).
    smart_ptr<I_Value> Clone() const;

    const Cell& cell() const { return *m_cell; }

private:
    void CheckWritable() const;
    std::shared_ptr<Cell> m_cell;
    bool m_writable;
};

class I_Field : public virtual I_Unknown
{
public:
    virtual smart_ptr<I_Table> get_Table() const = 0;
    virtual String get_Name() const = 0;
    // Renames the field; only the catalogue changes.
    virtual void put_Name(const String& name) = 0;
    virtual VALUE_TYPE get_Type() const = 0;
    // Maximum length in bytes of a text or fixed-length binary field; 0 for others.
    virtual uint32_t get_MaxLength() const = 0;
    virtual uint16_t get_Flags() const = 0;
    virtual bool get_Nullable() const = 0;
    virtual bool get_Indexed() const = 0;
    // Whether the field's value in the record buffer is null.
    virtual bool get_IsNull() const = 0;
    // The field's value in the record buffer. forUpdate needs a current record.
    virtual smart_ptr<I_Value> get_Value(EValueAccess access = forRead) = 0;
    // The records whose value equals value (texts compare in the field's collation).
    virtual smart_ptr<BitSet> FindValue(const I_Value& value) = 0;
    // The records whose value matches value under a comparison code (ECompare).
    virtual smart_ptr<BitSet> FindValue(const I_Value& value, int compareCode) = 0;
};

// The binary side of a BLOB field.
class I_FldBlob : public virtual I_Unknown
{
public:
    virtual uint32_t get_SegmentSize() const = 0;
    // Size in bytes of the value in the record buffer.
    virtual uint64_t get_DataSize() const = 0;
    // Copies at most capacity bytes of the value; answers how many.
    virtual uint64_t ReadData(void* to, uint64_t capacity) const = 0;
    // Replaces the value with size bytes.
    virtual void WriteData(const void* from, uint64_t size) = 0;
};

// The language side of a text field. Every field compares text without case (case
// folding, then NFC); the locale and the collation setting are kept and given back.
class I_Localizable : public virtual I_Unknown
{
public:
    virtual String get_LocaleName() const = 0;
    virtual void put_LocaleName(const String& name) = 0;
    virtual int32_t get_CollationAttribute() const = 0;
    virtual void put_CollationAttribute(int32_t value) = 0;
};

class I_Table : public virtual I_Unknown
{
public:
    virtual smart_ptr<I_Database> get_Database() const = 0;
    virtual String get_Name() const = 0;

    virtual uint16_t get_FieldCount() const = 0;
    // The field at a 1-based index, null outside 1..count.
    virtual smart_ptr<I_Field> get_Field(uint16_t index) const = 0;
    // A new field at the end (index count + 1). properties may carry a Prop_MaxLen.
    virtual smart_ptr<I_Field> CreateField(const String& name, VALUE_TYPE type, uint16_t flags = 0,
                                           PropertyContainer* properties = nullptr) = 0;
    // Drops a field of this table; every later field moves down one index.
    virtual void DropField(const smart_ptr<I_Field>& field) = 0;

    virtual uint64_t get_RecordCount() const = 0;
    // 0 when no record is current.
    virtual REC_ID get_RecID() const = 0;
    // Makes a record current and loads it into the record buffer; false (and no record
    // current) when there is no such record.
    virtual bool put_RecID(REC_ID id) = 0;
    // Sets every value of the record buffer to null (any argument; callers pass 2).
    // The current record stays current.
    virtual void SetBlank(int how = 2) = 0;
    // Adds the record buffer as a new record, which becomes current; answers its id.
    virtual REC_ID AddRecord() = 0;
    // Stores the record buffer into the current record.
    virtual void UpdateRecord() = 0;
    virtual void DeleteAllRecords() = 0;
    // Deletes the records of the set that exist (others are skipped); the current record
    // is none afterwards when it was one of them.
    virtual void DeleteRecords(const Set& set) = 0;
    // Ends the write transaction that the first write since the last flush began.
    virtual void Flush() = 0;

    virtual smart_ptr<BitSet> SelectAllRecords() = 0;
    // The records of set (all records when null) by ascending value of field, in its
    // collation; equal values by ascending record id. Nulls come first.
    virtual smart_ptr<ArraySet> Sort(const Set* set, const smart_ptr<I_Field>& field,
                                     bool ascending = true) = 0;
};

// A place for a database file.
class I_Location : public I_Unknown
{
public:
    explicit I_Location(std::string pathUtf8) : m_path(std::move(pathUtf8)) {}
    const std::string& get_Path() const { return m_path; }

private:
    std::string m_path;
};

class I_Database : public virtual I_Unknown
{
public:
    virtual void put_Location(const smart_ptr<I_Location>& location) = 0;
    virtual smart_ptr<I_Location> get_Location() const = 0;
    // The four creation options are kept and given back; they change nothing.
    virtual void put_CreationOption(int slot, int32_t value) = 0;
    virtual int32_t get_CreationOption(int slot) const = 0;
    virtual int32_t get_StorageType() const = 0;

    // Makes a new file at the location: fails when a file is there.
    virtual void Create() = 0;
    // Opens the file at the location: fails when it is missing or not a library of this
    // version.
    virtual void Open() = 0;
    // Stores what is pending (but rolls back a transaction begun by BeginTransaction)
    // and closes the file; tables and fields handed out stop working. Closing a closed
    // database does nothing.
    virtual void Close() = 0;
    virtual bool get_IsOpen() const = 0;
    // The file's name without its folder and extension.
    virtual String get_Name() const = 0;

    virtual uint16_t get_TableCount() const = 0;
    // The table at a 1-based index (in creation order), null outside 1..count.
    virtual smart_ptr<I_Table> get_Table(uint16_t index) = 0;
    // The table of that name (exact), null when there is none.
    virtual smart_ptr<I_Table> get_Table(const String& name) = 0;
    // A new table; the three numbers are kept and change nothing.
    virtual smart_ptr<I_Table> CreateTable(const String& name, int32_t a = 0, int32_t b = 0,
                                           int32_t c = 1) = 0;

    // One transaction over many writes: BeginTransaction stores what is pending and takes
    // the file's write lock (waiting as long as the busy timeout), and reads the catalogue
    // again when another connection changed the file since it was read. Until
    // CommitTransaction, Flush stores nothing, other connections read the file as it was,
    // and their writes wait. CommitTransaction stores every change at once; when it
    // fails, everything is rolled back as by RollbackTransaction and the error thrown.
    // RollbackTransaction undoes every change since BeginTransaction (records, fields,
    // tables) and reads the catalogue again: handles of tables and fields that are no
    // longer there stop working (kErrClosed), no record is current and the record
    // buffers are blank. Close rolls back a transaction still open. Beginning a second
    // one, or ending none, throws kErrBadArgument.
    virtual void BeginTransaction() = 0;
    virtual void CommitTransaction() = 0;
    virtual void RollbackTransaction() = 0;
    virtual bool get_InTransaction() const = 0;

    // Copies the database to another location, with or without its records, through a
    // temporary file renamed into place: a failed copy leaves nothing behind.
    virtual void CopyTo(const smart_ptr<I_Location>& location, bool withRecords = true) = 0;

    // A stamp of the database's state, unique in the process: taken anew at each open or
    // create and at each change of the file (records, fields, tables). Equal stamps mean
    // an unchanged database, so callers may keep what they derived from it.
    virtual uint64_t get_ChangeStamp() const = 0;
};

// The program's own object attached to an open database.
class I_ForeignPlugin : public virtual I_Unknown
{
public:
    virtual void* get_Xtra() const = 0;
    virtual void put_Xtra(void* object) = 0;
};

smart_ptr<I_Location> CreateDiskLocation(std::u16string_view path);
// A new database object (no file yet).
smart_ptr<I_Database> CreateDatabase(int32_t storageType = 1, bool flag = false);
// The format version of the file at the location; 0 when it is not a library of this
// kit. Throws when the file is missing or unreadable.
int32_t GetDatabaseVersion(const smart_ptr<I_Location>& location);
// The kit's own format version, written into every file it makes. The colour-library
// browser opens libraries from 624 on directly and refuses or converts older numbers,
// so the number stays at 624 or above. Files of the kit's first number (1) have the
// same format: they open and report kFormatVersion.
constexpr int32_t kFormatVersion = 624;
constexpr int32_t kFirstFormatVersion = 1;

smart_ptr<I_Field> CreateNumericField(I_Table* table, const String& name, VALUE_TYPE type, uint16_t flags = 0,
                                      const String& method = String());
smart_ptr<I_Field> CreateFloatField(I_Table* table, const String& name, uint16_t flags = 0,
                                    const String& method = String(), int precision = 0, int scale = 0);
smart_ptr<I_Field> CreateDoubleField(I_Table* table, const String& name, uint16_t flags = 0,
                                     const String& method = String(), int precision = 0, int scale = 0);
// maxLength 0 makes a field of 256 bytes.
smart_ptr<I_Field> CreateStringField(I_Table* table, const String& name, uint32_t maxLength,
                                     uint16_t flags = 0, const String& method = String());
smart_ptr<I_Field> CreateBLOBField(I_Table* table, const String& name, uint32_t segmentSize,
                                   uint16_t flags = 0);

} // namespace fbl
