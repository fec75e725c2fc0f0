#pragma once
// The message catalogue of PED14001 (msgPadrao), one row per message: the
// constant the code asks for, its key and its text. The catalogue is filled
// from these rows and the code asks only for their constants, so no key can
// be asked that the catalogue does not hold.
#include "host/MessageCatalog.h"

// Each row is M(constant, key, text); the includer defines M.
#define PED14001_MESSAGES(M) \
    M(WEB_N_INF, "WEB_N_INF", "Web Service deve ser informado.") \
    M(PRECO_N_INF, "PRECO_N_INF", "Tabela de preço deve ser informada.") \
    M(CLIE_N_INF, "CLIE_N_INF", "Cliente deve ser informado.") \
    M(MOD_N_INF, "MOD_N_INF", "Modalidade de Pagamento deve ser informada.") \
    M(PROD_N_INF, "PROD_N_INF", "Produto deve ser informado.") \
    M(ProdIni_Inf, "ProdIni_Inf", "Produto inicial deve ser informado.") \
    M(ProdFin_inf, "ProdFin_inf", "Produto final deve ser informado.") \
    M(ProdIni_apos_ProdFin, "ProdIni<ProdFin", \
      "Produto inicial deve ser menor ou igual ao produto final.") \
    M(CAD_N_INF, "CAD_N_INF", "Ao menos um cadastro automático deve ser selecionado.") \
    M(Sucesso, "Sucesso", "Cadastrado com sucesso.") \
    M(CLIE_N_CAD, "CLIE_N_CAD", "Não há clientes cadastrados") \
    M(PROD_N_CAD, "PROD_N_CAD", "Não há produtos cadastrados.") \
    M(MOD_N_CAD, "MOD_N_CAD", "Não há modalidades de pagamento cadastradas.") \
    M(Prod_Cad, "Prod_Cad", "Produto não cadastrado.") \
    M(Produto, "Produto", "Produto")

namespace pedweb::screens::ped14001::msg {

#define PEDWEB_DECLARE_MESSAGE(name, key, text) inline constexpr host::Message name{{key}, text};
PED14001_MESSAGES(PEDWEB_DECLARE_MESSAGE)
#undef PEDWEB_DECLARE_MESSAGE

// Every message, in the catalogue's order.
#define PEDWEB_LIST_MESSAGE(name, key, text) name,
inline constexpr host::Message kAll[] = {PED14001_MESSAGES(PEDWEB_LIST_MESSAGE)};
#undef PEDWEB_LIST_MESSAGE

// Dialog titles asked of the catalogue, which holds none of them: the key
// itself is the title.
namespace titles {
inline constexpr host::MessageKey CLIENTE{"CLIENTE"};
inline constexpr host::MessageKey MODALIDADE{"MODALIDADE"};
}  // namespace titles

}  // namespace pedweb::screens::ped14001::msg
