#include "PgConnection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <memory>

#include "data/Text.h"

namespace pedweb::sql {
namespace {

// Type identifiers of the built-in types (pg_type.oid).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700,
              kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTimestamp = 1114,
              kTimestampTz = 1184, kNumeric = 1700;

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

SqlError::Kind kindOf(const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (!state) return SqlError::Kind::Unavailable;
    const std::string_view s(state);
    if (s == "23505") return SqlError::Kind::UniqueViolation;
    if (s == "23503") return SqlError::Kind::ForeignKeyViolation;
    if (s == "23502") return SqlError::Kind::NotNullViolation;
    if (s == "23514" || s == "22001") return SqlError::Kind::CheckViolation;
    if (s == "40001" || s == "40P01" || s == "55P03") return SqlError::Kind::Busy;
    if (s == "53100") return SqlError::Kind::DiskFull;
    if (s.starts_with("08") || s.starts_with("57")) return SqlError::Kind::Unavailable;
    return SqlError::Kind::General;
}

Result checked(pg_conn* conn, PGresult* raw, std::string_view context) {
    Result result(raw);
    const auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    std::string message(context);
    message += ": ";
    message += result ? PQresultErrorMessage(result.get()) : PQerrorMessage(conn);
    throw SqlError(kindOf(result.get()), message);
}

data::FieldType typeOf(Oid oid) {
    switch (oid) {
        case kInt8:
        case kInt2:
        case kInt4:
        case kFloat4:
        case kFloat8:
        case kNumeric:
            return data::FieldType::Float;
        case kDate:
        case kTimestamp:
        case kTimestampTz:
            return data::FieldType::DateTime;
        default:
            return data::FieldType::Text;
    }
}

// The server writes a timestamp's fraction with as many digits as it needs
// ("10:30:00.25", "10:30:00.123456", none when zero): cut or padded to
// the milliseconds of the ISO form.
std::string isoMilliseconds(std::string_view raw) {
    std::string iso(raw.substr(0, 19));
    if (raw.size() > 20 && raw[19] == '.') {
        std::string fraction(raw.substr(20, 3));
        while (!fraction.empty() && !std::isdigit(static_cast<unsigned char>(fraction.back())))
            fraction.pop_back();
        fraction.resize(3, '0');
        iso += '.' + fraction;
    }
    return iso;
}

class PgStatement : public SqlStatement {
  public:
    PgStatement(pg_conn* conn, std::string_view sql) : conn_(conn) {
        int count = 0;
        sql_ = PgConnection::translatePlaceholders(sql, &count);
        params_.resize(count);
    }

    ~PgStatement() override { drain(); }

    void bind(int position, const data::Value& value) override {
        if (position < 1 || position > static_cast<int>(params_.size()))
            throw SqlError(SqlError::Kind::General, "parâmetro fora da lista do comando");
        drain();
        result_.reset();
        params_[position - 1] = value;
    }

    void readRowByRow() override { rowByRow_ = true; }

    bool step() override {
        if (rowByRow_) return stepRowByRow();
        if (!result_) run();
        if (row_ + 1 >= PQntuples(result_.get())) {
            row_ = PQntuples(result_.get());
            return false;
        }
        ++row_;
        return true;
    }

    std::int64_t changes() const override {
        if (!result_) return 0;
        const char* n = PQcmdTuples(result_.get());
        return n && *n ? std::strtoll(n, nullptr, 10) : 0;
    }

    void reset() override {
        drain();
        result_.reset();
        for (auto& p : params_) p = data::Value{};
    }

    int columnCount() const override {
        if (!result_) const_cast<PgStatement*>(this)->describe();
        return static_cast<int>(columns_.size());
    }
    ColumnInfo column(int index) const override {
        columnCount();
        return columns_.at(index);
    }
    bool isNull(int index) const override { return PQgetisnull(result_.get(), row_, index); }

