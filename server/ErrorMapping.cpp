/*
 * Rethrows a captured exception to sort it by type, and returns the code and message the client
 * gets. Method and codec errors pass their own text on and leave `detail` untouched; the others
 * put their cause there and answer with fixed text. What no handler answers falls through to the
 * generic internal error at the end.
 */
#include "ErrorMapping.h"

#include "MethodError.h"
#include "adapters/http/JsonCodec.h"
#include "adapters/http/RpcErrors.h"
#include "adapters/sql/SqlConnection.h"
#include "store/SecretBox.h"

namespace pedweb::server {

http::RpcFailure toFailure(std::exception_ptr error, std::string& detail) {
    namespace rpc = http::rpc;
    try {
        // `error` must hold an exception: rethrowing a null pointer is undefined. Handlers are
        // tried in order, so the general ones stay last.
        std::rethrow_exception(error);
    } catch (const MethodError& e) {
        return {e.code(), e.what(), e.dataJson()};
    } catch (const http::CodecError& e) {
        return {rpc::kInvalidParams, std::string("Parâmetros inválidos: ") + e.what(), {}};
    } catch (const sql::SqlError& e) {
        detail = e.what();
        switch (e.kind()) {
            case sql::SqlError::Kind::Busy:
            case sql::SqlError::Kind::Unavailable:
                return {rpc::kStoreUnavailable,
                        "O banco de dados do servidor de aplicação está indisponível no momento. "
                        "Tente novamente em instantes.",
                        {}};
            case sql::SqlError::Kind::DiskFull:
                // Trying again will not help until someone makes room.
                return {rpc::kStoreUnavailable,
                        "O disco do banco de dados do servidor de aplicação está cheio; nada foi "
                        "gravado. Avise o administrador do servidor.",
                        {}};
            default:
                // Leaves only the switch: a constraint violation, for example, gets here with
                // `detail` set and is answered by the test below.
                break;
        }
        if (e.isConstraint())
            return {rpc::kConstraint,
                    "A operação viola uma regra do banco de dados; nenhuma alteração foi gravada.",
                    {}};
    } catch (const store::SecretError& e) {
        detail = e.what();
        return {rpc::kInternalError,
                "O servidor de aplicação não conseguiu decifrar um segredo gravado; verifique o "
                "arquivo de chave do servidor.",
                {}};
    } catch (const std::exception& e) {
        detail = e.what();
    } catch (...) {
        // Something not derived from std::exception has no what() to log.
        detail = "exceção desconhecida";
    }
    return {rpc::kInternalError, "Erro interno do servidor de aplicação.", {}};
}

}  // namespace pedweb::server
