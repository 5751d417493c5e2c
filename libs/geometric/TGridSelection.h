#pragma once
// What the two selection grids share: one flag per node (0 not selected, 1
// selected) beside the nodes of Grid (CGrid or CFGrid). Every reshaping ends
// with an empty selection sized to the grid; when that reset fails, the row and
// column changes and SetSize are undone and answer false. The flat form is the
// grid's followed by the selection's (int32 rows, int32 columns, int32 1, one
// byte per node); locking takes both arrays.

#include "libs/geometric/GridAlgorithms.h"

#include <memory>
#include <utility>

template <typename Grid, typename Traits> class TGridSelection : public Grid
{
public:
    using Node = typename Traits::Node;

    explicit TGridSelection(CMemoryController* controller) : Grid(controller)
    {
        TGridSelection::InitSelectionStorage();
    }
    TGridSelection(const TGridSelection& other) : Grid(other)
    {
        TGridSelection::InitSelectionStorage();
        *m_selection = *other.m_selection;
    }
    TGridSelection& operator=(const TGridSelection& other)
    {
        if (&other != this) {
            this->Assign(other);
            *m_selection = *other.m_selection;
        }
        return *this;
    }
    ~TGridSelection() override { TGridSelection::FreeSelectionStorage(); }

    bool InsertRows() override
    {
        return Reshaped(Grid::InsertRows(), [this] { Grid::RemoveAlternateRows(); });
    }
    bool RemoveAlternateRows() override
    {
        return Reshaped(Grid::RemoveAlternateRows(), [this] { Grid::InsertRows(); });
    }
    bool InsertColumns() override
    {
        return Reshaped(Grid::InsertColumns(), [this] { Grid::RemoveAlternateColumns(); });
    }
    bool RemoveAlternateColumns() override
    {
        return Reshaped(Grid::RemoveAlternateColumns(), [this] { Grid::InsertColumns(); });
    }
    bool SetSize(int32_t rows, int32_t cols) override
    {
        int32_t oldRows = 0;
        int32_t oldCols = 0;
        this->GetSize(oldRows, oldCols);
        return Reshaped(Grid::SetSize(rows, cols), [&] { Grid::SetSize(oldRows, oldCols); });
    }
    // Both arrays; locked only when both are.
    void Lock() const override
    {
        Grid::Lock();
        m_selection->Lock();
    }
    void Unlock() const override
    {
        Grid::Unlock();
        m_selection->Unlock();
    }
    bool IsLocked() const override { return Grid::IsLocked() && m_selection->IsLocked(); }
    int32_t GetFlatSize() const override { return Grid::GetFlatSize() + m_selection->GetStreamSize(); }
    int16_t Flatten(unsigned char* destination) const override
    {
        const int16_t result = Grid::Flatten(destination);
        if (result != 0)
            return result;
        unsigned char* cursor = destination + Grid::GetFlatSize();
        return m_selection->Write(&cursor);
    }
    // Nodes and selection from a block of length bytes; a failure keeps both.
    int16_t Unflatten(const unsigned char* source, int32_t length) override
    {
        auto nodes = std::make_unique<CArray2D>(this->m_controller);
        auto selection = std::make_unique<CArray2D>(this->m_controller);
        unsigned char* cursor = const_cast<unsigned char*>(source);
        int16_t result = grid::ReadNodes(*nodes, &cursor, length, Traits::kElementSize, Traits::kFieldSize);
        if (result != 0)
            return result;
        result = selection->Read(&cursor, length - static_cast<int32_t>(cursor - source), 1);
        if (result != 0)
            return result;
        std::swap(this->m_nodes, nodes);
        std::swap(m_selection, selection);
        return 0;
    }

    virtual void SelectAll() { grid::FillSelection(*m_selection, 1); }
    virtual void SelectNone() { grid::FillSelection(*m_selection, 0); }
    virtual bool HasSelection() const { return grid::HasSelection(*m_selection); }
    virtual bool SetSelected(int32_t row, int32_t col, uint8_t flag)
    {
        return m_selection->SetAt(row, col, &flag);
    }
    // 0 outside the array.
    virtual uint8_t IsSelected(int32_t row, int32_t col) const
    {
        uint8_t flag = 0;
        return m_selection->GetAt(row, col, &flag) ? flag : uint8_t{0};
    }
    virtual bool ResetSelection(bool selectAll)
    {
        return grid::ResetSelection(*m_selection, *this->m_nodes, selectAll);
    }
    virtual void InitSelectionStorage()
    {
        m_selection = std::make_unique<CArray2D>(this->m_controller);
        m_selection->Init(this->m_controller, 1);
    }
    virtual void FreeSelectionStorage() { m_selection.reset(); }

    const CArray2D& Selection() const { return *m_selection; }

protected:
    // The source's selected nodes from its first selected one, rightwards and
    // downwards, onto this grid at its own first selected node, moved by the
    // offset between the two (add(node, anchor, origin)).
    template <typename Add>
    bool PasteFrom(const CArray2D& sourceNodes, const CArray2D& sourceSelection, const Add& add)
    {
        return grid::PasteSelected<Node>(*this->m_nodes, *m_selection, sourceNodes, sourceSelection, add);
    }
    bool SelectionExtremes(double& minV, double& minH, double& maxV, double& maxH) const
    {
        return grid::SelectionExtremes<Node>(*this->m_nodes, *m_selection, minV, minH, maxV, maxH);
    }
    void CopySelection(const CArray2D& selection) { *m_selection = selection; }

private:
    // The result of a reshaping: a reset of the selection, undone when it fails.
    template <typename Undo> bool Reshaped(bool done, const Undo& undo)
    {
        if (!done)
            return false;
        if (ResetSelection(false))
            return true;
        undo();
        return false;
    }

    std::unique_ptr<CArray2D> m_selection;
};