    std::string_view text(int index) const override {
        if (isNull(index)) return {};
        const std::string_view sent(PQgetvalue(result_.get(), row_, index),
                                    static_cast<std::size_t>(PQgetlength(result_.get(), row_, index)));
        // The connection asks for UTF-8, which the server checks, except in
        // a database created as SQL_ASCII: there stray bytes are replaced.
        if (data::validUtf8(sent)) return sent;
        const auto column = static_cast<std::size_t>(index);
        if (repaired_.size() <= column) repaired_.resize(column + 1);
        repaired_[column] = data::repairUtf8(sent);
        return repaired_[column];
    }

    data::Value value(int index) const override {
        if (isNull(index)) return {};
        const std::string_view raw = text(index);
        switch (columns_.at(index).type) {
            case data::FieldType::Float: {
                double number = 0;
                const auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), number);
                if (ec == std::errc{} && end == raw.data() + raw.size()) return number;
                return std::string(raw);
            }
            case data::FieldType::DateTime:
                if (auto when = data::DateTime::fromIso(isoMilliseconds(raw))) return *when;
                return std::string(raw);
            case data::FieldType::Text:
                break;
        }
        if (PQftype(result_.get(), index) == kBool) return std::string(raw == "t" ? "S" : "N");
        return std::string(raw);
    }

  private:
    // Rows fetched one at a time as the server sends them (libpq's single
    // row mode), so a long read never holds its whole result in memory.
    // Until the last row is read the connection can run nothing else;
    // what is left is read and dropped when the statement is reset or ends.
    bool stepRowByRow() {
        if (!sent_) {
            send();
            sent_ = true;
        }
        if (done_) return false;
        Result next(PQgetResult(conn_));
        const auto status = next ? PQresultStatus(next.get()) : PGRES_TUPLES_OK;
        if (status == PGRES_SINGLE_TUPLE) {
            if (columns_.empty()) readColumns(next.get());
            result_ = std::move(next);
            row_ = 0;
            return true;
        }
        // Past the rows (or failed): what libpq still has is read, so the
        // connection is free for the next command.
        if (next)
            while (PGresult* rest = PQgetResult(conn_)) PQclear(rest);
        done_ = true;
        if (next && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            checked(conn_, next.release(), "executar comando");  // throws with the server's text
        if (next && columns_.empty()) readColumns(next.get());
        result_ = std::move(next);
        row_ = 0;
        return false;
    }

    void send() {
        std::vector<std::string> texts;
        std::vector<const char*> pointers;
        parameterTexts(texts, pointers);
        if (!PQsendQueryParams(conn_, sql_.c_str(), static_cast<int>(params_.size()), nullptr,
                               pointers.data(), nullptr, nullptr, 0))
            throw SqlError(SqlError::Kind::Unavailable,
                           std::string("executar comando: ") + PQerrorMessage(conn_));
        PQsetSingleRowMode(conn_);
        done_ = false;
        columns_.clear();
    }

    // Reads and drops what is left of a read fetched row by row.
    void drain() {
        if (!sent_) return;
        if (!done_)
            while (PGresult* rest = PQgetResult(conn_)) PQclear(rest);
        sent_ = done_ = false;
    }

    void parameterTexts(std::vector<std::string>& texts, std::vector<const char*>& pointers) const {
        texts.assign(params_.size(), {});
        pointers.assign(params_.size(), nullptr);
        for (std::size_t i = 0; i < params_.size(); ++i) {
            if (data::isNull(params_[i])) continue;
            if (const auto* t = std::get_if<std::string>(&params_[i])) {
                texts[i] = *t;
            } else if (const auto* d = std::get_if<double>(&params_[i])) {
                char buffer[32];
                const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *d);
                texts[i].assign(buffer, end);
            } else {
                texts[i] = std::get<data::DateTime>(params_[i]).toIso();
            }
            pointers[i] = texts[i].c_str();
        }
    }

    void run() {
        std::vector<std::string> texts;
        std::vector<const char*> pointers;
        parameterTexts(texts, pointers);
        result_ = checked(conn_,
                          PQexecParams(conn_, sql_.c_str(), static_cast<int>(params_.size()),
                                       nullptr, pointers.data(), nullptr, nullptr, 0),
                          "executar comando");
        row_ = -1;
        readColumns(result_.get());
    }

