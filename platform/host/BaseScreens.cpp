/*
 * Builds the two base screens that concrete ones extend: one around a data grid with menu, toolbar
 * and navigator, the other a dialog-like form with a confirm and a close button. The constructors
 * create the control tree, lay it out and bind events to handler methods. In the grid screen,
 * toolbar buttons and menu items lead to the same handlers, which act on whatever data set
 * dtsPadrao holds and do nothing without one. Closing goes through the host services, and both
 * screens ask to be freed when closed.
 */
#include "BaseScreens.h"

#include "HostServices.h"
#include "EventBinding.h"
#include "Services.h"

namespace pedweb::host {

namespace {

// Buttons are 25 wide and stand 4 below the top of the bar, so only the left edge varies. The
// first six of the grid screen are 29 apart, which leaves a gap of 4.
ui::ToolbarButton& toolButton(ui::Panel& bar, const char* name, int left, const char* glyph,
                              const char* hint) {
    auto& b = bar.add<ui::ToolbarButton>(name);
    b.setBounds(left, 4, 25, 25);
    b.setGlyph(glyph);
    b.setHint(hint);
    return b;
}

ui::MenuItem& menuItem(ui::Control& parent, const char* name, const char* caption,
                       const char* shortcut = "") {
    auto& m = parent.add<ui::MenuItem>(name);
    m.setCaption(caption);
    // Items that only open a submenu pass no shortcut and get none; helpText later uses this to
    // leave them out.
    if (*shortcut) m.setShortcut(shortcut);
    return m;
}

}  // namespace

// The initialiser list builds the control tree, each child being added to a parent reference set
// up earlier. C++ initialises members in the order of their declaration, not of this list, so a
// parent must be declared before its children. Moving a member in the class can therefore use an
// unset reference.
TBaseGridScreen::TBaseGridScreen(std::string name, std::string screenClass, std::string screenCode,
                                 std::string caption)
    : ui::Form(std::move(name)),
      mnuMenu(add<ui::Menu>("mnuMenu")),
      mnuOperacao(menuItem(mnuMenu, "mnuOperacao", "&Operação")),
      mnuManutencao(menuItem(mnuMenu, "mnuManutencao", "&Manutenção")),
      mnuIncluir(menuItem(mnuManutencao, "mnuIncluir", "&Incluir", "Ctrl+Insert")),
      mnuAlterar(menuItem(mnuManutencao, "mnuAlterar", "&Alterar", "Ctrl+E")),
      mnuExcluir(menuItem(mnuManutencao, "mnuExcluir", "E&xcluir", "Ctrl+Delete")),
      mnuProcurar(menuItem(mnuManutencao, "mnuProcurar", "&Procurar", "Ctrl+F")),
      mnuVerificar(menuItem(mnuManutencao, "mnuVerificar", "A&tualizar", "F5")),
      mnuConfirmar(menuItem(mnuManutencao, "mnuConfirmar", "&Confirmar", "Ctrl+S")),
      mnuCancelar(menuItem(mnuManutencao, "mnuCancelar", "Ca&ncelar", "Ctrl+Z")),
      mnuFechar(menuItem(mnuManutencao, "mnuFechar", "&Fechar", "Ctrl+F4")),
      mnuAjuda(menuItem(mnuMenu, "mnuAjuda", "A&juda")),
      mnuAjudaTela(menuItem(mnuAjuda, "mnuAjudaTela", "&Ajuda da tela", "F1")),
      panMenu(add<ui::Panel>("panMenu")),
      sbtIncluir(toolButton(panMenu, "sbtIncluir", 4, "incluir", "Incluir")),
      sbtAlterar(toolButton(panMenu, "sbtAlterar", 33, "alterar", "Alterar")),
      sbtExcluir(toolButton(panMenu, "sbtExcluir", 62, "excluir", "Excluir")),
      sbtProcurar(toolButton(panMenu, "sbtProcurar", 91, "procurar", "Procurar")),
      sbtVerificar(toolButton(panMenu, "sbtVerificar", 120, "atualizar", "Atualizar")),
      sbtConfirmar(toolButton(panMenu, "sbtConfirmar", 149, "confirmar", "Confirmar")),
      sbtCancelar(toolButton(panMenu, "sbtCancelar", 175, "cancelar", "Cancelar")),
      sbtImprimir(toolButton(panMenu, "sbtImprimir", 236, "imprimir", "Imprimir")),
      sbtAjuda(toolButton(panMenu, "sbtAjuda", 280, "ajuda", "Ajuda")),
      sbtFechar(toolButton(panMenu, "sbtFechar", 341, "fechar", "Fechar")),
      lblCodTela(panMenu.add<ui::Label>("lblCodTela")),
      pgcPadrao(add<ui::PageControl>("pgcPadrao")),
      tshPadrao(pgcPadrao.add<ui::Page>("tshPadrao")),
      panDbgPadrao(tshPadrao.add<ui::Panel>("panDbgPadrao")),
      scbFolhaDados(panDbgPadrao.add<ui::ScrollBox>("scbFolhaDados")),
      dbgPadrao(scbFolhaDados.add<ui::DBGrid>("dbgPadrao")),
      panNavigator(add<ui::Panel>("panNavigator")),
      dbnPadrao(panNavigator.add<ui::Navigator>("dbnPadrao")),
      dbtNome(panNavigator.add<ui::DBText>("dbtNome")),
      msgMensagensPadroes(StandardMessages()),
      screenCode_(std::move(screenCode)) {
    setScreenClass(std::move(screenClass));
    setCaption(std::move(caption));
    setBounds(0, 0, 800, 560);
    // The heights add up to the form: 33 for the toolbar, 497 for the pages and 30 for the
    // navigator make 560. Change one and the others must follow.
    panMenu.setAlign(ui::Align::Top);
    panMenu.setBounds(0, 0, 800, 33);
    panMenu.setColor(ui::colors::BtnFace);
    // Uses the member, as the parameter screenCode has already been moved from.
    lblCodTela.setCaption(screenCode_);
    lblCodTela.setBounds(720, 10, 70, 13);
    pgcPadrao.setAlign(ui::Align::Client);
    pgcPadrao.setBounds(0, 33, 800, 497);
    tshPadrao.setCaption("Lista");
    panDbgPadrao.setAlign(ui::Align::Client);
    scbFolhaDados.setAlign(ui::Align::Client);
    dbgPadrao.setAlign(ui::Align::Client);
    // Grid, navigator and footer text share this one source, so they show the same data set and
    // the same current record.
    dbgPadrao.setDataSource(&dtsPadrao);
    panNavigator.setAlign(ui::Align::Bottom);
    panNavigator.setBounds(0, 530, 800, 30);
    dbnPadrao.setBounds(4, 3, 120, 24);
    dbnPadrao.setDataSource(&dtsPadrao);
    dbtNome.setBounds(130, 8, 660, 15);
    dbtNome.setDataSource(&dtsPadrao);
    // The footer shows the field RODAPE, so a data set used here should supply it.
    dbtNome.setDataField("RODAPE");

    using Self = TBaseGridScreen;
    using Button = ui::ToolbarButton;
    using Item = ui::MenuItem;
    // Self, Button and Item shorten the member pointers below. Each toolbar button and its menu
    // item get the same handler, so a change in one handler covers both ways in.
    EventBinder<Self> bind(*this);
    bind.on(*this, &ui::Form::onCreate, &Self::FormCreate)
        .on(*this, &ui::Form::onActivate, &Self::FormActivate)
        .on(*this, &ui::Form::onCloseQuery, &Self::FormCloseQuery)
        .on(*this, &ui::Form::onClose, &Self::FormClose)
        .on(*this, &ui::Form::onDestroy, &Self::FormDestroy)
        .on(sbtIncluir, &Button::onClick, &Self::sbtIncluirClick)
        .on(sbtAlterar, &Button::onClick, &Self::sbtAlterarClick)
        .on(sbtExcluir, &Button::onClick, &Self::sbtExcluirClick)
        .on(sbtProcurar, &Button::onClick, &Self::sbtProcurarClick)
        .on(sbtVerificar, &Button::onClick, &Self::sbtVerificarClick)
        .on(sbtConfirmar, &Button::onClick, &Self::sbtConfirmarClick)
        .on(sbtCancelar, &Button::onClick, &Self::sbtCancelarClick)
        .on(sbtFechar, &Button::onClick, &Self::sbtFecharClick)
        .on(sbtAjuda, &Button::onClick, &Self::sbtAjudaClick)
        .on(mnuIncluir, &Item::onClick, &Self::sbtIncluirClick)
        .on(mnuAlterar, &Item::onClick, &Self::sbtAlterarClick)
        .on(mnuExcluir, &Item::onClick, &Self::sbtExcluirClick)
        .on(mnuProcurar, &Item::onClick, &Self::sbtProcurarClick)
        .on(mnuVerificar, &Item::onClick, &Self::sbtVerificarClick)
        .on(mnuConfirmar, &Item::onClick, &Self::sbtConfirmarClick)
        .on(mnuCancelar, &Item::onClick, &Self::sbtCancelarClick)
        .on(mnuFechar, &Item::onClick, &Self::sbtFecharClick)
        .on(mnuAjudaTela, &Item::onClick, &Self::sbtAjudaClick);
}

// Runs while this class's own members still exist, so controls that point to dtsPadrao go before
// it does. By this time the members of a derived class are already gone.
TBaseGridScreen::~TBaseGridScreen() { destroyControls(); }

// Runs when the application adopts the screen, after all constructors, and writes the code to the
// label again.
void TBaseGridScreen::FormCreate(ui::Control&) { lblCodTela.setCaption(screenCode_); }

void TBaseGridScreen::FormActivate(ui::Control&) {}

// Asks once for all data sets being edited, not once for each: with two of three in editing there
// is one question and, on Yes, two cancels. With nothing pending canClose is left as it came.
void TBaseGridScreen::FormCloseQuery(ui::Form&, bool& canClose) {
    std::vector<data::ClientDataSet*> pending;
    for (data::ClientDataSet* ds : dataSets())
        if (ds->editing()) pending.push_back(ds);
    if (pending.empty()) return;
    if (CatalogAsk(msgMensagensPadroes, standard::Canc) != DialogButton::Yes) {
        // Any answer but Yes keeps the screen open and the edits untouched.
        canClose = false;
        return;
    }
    // Editing is tested again because the question and the earlier cancels come between the first
    // test and this one.
    for (data::ClientDataSet* ds : pending)
        if (ds->editing()) ds->cancel();
}

// Replaces the Hide that closeScreen proposes. The screen is then hidden and queued, and destroyed
// once processReleases runs.
void TBaseGridScreen::FormClose(ui::Form&, ui::CloseAction& action) { action = ui::CloseAction::Free; }

void TBaseGridScreen::FormDestroy(ui::Control&) {}

// Starts a new record; it becomes permanent in the data set only through sbtConfirmarClick, and
// sbtCancelarClick drops it.
void TBaseGridScreen::sbtIncluirClick(ui::Control&) {
    if (auto* ds = dtsPadrao.dataSet()) ds->append();
}

void TBaseGridScreen::sbtAlterarClick(ui::Control&) {
    if (auto* ds = dtsPadrao.dataSet()) ds->edit();
}

void TBaseGridScreen::sbtExcluirClick(ui::Control&) {
    // The question comes before the data set is touched, and any answer but Yes leaves the record
    // alone.
    if (CatalogAsk(msgMensagensPadroes, standard::Excl) != DialogButton::Yes) return;
    if (auto* ds = dtsPadrao.dataSet()) ds->deleteRecord();
}

void TBaseGridScreen::sbtProcurarClick(ui::Control&) {
    if (auto* ds = dtsPadrao.dataSet()) SearchDataSet(*ds);
}

void TBaseGridScreen::sbtVerificarClick(ui::Control&) {}

void TBaseGridScreen::sbtConfirmarClick(ui::Control&) {
    // Posting is tried only while a record is being edited, so Ctrl+S on a screen at rest does
    // nothing.
    if (auto* ds = dtsPadrao.dataSet(); ds && ds->editing()) ds->post();
}

void TBaseGridScreen::sbtCancelarClick(ui::Control&) {
    if (CatalogAsk(msgMensagensPadroes, standard::Canc) != DialogButton::Yes) return;
    // After a Yes the cancel still needs a data set in editing; otherwise nothing changes.
    if (auto* ds = dtsPadrao.dataSet(); ds && ds->editing()) ds->cancel();
}

// Takes the same route as the window's close button, so FormCloseQuery can still refuse and
// FormClose picks the action. The screen outlives this handler, as its destruction waits for
// processReleases.
void TBaseGridScreen::sbtFecharClick(ui::Control&) { host::services().closeScreen(*this); }

namespace {

// A menu caption as it reads, without its accelerator mark.
std::string plainCaption(const std::string& caption) {
    // "E&xcluir" gives "Excluir". Every & is dropped, wherever it stands.
    std::string out;
    for (char c : caption)
        if (c != '&') out += c;
    return out;
}

}  // namespace

// Joins the title, the screen's own help and the list of keys. The key list is read from the menu
// items at the time of the call, so a changed shortcut or caption shows up here by itself.
std::string TBaseGridScreen::helpText() const {
    std::string text = "Ajuda da tela " + screenCode_ + ": " + caption() + ".";
    // An empty screen help adds nothing, not even the blank line before it.
    if (const std::string pages = screenHelp(); !pages.empty()) text += "\n\n" + pages;
    text += "\n\nTeclas:";
    // Only menu items with a shortcut give a line, such as "Ctrl+F — Procurar"; other controls
    // fail the cast.
    for (const ui::Control* c : controls())
        if (const auto* item = dynamic_cast<const ui::MenuItem*>(c); item && !item->shortcut().empty())
            text += "\n" + item->shortcut() + " — " + plainCaption(item->caption());
    // These keys belong to no menu item, so they are written by hand and must be kept in step with
    // the code that handles them.
    text +=
        "\nCtrl+PgDn / Ctrl+PgUp — página seguinte / anterior"
        "\nEnter — próximo campo (na grade, próxima coluna)"
        "\nCtrl+Tab — sai da grade para o próximo controle"
        "\nCtrl+Enter ou F9 — pesquisa do campo de código (…)"
        "\nAlt+↓ — lista de opções da célula (Sim / Não)"
        "\nS / N — Sim / Não nas colunas de sim ou não"
        "\nEsc — desiste da pesquisa ou da pergunta aberta";
    return text;
}

void TBaseGridScreen::sbtAjudaClick(ui::Control&) {
    ShowInformation(helpText());
}

void TBaseGridScreen::dbgPadraoKeyDown(ui::Control& sender, ui::KeyCode& key, ui::ShiftState shift) {
    // Ctrl+Enter and Alt+Enter pass through, since the help text gives Ctrl+Enter to the code
    // field search. Shift is not tested, so Shift+Enter moves on too.
    if (key != ui::keys::Enter || shift.ctrl || shift.alt) return;
    auto* grid = dynamic_cast<ui::DBGrid*>(&sender);
    if (!grid) return;
    key = ui::keys::None;  // Enter moves on, as Tab does
    // With 5 columns, index 3 moves to 4; at 4 the test 5 < 5 fails and the selection stays,
    // though the key is still consumed. The cast keeps the comparison signed.
    if (grid->selectedIndex() + 1 < static_cast<int>(grid->columns().size()))
        grid->setSelectedIndex(grid->selectedIndex() + 1);
}

void TBaseGridScreen::dbgPadraoKeyPress(ui::Control&, char32_t& key) {
    if (key == U'\r') key = 0;  // already handled as a move by the key-down handler
}

// As in the grid screen, parents have to be declared before the controls added to them: panMenu,
// then panBotoes, then its buttons.
TBaseRoutineScreen::TBaseRoutineScreen(std::string name, std::string screenClass,
                                       std::string screenCode, std::string caption)
    : ui::Form(std::move(name)),
      panMenu(add<ui::Panel>("panMenu")),
      panBotoes(panMenu.add<ui::Panel>("panBotoes")),
      sbtConfirma(toolButton(panBotoes, "sbtConfirma", 4, "confirmar", "Confirmar")),
      sbtFechar(toolButton(panBotoes, "sbtFechar", 33, "fechar", "Fechar")),
      lblCodTela(panMenu.add<ui::Label>("lblCodTela")),
      grbDadosRel(add<ui::GroupBox>("grbDadosRel")),
      screenCode_(std::move(screenCode)) {
    setScreenClass(std::move(screenClass));
    setCaption(std::move(caption));
    setBounds(0, 0, 560, 480);
    panMenu.setAlign(ui::Align::Top);
    panMenu.setBounds(0, 0, 560, 33);
    panMenu.setColor(ui::colors::BtnFace);
    // 70 wide is enough for both buttons, the second of which ends at 33 + 25 = 58.
    panBotoes.setBounds(0, 0, 70, 33);
    lblCodTela.setCaption(screenCode_);
    lblCodTela.setBounds(480, 10, 70, 13);
    grbDadosRel.setAlign(ui::Align::Client);
    // Fills what the 33 high toolbar leaves of the 480: 447.
    grbDadosRel.setBounds(0, 33, 560, 447);
    // A dialog-like screen: Enter confirms, Escape closes.
    setKeyButtons(&sbtConfirma, &sbtFechar);

    // Binds creation, closing and the close button; the click of sbtConfirma is not bound in this
    // constructor.
    EventBinder<TBaseRoutineScreen> bind(*this);
    bind.on(*this, &ui::Form::onCreate, &TBaseRoutineScreen::FormCreate)
        .on(*this, &ui::Form::onClose, &TBaseRoutineScreen::FormClose)
        .on(sbtFechar, &ui::ToolbarButton::onClick, &TBaseRoutineScreen::sbtFecharClick);
}

// Drops the controls while this class's members still exist, as in the grid screen.
TBaseRoutineScreen::~TBaseRoutineScreen() { destroyControls(); }

void TBaseRoutineScreen::FormCreate(ui::Control&) { lblCodTela.setCaption(screenCode_); }

void TBaseRoutineScreen::FormClose(ui::Form&, ui::CloseAction& action) {
    // Asks for release instead of the proposed Hide, so each opening of the screen needs a new
    // object.
    action = ui::CloseAction::Free;
}

// Escape comes here too, through the key buttons set in the constructor.
void TBaseRoutineScreen::sbtFecharClick(ui::Control&) { host::services().closeScreen(*this); }

}  // namespace pedweb::host
