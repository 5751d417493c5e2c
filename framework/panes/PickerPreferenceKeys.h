#pragma once
// The preference keys under which the ink and colour pickers keep their dialog
// positions, the ink picker's units, the colour picker's component and its
// picker type.

inline constexpr char kInkPickerPositionKey[] = "InkPicker.PositionDLOG";
inline constexpr char kInkPickerUnitsKey[] = "InkPicker.Units";
inline constexpr char kColorPickerComponentKey[] = "ColorPicker.Component";
inline constexpr char kColorPickerPositionKey[] = "ColorPicker.PositionDLOG";
inline constexpr char kColorPickerTypeKey[] = "ColorPicker.PickerType";
