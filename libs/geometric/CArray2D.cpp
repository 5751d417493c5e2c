/*
 * Stores rows of equal-sized cells in one controller handle and reaches them by row and column or
 * by linear index. Element access goes through CellOffset for the bounds and a counted Lock for
 * the address, so a pointer from PtrAt lasts only while a lock is held. Operations that replace
 * the storage get the new handle before giving up the old one, which keeps the cells when memory
 * runs out. Read builds a second array and takes over its handle for the same reason. The iterator
 * at the end walks the linear indexes, with -1 and -2 as its two end positions.
 */
#include "libs/geometric/CArray2D.h"

#include "libs/utilities/CSerializer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
// Sizes that cannot describe an array (negative, or more than int32 bytes).
constexpr int16_t kBadSize = -50;

// rows · cols · size, or -1 when negative or beyond int32.
int64_t CellBytes(int64_t rows, int64_t cols, int64_t size)
{
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    if (rows < 0 || cols < 0 || size < 0)
        return -1;
    // Must precede the divisions below, which would otherwise divide by zero.
    if (rows == 0 || cols == 0 || size == 0)
        return 0;
    // Divides instead of multiplying, so no product can overflow before it is tested. For 50000 by
    // 50000 cells of one byte, 2147483647 / 50000 is 42949, less than 50000, so the answer is -1.
    if (rows > kMax / cols || rows * cols > kMax / size)
        return -1;
    return rows * cols * size;
}

// A handle's bytes locked for a copy, unlocked on every path.
class HandleLock
{
public:
    HandleLock(CMemoryController* controller, MemoryHandle handle)
        : m_controller(controller), m_handle(handle),
          m_data(handle ? controller->LockHandle(handle, 0) : nullptr)
    {
    }
    ~HandleLock()
    {
        if (m_data)
            m_controller->UnlockHandle(m_handle);
    }
    HandleLock(const HandleLock&) = delete;
    HandleLock& operator=(const HandleLock&) = delete;
    unsigned char* Data() const { return static_cast<unsigned char*>(m_data); }

private:
    CMemoryController* m_controller;
    MemoryHandle m_handle;
    void* m_data;
};
} // namespace

CArray2D::CArray2D(CMemoryController* controller) : m_controller(controller) {}

CArray2D::CArray2D(CMemoryController* controller, int32_t rows, int32_t cols, int32_t elementSize)
    : m_controller(controller)
{
    // Sizes that cannot describe an array leave it empty rather than half set.
    if (CellBytes(rows, cols, elementSize) < 0)
        return;
    Init(controller, elementSize);
    // The result is dropped: after a failure the array has its element size but 0 rows and
    // columns, which GetSize shows.
    Allocate(rows, cols);
}

CArray2D::CArray2D(const CArray2D& other) : m_controller(other.m_controller)
{
    CopyFrom(other);
}

CArray2D::~CArray2D()
{
    FreeStorage();
}

CArray2D& CArray2D::operator=(const CArray2D& other)
{
    if (!IsLocked() && &other != this) {
        FreeStorage();
        CopyFrom(other);
    }
    return *this;
}

CMemoryController* CArray2D::GetController() const
{
    return m_controller;
}

void CArray2D::GetSize(int32_t& rows, int32_t& cols) const
{
    rows = m_rows;
    cols = m_cols;
}

int16_t CArray2D::Failure() const
{
    return m_controller ? m_controller->GetFailureCode() : int16_t{-108};
}

void CArray2D::Init(CMemoryController* controller, int32_t elementSize)
{
    m_controller = controller;
    m_elementSize = elementSize;
    m_rows = 0;
    m_cols = 0;
    m_lockCount = 0;
}

void CArray2D::FreeStorage()
{
    if (m_storage) {
        // One unlock is enough whatever the count, because Lock locks the handle only on the step
        // from 0 to 1.
        if (m_lockCount > 0)
            m_controller->UnlockHandle(m_storage);
        m_controller->DisposeHandle(m_storage);
    }
    m_storage = nullptr;
    m_data = nullptr;
    m_lockCount = 0;
    m_rows = 0;
    m_cols = 0;
    m_elementSize = 0;
}

