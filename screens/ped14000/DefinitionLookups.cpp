// Definition of PED14000: the lookup buttons of the form page and the
// host-database queries behind them, each text line by line as the host
// keeps it for its four dialects.
#include "../Cli_ped14000.h"
#include "DefinitionHelpers.h"

namespace pedweb::screens {

using namespace def;

namespace {

// Sets up six lookup buttons and then five host-database queries. Buttons take a title, the
// address of a data source, the names of a code and a name field, and the error text for an empty
// list. Queries receive four texts, in which the last replaces the direct parameter test with
// PARAM(...) sources, and then their field definitions. The button field names must stay equal to
// the columns selected and defined below. In these five queries the value 'T' stands for "no
// restriction by code", so one text serves both a single code and a full list.
void lookupButton(ui::LookupButton& button, const char* title, data::DataSource& source,
                  const char* code, const char* name, const char* emptyError) {
    button.setTitle(title);
    button.setDataSource(&source);
    button.setFieldCodigo(code);
    button.setFieldNome(name);
    button.setEmptyError(emptyError);
}

}  // namespace

// The buttons come first and the queries after them, in separate blocks so that the names
// standard, other and oracle can be reused without clashing.
void TfrmPedWebService::defineLookups() {
    lookupButton(btnFili, "Filial", dtsFili, "CDFILIAL", "NMFILIAL", "Não há filial cadastrada.");
    lookupButton(btnVend, "Vendedor", dtsVend, "CDVENDEDOR", "NMRAZSOCVEN",
                 "Não há vendedor cadastrado.");
    lookupButton(btnTipoOper, "Tipo de Operação", dtsTipoOper, "CDTIPOOPER", "NMTIPOOPER",
                 "Não há tipo de operação cadastrada.");
    btnTipoOper.setPesqChave(true);
    lookupButton(btnPrcBase, "Tabela de Preço", dtsPrecoBase, "CDPRECOBASE", "DSPRECOBASE",
                 "Não há preço base cadastrado.");
    lookupButton(btnModPgto, "Modalidade de Pagamento", dtsModPgto, "CDMODPGTO", "DSMODPGTO",
                 "Não há modalidade de pagamento cadastrada.");
    lookupButton(btnOperador, "Operador", dtsOper, "CDOPERADOR", "NMOPERADOR",
                 "Não há operador cadastrado.");

    {
        // Branch is the one query here with two parameters: P_CDFILIAL holds the code and
        // P_TCDFILIAL the switch. With P_TCDFILIAL = 'T' every branch matches whatever the code;
        // with another switch value and P_CDFILIAL = '0001' only branch 0001 does. A caller has to
        // fill both.
        std::vector<std::string> standard{"SELECT CDFILIAL, NMFILIAL", "  FROM FILIAL",
                                          " WHERE ((CDFILIAL = :P_CDFILIAL OR :P_TCDFILIAL = 'T'))",
                                          " ORDER BY CDFILIAL", " "};
        // Copies the first four of the five lines, leaving out just the blank one at the end. If
        // the last line of the standard text ever becomes a real clause, this copy would lose it.
        std::vector<std::string> other(standard.begin(), standard.end() - 1);
        qryFili.setTexts(
            standard, other, other,
            {"SELECT CDFILIAL, NMFILIAL", "  FROM FILIAL,", "       PARAM(:P_CDFILIAL ) P1,",
             "       PARAM(:P_TCDFILIAL) P2", " WHERE ((CDFILIAL = P1.PARAM) OR (P2.PARAM = 'T'))",
             " ORDER BY CDFILIAL", " "});
        qryFili.addField(text("CDFILIAL", 4, "Código"));
        qryFili.addField(text("NMFILIAL", 30, "Nome"));
    }
    {
        // One parameter does both jobs here: '0012' returns that seller, 'T' returns the whole
        // table. The parameter appears twice in the text, so both places must get the same value.
        std::vector<std::string> standard{
            "SELECT CDVENDEDOR, IDTPIJURVEN, NRINSJURVEN, NMRAZSOCVEN, NMFANVEN, VRPECOMVEN",
            "  FROM VENDEDOR", " WHERE ((CDVENDEDOR = :P_CDVENDEDOR) OR (:P_CDVENDEDOR = 'T'))",
            " ORDER BY CDVENDEDOR"};
        // In the fourth text P1 is bound once and its PARAM column is compared twice, giving the
        // same result as the repeated parameter.
        qryVend.setTexts(
            standard, standard, standard,
            {"SELECT CDVENDEDOR, IDTPIJURVEN, NRINSJURVEN, NMRAZSOCVEN, NMFANVEN, VRPECOMVEN",
             "  FROM VENDEDOR,", "       PARAM(:P_CDVENDEDOR ) P1",
             " WHERE ((CDVENDEDOR = P1.PARAM) OR (P1.PARAM = 'T'))", " ORDER BY CDVENDEDOR"});
        qryVend.addField(text("CDVENDEDOR", 4, "Código"));
        qryVend.addField(text("NMRAZSOCVEN", 50, "Nome"));
        qryVend.addField(text("NMFANVEN", 50, "", hidden));
        qryVend.addField(text("IDTPIJURVEN", 1, "", hidden));
        qryVend.addField(text("NRINSJURVEN", 20, "Inscrição", hidden));
        qryVend.addField(number("VRPECOMVEN", "", hidden));
    }
    {
        // The first two conditions hold even when 'T' is passed, because 'T' only satisfies the
        // bracketed code test. A full list therefore still leaves out types whose IDENTRSAIDOP is
        // not 'S' or whose IDORIGDESTOP is neither 'C' nor 'L'.
        std::vector<std::string> oracle{
            "SELECT CDTIPOOPER, NMTIPOOPER, IDORIGDESTOP, IDENTRSAIDOP",
            "  FROM  TIPOOPERAC",
            " WHERE (IDENTRSAIDOP = 'S')",
            "   AND (IDORIGDESTOP IN ('C', 'L'))",
            "   AND ((CDTIPOOPER= :P_CDTIPOOPER) OR (:P_CDTIPOOPER = 'T'))",
            " ORDER BY CDTIPOOPER",
            " "};
        std::vector<std::string> standard = oracle;
        // Two blank lines turn the seven-line text into nine lines; the statement itself is the
        // same.
        standard.insert(standard.end(), {" ", " "});
        qryPesqTipoOper.setTexts(
            standard, oracle, oracle,
            {"SELECT CDTIPOOPER, NMTIPOOPER, IDORIGDESTOP, IDENTRSAIDOP", "  FROM TIPOOPERAC,",
             "       PARAM(:P_CDTIPOOPER) P1", " WHERE (IDENTRSAIDOP = 'S')",
             "   AND (IDORIGDESTOP IN ('C', 'L'))",
             "   AND ((CDTIPOOPER = P1.PARAM) OR (P1.PARAM = 'T'))", " ORDER BY CDTIPOOPER"});
        qryPesqTipoOper.addField(text("CDTIPOOPER", 2, "Código"));
        qryPesqTipoOper.addField(text("NMTIPOOPER", 30, "Nome"));
        qryPesqTipoOper.addField(text("IDORIGDESTOP", 1, "Destino", hidden));
        qryPesqTipoOper.addField(text("IDENTRSAIDOP", 1, "", hidden));
    }
    {
        std::vector<std::string> other{
            "SELECT CDMODPGTO, DSMODPGTO, CDFORMPGTO, IDTPFORPGTOMOD, IDUTDIAPAGMOD,",
            "       NRPARCPGTOMOD, NRDIAPGFIXMOD", "  FROM MODPGTO",
            " WHERE ((CDMODPGTO= :P_CDMODPGTO) OR (:P_CDMODPGTO = 'T'))", " ORDER BY CDMODPGTO"};
        // Again the standard text is the shared one plus two blank lines, so a change to a
        // condition is made in the shared text and repeated by hand in the fourth.
        std::vector<std::string> standard = other;
        standard.insert(standard.end(), {" ", " "});
        qryModPgto.setTexts(
            standard, other, other,
            {"SELECT CDMODPGTO, DSMODPGTO, CDFORMPGTO,", "       IDTPFORPGTOMOD, IDUTDIAPAGMOD,",
             "       NRPARCPGTOMOD, NRDIAPGFIXMOD", "  FROM MODPGTO,",
             "       PARAM(:P_CDMODPGTO) P1", " WHERE ((CDMODPGTO = P1.PARAM) OR (P1.PARAM = 'T'))",
             " ORDER BY CDMODPGTO"});
        qryModPgto.addField(text("CDMODPGTO", 5, "Código"));
        qryModPgto.addField(text("DSMODPGTO", 100, "Descrição"));
        qryModPgto.addField(text("CDFORMPGTO", 2, "", hidden));
        qryModPgto.addField(text("IDTPFORPGTOMOD", 1, "", hidden));
        qryModPgto.addField(text("IDUTDIAPAGMOD", 1, "", hidden));
    }
    {
        std::vector<std::string> standard{
            "SELECT CDOPERADOR, NMOPERADOR", "FROM OPERADOR",
            "WHERE ((CDOPERADOR= :P_CDOPERADOR) OR (:P_CDOPERADOR = 'T'))", "ORDER BY CDOPERADOR"};
        // The first three dialects share one text, so only the PARAM form needs separate upkeep
        // when a column or condition changes.
        qryOper.setTexts(
            standard, standard, standard,
            {"SELECT CDOPERADOR, NMOPERADOR", "  FROM OPERADOR,", "       PARAM(:P_CDOPERADOR) P1",
             " WHERE ((CDOPERADOR= P1.PARAM) OR (P1.PARAM = 'T'))", " ORDER BY CDOPERADOR", " "});
        qryOper.addField(text("CDOPERADOR", 12, "Código"));
        qryOper.addField(text("NMOPERADOR", 100, "Operador"));
    }
}

}  // namespace pedweb::screens
