#pragma once
// The user's actions on the control model, as the driver and the desktop
// front end perform them. Each refuses with ActionError what a person could
// not do (a control that is disabled, hidden or inside a disabled or hidden
// parent, a page that cannot be selected, bad arguments); every handler it
// runs goes through the form's dispatcher, so the application's errors are
// shown to the user and never escape.
//
// Focus: clicking a focusable control, typing into it or pressing a key in
// it first moves the focus there; when leaving the focused control fails
// (its text cannot be written, its exit event raises) the action stops.
// Typing and keys go to the focused control, so a handler that moves the
// focus takes the following keystrokes with it. A key-down handler that
// raises stops that keystroke.
#include <string_view>

#include "ui/Control.h"
#include "ui/DataControls.h"
#include "ui/PropValue.h"

namespace pedweb::ui {

class PageControl;
class RadioGroup;
class DBGrid;

// Buttons, toolbar and lookup buttons, check boxes, radio buttons, menu entries.
void click(Control& control);
void focus(Control& control);
// One character at a time: key down, key press (which may swallow it), then
// the control's own rules (masks, read-only, auto edit).
void typeText(Control& control, std::string_view text);
// Selects the whole text and deletes it (key down of Delete first).
void clearText(Control& control);
// "F9", "Ctrl+Delete", "Shift+Tab", ... A menu entry with that shortcut
// takes it first.
void pressKey(Control& control, std::string_view key);
void selectPage(PageControl& pages, std::string_view pageName);
void selectIndex(RadioGroup& group, int index);
// Clicks the cell: the data set moves to row (posting a pending edit as a
// row move does), the grid to the column showing field.
void gridCell(DBGrid& grid, int row, std::string_view field);
// The ellipsis button of the selected cell; refused when the cell shows none
// (no button, or the cell cannot be edited now).
void gridEditButton(DBGrid& grid);
// Opens the selected cell's pick list and chooses item from it; refused when
// the cell offers no list, cannot be edited now or the list lacks the item.
void gridChoose(DBGrid& grid, std::string_view item);
void navigate(Navigator& navigator, NavButton button);

// What each action refuses, without acting: for a front end that delivers
// the action as input events to its own widgets, so that it refuses exactly
// what the action would (ActionError with the same text).
void checkClick(const Control& control);
void checkFocus(const Control& control);
void checkType(const Control& control, std::string_view text);
void checkClear(const Control& control);
void checkKey(const Control& control, std::string_view key);
void checkSelectPage(const PageControl& pages, std::string_view pageName);
void checkSelectIndex(const RadioGroup& group, int index);
void checkGridCell(const DBGrid& grid, int row, std::string_view field);
void checkGridEditButton(const DBGrid& grid);
void checkGridChoose(const DBGrid& grid, std::string_view item);
void checkNavigate(const Navigator& navigator, NavButton button);

// Whether a key is a usable menu entry's shortcut in the control's screen
// (a front end's own use of the key, such as copying, then gives way).
bool isMenuShortcut(const Control& control, std::string_view key);

// The control's properties, as the driver's inspect reports them.
PropValue inspect(const Control& control);

}  // namespace pedweb::ui
