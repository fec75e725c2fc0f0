/*
 * Turns clicks, typed text, keys and grid gestures into calls on the control model. An action
 * first runs its check function, which throws ActionError before focus or data have changed, then
 * moves the focus with enter(), and only then performs the gesture inside the form's dispatch().
 * When the focus does not arrive, the action ends quietly without its gesture. Navigator presses
 * skip the focus step. The state that links one step to the next is the form's focused control:
 * typeText reads it again for each character, and pressKey takes its target from it.
 */
#include "ui/Actions.h"

#include <algorithm>

#include "ui/ActionError.h"
#include "ui/Buttons.h"
#include "ui/Choices.h"
#include "ui/DBGrid.h"
#include "ui/Form.h"
#include "ui/Menus.h"
#include "ui/PageControl.h"
#include "data/Utf8.h"

namespace pedweb::ui {

namespace {

std::string quoted(const Control& c) {
    return "'" + c.name() + "'";
}

Form& formOf(const Control& c) {
    Form* f = c.form();
    if (!f) throw ActionError("o controle " + quoted(c) + " não está numa tela");
    return *f;
}

// Refuses, with the reason, a control a person cannot use.
void requireUsable(const Control& c) {
    // usable() alone decides; what follows only looks for the reason to report, first in the
    // control's own flags and then outwards through its parents. The throw at the end covers an
    // unusable control for which none of these tests finds a cause.
    if (c.usable()) return;
    if (!c.enabled()) throw ActionError("o controle " + quoted(c) + " está desabilitado");
    if (!c.visible()) throw ActionError("o controle " + quoted(c) + " está oculto");
    // Each parent is asked about its direct child on the path. For a button in a panel on a page
    // that is not current, the page control is asked about the page, so the message names the page
    // and not the panel.
    for (const Control* child = &c; const Control* p = child->parent(); child = p) {
        if (!p->showsChild(*child))
            throw ActionError("o controle " + quoted(c) + " está na página " + quoted(*child) +
                              ", que não é a atual");
        if (!p->enabled())
            throw ActionError("o controle " + quoted(c) + " está dentro de " + quoted(*p) +
                              ", desabilitado");
        if (!p->visible())
            throw ActionError("o controle " + quoted(c) + " está dentro de " + quoted(*p) +
                              ", oculto");
    }
    throw ActionError("o controle " + quoted(c) + " não pode ser usado");
}

// Moves the focus to c as a person's click or Tab does; false when it did
// not arrive (leaving the old control failed or a handler sent it elsewhere).
bool enter(Control& c) {
    Form& f = formOf(c);
    // A control that already has the focus is not focused again, so setFocus does not run between
    // two actions on the same control.
    if (f.focusedControl() == &c) return true;
    f.dispatch([&] { f.setFocus(c); });
    // The answer comes from the form and not from dispatch(), since a handler can end without an
    // error and still have sent the focus elsewhere.
    return f.focusedControl() == &c;
}

// One keystroke of a typed character to whatever has the focus.
void typeOne(Form& f, char32_t ch) {
    // The target is read afresh for this character, so a text may continue in another control
    // halfway through. With no focused control, or one that takes no text or cannot be used now,
    // the character is dropped without an error.
    Control* target = f.focusedControl();
    if (!target || !target->acceptsText() || !target->usable()) return;
    KeyCode key = keyOfChar(ch);
    if (key != keys::None && target->onKeyDown) {
        // Only A to Z count as shifted: 'A' is sent with shift set, 'a' and any other character
        // without it.
        ShiftState shift{.shift = ch >= U'A' && ch <= U'Z'};
        if (!f.dispatch([&] { target->onKeyDown(*target, key, shift); })) return;
    }
    char32_t typed = ch;
    f.dispatch([&] {
        // The press handler and typeChar share one dispatch, so a handler that raises also keeps
        // the character out. The handler works on the copy in typed and may replace it; 0 means
        // nothing is typed.
        if (target->onKeyPress) target->onKeyPress(*target, typed);
        if (typed != 0) target->typeChar(typed);
    });
}

MenuItem* shortcutItem(Form& f, const KeyStroke& stroke) {
    for (Control* c : f.controls()) {
        // Entries that cannot be used are passed over, so the shortcut of a disabled entry stays
        // an ordinary key for the focused control. If several usable entries share it, the first
        // in controls() order wins.
        auto* item = dynamic_cast<MenuItem*>(c);
        if (item && item->shortcutKey() == stroke && item->usable()) return item;
    }
    return nullptr;
}

// A single-line edit, where Enter means "done with this field".
bool isLineEdit(const Control& c) {
    const std::string_view k = c.kind();
    return k == "edit" || k == "maskedit" || k == "dbedit";
}

// The usable lookup button whose edit is c, if any.
LookupButton* lookupBeside(const Form& f, const Control& c) {
    for (Control* each : f.controls())
        if (auto* b = dynamic_cast<LookupButton*>(each); b && b->associate() == &c && b->usable())
            return b;
    return nullptr;
}

bool isButton(const Control& c) {
    // Check boxes and radio buttons are left out on purpose of this test: pressKey lets Space
    // press them, but Enter only what is a button here.
    return dynamic_cast<const Button*>(&c) || dynamic_cast<const ToolbarButton*>(&c);
}

// Ctrl+PageDown / Ctrl+PageUp (and Ctrl+Tab outside a grid): the next or
// previous page a person can pick of the page control that holds the
// focus, round at the ends. False when there is none to move to.
bool movePage(Control& from, bool backwards) {
    PageControl* pages = nullptr;
    // The search starts at the control itself, so it also works with the focus on the tabs, and
    // stops at the innermost page control when they are nested.
    for (Control* c = &from; c && !pages; c = c->parent()) pages = dynamic_cast<PageControl*>(c);
    if (!pages) return false;
    const std::vector<Page*> all = pages->pages();
    const int count = static_cast<int>(all.size());
    const int at = pages->activePageIndex();
    for (int step = 1; step < count; ++step) {
        // The second "+ count" keeps the index from going negative, as % keeps the sign in C++.
        // With 4 pages, going back from page 0 gives (-1 % 4 + 4) % 4 = 3. Since step stays below
        // count, the loop never comes back to the page it started from.
        const int i = ((at + (backwards ? -step : step)) % count + count) % count;
        Page& page = *all[static_cast<std::size_t>(i)];
        if (!pages->selectable(page)) continue;
        pages->userSelect(page);
        // The keyboard stays in sight: on the tabs when its control went
        // with the page it was on.
        if (Form* f = from.form(); f && f->focusedControl() && !f->focusedControl()->usable())
            f->setFocus(*pages);
        return true;
    }
    return false;
}

// The character a key types when pressed alone (letters, digits, Enter,
// Backspace, Escape); 0 for the others.
char32_t typedBy(const KeyStroke& stroke) {
    if (stroke.shift.ctrl || stroke.shift.alt) return 0;
    KeyCode k = stroke.key;
    // Letter keys carry the capital's code, so 'A' (65) without Shift becomes 65 + 32 = 97, 'a'. A
    // digit with Shift is not typed as that digit; it falls through to charOfKey.
    if (k >= 'A' && k <= 'Z') return static_cast<char32_t>(stroke.shift.shift ? k : k + 32);
    if (k >= '0' && k <= '9' && !stroke.shift.shift) return static_cast<char32_t>(k);
    if (k == keys::Space) return U' ';
    return charOfKey(k);
}

}  // namespace

void checkClick(const Control& control) {
    requireUsable(control);
    if (!control.clickable())
        throw ActionError("o controle " + quoted(control) + " não é clicável");
}

void checkFocus(const Control& control) {
    requireUsable(control);
    if (!control.acceptsFocus())
        throw ActionError("o controle " + quoted(control) + " não recebe o foco");
}

void checkType(const Control& control, std::string_view text) {
    requireUsable(control);
    if (!control.acceptsText()) throw ActionError("não se digita no controle " + quoted(control));
    try {
        // Decoded only to validate: a malformed text is refused whole, before its first character
        // is typed. typeText decodes it again for use.
        data::decodeUtf8(text);
    } catch (const std::invalid_argument&) {
        throw ActionError("texto inválido para digitar");
    }
}

void checkClear(const Control& control) {
    requireUsable(control);
    if (!control.acceptsText()) throw ActionError("não se apaga o controle " + quoted(control));
}

void checkKey(const Control& control, std::string_view keyText) {
    // The key's name is judged before the control, so an unknown key is reported as such even on a
    // disabled control.
    if (!parseKeyStroke(keyText)) throw ActionError("tecla desconhecida: " + std::string(keyText));
    checkFocus(control);
}

void checkSelectPage(const PageControl& pages, std::string_view pageName) {
    requireUsable(pages);
    Control* named = formOf(pages).findControl(pageName);
    auto* page = dynamic_cast<Page*>(named);
    // The page must be a direct child of this page control. An unknown name, a control that is not
    // a page and a page of another page control all get the same refusal.
    if (!page || page->parent() != &pages)
        throw ActionError("não há página '" + std::string(pageName) + "' em " + quoted(pages));
    if (!page->visible()) throw ActionError("a página " + quoted(*page) + " está oculta");
    if (!page->enabled()) throw ActionError("a página " + quoted(*page) + " está desabilitada");
}

void checkSelectIndex(const RadioGroup& group, int index) {
    requireUsable(group);
    // Indexes start at 0, so a group without items refuses every index.
    if (index < 0 || index >= static_cast<int>(group.items().size()))
        throw ActionError("índice " + std::to_string(index) + " fora dos itens de " +
                          quoted(group));
}

void checkGridCell(const DBGrid& grid, int row, std::string_view field) {
    requireUsable(grid);
    auto* ds = grid.dataSet();
    // The data set must be open before its record count is compared with row. Rows count from 0:
    // with 3 records, 0 to 2 pass.
    if (!ds || !ds->active()) throw ActionError("a grade " + quoted(grid) + " não tem dados");
    if (row < 0 || row >= ds->recordCount())
        throw ActionError("linha " + std::to_string(row) + " inexistente em " + quoted(grid));
    int column = grid.columnIndex(field);
    // A hidden column is refused like a missing one, since a person could not click its cell.
    if (column < 0 || !grid.column(column).visible())
        throw ActionError("a grade " + quoted(grid) + " não mostra o campo " + std::string(field));
}

void checkGridEditButton(const DBGrid& grid) {
    requireUsable(grid);
    const GridColumn* column = grid.selectedColumn();
    if (!column || column->button() != ColumnButton::Ellipsis || !grid.canEditCell())
        throw ActionError("a célula selecionada de " + quoted(grid) + " não mostra botão");
}

void checkGridChoose(const DBGrid& grid, std::string_view item) {
    requireUsable(grid);
    const GridColumn* column = grid.selectedColumn();
    if (!column || column->pickList().empty() || !grid.canEditCell())
        throw ActionError("a célula selecionada de " + quoted(grid) + " não oferece lista");
    const auto& items = column->pickList();
    if (std::find(items.begin(), items.end(), item) == items.end())
        throw ActionError("a lista da célula selecionada de " + quoted(grid) + " não tem o item '" +
                          std::string(item) + "'");
}

bool isMenuShortcut(const Control& control, std::string_view key) {
    Form* f = control.form();
    auto stroke = parseKeyStroke(key);
    // A key that does not parse, or a control outside a form, answers false here instead of
    // raising.
    return f && stroke && shortcutItem(*f, *stroke) != nullptr;
}

void checkNavigate(const Navigator& navigator, NavButton button) {
    requireUsable(navigator);
    if (!navigator.buttonEnabled(button))
        throw ActionError("o botão " + std::string(navButtonName(button)) + " de " +
                          quoted(navigator) + " está desabilitado");
}

void click(Control& control) {
    checkClick(control);
    // Only controls that take the focus on a click go through enter(). If it fails, for example
    // because the previous control could not be left, the click is not delivered.
    if (control.focusOnClick() && !enter(control)) return;
    formOf(control).dispatch([&] { control.click(); });
}

void focus(Control& control) {
    checkFocus(control);
    enter(control);
}

void typeText(Control& control, std::string_view text) {
    checkType(control, text);
    std::u32string chars = data::decodeUtf8(text);
    if (!enter(control)) return;
    Form& f = formOf(control);
    for (char32_t ch : chars) typeOne(f, ch);
}

void clearText(Control& control) {
    checkClear(control);
    if (!enter(control)) return;
    Form& f = formOf(control);
    KeyCode key = keys::Delete;
    // The handler receives key and can set it to None, which cancels the deletion just as raising
    // does.
    if (control.onKeyDown && !f.dispatch([&] { control.onKeyDown(control, key, {}); })) return;
    if (key == keys::None) return;
    f.dispatch([&] { control.clearText(); });
}

void pressKey(Control& control, std::string_view keyText) {
    checkKey(control, keyText);
    auto stroke = parseKeyStroke(keyText);
    // Entering comes before the shortcut lookup, so the previous control is left, with its exit
    // handling, before a menu entry acts. From here on the order of the branches is the rule of
    // precedence: the first one that takes the key returns.
    if (!enter(control)) return;
    Form& f = formOf(control);
    // The screen's menu shortcuts come first, as the screen shows them
    // (Ctrl+A is Cadastro Automático while that entry can be used).
    if (MenuItem* item = shortcutItem(f, *stroke)) {
        f.dispatch([&] { item->click(); });
        return;
    }
    Control* target = f.focusedControl();
    if (!target) return;
    // Otherwise Ctrl+A selects the focused text.
    const bool selectAll = stroke->key == 'A' && stroke->shift.ctrl && !stroke->shift.shift &&
                           !stroke->shift.alt;
    if (selectAll) {
        bool selected = false;
        f.dispatch([&] { selected = target->selectAllText(); });
        // When the control has no text to select, or selecting raised, Ctrl+A goes on as an
        // ordinary key and reaches the key-down handler.
        if (selected) return;
    }
    // A copy that the key-down handler may change; the branches below test the changed value, and
    // None ends the keystroke. The modifiers stay those of the original stroke.
    KeyCode key = stroke->key;
    if (target->onKeyDown && !f.dispatch([&] { target->onKeyDown(*target, key, stroke->shift); }))
        return;
    if (key == keys::None) return;
    const ShiftState& mods = stroke->shift;
    const bool plain = !mods.ctrl && !mods.alt && !mods.shift;
    // Ctrl+Enter in a code edit presses the lookup button beside it, as in
    // a grid it presses the selected cell's ellipsis button.
    if (key == keys::Enter && mods.ctrl && !mods.alt && !mods.shift) {
        if (LookupButton* lookup = lookupBeside(f, *target)) {
            f.dispatch([&] { lookup->click(); });
            return;
        }
    }
    // A button, check box or radio button with the focus: Space presses
    // it, and Enter a button too.
    if (plain && target->clickable() &&
        (key == keys::Space || (key == keys::Enter && isButton(*target)))) {
        f.dispatch([&] { target->click(); });
        return;
    }
    // The screen's own keys, where the focused control has no use for them.
    if (plain && key == keys::Enter && (f.enterButton() || isLineEdit(*target))) {
        // A form with an enter button sends Enter there from controls that are not line edits too.
        // If that button cannot be used, the key is spent without effect; the focus moves on only
        // when the form has no such button.
        Control* button = f.enterButton();
        f.dispatch([&] {
            if (button && button->usable())
                button->click();
            else if (!button)
                f.focusNext(false);
        });
        return;
    }
    // A grid is excepted so that Escape reaches its own key handling below.
    if (plain && key == keys::Escape && f.escapeButton() && target->kind() != "grid") {
        Control* button = f.escapeButton();
        f.dispatch([&] {
            if (button->usable()) button->click();
        });
        return;
    }
    if (mods.ctrl && !mods.alt && (key == keys::PageDown || key == keys::PageUp)) {
        // The key is spent even when movePage finds no page to go to, so it does not reach
        // handleKey.
        f.dispatch([&] { movePage(*target, key == keys::PageUp); });
        return;
    }
    KeyStroke effective{key, stroke->shift};
    if (char32_t ch = typedBy(effective)) {
        f.dispatch([&] {
            if (target->onKeyPress) target->onKeyPress(*target, ch);
            if (ch != 0) target->typeChar(ch);
        });
        return;
    }
    f.dispatch([&] {
        // The control gets the first say, and only a Tab it did not handle continues. Ctrl+Tab
        // tries the pages outside a grid; in a grid, or with no page to move to, it moves the
        // focus like a plain Tab, backwards with Shift.
        if (target->handleKey(key, stroke->shift) || key != keys::Tab) return;
        // Ctrl+Tab: the next page, except in a grid, which it leaves.
        if (stroke->shift.ctrl && target->kind() != "grid" && movePage(*target, stroke->shift.shift))
            return;
        f.focusNext(stroke->shift.shift);
    });
}

void selectPage(PageControl& pages, std::string_view pageName) {
    checkSelectPage(pages, pageName);
    auto* page = dynamic_cast<Page*>(formOf(pages).findControl(pageName));
    // The tabs take the focus first, so a control that cannot be left keeps its page current.
    if (!enter(pages)) return;
    formOf(pages).dispatch([&] { pages.userSelect(*page); });
}

void selectIndex(RadioGroup& group, int index) {
    checkSelectIndex(group, index);
    if (!enter(group)) return;
    formOf(group).dispatch([&] { group.choose(index); });
}

void gridCell(DBGrid& grid, int row, std::string_view field) {
    checkGridCell(grid, row, field);
    // Not negative here, because checkGridCell has refused fields without a visible column.
    int column = grid.columnIndex(field);
    if (!enter(grid)) return;
    formOf(grid).dispatch([&] { grid.cellClick(row, column); });
}

void gridEditButton(DBGrid& grid) {
    checkGridEditButton(grid);
    if (!enter(grid)) return;
    formOf(grid).dispatch([&] { grid.editButtonClick(); });
}

void gridChoose(DBGrid& grid, std::string_view item) {
    checkGridChoose(grid, item);
    if (!enter(grid)) return;
    formOf(grid).dispatch([&] { grid.choosePickItem(std::string(item)); });
}

void navigate(Navigator& navigator, NavButton button) {
    checkNavigate(navigator, button);
    // The focus stays where it was, so a press does not by itself leave the control being edited.
    formOf(navigator).dispatch([&] { navigator.press(button); });
}

PropValue inspect(const Control& control) {
    PropMap map;
    control.describe(map);
    return map.take();
}

}  // namespace pedweb::ui
