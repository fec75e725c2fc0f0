#pragma once
// The two base screens of the host framework. TBaseGridScreen is a
// maintenance screen: toolbar, maintenance menu, a page control whose first
// page shows the main list, a footer with navigator and footer text.
// TBaseRoutineScreen is a routine dialog: a parameter group box and a
// confirm button. Screens derive from one and add their own controls.
#include <string>
#include <string_view>
#include <vector>

#include "MessageCatalog.h"
#include "data/DataSource.h"
#include "ui/Buttons.h"
#include "ui/Containers.h"
#include "ui/DBGrid.h"
#include "ui/DataControls.h"
#include "ui/Form.h"
#include "ui/Menus.h"
#include "ui/PageControl.h"

namespace pedweb::host {

// The client data sets a screen holds, by name, for the host's tools (the
// driver's dataset request).
class DataSetRegistry {
public:
    void registerDataSet(data::ClientDataSet& ds) { dataSets_.push_back(&ds); }
    data::ClientDataSet* findDataSet(std::string_view name) const {
        for (auto* ds : dataSets_)
            if (ds->name() == name) return ds;
        return nullptr;
    }
    const std::vector<data::ClientDataSet*>& dataSets() const { return dataSets_; }

private:
    std::vector<data::ClientDataSet*> dataSets_;
};

// Non-visual components the base screens carry for the print commands.
struct PrinterSetupDialog {
    std::string name;
};
struct PrintDialog {
    std::string name;
};
struct PopupMenu {
    std::string name;
};

class TBaseGridScreen : public ui::Form, public DataSetRegistry {
public:
    TBaseGridScreen(std::string name, std::string screenClass, std::string screenCode,
                    std::string caption);
    ~TBaseGridScreen() override;

    const std::string& screenCode() const { return screenCode_; }

    // Base handlers; a screen that overrides one calls the base first.
    virtual void FormCreate(ui::Control& sender);
    virtual void FormActivate(ui::Control& sender);
    // With a record being included or changed, asks "Canc" first: No keeps
    // the screen open with the change; Yes cancels it and lets it close.
    virtual void FormCloseQuery(ui::Form& sender, bool& canClose);
    virtual void FormClose(ui::Form& sender, ui::CloseAction& action);  // releases the screen
    virtual void FormDestroy(ui::Control& sender);

    // Base commands on the main list (the data set of dtsPadrao).
    virtual void sbtIncluirClick(ui::Control& sender);   // starts a new record
    virtual void sbtAlterarClick(ui::Control& sender);   // edits the current record
    virtual void sbtExcluirClick(ui::Control& sender);   // asks "Excl", deletes
    virtual void sbtProcurarClick(ui::Control& sender);  // searches the main list
    virtual void sbtVerificarClick(ui::Control& sender); // nothing of its own
    virtual void sbtConfirmarClick(ui::Control& sender); // posts
    virtual void sbtCancelarClick(ui::Control& sender);  // asks "Canc", cancels
    void sbtFecharClick(ui::Control& sender);
    void sbtAjudaClick(ui::Control& sender);  // shows helpText()

    // What Ajuda (F1) shows: the screen's code and caption, what the screen
    // says of its pages, and the keys: every menu entry's shortcut as the
    // menus hold it, then the keys of the screen's lists.
    std::string helpText() const;
    // The screen's own part of its help: what each page is for.
    virtual std::string screenHelp() const { return {}; }

    // Grid keys shared by the screens' grids: Enter moves to the next column.
    void dbgPadraoKeyDown(ui::Control& sender, ui::KeyCode& key, ui::ShiftState shift);
    void dbgPadraoKeyPress(ui::Control& sender, char32_t& key);

    // Members the screens use.
    ui::Menu& mnuMenu;
    ui::MenuItem &mnuOperacao, &mnuManutencao;
    ui::MenuItem &mnuIncluir, &mnuAlterar, &mnuExcluir, &mnuProcurar, &mnuVerificar,
        &mnuConfirmar, &mnuCancelar;
    // Reached without the mouse: the screen's help (F1) and closing it (Ctrl+F4).
    ui::MenuItem &mnuFechar, &mnuAjuda, &mnuAjudaTela;
    ui::Panel& panMenu;
    ui::ToolbarButton &sbtIncluir, &sbtAlterar, &sbtExcluir, &sbtProcurar, &sbtVerificar,
        &sbtConfirmar, &sbtCancelar, &sbtImprimir, &sbtAjuda, &sbtFechar;
    ui::Label& lblCodTela;
    ui::PageControl& pgcPadrao;
    ui::Page& tshPadrao;
    ui::Panel& panDbgPadrao;
    ui::ScrollBox& scbFolhaDados;
    ui::DBGrid& dbgPadrao;
    ui::Panel& panNavigator;
    ui::Navigator& dbnPadrao;
    ui::DBText& dbtNome;
    data::DataSource dtsPadrao{"dtsPadrao"};
    TMessageCatalog msgPadrao{"msgPadrao"};
    const TMessageCatalog& msgMensagensPadroes;
    PrinterSetupDialog psdConfigurar{"psdConfigurar"};
    PrintDialog prdImprimir{"prdImprimir"};
    PopupMenu pmnNavegar{"pmnNavegar"};

private:
    std::string screenCode_;
};

class TBaseRoutineScreen : public ui::Form, public DataSetRegistry {
public:
    TBaseRoutineScreen(std::string name, std::string screenClass, std::string screenCode,
                       std::string caption);
    ~TBaseRoutineScreen() override;

    const std::string& screenCode() const { return screenCode_; }

    virtual void FormCreate(ui::Control& sender);
    virtual void FormClose(ui::Form& sender, ui::CloseAction& action);  // releases the screen
    void sbtFecharClick(ui::Control& sender);

    ui::Panel& panMenu;
    ui::Panel& panBotoes;
    ui::ToolbarButton& sbtConfirma;
    ui::ToolbarButton& sbtFechar;
    ui::Label& lblCodTela;
    ui::GroupBox& grbDadosRel;
    TMessageCatalog msgPadrao{"msgPadrao"};

private:
    std::string screenCode_;
};

}  // namespace pedweb::host
