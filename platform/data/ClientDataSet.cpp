#include "ClientDataSet.h"

#include <algorithm>
#include <cctype>

#include "DataSource.h"
#include "Errors.h"

namespace pedweb::data {

std::string_view stateName(DataSetState s) {
    switch (s) {
        case DataSetState::Inactive: return "inactive";
        case DataSetState::Browse: return "browse";
        case DataSetState::Edit: return "edit";
        case DataSetState::Insert: return "insert";
    }
    return "inactive";
}

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::toupper(x) == std::toupper(y);
           });
}

}  // namespace

ClientDataSet::ClientDataSet(std::string name) : name_(std::move(name)) {}

ClientDataSet::~ClientDataSet() {
    for (DataSource* s : sources_) s->setDataSet(nullptr);
}

Field& ClientDataSet::addField(FieldDef def) {
    if (active())
        throw DataError("Não é possível definir campos no conjunto de dados '" + name_ +
                        "' aberto.");
    if (findField(def.name))
        throw DataError("O campo '" + def.name + "' já existe em '" + name_ + "'.");
    fields_.push_back(std::make_unique<Field>(*this, std::move(def), static_cast<int>(fields_.size())));
    return *fields_.back();
}

Field* ClientDataSet::findField(std::string_view name) const {
    for (const auto& f : fields_)
        if (sameName(f->name(), name)) return f.get();
    return nullptr;
}

Field& ClientDataSet::fieldByName(std::string_view name) const {
    if (Field* f = findField(name)) return *f;
    throw DataError("Campo '" + std::string(name) + "' não encontrado em '" + name_ + "'.");
}

std::vector<FieldSpec> ClientDataSet::fieldSpecs() const {
    std::vector<FieldSpec> specs;
    specs.reserve(fields_.size());
    for (const auto& f : fields_) specs.push_back({f->name(), f->type(), f->size()});
    return specs;
}

std::vector<Value> ClientDataSet::emptyValues() const { return std::vector<Value>(fields_.size()); }

void ClientDataSet::notify(DataEvent ev, Field* field) {
    auto sources = sources_;  // handlers may attach or detach sources
    for (DataSource* s : sources)
        if (std::find(sources_.begin(), sources_.end(), s) != sources_.end()) s->dataEvent(ev, field);
}

void ClientDataSet::setState(DataSetState s) {
    if (state_ == s) return;
    state_ = s;
    notify(DataEvent::StateChanged);
}

void ClientDataSet::requireActive() const {
    if (!active()) throw DataError("O conjunto de dados '" + name_ + "' não está aberto.");
}

void ClientDataSet::resetContent() {
    rows_.clear();
    deleted_.clear();
    buffer_.clear();
    current_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    insertedAt_ = -1;
}

void ClientDataSet::createDataSet() {
    fire(beforeOpen);
    resetContent();
    state_ = DataSetState::Browse;
    notify(DataEvent::ActiveChanged);
    notify(DataEvent::StateChanged);
    fire(afterOpen);
    fire(afterScroll);
}

void ClientDataSet::loadPacket(const DataPacket& packet) {
    // Map the packet's columns to our fields by name; build every row before
    // touching the content, so a bad packet leaves the data set as it was.
    std::vector<int> target(packet.fields.size(), -1);
    for (std::size_t c = 0; c < packet.fields.size(); ++c)
        if (Field* f = findField(packet.fields[c].name)) target[c] = f->index();
    std::vector<Row> rows;
    rows.reserve(packet.rows.size());
    for (std::size_t r = 0; r < packet.rows.size(); ++r) {
        const auto& src = packet.rows[r];
        if (src.size() != packet.fields.size())
            throw DataError("O pacote de dados de '" + name_ + "' tem uma linha (" +
                            std::to_string(r + 1) + ") com número de colunas diferente dos campos.");
        Row row;
        row.values = emptyValues();
        for (std::size_t c = 0; c < src.size(); ++c)
            if (target[c] >= 0) row.values[target[c]] = fields_[target[c]]->coerce(src[c]);
        rows.push_back(std::move(row));
    }
    fire(beforeOpen);
    resetContent();
    rows_ = std::move(rows);
    state_ = DataSetState::Browse;
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    notify(DataEvent::ActiveChanged);
    notify(DataEvent::StateChanged);
    fire(afterOpen);
    fire(afterScroll);
}

void ClientDataSet::close() {
    if (!active()) return;
    fire(beforeClose);
    resetContent();
    state_ = DataSetState::Inactive;
    notify(DataEvent::ActiveChanged);
    notify(DataEvent::StateChanged);
    fire(afterClose);
}

