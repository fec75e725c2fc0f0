// The screens' binding tables against their declared events, their message
// catalogues, and PED14000's enabling rule of the toolbar over the states of
// a list.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <span>
#include <string>

#include "screens/Cli_ped14000.h"
#include "screens/Cli_ped14001.h"
#include "screens/ped14000/Messages.h"
#include "screens/ped14001/Messages.h"

using pedweb::data::DataPacket;
using pedweb::data::PacketColumn;
using pedweb::screens::TfrmPedWebService;
namespace msg14000 = pedweb::screens::ped14000::msg;
namespace msg14001 = pedweb::screens::ped14001::msg;

namespace {

// The events each screen's form declares, as "component.Event" (a field's
// events under its data set's and its own names run together): the wiring
// the screen must have, exactly, whatever its binding table looks like.
const std::set<std::string> kPed14000Events{
        "netWebService.BeforeConnect", "pgcPadrao.OnChange", "pgcDados.OnChange",
        "pgcProdutos.OnChange", "pgcPedidos.OnChange", "mnuMeta.OnClick", "mnuProdutos.OnClick",
        "sbtImprimir.OnClick", "sbtCadAuto.OnClick", "mnuCadAuto.OnClick",
        "dtsPadrao.OnStateChange", "cdsPedidoWeb.AfterOpen", "cdsPedidoWeb.AfterInsert",
        "cdsPedidoWeb.BeforePost", "cdsPedidoWeb.AfterPost", "cdsPedidoWeb.AfterCancel",
        "cdsPedidoWeb.AfterDelete", "cdsPedidoWeb.AfterScroll", "cdsVdPedWeb.AfterPost",
        "cdsVdPedWeb.AfterDelete", "cdsPedidoWebIDTIPOPEDIDOWEB.OnSetText",
        "rdgTpPedidoWeb.OnClick", "dbeNRSEQWEBSERVICE.OnExit", "dbgPadrao.OnColExit",
        "dbgClieAux.OnColExit", "dbgProdAux.OnColExit", "dbgPed.OnColExit", "dbgItem.OnColExit",
        "btnFili.OnBeforePesq", "btnFili.OnAfterPesq", "btnVend.OnBeforePesq",
        "btnVend.OnAfterPesq", "btnTipoOper.OnBeforePesq", "btnTipoOper.OnAfterPesq",
        "btnPrcBase.OnBeforePesq", "btnPrcBase.OnAfterPesq", "btnModPgto.OnBeforePesq",
        "btnModPgto.OnAfterPesq", "btnOperador.OnBeforePesq", "btnOperador.OnAfterPesq",
        "dbeCDFILIAL.OnChange", "dbeCDFILIAL.OnExit", "dbeCDVENDEDOR.OnChange",
        "dbeCDVENDEDOR.OnExit", "dbeCDTIPOOPERWEB.OnChange", "dbeCDTIPOOPERWEB.OnExit",
        "dbeCDPRECOBASE.OnChange", "dbeCDPRECOBASE.OnExit", "dbeCDMODPGTO.OnChange",
        "dbeCDMODPGTO.OnExit", "dbeCDOPERADOR.OnChange", "dbeCDOPERADOR.OnExit",
        "cdsCliePedWeb.AfterInsert", "cdsCliePedWeb.AfterEdit", "cdsCliePedWeb.BeforePost",
        "cdsCliePedWeb.AfterPost", "cdsCliePedWeb.AfterDelete", "cdsVdCliePedWeb.AfterInsert",
        "cdsVdCliePedWeb.BeforePost", "cdsVdCliePedWeb.AfterPost",
        "cdsVdCliePedWeb.AfterDelete", "cdsCliePedWebNRINSJURCLIE.OnChange",
        "cdsCliePedWebNRINSJURCLIE.OnGetText", "cdsVdCliePedWebNRINSJURCLIE.OnGetText",
        "cdsClienteNRINSJURCLIE.OnGetText", "cdsCliePedWebIDATUALIZADO.OnGetText",
        "cdsCliePedWebIDATUALIZADO.OnSetText", "cdsVdCliePedWebIDATUALIZADO.OnGetText",
        "cdsVdCliePedWebIDATUALIZADO.OnSetText", "dtsCliePedWeb.OnStateChange",
        "dbgCliente.OnColEnter", "dbgCliente.OnColExit", "dbgCliente.OnEditButtonClick",
        "dbgCliente.OnKeyDown", "dbgCliente.OnKeyPress", "dbgClieAux.OnKeyDown",
        "dbgClieAux.OnKeyPress", "dbgProduto.OnKeyDown", "dbgProduto.OnKeyPress",
        "dbgProdAux.OnKeyDown", "dbgProdAux.OnKeyPress", "dbgMod.OnKeyDown", "dbgPed.OnKeyDown",
        "dbgPed.OnKeyPress", "dbgItem.OnKeyDown", "dbgItem.OnKeyPress",
        "cdsProdPedWeb.AfterInsert", "cdsProdPedWeb.BeforePost", "cdsProdPedWeb.AfterPost",
        "cdsProdPedWeb.AfterDelete", "cdsVdProdPedWeb.AfterPost", "cdsVdProdPedWeb.AfterDelete",
        "cdsProdPedWebCDARVPROD.OnChange", "cdsProdPedWebIDATUALIZADO.OnGetText",
        "cdsProdPedWebIDATUALIZADO.OnSetText", "cdsVdProdPedWebIDATUALIZADO.OnGetText",
        "cdsVdProdPedWebIDATUALIZADO.OnSetText", "dtsProdPedWeb.OnStateChange",
        "dbgProduto.OnColExit", "dbgProduto.OnEditButtonClick", "cdsFotoPedWeb.AfterInsert",
        "cdsFotoPedWeb.BeforePost", "cdsFotoPedWeb.AfterPost", "cdsFotoPedWeb.AfterDelete",
        "cdsFotoPedWebIDFOTOPRINC.OnGetText", "cdsFotoPedWebIDFOTOPRINC.OnSetText",
        "dtsFotoPedWeb.OnStateChange", "dbgFoto.OnColExit", "dbgFoto.OnKeyPress",
        "cdsModPedWeb.AfterInsert", "cdsModPedWeb.BeforePost", "cdsModPedWeb.AfterPost",
        "cdsModPedWeb.AfterDelete", "cdsModPedWeb.AfterScroll", "cdsVdModPedWeb.AfterPost",
        "cdsVdModPedWeb.AfterDelete", "cdsModPedWebCDMODPGTO.OnChange",
        "cdsModPedWebCDTIPORECE.OnChange", "cdsModPedWebCDFORMPGTO.OnChange",
        "dtsModPedWeb.OnStateChange", "dbgMod.OnColEnter", "dbgMod.OnColExit",
        "dbgMod.OnEditButtonClick", "dbgMod.OnKeyPress", "dtsVdModPedWeb.OnStateChange",
        "dtsPedPedWeb.OnStateChange", "dtsItemPedWeb.OnStateChange",
        "cdsPedPedWebNRINSJURCLIE.OnGetText",
};

// The events of the second screen, TfrmCadAuto, in the same "component.Event" spelling as the set
// above. The comparison is of whole sets, so a name added here without its binding fails just as a
// binding added without its name does. As a set it drops repeats silently: listing an event twice
// changes nothing.
const std::set<std::string> kPed14001Events{
        "frmCadAuto.OnActivate", "medWeb.OnChange", "medPreco.OnChange", "btnWeb.OnBeforePesq",
        "btnWeb.OnAfterPesq", "btnPreco.OnBeforePesq", "btnPreco.OnAfterPesq",
        "chbClie.OnClick", "rbtTCliente.OnClick", "rbtLCliente.OnClick",
        "rbtLCliente.OnKeyDown", "sbtCliente.OnClick", "chbMod.OnClick", "rbtTMod.OnClick",
        "rbtLMod.OnClick", "rbtLMod.OnKeyDown", "sbtMod.OnClick", "chbProd.OnClick",
        "grbProd.OnExit", "rbtTProd.OnClick", "rbtIntervalo.OnClick", "medProdIni.OnChange",
        "medProdIni.OnExit", "btpPesqProdInicial.OnBeforePesq",
        "btpPesqProdInicial.OnAfterPesq", "medProdFin.OnChange", "medProdFin.OnExit",
        "btpPesqProdFinal.OnBeforePesq", "btpPesqProdFinal.OnAfterPesq", "rbtLProd.OnClick",
        "rbtLProd.OnKeyDown", "sbtProd.OnClick", "sbtConfirma.OnClick",
        "cdsClienteNRINSJURCLIE.OnGetText",
};

// A binding table binds each declared event once (a second binding fails
// when the screen is made) and nothing else.
// The events of one set that the other lacks, for the message.
std::string without(const std::set<std::string>& these, const std::set<std::string>& those) {
    // Each missing name is put in front with a blank, so the result can follow a colon directly:
    // {"a", "b"} against {"b"} gives " a". Nothing missing gives an empty string. The names come
    // in sorted order, because a set is walked that way.
    std::string out;
    for (const auto& event : these)
        if (!those.contains(event)) out += " " + event;
    return out;
}

void expectBound(const std::set<std::string>& bound, const std::set<std::string>& declared) {
    // Compared inside EXPECT_TRUE, so a failure prints the two one-way differences and not both
    // sets in full, which would bury one wrong name among more than a hundred. The differences are
    // worked out on failure alone, as the streamed operands are not evaluated when the check
    // passes.
    EXPECT_TRUE(bound == declared) << "declared, not bound:" << without(declared, bound)
                                   << "\nbound, not declared:" << without(bound, declared);
}

TEST(ScreenBinding, EachScreenBindsExactlyTheEventsItsFormDeclares) {
    // No host runs and no form is opened: the wiring has to be complete once the constructor
    // returns. The temporary screen lives to the end of the whole statement, so the set it hands
    // over may be a reference into it.
    expectBound(TfrmPedWebService().boundEvents(), kPed14000Events);
    expectBound(pedweb::screens::TfrmCadAuto().boundEvents(), kPed14001Events);
}

TEST(Ped14000Definition, CatalogueHoldsTheBarredProductText) {
    // The wording itself is pinned here with literals. The list tests further down compare the
    // catalogue with the declared messages, and would still pass if a text were changed in both.
    TfrmPedWebService screen;
    // The bar belongs to the stored text, and the lookup has to give it back whole, neither split
    // at the bar nor cut there.
    EXPECT_EQ(pedweb::host::CatalogText(screen.msgPadrao, msg14000::Prod),
              "Produto|Não há produto cadastrado.");
    EXPECT_EQ(pedweb::host::CatalogText(screen.msgPadrao, msg14000::Web_cad),
              "Web Service já cadastrado.");
}

// The code asks only for the constants of its screen's message list. Each
// screen's catalogue holds that list, in its order, each key once (a key
// spelt twice, whatever its letter case, would hide the second text); the
// dialog titles asked of it are keys it holds none of, so that they show as
// themselves.
template <class Screen>
void expectCatalogueOf(std::span<const pedweb::host::Message> messages,
                       std::initializer_list<pedweb::host::MessageKey> titles) {
    Screen screen;
    const auto& entries = screen.msgPadrao.entries();
    // ASSERT and not EXPECT, because the loop indexes the entries by the size of the message list:
    // a shorter catalogue would be read past its end. With the sizes equal, comparing position by
    // position also proves the order.
    ASSERT_EQ(entries.size(), messages.size());
    std::set<std::string> keys;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(entries[i].first, messages[i].key.name);
        EXPECT_EQ(entries[i].second, messages[i].text);
        // Keys are compared in lower case, so "Prod" and "PROD" both become "prod" and the second
        // insert reports false. Comparing the names as spelt would let such a pair through.
        std::string folded(messages[i].key.name);
        // The cast to unsigned char comes first because tolower is undefined for negative values,
        // which a plain char may hold for bytes above 127.
        for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(keys.insert(folded).second) << "key declared twice: " << messages[i].key.name;
    }
    for (const auto& title : titles) {
        // Both checks are needed. The next line alone would also pass if the catalogue held the
        // title with a text equal to its own name; this one makes sure that the name shown is the
        // fallback for a missing key.
        EXPECT_FALSE(screen.msgPadrao.find(title.name)) << title.name;
        EXPECT_EQ(pedweb::host::CatalogText(screen.msgPadrao, title), title.name);
    }
}