// Needs an unlocked array, since m_data is not refreshed when the storage is replaced. Resize
// checks this before it calls.
int16_t CArray2D::Allocate(int32_t rows, int32_t cols)
{
    const int64_t needed = CellBytes(rows, cols, m_elementSize);
    if (needed < 0)
        return kBadSize;
    if (!m_controller)
        return -108;
    const int64_t current = CellBytes(m_rows, m_cols, m_elementSize);
    // The present capacity is judged by rows and columns, not by the handle's real size. A 10 by
    // 10 array of 4-byte cells cut to 5 by 5 keeps its 400-byte handle but counts as 100 bytes, so
    // growing back to 10 by 10 takes a new handle and copies 100 bytes.
    if (needed == 0 || (m_storage && current >= needed)) {
        m_rows = rows;
        m_cols = cols;
        return 0;
    }
    MemoryHandle fresh = m_controller->NewHandle(static_cast<int32_t>(needed));
    if (!fresh)
        return Failure();
    if (m_storage) {
        bool locked = false;
        {
            const HandleLock from(m_controller, m_storage);
            const HandleLock to(m_controller, fresh);
            locked = from.Data() && to.Data();
            if (locked)
                std::memcpy(to.Data(), from.Data(), static_cast<size_t>(current));
        }
        // Disposed only once both locks are gone.
        if (!locked) {
            m_controller->DisposeHandle(fresh);
            return -108;
        }
        m_controller->DisposeHandle(m_storage);
    }
    m_storage = fresh;
    m_rows = rows;
    m_cols = cols;
    return 0;
}

int16_t CArray2D::Resize(int32_t rows, int32_t cols, int32_t elementSize, bool keep)
{
    if (rows == m_rows && cols == m_cols && elementSize == m_elementSize)
        return 0;
    const int64_t needed = CellBytes(rows, cols, elementSize);
    if (needed < 0)
        return kBadSize;
    const bool holdsCells = m_rows != 0 && m_cols != 0 && m_elementSize != 0;
    // Answers 0 although nothing changed, so a caller must read the size back to learn whether it
    // took effect, as CBitMap2D::SetSize does.
    if (holdsCells && (rows == 0 || cols == 0 || elementSize == 0))
        return 0;
    // Cells of one size cannot be read as cells of another: refused, nothing lost.
    if (holdsCells && elementSize != m_elementSize)
        return kBadSize;
    if (IsLocked())
        return -108;
    if (!holdsCells) {
        if (!m_controller)
            return -108;
        // Nothing to keep: check that the storage comes before dropping the old handle.
        MemoryHandle fresh = needed > 0 ? m_controller->NewHandle(static_cast<int32_t>(needed)) : nullptr;
        if (needed > 0 && !fresh)
            return Failure();
        // Comes before the new values are set, because it clears the handle, the sizes and the
        // element size.
        FreeStorage();
        Init(m_controller, elementSize);
        m_storage = fresh;
        m_rows = rows;
        m_cols = cols;
        return 0;
    }
    if (!keep)
        return Allocate(rows, cols);
    // A new handle even when the array shrinks: rows move to other offsets as soon as the column
    // count changes, so they are copied across instead of shifted in place.
    MemoryHandle fresh = m_controller->NewHandle(static_cast<int32_t>(needed));
    if (!fresh)
        return Failure();
    bool locked = false;
    {
        const HandleLock from(m_controller, m_storage);
        const HandleLock to(m_controller, fresh);
        locked = from.Data() && to.Data();
        if (locked) {
            // Whole rows at a time, and only the bytes no row covers are zeroed:
            // the hot path of growing large tile maps.
            const size_t size = static_cast<size_t>(elementSize);
            // From 2 rows of 3 to 3 rows of 2 with 4-byte cells, newRow is 8 and oldRow 12, so 8
            // bytes of each of the 2 kept rows are copied and the last 24 - 16 = 8 bytes are
            // zeroed. From 3 to 5 columns, 12 bytes of a row are copied and the 8 behind them
            // zeroed.
            const size_t newRow = static_cast<size_t>(cols) * size;
            const size_t oldRow = static_cast<size_t>(m_cols) * size;
            const size_t rowBytes = std::min(newRow, oldRow);
            const int32_t keptRows = std::min(rows, m_rows);
            for (int32_t r = 0; r < keptRows; ++r) {
                unsigned char* at = to.Data() + static_cast<size_t>(r) * newRow;
                std::memcpy(at, from.Data() + static_cast<size_t>(r) * oldRow, rowBytes);
                std::memset(at + rowBytes, 0, newRow - rowBytes);
            }
            std::memset(to.Data() + static_cast<size_t>(keptRows) * newRow, 0,
                        static_cast<size_t>(needed) - static_cast<size_t>(keptRows) * newRow);
        }
    }
    // Disposed only once both locks are gone.
    if (!locked) {
        m_controller->DisposeHandle(fresh);
        return -108;
    }
    m_controller->DisposeHandle(m_storage);
    m_storage = fresh;
    m_rows = rows;
    m_cols = cols;
    return 0;
}

