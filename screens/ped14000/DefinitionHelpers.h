#pragma once
// Short forms for the field looks, query fields and grid declarations of PED14000.
#include "data/Field.h"
#include "ui/DBGrid.h"

namespace pedweb::screens::def {

struct Flags {
    bool visible = true;
    bool readOnly = false;
    const char* mask = "";
    const char* format = "";
};

inline data::FieldDef text(const char* name, int size, const char* label = "", Flags f = {}) {
    return {.name = name,
            .type = data::FieldType::Text,
            .size = size,
            .label = label,
            .visible = f.visible,
            .readOnly = f.readOnly,
            .editMask = f.mask,
            .displayFormat = f.format};
}
inline data::FieldDef number(const char* name, const char* label = "", Flags f = {}) {
    return {.name = name,
            .type = data::FieldType::Float,
            .label = label,
            .visible = f.visible,
            .readOnly = f.readOnly,
            .editMask = f.mask,
            .displayFormat = f.format};
}

// How a field made from a reply's column shows.
inline data::FieldLook look(const char* column, const char* label, Flags f = {}) {
    return {.column = column,
            .label = label,
            .visible = f.visible,
            .readOnly = f.readOnly,
            .editMask = f.mask,
            .displayFormat = f.format};
}

inline constexpr Flags hidden{.visible = false};
inline constexpr Flags hiddenReadOnly{.visible = false, .readOnly = true};

// Options of every list grid of the screen; detail grids also drop an
// untouched new row when they lose the focus.
inline void listGridOptions(ui::DBGrid& grid, bool detail) {
    for (auto option :
         {ui::GridOption::Editing, ui::GridOption::Titles, ui::GridOption::ColumnResize,
          ui::GridOption::ColLines, ui::GridOption::RowLines, ui::GridOption::Tabs,
          ui::GridOption::AlwaysShowSelection, ui::GridOption::ConfirmDelete})
        grid.setOption(option, true);
    grid.setOption(ui::GridOption::CancelOnExit, detail);
}

// A detail grid filling its place: info background, read-only when it only shows.
inline void detailGrid(ui::DBGrid& grid, data::DataSource& source, bool readOnly) {
    grid.setDataSource(&source);
    grid.setColor(ui::colors::Info);
    grid.setAlign(ui::Align::Client);
    listGridOptions(grid, true);
    if (readOnly) {
        grid.setOption(ui::GridOption::Editing, false);
        grid.setOption(ui::GridOption::ConfirmDelete, false);
        grid.setReadOnly(true);
    }
}

}  // namespace pedweb::screens::def