TEST(Ped14000Definition, CatalogueIsTheMessageListAndHoldsNoTitle) {
    namespace titles = msg14000::titles;
    // The screen type has to be written out, since it appears in no parameter of the helper and
    // cannot be deduced.
    expectCatalogueOf<TfrmPedWebService>(
        msg14000::kAll, {titles::CDCLIENTE, titles::CDFORMPGTO, titles::CDMODPGTO, titles::CDTIPORECE});
}

TEST(Ped14001Definition, CatalogueIsTheMessageListAndHoldsNoTitle) {
    namespace titles = msg14001::titles;
    expectCatalogueOf<pedweb::screens::TfrmCadAuto>(msg14001::kAll,
                                                    {titles::CLIENTE, titles::MODALIDADE});
}

// The toolbar as ControlButtons leaves it, in the order of its table.
struct Expected {
    // One flag can stand for several controls: change covers the alter, delete, search and verify
    // buttons, confirm covers both confirm and cancel. The cases below fill the flags by position,
    // so a change of order here must be made there too.
    bool include, change, confirm, cadAuto, navigator;
};

// Filled by position in the table at the end of the file.
struct ButtonsCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters, digits or underscores, without blanks.
    const char* name;
    // Zero is a state of its own: the list is open but empty, and a record can then be inserted,
    // which is not so for a closed list.
    int rows;      // -1: the list is not open
    bool editing;  // an edit is pending
    Expected expected;
};