// element must point to at least m_elementSize readable bytes.
void CArray2D::Fill(const void* element)
{
    auto* data = static_cast<unsigned char*>(Lock());
    if (!data)
        return;
    const auto size = static_cast<size_t>(m_elementSize);
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(data + static_cast<size_t>(i) * size, element, size);
    Unlock();
}

bool CArray2D::RowPtr(int32_t row, void*& pointer) const
{
    pointer = PtrAt(row, 0);
    return pointer != nullptr;
}

int32_t CArray2D::GetCount() const
{
    return m_rows * m_cols;
}

int32_t CArray2D::CellOffset(int32_t row, int32_t col) const
{
    if (row < 0 || col < 0 || row >= m_rows || col >= m_cols)
        return -1;
    // With 5 columns of 4-byte cells, cell (2, 3) lies at (3 + 2 · 5) · 4 = 52.
    return (col + row * m_cols) * m_elementSize;
}

bool CArray2D::SetAtIndex(int32_t index, const void* source)
{
    // Guards the division by m_cols. An index past the end needs no test here: it gives a row
    // beyond m_rows, which CellOffset refuses.
    if (m_cols <= 0 || index < 0)
        return false;
    return SetAt(index / m_cols, index % m_cols, source);
}

bool CArray2D::SetAt(int32_t row, int32_t col, const void* source)
{
    const int32_t offset = CellOffset(row, col);
    if (offset < 0)
        return false;
    // Locks nest, so this also works while the caller holds a lock, and the caller's pointer stays
    // valid after the Unlock below.
    auto* data = static_cast<unsigned char*>(Lock());
    if (!data)
        return false;
    std::memcpy(data + offset, source, static_cast<size_t>(m_elementSize));
    Unlock();
    return true;
}

bool CArray2D::GetAtIndex(int32_t index, void* destination) const
{
    if (m_cols <= 0 || index < 0)
        return false;
    return GetAt(index / m_cols, index % m_cols, destination);
}

bool CArray2D::GetAt(int32_t row, int32_t col, void* destination) const
{
    const int32_t offset = CellOffset(row, col);
    if (offset < 0)
        return false;
    const auto* data = static_cast<const unsigned char*>(Lock());
    if (!data)
        return false;
    std::memcpy(destination, data + offset, static_cast<size_t>(m_elementSize));
    Unlock();
    return true;
}

void* CArray2D::PtrAtIndex(int32_t index) const
{
    if (m_cols <= 0 || index < 0)
        return nullptr;
    return PtrAt(index / m_cols, index % m_cols);
}

void* CArray2D::PtrAt(int32_t row, int32_t col) const
{
    const int32_t offset = CellOffset(row, col);
    if (offset < 0 || !m_data)
        return nullptr;
    return static_cast<unsigned char*>(m_data) + offset;
}

// Every successful call needs its own Unlock. Without storage nothing is locked or counted, so
// IsLocked stays false.
void* CArray2D::Lock() const
{
    if (!m_storage)
        return m_data;
    if (m_lockCount == 0) {
        m_data = m_controller->LockHandle(m_storage, 0);
        if (!m_data)
            return nullptr;
    }
    // Reached only with a valid pointer; a refused lock leaves the count at 0 and must not be
    // paired with an Unlock.
    ++m_lockCount;
    return m_data;
}

void CArray2D::Unlock() const
{
    if (!m_storage || m_lockCount == 0)
        return;
    if (--m_lockCount == 0) {
        m_controller->UnlockHandle(m_storage);
        // The address may not hold once the handle is unlocked; clearing it makes PtrAt answer
        // null.
        m_data = nullptr;
    }
}

bool CArray2D::IsLocked() const
{
    return m_lockCount != 0;
}

int32_t CArray2D::GetStreamSize() const
{
    // The cells as the array holds them: an array without cells may have more rows or
    // columns than an element size times them fits in 32 bits.
    return static_cast<int32_t>(CellBytes(m_rows, m_cols, m_elementSize) + 12);
}

int32_t CArray2D::GetStreamHeaderSize() const
{
    // Three int32 values of 4 bytes: rows, columns and element size.
    return 12;
}

int16_t CArray2D::Write(unsigned char** cursor) const
{
    CSerializer serializer(cursor);
    serializer.WriteInt32(m_rows).WriteInt32(m_cols).WriteInt32(m_elementSize);
    const int32_t bytes = m_rows * m_cols * m_elementSize;
    if (bytes == 0)
        return 0;
    const void* data = Lock();
    if (!data)
        return -108;
    serializer.WriteBytes(data, bytes);
    Unlock();
    return 0;
}

