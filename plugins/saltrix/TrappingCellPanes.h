#pragma once
// Panes of one cell of the trapping parameters' matrix: each edits one element of the
// set (a target channel's trap from one source channel) straight through its setters and
// tells what changed, with its own listening off while it tells:
//   16153 the set changed (the set), 16154 an item changed (the item), 16155 an element
//   changed (the element), 16156 the size unit changed (the unit index), 16157 a
//   hardness value (percent).
// A pane without an element shows nothing of one and changes nothing. Elements are not
// the panes'.

#include "framework/panes/ItemADMPane.h"
#include "framework/panes/PictureMenuButtonPane.h"
#include "framework/panes/SliderPane.h"
#include "framework/panes/StaticTextPane.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

class CTrapping;
class CTrappingItemElement;
struct SPPlugin;

namespace trapping_messages {
inline constexpr int32_t kSetChanged = 16153;
inline constexpr int32_t kItemChanged = 16154;
inline constexpr int32_t kElementChanged = 16155;
inline constexpr int32_t kSizeUnitChanged = 16156;
inline constexpr int32_t kHardnessValue = 16157;
} // namespace trapping_messages

// A channel's colour in a header of the matrix: a 1-pixel frame in panel colour 11 around
// the colour (black until set).
class ChannelColorPane : public ItemADMPane
{
public:
    explicit ChannelColorPane(wxControl* item);

    void SetColor(const _t_ADMRGBColor& color);
    const _t_ADMRGBColor& Color() const { return m_color; }
    void Draw(NDrawer* drawer) override;

private:
    _t_ADMRGBColor m_color{0, 0, 0};
};

// The frame of a cell: a 1-pixel frame in panel colour 11, filled with the panel colour
// of its state (18 on the matrix's diagonal, 1 elsewhere); states 0 and -1 leave it bare.
class UserFramePane : public ItemADMPane
{
public:
    explicit UserFramePane(wxControl* item);

    void SetState(int32_t state);
    int32_t State() const { return m_state; }
    void Draw(NDrawer* drawer) override;

private:
    int32_t m_state = 0;
};

// The element's size in the dialog's length unit (LengthUnits.h: 0 pixels, 3 mm, 4 cm,
// ...), from 0 to 50 pixels. A typed size is stored in whole pixels (rounded) and, past
// a limit, as the limit, which the field then shows.
class ChannelSizeETextPane : public ItemADMPane
{
public:
    static constexpr int32_t kLargestSize = 50;

    ChannelSizeETextPane(wxControl* item, int32_t units, double resolution);

    void SetElement(CTrappingItemElement* element);
    CTrappingItemElement* GetElement() const { return m_element; }
    int32_t Units() const { return m_units; }

    void Notify(jovADMNotifier* notifier) override;
    void ListenToMessage(int32_t message, void* parameter) override;

private:
    double ToUnits(double pixels, int32_t units) const;
    void SetLimits();

    CTrappingItemElement* m_element = nullptr;
    int32_t m_units;
    double m_resolution;
};

// The element's hardness in percent; shown only while the element's size is not 0. A
// drag tells each step (16157) and changes the element once, when let go, and only to a
// new value.
class ChannelHardnessSliderPane : public SliderPane
{
public:
    explicit ChannelHardnessSliderPane(wxControl* item);

    void SetElement(CTrappingItemElement* element);
    void Notify(jovADMNotifier* notifier) override;
    void ListenToMessage(int32_t message, void* parameter) override;

private:
    CTrappingItemElement* m_element = nullptr;
};

// The hardness slider's value as text (16157), shown only while the element's size is
// not 0.
class ChannelHardnessSTextPane : public StaticTextPane
{
public:
    explicit ChannelHardnessSTextPane(wxControl* item);

    void SetElement(CTrappingItemElement* element);
    void ListenToMessage(int32_t message, void* parameter) override;

private:
    CTrappingItemElement* m_element = nullptr;
};

// A menu of the element's shape or method: one entry per value, the element's checked
// and selected, and the button's three pictures (normal, pressed, disabled) those of
// the value; shown only while the element's size is not 0. Choosing an entry stores its
// value and tells 16155 with the element.
class ChannelChoiceMenuButtonPane : public PictureMenuButtonPane
{
public:
    struct Choices
    {
        int32_t firstText; // the plug-in text of entry 0; the others follow
        int32_t entryCount;
        int32_t firstValue;      // the value of entry 0; the others follow
        const int32_t* pictures; // entryCount normal pictures; pressed and disabled follow each
    };

    ChannelChoiceMenuButtonPane(wxControl* item, Choices choices, int32_t pictureOffset);

    void SetElement(CTrappingItemElement* element);
    void BuildMenu();
    void ChooseEntry(int32_t entry);
    void UpdatePictures();
    void Broadcast(int32_t index) override { ChooseEntry(index); }
    void ListenToMessage(int32_t message, void* parameter) override;
    // The checked entry; -1 for none.
    int32_t CheckedEntry() const { return m_checked; }

protected:
    virtual int32_t ValueOf(const CTrappingItemElement& element) const = 0;
    virtual void Store(CTrappingItemElement& element, int32_t value) const = 0;

private:
    void CheckEntry(int32_t entry, bool check);