class ControlButtonsTest : public ::testing::TestWithParam<ButtonsCase> {};

TEST_P(ControlButtonsTest, FollowsTheStateOfTheList) {
    const ButtonsCase& c = GetParam();
    TfrmPedWebService screen;
    auto& ds = screen.cdsModPedWeb;
    if (c.rows >= 0) {
        // The packet starts without rows, so that zero rows still loads something and opens the
        // list empty.
        DataPacket packet{{PacketColumn{"CDMODPGTO", pedweb::data::FieldType::Text, 5}}, {}};
        // The codes are "00001", "00002" and so on, five characters as the column allows. The last
        // digit is made by adding to '1', so this holds for up to nine rows; a tenth would get ':'
        // in place of a digit.
        for (int i = 0; i < c.rows; ++i)
            packet.rows.push_back({std::string("0000") + char('1' + i)});
        ds.loadPacket(packet);
    }
    // The list's own insert handler moves the focus, which needs a running
    // host; only the toolbar rule is looked at here.
    ds.afterInsert = nullptr;
    // The new record is left unposted, so the rule sees an insert pending on top of the loaded
    // rows.
    if (c.editing) ds.append();
    // Called directly with the data source of this one list. The same source must come back from
    // the footer and the navigator in the last two checks, in the closed state as well.
    screen.ControlButtons(screen.dtsModPedWeb);
    const Expected& e = c.expected;
    EXPECT_EQ(screen.sbtIncluir.enabled(), e.include);
    // These four share one expectation, so the button's name is added to the message; without it a
    // failure would not tell which of them differs.
    for (auto* b :
         {&screen.sbtAlterar, &screen.sbtExcluir, &screen.sbtProcurar, &screen.sbtVerificar})
        EXPECT_EQ(b->enabled(), e.change) << b->name();
    EXPECT_EQ(screen.sbtConfirmar.enabled(), e.confirm);
    EXPECT_EQ(screen.sbtCancelar.enabled(), e.confirm);
    EXPECT_EQ(screen.sbtCadAuto.enabled(), e.cadAuto);
    EXPECT_EQ(screen.dbnPadrao.enabled(), e.navigator);
    // The menu entries copy their buttons; the footer follows the list.
    EXPECT_EQ(screen.mnuIncluir.enabled(), e.include);
    EXPECT_EQ(screen.mnuVerificar.enabled(), e.change);
    EXPECT_EQ(screen.mnuConfirmar.enabled(), e.confirm);
    EXPECT_EQ(screen.mnuCadAuto.enabled(), e.cadAuto);
    // The address is compared, so it has to be this screen's own data source object and not one
    // that merely looks alike.
    EXPECT_EQ(screen.dbtNome.dataSource(), &screen.dtsModPedWeb);
    EXPECT_EQ(screen.dbnPadrao.dataSource(), &screen.dtsModPedWeb);
}

// The states read as steps. A closed list enables nothing. An open one allows inserting, automatic
// registration and the navigator, but has nothing to alter. Two records add the change group. A
// pending insert turns all of this round: just confirm and cancel are left, although the two
// records are still loaded.
INSTANTIATE_TEST_SUITE_P(
    States, ControlButtonsTest,
    ::testing::Values(ButtonsCase{"NotOpen", -1, false, {false, false, false, false, false}},
                      ButtonsCase{"BrowsingEmpty", 0, false, {true, false, false, true, true}},
                      ButtonsCase{"BrowsingWithRecords", 2, false, {true, true, false, true, true}},
                      ButtonsCase{"Inserting", 2, true, {false, false, true, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
