/*
 * Turns SQL with named parameters into positional SQL and runs it into a client data set. Setting
 * the texts gathers one TParam per distinct name; callers then fill those by name, and opening
 * rewrites the active text, lines the values up with its '?' marks, logs the query and loads the
 * packet. Texts therefore have to be set before parameters are filled.
 */
#include "MultiDialectQuery.h"

#include <cctype>

#include "HostDatabase.h"
#include "HostServices.h"
#include "data/Errors.h"

namespace pedweb::host {

namespace {

// The cast matters: isalnum is undefined for a negative char, which accented bytes can be.
bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The break after each line keeps words of neighbouring lines apart and ends a "--" comment where
// its line ends.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text;
}

bool blankText(const std::vector<std::string>& lines) {
    for (const auto& l : lines)
        if (l.find_first_not_of(" \t") != std::string::npos) return false;
    return true;
}

}  // namespace

// Scans once from left to right: "A = :id OR B = :ID" becomes "A = ? OR B = ?" with names ID, ID.
// A name is pushed for each '?', repeats included, because the values are bound by position.
PreparedText prepareParameters(std::string_view text) {
    PreparedText out;
    out.sql.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '\'' || c == '"') {  // a quoted literal or name: copied as it is
            std::size_t end = text.find(c, i + 1);
            // In 'it''s' the quote after "it" is followed by another, so the search resumes past
            // the pair and stops at the last quote.
            while (end != std::string_view::npos && end + 1 < text.size() && text[end + 1] == c)
                end = text.find(c, end + 2);  // a doubled quote stays inside
            // An unclosed quote takes the rest of the text, and i then lands on text.size(), which
            // ends the loop.
            if (end == std::string_view::npos) end = text.size() - 1;
            out.sql.append(text.substr(i, end - i + 1));
            i = end + 1;
        } else if (c == ':' && i + 1 < text.size() && nameChar(text[i + 1]) &&
                   !(i > 0 && text[i - 1] == ':')) {
            std::size_t end = i + 1;
            while (end < text.size() && nameChar(text[end])) ++end;
            // Upper case here and in ParamByName is what makes :id and :ID the same parameter.
            out.names.push_back(upper(text.substr(i + 1, end - i - 1)));
            out.sql += '?';
            i = end;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

TMultiDialectQuery::TMultiDialectQuery(std::string name) : dataSet_(std::move(name)) {}

// Rebuilds the parameters from scratch: values set earlier are lost, and references from
// ParamByName no longer hold.
void TMultiDialectQuery::setTexts(std::vector<std::string> standard,
                                  std::vector<std::string> oracle, std::vector<std::string> mssql,
                                  std::vector<std::string> ib) {
    sql_ = std::move(standard);
    sqlOracle_ = std::move(oracle);
    sqlMssql_ = std::move(mssql);
    sqlIb_ = std::move(ib);
    collectParams();
}

// Reads all four texts, not just the active one, so a caller may set a parameter that only another
// dialect's text uses.
void TMultiDialectQuery::collectParams() {
    std::vector<TParam> found;
    for (const auto* text : {&sql_, &sqlOracle_, &sqlMssql_, &sqlIb_}) {
        for (const auto& name : prepareParameters(joinLines(*text)).names) {
            bool known = false;
            for (const auto& p : found) known = known || p.name() == name;
            if (!known) found.emplace_back(name);
        }
    }
    params_ = std::move(found);
}

std::string TMultiDialectQuery::activeText(std::string_view dialect) const {
    // Both databases we run on take ANSI joins and plain parameters: the
    // SQL Server family of texts, or the standard text where that is empty.
    (void)dialect;
    return joinLines(blankText(sqlMssql_) ? sql_ : sqlMssql_);
}

TParam& TMultiDialectQuery::ParamByName(std::string_view name) {
    std::string wanted = upper(name);
    for (auto& p : params_)
        if (p.name() == wanted) return p;
    throw DataError("Parâmetro '" + std::string(name) + "' não encontrado na consulta '" +
                    this->name() + "'.");
}

void TMultiDialectQuery::Open() { Open(services()); }

void TMultiDialectQuery::Open(HostServices& services) {
    HostDatabase* database = services.database();
    if (!database)
        throw UserError("O banco de dados do sistema não está configurado (consulta " + name() +
                        ").");
    Open(*database, &services.frontEnd());
}

void TMultiDialectQuery::Open(HostDatabase& database, FrontEnd* log) {
    PreparedText prepared = prepareParameters(activeText(database.dialect()));
    std::vector<data::Value> values;
    LoggedValues logged;
    for (const auto& n : prepared.names) {
        // The name is found because params_ was collected from the same texts that activeText
        // chooses between.
        const TParam& p = ParamByName(n);
        values.push_back(p.value());
    }
    // The log lists each parameter once, even those the active text doesn't use, while values has
    // one entry per '?'.
    for (const auto& p : params_) logged.emplace_back(p.name(), p.value());
    if (log) log->noteSql(name(), logged);
    // If the query throws, the data set has not been touched yet, and the log already holds the
    // attempt.
    data::DataPacket packet = database.query(prepared.sql, values);
    dataSet_.loadPacket(packet);
}

void TMultiDialectQuery::Close() { dataSet_.close(); }

}  // namespace pedweb::host