void ClientDataSet::scrollTo(int index) {
    requireActive();
    checkBrowseMode();
    if (rows_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    index = std::clamp(index, 0, recordCount() - 1);
    bof_ = eof_ = false;
    if (index == current_) return;
    fire(beforeScroll);
    current_ = index;
    notify(DataEvent::Scrolled);
    fire(afterScroll);
}

void ClientDataSet::first() {
    scrollTo(0);
    bof_ = true;
}

void ClientDataSet::last() {
    scrollTo(recordCount() - 1);
    eof_ = true;
}

void ClientDataSet::next() {
    requireActive();
    if (current_ >= recordCount() - 1) {
        checkBrowseMode();
        eof_ = true;
        return;
    }
    scrollTo(current_ + 1);
}

void ClientDataSet::prior() {
    requireActive();
    if (current_ <= 0) {
        checkBrowseMode();
        bof_ = true;
        return;
    }
    scrollTo(current_ - 1);
}

void ClientDataSet::moveTo(int index) {
    requireActive();
    if (index < 0 || index >= recordCount())
        throw DataError("Registro " + std::to_string(index + 1) + " inexistente em '" + name_ + "'.");
    scrollTo(index);
}

bool ClientDataSet::locate(std::string_view field, const std::string& value, bool caseInsensitive) {
    requireActive();
    const Field& f = fieldByName(field);
    for (int r = 0; r < recordCount(); ++r) {
        std::string v = valueToString(rows_[r].values[f.index()]);
        if (caseInsensitive ? sameName(v, value) : v == value) {
            scrollTo(r);
            return true;
        }
    }
    return false;
}

void ClientDataSet::insert() { startInsert(false); }

void ClientDataSet::append() { startInsert(true); }

void ClientDataSet::startInsert(bool atEnd) {
    requireActive();
    checkBrowseMode();
    fire(beforeInsert);
    int at = atEnd || current_ < 0 ? (atEnd ? recordCount() : 0) : current_;
    Row row;
    row.values = emptyValues();
    rows_.insert(rows_.begin() + at, std::move(row));
    insertedAt_ = current_ = at;
    bof_ = eof_ = false;
    buffer_ = emptyValues();
    modified_ = false;
    notify(DataEvent::ContentChanged);
    setState(DataSetState::Insert);
    fire(afterInsert);
}

void ClientDataSet::edit() {
    requireActive();
    if (editing()) return;
    if (rows_.empty()) {
        insert();  // editing an empty list starts a new record
        return;
    }
    fire(beforeEdit);
    buffer_ = rows_[current_].values;
    modified_ = false;
    setState(DataSetState::Edit);
    fire(afterEdit);
}

void ClientDataSet::post() {
    requireActive();
    if (!editing()) return;
    notify(DataEvent::UpdateData);  // controls write their pending text first
    fire(beforePost);
    Row& row = rows_[current_];
    if (state_ == DataSetState::Insert) {
        row.values = buffer_;
        row.status = logChanges_ ? Row::Status::Inserted : Row::Status::Unchanged;
        row.changeSeq = nextSeq_++;
        insertedAt_ = -1;
    } else if (buffer_ != row.values) {
        if (logChanges_) {
            if (row.status == Row::Status::Unchanged) {
                row.original = row.values;
                row.status = Row::Status::Modified;
                row.changeSeq = nextSeq_++;
            }
            row.values = buffer_;
            if (row.status == Row::Status::Modified && row.values == row.original) {
                row.status = Row::Status::Unchanged;  // edited back to what was loaded
                row.original.clear();
            }
        } else {
            row.values = buffer_;
        }
    }
    buffer_.clear();
    modified_ = false;
    setState(DataSetState::Browse);
    notify(DataEvent::ContentChanged);
    fire(afterPost);
}

void ClientDataSet::cancel() {
    if (!editing()) return;
    fire(beforeCancel);
    if (state_ == DataSetState::Insert) {
        rows_.erase(rows_.begin() + insertedAt_);
        insertedAt_ = -1;
        if (current_ >= recordCount()) current_ = recordCount() - 1;
        bof_ = eof_ = rows_.empty();
    }
    buffer_.clear();
    modified_ = false;
    setState(DataSetState::Browse);
    notify(DataEvent::ContentChanged);
    notify(DataEvent::Scrolled);
    fire(afterCancel);
}

void ClientDataSet::checkBrowseMode() {
    if (!editing()) return;
    notify(DataEvent::UpdateData);
    if (modified_) post();
    else cancel();
}

void ClientDataSet::deleteRecord() {
    requireActive();
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (rows_.empty())
        throw DataError("Não há registro para excluir em '" + name_ + "'.");
    fire(beforeDelete);
    Row& row = rows_[current_];
    if (logChanges_ && row.status != Row::Status::Inserted) {
        DeletedRow gone;
        gone.original = row.status == Row::Status::Modified ? row.original : row.values;
        gone.changeSeq = nextSeq_++;
        gone.position = static_cast<std::size_t>(current_);
        deleted_.push_back(std::move(gone));
    }
    rows_.erase(rows_.begin() + current_);
    if (current_ >= recordCount()) current_ = recordCount() - 1;
    bof_ = eof_ = rows_.empty();
    buffer_.clear();
    modified_ = false;
    state_ = DataSetState::Browse;
    notify(DataEvent::StateChanged);
    notify(DataEvent::ContentChanged);
    fire(afterDelete);
    notify(DataEvent::Scrolled);
    fire(afterScroll);
}

int ClientDataSet::changeCount() const {
    int n = static_cast<int>(deleted_.size());
    for (const Row& r : rows_)
        if (r.status != Row::Status::Unchanged) ++n;
    return n;
}

Delta ClientDataSet::delta() const {
    Delta d;
    d.fields = fieldSpecs();
    auto named = [this](const std::vector<Value>& values) {
        NamedValues out;
        out.reserve(fields_.size());
        for (const auto& f : fields_) out.emplace_back(f->name(), values[f->index()]);
        return out;
    };
    std::vector<std::pair<std::uint64_t, DeltaChange>> changes;
    for (const Row& r : rows_) {
        if (r.status == Row::Status::Inserted) {
            changes.push_back({r.changeSeq, {ChangeOp::Insert, {}, named(r.values)}});
        } else if (r.status == Row::Status::Modified) {
            DeltaChange c{ChangeOp::Update, named(r.original), {}};
            for (const auto& f : fields_)
                if (r.values[f->index()] != r.original[f->index()])
                    c.newValues.emplace_back(f->name(), r.values[f->index()]);
            changes.push_back({r.changeSeq, std::move(c)});
        }
    }
    for (const DeletedRow& g : deleted_)
        changes.push_back({g.changeSeq, {ChangeOp::Delete, named(g.original), {}}});
    std::stable_sort(changes.begin(), changes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& c : changes) d.changes.push_back(std::move(c.second));
    return d;
}

void ClientDataSet::mergeChangeLog() {
    for (Row& r : rows_) {
        if (state_ == DataSetState::Insert && &r == &rows_[insertedAt_]) continue;
        r.status = Row::Status::Unchanged;
        r.original.clear();
    }
    deleted_.clear();
}

void ClientDataSet::cancelUpdates() {
    if (!active()) return;
    if (editing()) cancel();
    std::vector<Row> kept;
    kept.reserve(rows_.size() + deleted_.size());
    for (Row& r : rows_) {
        if (r.status == Row::Status::Inserted) continue;
        if (r.status == Row::Status::Modified) r.values = std::move(r.original);
        r.original.clear();
        r.status = Row::Status::Unchanged;
        kept.push_back(std::move(r));
    }
    // Deleted rows go back where they stood, latest deletion undone first.
    for (auto it = deleted_.rbegin(); it != deleted_.rend(); ++it) {
        Row r;
        r.values = std::move(it->original);
        std::size_t at = std::min(it->position, kept.size());
        kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(at), std::move(r));
    }
    rows_ = std::move(kept);
    deleted_.clear();
    current_ = rows_.empty() ? -1 : std::clamp(current_, 0, recordCount() - 1);
    bof_ = eof_ = rows_.empty();
    notify(DataEvent::ContentChanged);
    notify(DataEvent::Scrolled);
}

