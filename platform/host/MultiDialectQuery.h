#pragma once
// TMultiDialectQuery: a read-only query on the host database carrying one
// SQL text per database dialect, each kept line by line as given. It runs
// the text of the host database's dialect: SQLite and PostgreSQL run the
// SQL Server family (ANSI joins, named parameters), falling back to the
// standard text when that one is empty. Parameters ":NAME" are found in the
// text (outside quoted literals; a name may occur several times) and bound
// as values, never pasted into the SQL. The result fills a client data set
// with the query's declared fields, so lookups can show it.
#include <string>
#include <string_view>
#include <vector>

#include "data/ClientDataSet.h"

namespace pedweb::host {

class FrontEnd;
class HostDatabase;
class HostServices;

class TParam {
public:
    explicit TParam(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    void setAsString(std::string text) { value_ = std::move(text); }
    void setValue(data::Value v) { value_ = std::move(v); }
    const data::Value& value() const { return value_; }
    std::string asString() const { return data::valueToString(value_); }

private:
    std::string name_;
    data::Value value_;
};

class TMultiDialectQuery {
public:
    explicit TMultiDialectQuery(std::string name);

    const std::string& name() const { return dataSet_.name(); }

    // The four texts, one entry per line. Setting them finds the parameters.
    void setTexts(std::vector<std::string> standard, std::vector<std::string> oracle,
                  std::vector<std::string> mssql, std::vector<std::string> ib);
    const std::vector<std::string>& SQL() const { return sql_; }
    const std::vector<std::string>& SQL_ORACLE() const { return sqlOracle_; }
    const std::vector<std::string>& SQL_MSSQL() const { return sqlMssql_; }
    const std::vector<std::string>& SQL_IB() const { return sqlIb_; }
    // The text this database runs, its lines joined each with its line break.
    std::string activeText(std::string_view dialect) const;

    // Declared result fields, in order (before the first Open).
    data::Field& addField(data::FieldDef def) { return dataSet_.addField(std::move(def)); }

    // Parameters of the texts; unknown names are a fault of the caller.
    TParam& ParamByName(std::string_view name);
    const std::vector<TParam>& params() const { return params_; }

    // Runs on the host database of the services in effect (those of the
    // screen whose handler opens it), or of the given services, noting the
    // query in their front end's log; Close empties the result.
    void Open();
    void Open(HostServices& services);
    // Runs on the given database, noting the query in log when there is one.
    void Open(HostDatabase& database, FrontEnd* log = nullptr);
    void Close();
    bool Active() const { return dataSet_.active(); }
    bool IsEmpty() const { return dataSet_.isEmpty(); }
    data::Field& FieldByName(std::string_view name) { return dataSet_.fieldByName(name); }
    data::ClientDataSet& dataSet() { return dataSet_; }

private:
    void collectParams();

    data::ClientDataSet dataSet_;
    std::vector<std::string> sql_, sqlOracle_, sqlMssql_, sqlIb_;
    std::vector<TParam> params_;
};

// ":NAME" placeholders of a text replaced by '?', and the names in order of
// appearance (repeated names repeated). Quoted literals are left alone.
struct PreparedText {
    std::string sql;
    std::vector<std::string> names;
};
PreparedText prepareParameters(std::string_view text);

}  // namespace pedweb::host
