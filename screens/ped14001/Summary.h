#pragma once
// The lines under "Cadastrado com sucesso." that say what the automatic
// registration attached and what it skipped and why, from the counts of the
// server's reply.
#include <string>

#include "host/RemoteCall.h"

namespace pedweb::screens {

// "8 produtos cadastrados; 2 sem preço na tabela 01": a line per group, in
// the order of the dialog (clients, payment modes, products); empty when the
// reply carries no counts.
std::string registrationSummary(const host::ReplyCounts& counts, const std::string& priceTable);

}  // namespace pedweb::screens