Value ClientDataSet::rowValue(int row, int fieldIndex) const {
    if (row < 0 || row >= recordCount() || fieldIndex < 0 ||
        fieldIndex >= static_cast<int>(fields_.size()))
        return {};
    if (editing() && row == current_) return buffer_[fieldIndex];
    return rows_[row].values[fieldIndex];
}

std::vector<Value> ClientDataSet::currentValues() const {
    if (current_ < 0) return emptyValues();
    return editing() ? buffer_ : rows_[current_].values;
}

Value ClientDataSet::fieldValue(int fieldIndex) const {
    return rowValue(viewRow_ >= 0 ? viewRow_ : current_, fieldIndex);
}

std::string ClientDataSet::displayTextAt(int row, const Field& field) const {
    RowView view(*this, row);
    return field.displayText();
}

void ClientDataSet::setFieldValue(Field& field, const Value& v) {
    if (&field.dataSet() != this) throw DataError("Campo de outro conjunto de dados.");
    if (!editing())
        throw DataError("O conjunto de dados '" + name_ +
                        "' não está em edição: não é possível alterar o campo '" +
                        field.displayLabel() + "'.");
    Value stored = field.coerce(v);  // throws before anything changes
    buffer_[field.index()] = std::move(stored);
    modified_ = true;
    if (field.onChange) field.onChange(field);
    notify(DataEvent::RecordChanged, &field);
}

void ClientDataSet::attach(DataSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end())
        sources_.push_back(source);
}

void ClientDataSet::detach(DataSource* source) { std::erase(sources_, source); }

}  // namespace pedweb::data
