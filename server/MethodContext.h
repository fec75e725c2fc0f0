#pragma once
// What a remote method works with: the store connection of the request,
// the secret sealer and the time of the request.
#include <string>
#include <vector>

#include "MethodArgs.h"
#include "adapters/http/JsonRpc.h"
#include "adapters/sql/SqlConnection.h"
#include "store/SecretBox.h"

namespace pedweb::server {

struct MethodContext {
    sql::SqlConnection& db;
    const store::SecretBox& secrets;
    data::DateTime now;
    // Where a long read may send its packet while it is still being
    // written; null when the reply is to be returned whole.
    http::PieceOutlet* reply = nullptr;
};


// The rows of one code, or all of them for "T": `column = ?` with the code,
// or a condition always true and no parameter.
struct CodeFilter {
    std::string sql;
    std::vector<data::Value> params;
    // The statement's parameters: `leading` ones, then the filter's.
    std::vector<data::Value> after(std::vector<data::Value> leading) const;
};
CodeFilter codeFilter(std::string_view column, const std::string& code);

}  // namespace pedweb::server
