#include "ui/Property.h"

namespace pedweb::ui {

std::string_view propertyName(Property property) {
    switch (property) {
        case Property::Enabled: return "enabled";
        case Property::Visible: return "visible";
        case Property::Caption: return "caption";
        case Property::Hint: return "hint";
        case Property::Color: return "color";
        case Property::ReadOnly: return "readonly";
        case Property::Bounds: return "bounds";
        case Property::Align: return "align";
        case Property::TabOrder: return "taborder";
        case Property::TabStop: return "tabstop";
        case Property::Window: return "window";
        case Property::Modal: return "modal";
        case Property::Active: return "active";
        case Property::Text: return "text";
        case Property::Caret: return "caret";
        case Property::Mask: return "mask";
        case Property::Checked: return "checked";
        case Property::Items: return "items";
        case Property::Columns: return "columns";
        case Property::Index: return "index";
        case Property::Shortcut: return "shortcut";
        case Property::Glyph: return "glyph";
        case Property::Flat: return "flat";
        case Property::Buttons: return "buttons";
        case Property::Page: return "page";
        case Property::Row: return "row";
        case Property::Column: return "column";
        case Property::Editing: return "editing";
        case Property::Titles: return "titles";
        case Property::Lines: return "lines";
        case Property::ColumnResize: return "resize";
        case Property::Indicator: return "indicator";
        case Property::Selection: return "selection";
        case Property::Behaviour: return "behaviour";
    }
    return "?";
}

}  // namespace pedweb::ui
