#pragma once
// The message catalogue of PED14000 (msgPadrao), one row per message: the
// constant the code asks for, its key and its text. The catalogue is filled
// from these rows and the code asks only for their constants, so no key can
// be asked that the catalogue does not hold.
#include "host/MessageCatalog.h"

// Each row is M(constant, key, text); the includer defines M.
#define PED14000_MESSAGES(M) \
    M(Cd_inf, "Cd_inf", "Código deve ser informado.") \
    M(Web_cad, "Web_cad", "Web Service já cadastrado.") \
    M(Nm_inf, "Nm_inf", "Nome deve ser informado.") \
    M(Excl, "Excl", "Confirma exclusão?") \
    M(Fili_N_cad, "Fili_N_cad", "Filial não cadastrada.") \
    M(Vend_N_cad, "Vend_N_cad", "Vendedor não cadastrado.") \
    M(TpOper_N_cad, "TpOper_N_cad", "Tipo de operação não cadastrado.") \
    M(Preco_N_cad, "Preco_N_cad", "Tabela de preço não cadastrada.") \
    M(Mod_N_cad, "Mod_N_cad", "Modalidade de pagamento não cadastrada.") \
    M(Oper_N_cad, "Oper_N_cad", "Operador não cadastrado.") \
    M(Alt_PrBase_S_N, "Alt_PrBase_S_N", \
      "A alteração da tabela de preço fará com que o preço dos " \
      "produtos associados a este web-service mude, ou não " \
      "aparecerão mais caso não tenham. Deseja apagar os produtos?") \
    M(Cliente_inf, "Cliente_inf", "Cliente deve ser informado.") \
    M(Cliente_N_cad, "Cliente_N_cad", "Cliente não cadastrado.") \
    M(Cliente_cad, "Cliente_cad", "Cliente já cadastrado.") \
    M(Sim, "Sim", "Sim") \
    M(Nao, "Não", "Não") \
    M(Prod_inf, "Prod_inf", "Código deve ser informado.") \
    M(Prod_cad, "Prod_cad", "Produto não cadastrado.") \
    M(Prod_ja_cad, "Prod_ja_cad", "Produto já cadastrado.") \
    M(PrBs_N_inf, "PrBs_N_inf", "Tabela de Preço deve ser informada.") \
    M(Prod, "Prod", "Produto|Não há produto cadastrado.") \
    M(Mod_inf, "Mod_inf", "Modalidade de Pagamento deve ser informada.") \
    M(Mod_ja_cad, "Mod_ja_cad", "Modalidade de Pagamento já cadastrada.") \
    M(Mod_Conf, "Mod_Conf", "Confirme a inclusão da modalidade de pagamento.") \
    M(TipoRece_inf, "TipoRece_inf", "Tipo de Recebimento deve ser informado.") \
    M(TipoRece_N_cad, "TipoRece_N_cad", "Tipo de Recebimento não cadastrado.") \
    M(FormPgto_N_cad, "FormPgto_N_cad", "Forma de Pagamento não cadastrada.") \
    M(Taxa_negativa, "Taxa_<_0", "A Taxa não pode ser menor do que zero.") \
    M(Prazo_negativo, "Prazo_<_0", "O Prazo (Dias) não pode ser menor do que zero.")

namespace pedweb::screens::ped14000::msg {

#define PEDWEB_DECLARE_MESSAGE(name, key, text) inline constexpr host::Message name{{key}, text};
PED14000_MESSAGES(PEDWEB_DECLARE_MESSAGE)
#undef PEDWEB_DECLARE_MESSAGE

// Every message, in the catalogue's order.
#define PEDWEB_LIST_MESSAGE(name, key, text) name,
inline constexpr host::Message kAll[] = {PED14000_MESSAGES(PEDWEB_LIST_MESSAGE)};
#undef PEDWEB_LIST_MESSAGE

// Dialog titles asked of the catalogue, which holds none of them: the key
// itself is the title.
namespace titles {
inline constexpr host::MessageKey CDCLIENTE{"CDCLIENTE"};
inline constexpr host::MessageKey CDFORMPGTO{"CDFORMPGTO"};
inline constexpr host::MessageKey CDMODPGTO{"CDMODPGTO"};
inline constexpr host::MessageKey CDTIPORECE{"CDTIPORECE"};
}  // namespace titles

}  // namespace pedweb::screens::ped14000::msg
