// JSON forms of values, rows and remote-call arguments for the driver.
#include <set>

#include "DriverLog.h"
#include "data/ClientDataSet.h"

namespace pedweb::hostapp {

namespace {

// Fields whose values never leave the host in the clear.
bool secretField(const std::string& name) {
    // Compared exactly, so a field counts as secret only with its name in these capitals.
    static const std::set<std::string> secrets = {"DSSENHACLIENTE", "CDSENHACLIE"};
    return secrets.count(name) > 0;
}

json namedToJson(const data::NamedValues& values) {
    json out = json::object();
    // A null secret stays null, so the log can still show whether a value was set without showing
    // which.
    for (const auto& [name, v] : values) out[name] = secretField(name) && !data::isNull(v) ? json("***") : valueToJson(v);
    return out;
}

}  // namespace

// Text and numbers keep their JSON type and a date becomes its ISO text; whatever else the value
// holds, a null included, becomes null.
json valueToJson(const data::Value& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto d = std::get_if<double>(&v)) return *d;
    if (auto t = std::get_if<data::DateTime>(&v)) return t->toIso();
    return nullptr;
}

// One object per record, keyed by field name, with either the formatted texts or the raw values.
json rowsToJson(const data::ClientDataSet& ds, bool display) {
    json rows = json::array();
    const auto& fields = ds.fields();
    for (int r = 0; r < ds.recordCount(); ++r) {
        json row = json::object();
        for (const auto& f : fields) {
            data::Value v = ds.rowValue(r, f->index());
            if (display) {
                row[f->name()] = ds.displayTextAt(r, *f);
            } else {
                row[f->name()] = valueToJson(v);
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Keeps the order of the given row numbers and repeats a row given twice; a single row is wrapped
// in an array too.
json rowsToJson(const data::ClientDataSet& ds, const std::vector<int>& rows) {
    json out = json::array();
    for (int r : rows) {
        json row = json::object();
        for (const auto& f : ds.fields()) row[f->name()] = valueToJson(ds.rowValue(r, f->index()));
        out.push_back(std::move(row));
    }
    return out;
}

// Arguments keep their positions: a plain value becomes a JSON scalar, a set of changes an object
// with "fields" and "changes".
json remoteArgsToJson(const std::vector<host::RemoteArg>& args) {
    json out = json::array();
    for (const auto& a : args) {
        if (auto v = std::get_if<data::Value>(&a)) {
            out.push_back(valueToJson(*v));
            continue;
        }
        const auto& delta = std::get<data::Delta>(a);
        json changes = json::array();
        for (const auto& c : delta.changes) {
            json change;
            change["op"] = c.op == data::ChangeOp::Insert   ? "insert"
                           : c.op == data::ChangeOp::Update ? "update"
                                                            : "delete";
            // The old values are left out when there are none, as may be the case for an insert.
            if (!c.oldValues.empty()) change["old"] = namedToJson(c.oldValues);
            // An insert or update has "new" even when it is empty, so a reader can count on it; a
            // delete has it only when there are values.
            if (!c.newValues.empty() || c.op != data::ChangeOp::Delete)
                change["new"] = namedToJson(c.newValues);
            changes.push_back(std::move(change));
        }
        json fields = json::array();
        for (const auto& f : delta.fields) {
            json column = {{"name", f.name}, {"type", std::string(data::fieldTypeName(f.type))}};
            // The size is given for text columns only.
            if (f.type == data::FieldType::Text) column["size"] = f.size;
            fields.push_back(std::move(column));
        }
        out.push_back({{"fields", fields}, {"changes", changes}});
    }
    return out;
}

}  // namespace pedweb::hostapp