int16_t CArray2D::Read(unsigned char** cursor, int32_t length, int32_t expectedElementSize)
{
    if (IsLocked())
        return -108;
    if (length < 12)
        return kBadSize;
    // A copy of the cursor, so a refused block leaves the caller's where it was. Reading the
    // header moves it on to the first cell.
    unsigned char* peek = *cursor;
    int rows = 0;
    int cols = 0;
    int size = 0;
    CSerializer(&peek).ReadInt32(rows).ReadInt32(cols).ReadInt32(size);
    const int64_t bytes = CellBytes(rows, cols, size);
    const bool sizeOk = expectedElementSize > 0 ? size == expectedElementSize : size > 0;
    // Everything is checked before the array gives up its own cells.
    if (!sizeOk || bytes < 0 || bytes > int64_t{length} - 12)
        return kBadSize;
    // Filled on the side, so a refused handle or lock costs this array nothing; the early returns
    // let its destructor free whatever it got.
    CArray2D fresh(m_controller);
    fresh.Init(m_controller, size);
    const int16_t result = fresh.Allocate(rows, cols);
    if (result != 0)
        return result;
    if (bytes > 0) {
        void* data = fresh.Lock();
        if (!data)
            return -108;
        std::memcpy(data, peek, static_cast<size_t>(bytes));
        fresh.Unlock();
    }
    FreeStorage();
    // Take the new storage over.
    m_storage = fresh.m_storage;
    m_elementSize = size;
    m_rows = rows;
    m_cols = cols;
    // The handle now belongs to this array; left in place, it would be disposed by fresh's
    // destructor as well.
    fresh.m_storage = nullptr;
    *cursor = peek + bytes;
    return 0;
}

// Expects no storage to be held: Init switches to the other array's controller, and an old handle
// would then go to the wrong one. The copy constructor starts with none and operator= frees it
// first.
int16_t CArray2D::CopyFrom(const CArray2D& other)
{
    Init(other.m_controller, other.m_elementSize);
    const int16_t result = Allocate(other.m_rows, other.m_cols);
    if (result != 0)
        return result;
    const int32_t bytes = GetCount() * m_elementSize;
    if (bytes == 0)
        return 0;
    void* to = Lock();
    const void* from = other.Lock();
    if (to && from)
        std::memcpy(to, from, static_cast<size_t>(bytes));
    if (from)
        other.Unlock();
    if (to)
        Unlock();
    return to && from ? int16_t{0} : int16_t{-108};
}

// start counts as the cell already visited, so Next begins one after it: -1 gives cell 0 first, 0
// gives cell 1. The array is held by reference and must outlive the iterator.
CArray2DIterator::CArray2DIterator(const CArray2D& array, int32_t start) : m_array(array)
{
    ResetTo(start);
}

// Derives m_next from m_current: -1 leads to 0, the last cell to -2, and -2 stays. In an empty
// array -1 leads straight to -2.
void CArray2DIterator::Advance()
{
    if (m_current == -2) {
        m_next = -2;
        return;
    }
    m_next = m_current + 1;
    if (m_next >= m_array.GetCount())
        m_next = -2;
}

void CArray2DIterator::ResetTo(int32_t index)
{
    // -2 is tested before the other negative indexes, which all mean the position before the first
    // cell.
    if (index == -2 || index >= m_array.GetCount())
        m_current = -2;
    else if (index < 0)
        m_current = -1;
    else
        m_current = index;
    Advance();
}

// From past the end it goes to the last cell. With 3 cells the positions run -2, 2, 1, 0, -1 and
// then stay at -1. Refreshing m_next lets Next turn round from any of them.
void CArray2DIterator::StepBack()
{
    if (m_current == -2)
        m_current = m_array.GetCount() - 1;
    else if (m_current >= 0)
        --m_current;
    Advance();
}

bool CArray2DIterator::Next(void* destination)
{
    m_current = m_next;
    Advance();
    return m_current >= 0 && m_array.GetAtIndex(m_current, destination);
}

bool CArray2DIterator::Previous(void* destination)
{
    StepBack();
    return m_current >= 0 && m_array.GetAtIndex(m_current, destination);
}

void* CArray2DIterator::PreviousPtr()
{
    StepBack();
    return m_current < 0 ? nullptr : m_array.PtrAtIndex(m_current);
}

void* CArray2DIterator::NextPtr()
{
    m_current = m_next;
    Advance();
    // The position has moved even when the answer is null because the array is not locked.
    return m_current < 0 ? nullptr : m_array.PtrAtIndex(m_current);
}