    Choices m_choices;
    int32_t m_offset;
    int32_t m_checked = -1;
    CTrappingItemElement* m_element = nullptr;
};

// "Redonda" (shape 1, texts 16111) and "Cuadrada" (shape 2, 16112); pictures 16110 and
// 16115 onwards.
class ChannelShapeMenuButtonPane : public ChannelChoiceMenuButtonPane
{
public:
    ChannelShapeMenuButtonPane(wxControl* item, int32_t pictureOffset);

protected:
    int32_t ValueOf(const CTrappingItemElement& element) const override;
    void Store(CTrappingItemElement& element, int32_t value) const override;
};

// "Máximo" (method 0, text 16121), "Media" (1, 16122) and "Mixto" (2, 16123); pictures
// 16120, 16125 and 16130 onwards.
class ChannelMethodMenuButtonPane : public ChannelChoiceMenuButtonPane
{
public:
    ChannelMethodMenuButtonPane(wxControl* item, int32_t pictureOffset);

protected:
    int32_t ValueOf(const CTrappingItemElement& element) const override;
    void Store(CTrappingItemElement& element, int32_t value) const override;
};

// The fill menu of a cell: copies the cell's size, hardness, shape and method to every
// element of its row (entry 0, "'<item>' carga sobre todos", then 16154 with the item)
// or to the element of the same source channel in every row, its own row included
// (entry 1, "Todos cargan sobre '<element>'", then 16153 with the set after each row).
class ChannelFillMenuButtonPane : public PictureMenuButtonPane
{
public:
    static constexpr int32_t kAlongRowText = 16131;
    static constexpr int32_t kAlongColumnText = 16132;
    static constexpr int32_t kPicture = 16150;

    // pictureOffset: 0, or 1000 under a dark panel.
    ChannelFillMenuButtonPane(wxControl* item, SPPlugin* plugin, int32_t pictureOffset);

    void SetElement(CTrappingItemElement* element);
    void BuildMenu();
    void ChooseEntry(int32_t entry);
    // The chosen entry of the menu.
    void Broadcast(int32_t index) override { ChooseEntry(index); }
    void ListenToMessage(int32_t message, void* parameter) override;

    // The two entries' texts for an element (or none: "..." for the names), with the
    // plug-in's texts along the row and along the column.
    static std::pair<std::string, std::string> MenuTexts(const CTrappingItemElement* element,
                                                         const std::string& alongRow,
                                                         const std::string& alongColumn);

private:
    SPPlugin* m_plugin;
    CTrappingItemElement* m_element = nullptr;
};

// One row of the parameters' matrix as one item: every cell's frame and, where the row's
// item has an element for the column, the element's size, hardness, shape, method and
// fill button drawn as the cell's controls show them. A press in a cell hands its row
// and column to the dialog, which lays its one set of live controls over that cell: the
// controls of 56 x 56 cells made as items of their own were thousands of toolkit widgets
// in one window, minutes to open and close. The row reads the set each time it draws,
// so it always shows the elements as they are.
class TrappingMatrixRowPane : public ItemADMPane
{
public:
    // Where a cell's parts lie: the frame's size, and each part relative to the frame's
    // top left; cells follow each other a column step apart.
    struct Layout
    {
        int32_t columnStep = 0;
        int32_t frameWidth = 0;
        int32_t frameHeight = 0;
        _t_ADMRect size{}, hardness{}, hardnessText{}, shape{}, method{}, fill{};
        int32_t sizePrecision = 0; // the size field's decimals, as the dialog manager keeps them
    };
    using PickProc = std::function<void(int32_t row, int32_t column, _t_ADMPoint inCell)>;

    TrappingMatrixRowPane(wxControl* item, CTrapping* set, int32_t row, int32_t columns, const Layout& layout,
                          int32_t units, double resolution, int32_t pictureOffset);

    void SetPickProc(PickProc pick) { m_pick = std::move(pick); }
    // The column the live controls cover (-1 for none): drawn as the controls draw it.
    void SetCovered(int32_t column);

    // The element of a column: the row's elements are taken in order, one per column off
    // the diagonal; null on the diagonal, past the row's elements and outside the row.
    CTrappingItemElement* ElementAt(int32_t column) const;
    // 18 on the diagonal, 1 elsewhere, 0 outside the row.
    int32_t CellState(int32_t column) const;
    // The column under an item-local position; -1 outside every cell.
    int32_t ColumnAt(int32_t h) const;
    // What a cell shows: the size in the row's unit, and the hardness in percent (empty
    // while the size is 0); both empty for a cell without an element.
    std::string SizeText(int32_t column) const;
    std::string HardnessText(int32_t column) const;
    int32_t Units() const { return m_units; }
    int32_t Row() const { return m_row; }

    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    // 16153 and 16154 redraw, 16156 takes the unit.
    void ListenToMessage(int32_t message, void* parameter) override;

private:
    CTrapping* m_set;
    int32_t m_row;
    int32_t m_columns;
    Layout m_layout;
    int32_t m_units;
    double m_resolution;
    int32_t m_pictureOffset;
    int32_t m_covered = -1;
    PickProc m_pick;
};
