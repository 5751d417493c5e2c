#pragma once
// What the integer grid (CGrid) and the float grid (CFGrid) share: the node
// array and every operation whose rule does not depend on the node type. Traits
// (grid::IntTraits, grid::FloatTraits) give the node type, its interpolation,
// midpoints and field width in the flat form.

#include "libs/geometric/CArray2D.h"
#include "libs/geometric/GridAlgorithms.h"

#include <memory>
#include <utility>

template <typename Traits> class TGrid
{
public:
    using Node = typename Traits::Node;

    explicit TGrid(CMemoryController* controller) : m_controller(controller)
    {
        TGrid::InitStorage(controller);
    }
    TGrid(const TGrid& other) : m_controller(other.m_controller)
    {
        TGrid::InitStorage(other.m_controller);
        TGrid::Assign(other);
    }
    TGrid& operator=(const TGrid& other)
    {
        if (&other != this)
            Assign(other);
        return *this;
    }
    virtual ~TGrid() { TGrid::FreeStorage(); }

    // (rows + 1) × (cols + 1) nodes from four corners, the rest interpolated.
    virtual bool SetCornersDivided(Node tl, Node tr, Node bl, Node br, int32_t rows, int32_t cols)
    {
        if (!grid::SetCornersDivided<Traits>(*m_nodes, tl, tr, bl, br, rows, cols))
            return false;
        Regularize();
        return true;
    }
    // A single cell.
    virtual bool SetCorners(Node tl, Node tr, Node bl, Node br)
    {
        return grid::SetCornersDivided<Traits>(*m_nodes, tl, tr, bl, br, 1, 1);
    }
    // R rows become 2R - 1, the new rows at the midpoints; false on an empty grid.
    virtual bool InsertRows() { return grid::Insert<Traits>(*m_nodes, true); }
    // Keeps rows 0, 2, 4 ...; only for an odd count.
    virtual bool RemoveAlternateRows() { return grid::RemoveAlternate<Traits>(*m_nodes, true); }
    virtual bool InsertColumns() { return grid::Insert<Traits>(*m_nodes, false); }
    // Only for an odd count of at least 3.
    virtual bool RemoveAlternateColumns() { return grid::RemoveAlternate<Traits>(*m_nodes, false); }
    // Node counts; the overlapping nodes are kept.
    virtual bool SetSize(int32_t rows, int32_t cols)
    {
        return m_nodes->Resize(rows, cols, Traits::kElementSize, true) == 0;
    }
    virtual void GetSize(int32_t& rows, int32_t& cols) const { m_nodes->GetSize(rows, cols); }
    virtual void GetCellCount(int32_t& rows, int32_t& cols) const
    {
        GetSize(rows, cols);
        --rows;
        --cols;
    }
    virtual bool GetNode(int32_t row, int32_t col, Node& node) const
    {
        return m_nodes->GetAt(row, col, &node);
    }
    virtual bool SetNode(int32_t row, int32_t col, Node node) { return m_nodes->SetAt(row, col, &node); }
    // Every node but the four corners by linear interpolation.
    virtual void Regularize() { grid::Regularize<Traits>(*m_nodes); }
    // The four corners clockwise from the top-left; false unless all exist.
    virtual bool GetCell(int32_t row, int32_t col, Node& tl, Node& tr, Node& br, Node& bl) const
    {
        Node a{};
        Node b{};
        Node c{};
        Node d{};
        if (!GetNode(row, col, a) || !GetNode(row, col + 1, b) || !GetNode(row + 1, col + 1, c) ||
            !GetNode(row + 1, col, d))
            return false;
        tl = a;
        tr = b;
        br = c;
        bl = d;
        return true;
    }
    virtual void GetCorners(Node& tl, Node& tr, Node& br, Node& bl) const
    {
        int32_t rows = 0;
        int32_t cols = 0;
        GetSize(rows, cols);
        GetNode(0, 0, tl);
        GetNode(0, cols - 1, tr);
        GetNode(rows - 1, cols - 1, br);
        GetNode(rows - 1, 0, bl);
    }
    virtual void Lock() const { m_nodes->Lock(); }
    virtual void Unlock() const { m_nodes->Unlock(); }
    virtual bool IsLocked() const { return m_nodes->IsLocked(); }
    virtual int32_t GetFlatSize() const { return m_nodes->GetStreamSize(); }
    // The array's status on failure (-108 when its storage cannot be locked).
    virtual int16_t Flatten(unsigned char* destination) const
    {
        unsigned char* cursor = destination;
        return grid::WriteNodes(*m_nodes, &cursor, Traits::kFieldSize);
    }
    // From a block of length bytes; a failure keeps the grid as it was.
    virtual int16_t Unflatten(const unsigned char* source, int32_t length)
    {
        auto fresh = std::make_unique<CArray2D>(m_controller);
        unsigned char* cursor = const_cast<unsigned char*>(source);
        const int16_t result =
            grid::ReadNodes(*fresh, &cursor, length, Traits::kElementSize, Traits::kFieldSize);
        if (result == 0)
            std::swap(m_nodes, fresh);
        return result;
    }
    virtual void InitStorage(CMemoryController* controller)
    {
        m_controller = controller;
        m_nodes = std::make_unique<CArray2D>(controller);
        m_nodes->Init(controller, Traits::kElementSize);
    }
    virtual void FreeStorage() { m_nodes.reset(); }
    virtual void Assign(const TGrid& other) { *m_nodes = *other.m_nodes; }

    const CArray2D& Nodes() const { return *m_nodes; }
    CArray2D& Nodes() { return *m_nodes; }

protected:
    template <typename Change> void ForEachNode(const Change& change)
    {
        grid::Locked<Node> n(*m_nodes);
        if (!n.Ok())
            return;
        for (int32_t r = 0; r < n.Rows(); ++r)
            for (int32_t c = 0; c < n.Cols(); ++c)
                change(n.At(r, c));
    }

    CMemoryController* m_controller;
    std::unique_ptr<CArray2D> m_nodes;
};
