#pragma once
// The properties of a control that a renderer follows: what an observer is
// told changed. Each has the name the snapshot (inspect) gives it, written
// once in propertyName.
#include <cstdint>
#include <string_view>

namespace pedweb::ui {

enum class Property : std::uint8_t {
    // Every control.
    Enabled,
    Visible,
    Caption,
    Hint,
    Color,
    ReadOnly,
    Bounds,
    Align,
    TabOrder,
    TabStop,
    // Forms.
    Window,
    Modal,
    Active,
    // Text and its selection (edits, grid cells).
    Text,
    Caret,
    Mask,
    // Check boxes, radio buttons and groups, menu entries.
    Checked,
    Items,
    Columns,  // a radio group's columns, a grid's column set
    Index,
    Shortcut,
    // Buttons and navigators.
    Glyph,
    Flat,
    Buttons,
    // Page controls.
    Page,
    // Grids: the current cell and what the grid's options govern.
    Row,
    Column,
    Editing,
    Titles,
    Lines,
    ColumnResize,
    Indicator,
    Selection,
    Behaviour,  // keyboard and focus rules, nothing shown
};

std::string_view propertyName(Property property);

}  // namespace pedweb::ui