    void describe() {
        Result described =
            checked(conn_, PQprepare(conn_, "", sql_.c_str(), 0, nullptr), "preparar comando");
        Result info = checked(conn_, PQdescribePrepared(conn_, ""), "descrever comando");
        readColumns(info.get());
    }

    void readColumns(const PGresult* result) {
        columns_.clear();
        for (int i = 0; i < PQnfields(result); ++i) {
            ColumnInfo info{PQfname(result, i), typeOf(PQftype(result, i)), 0};
            const Oid oid = PQftype(result, i);
            if ((oid == kVarchar || oid == kBpchar) && PQfmod(result, i) > 4)
                info.size = PQfmod(result, i) - 4;
            // Unquoted identifiers fold to lower case; the schema's names are upper case.
            for (auto& c : info.name)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            columns_.push_back(std::move(info));
        }
    }

    pg_conn* conn_;
    std::string sql_;
    std::vector<data::Value> params_;
    Result result_;
    int row_ = -1;
    std::vector<ColumnInfo> columns_;
    bool rowByRow_ = false, sent_ = false, done_ = false;
    mutable std::vector<std::string> repaired_;  // texts read with stray bytes replaced
};

}  // namespace

PgConnection::PgConnection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        std::string message = conn_ ? PQerrorMessage(conn_) : "sem memória";
        PQfinish(conn_);
        throw SqlError(SqlError::Kind::Unavailable, "conectar ao PostgreSQL: " + message);
    }
    // Notices ("already exists, skipping") are not errors; libpq would
    // write them to standard error, in the middle of the server's output.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    exec("SET client_encoding TO 'UTF8'; SET datestyle TO 'ISO, YMD'");
}

PgConnection::~PgConnection() {
    PQfinish(conn_);
}

void PgConnection::exec(std::string_view sql) {
    checked(conn_, PQexec(conn_, std::string(sql).c_str()), "executar script");
}

std::unique_ptr<SqlStatement> PgConnection::prepare(std::string_view sql) {
    return std::make_unique<PgStatement>(conn_, sql);
}

void PgConnection::begin(bool /*forWrite*/) {
    exec("BEGIN");
}
void PgConnection::commit() {
    exec("COMMIT");
}
void PgConnection::rollback() {
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) exec("ROLLBACK");
}

void PgConnection::lockUntilTransactionEnds(std::int64_t key) {
    checked(conn_,
            PQexec(conn_, ("SELECT pg_advisory_xact_lock(" + std::to_string(key) + ")").c_str()),
            "bloquear");
}

bool PgConnection::readOnly() {
    const data::Value value = scalar(
        "SELECT CASE WHEN pg_is_in_recovery() OR current_setting('transaction_read_only') = 'on' "
        "THEN 1 ELSE 0 END");
    return !data::isNull(value) && std::get<double>(value) != 0;
}

bool PgConnection::usable() {
    // Reads what the server may have sent meanwhile without waiting: a
    // closed link (server restarted or gone) shows here as an error.
    if (PQstatus(conn_) != CONNECTION_OK) return false;
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE && !PQconsumeInput(conn_)) return false;
    return PQstatus(conn_) == CONNECTION_OK;
}

std::string PgConnection::nullSafeEquals(std::string_view lhs, std::string_view rhs) const {
    return std::string(lhs) + " IS NOT DISTINCT FROM " + std::string(rhs);
}

std::string PgConnection::byCharacterCode(std::string_view expression) const {
    return std::string(expression) + " COLLATE \"C\"";
}

std::string PgConnection::translatePlaceholders(std::string_view sql, int* count) {
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 0, highest = 0;
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            out += c;
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
            continue;
        }
        if (c != '?') {
            out += c;
            continue;
        }
        std::size_t j = i + 1;
        while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9') ++j;
        int number = ++next;
        if (j > i + 1) std::from_chars(sql.data() + i + 1, sql.data() + j, number);
        highest = std::max(highest, number);
        out += '$';
        out += std::to_string(number);
        i = j - 1;
    }
    if (count) *count = highest;
    return out;
}

}  // namespace pedweb::sql
