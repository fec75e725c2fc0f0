/*
 * Keeps each row packed and unpacks only the current one into an edit buffer, which post packs
 * back into its row. Fields are defined first, then createDataSet or loadPacket opens the set;
 * navigation and editing throw while it is inactive. Moving or inserting first settles a pending
 * edit through checkBrowseMode. Posted changes are logged by row: a row points into pending_,
 * which holds its original values, while deleted rows go to deleted_. delta() merges both by
 * sequence number, cancelUpdates() undoes them and mergeChangeLog() makes the current values the
 * new baseline. Data sources hear of it through notify, bound handlers through fire.
 */
#include "ClientDataSet.h"

#include <algorithm>

#include "DataSource.h"
#include "Errors.h"
#include "Text.h"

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

ClientDataSet::ClientDataSet(std::string name) : name_(std::move(name)) {}

ClientDataSet::ClientDataSet(std::string name, protocol::Layout layout, const ColumnPick& pick)
    : name_(std::move(name)) {
    // Runs the same checks as a later call to addFields, so a picked name the layout lacks makes
    // the constructor throw.
    addFields(layout, pick);
}

ClientDataSet::~ClientDataSet() {
    for (DataSource* s : sources_) s->setDataSet(nullptr);
}

Field& ClientDataSet::addField(FieldDef def) {
    if (active())
        throw DataError("Não é possível definir campos no conjunto de dados '" + name_ +
                        "' aberto.");
    if (findField(def.name))
        throw DataError("O campo '" + def.name + "' já existe em '" + name_ + "'.");
    // addFields passes this check for its own columns because it sets layout_ only after the last
    // one is added.
    if (!layout_.empty())
        throw DataError("Os campos de '" + name_ + "' são os da resposta que ele recebe.");
    // The field's index is its position in fields_, and buffer_, the packed rows and the column
    // maps all rely on that. Fields sit behind unique_ptr, so a returned reference stays valid
    // while the vector grows.
    fields_.push_back(std::make_unique<Field>(*this, std::move(def), static_cast<int>(fields_.size())));
    return *fields_.back();
}

void ClientDataSet::addFields(protocol::Layout layout, const ColumnPick& pick) {
    if (!fields_.empty())
        throw DataError("O conjunto de dados '" + name_ + "' já tem campos.");
    // Both lists are checked before any field is added, so an unknown name leaves the set without
    // fields.
    for (const auto* names : {&pick.only, &pick.except})
        for (std::string_view name : *names)
            if (!protocol::hasColumn(layout, name))
                throw DataError("A resposta de '" + name_ + "' não tem a coluna '" +
                                std::string(name) + "'.");
    auto named = [](const std::vector<std::string_view>& names, std::string_view name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    for (const protocol::Column& column : layout) {
        // An empty `only` means every column, and `except` is applied after it. With columns A, B,
        // C, only {A, B} and except {B} leave just A.
        if (!pick.only.empty() && !named(pick.only, column.name)) continue;
        if (named(pick.except, column.name)) continue;
        addField({.name = std::string(column.name), .type = column.type, .size = column.size});
    }
    layout_ = layout;
}

void ClientDataSet::setLooks(std::initializer_list<FieldLook> looks) {
    std::vector<const Field*> seen;
    for (const FieldLook& look : looks) {
        Field* field = nullptr;
        // Matches the name exactly, letter case included, unlike findField.
        for (const auto& f : fields_)
            if (f->name() == look.column) field = f.get();
        if (!field)
            throw DataError("O conjunto de dados '" + name_ + "' não tem o campo '" +
                            std::string(look.column) + "'.");
        // Compares the fields found so far by address. The look is applied only after this check,
        // so the first description of a field is not overwritten by a second.
        if (std::find(seen.begin(), seen.end(), field) != seen.end())
            throw DataError("O campo '" + field->name() + "' de '" + name_ +
                            "' foi descrito duas vezes.");
        seen.push_back(field);
        field->setDisplayLabel(std::string(look.label));
        field->setVisible(look.visible);
        field->setReadOnly(look.readOnly);
        field->setEditMask(std::string(look.editMask));
        field->setDisplayFormat(std::string(look.displayFormat));
        field->setRange(look.minValue, look.maxValue);
    }
}

// Linear search; addField refuses names that differ only in letter case, so at most one field can
// match.
Field* ClientDataSet::findField(std::string_view name) const {
    for (const auto& f : fields_)
        if (equalsNoCase(f->name(), name)) return f.get();
    return nullptr;
}

Field& ClientDataSet::fieldByName(std::string_view name) const {
    if (Field* f = findField(name)) return *f;
    throw DataError("Campo '" + std::string(name) + "' não encontrado em '" + name_ + "'.");
}

std::vector<PacketColumn> ClientDataSet::packetColumns() const {
    std::vector<PacketColumn> columns;
    columns.reserve(fields_.size());
    for (const auto& f : fields_) columns.push_back({f->name(), f->type(), f->size()});
    return columns;
}

std::vector<Value> ClientDataSet::emptyValues() const { return std::vector<Value>(fields_.size()); }

void ClientDataSet::notify(DataEvent ev, Field* field) {
    // The copy keeps the loop valid while sources_ changes, and the lookup before each call skips
    // a source that an earlier handler detached, whose pointer may no longer be usable.
    auto sources = sources_;  // handlers may attach or detach sources
    for (DataSource* s : sources)
        if (std::find(sources_.begin(), sources_.end(), s) != sources_.end()) s->dataEvent(ev, field);
}

// Raises StateChanged only on a real change. Code that must announce the state regardless, such as
// a reload from Browse to Browse, sets state_ itself and calls notify.
void ClientDataSet::setState(DataSetState s) {
    if (state_ == s) return;
    state_ = s;
    notify(DataEvent::StateChanged);
}

void ClientDataSet::requireActive() const {
    if (!active()) throw DataError("O conjunto de dados '" + name_ + "' não está aberto.");
}

// Drops rows, log and edit buffer together, since row.pending indexes pending_ and current_
// indexes rows_. It raises no event and leaves state_ and the fields alone; the callers set the
// state and notify afterwards. nextSeq_ keeps counting.
void ClientDataSet::resetContent() {
    rows_.clear();
    pending_.clear();
    deleted_.clear();
    buffer_.clear();
    current_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    insertedAt_ = -1;
}

void ClientDataSet::createDataSet() {
    // Runs before anything is cleared, so a handler that throws here leaves the old content in
    // place.
    fire(beforeOpen);
    resetContent();
    state_ = DataSetState::Browse;
    notify(DataEvent::ActiveChanged);
    notify(DataEvent::StateChanged);
    fire(afterOpen);
    fire(afterScroll);
}

namespace {

// `row` counts from 0 and the message from 1: row 0 is reported as "(1)".
std::string rowWidthError(const std::string& name, std::size_t row) {
    return "O pacote de dados de '" + name + "' tem uma linha (" + std::to_string(row + 1) +
           ") com número de colunas diferente dos campos.";
}

// Whether a packed cell can be kept as it is in `field` (as Field::fits).
bool cellFits(const Field& field, const PackedCell& cell) {
    switch (cell.kind) {
        case PackedCell::Kind::Null: return true;
        case PackedCell::Kind::Text:
            // The byte length is tried first because UTF-8 never has fewer bytes than characters.
            // With size 5, "casa" (4 bytes) passes at once, while "ações" takes 7 bytes and needs
            // the count, which gives 5 and fits.
            return field.type() == FieldType::Text &&
                   (field.size() <= 0 || cell.text.size() <= static_cast<std::size_t>(field.size()) ||
                    utf8Length(cell.text) <= static_cast<std::size_t>(field.size()));
        case PackedCell::Kind::Float:
            // A number for a field of another type does not fit as it stands, so rowsFromPacked
            // sends it through coerce.
            return field.type() == FieldType::Float && field.fits(Value(cell.number), Field::Range::Unchecked);
        case PackedCell::Kind::Stamp: return field.type() == FieldType::DateTime;
    }
    return false;
}

}  // namespace

// Builds rows from packed ones. `source` gives the packet column of each field, or -1 for none.
// With fields A, B, C and packet columns C, A it is {1, -1, 0}, so a row (9, "x") becomes ("x",
// null, 9). When `takeable` is given it must be the packet's own packedRows, as rows are moved out
// of it by the same index.
std::vector<ClientDataSet::Row> ClientDataSet::rowsFromPacked(
    const DataPacket& packet, const std::vector<int>& source,
    std::vector<PackedRow>* takeable) const {
    // A row can be kept whole only if the packet has as many columns as there are fields and
    // column i feeds field i; an extra or reordered column forces repacking.
    bool sameLayout = packet.fields.size() == fields_.size();
    for (std::size_t i = 0; i < source.size() && sameLayout; ++i)
        sameLayout = source[i] == static_cast<int>(i);
    std::vector<Row> rows;
    rows.reserve(packet.packedRows.size());
    std::vector<PackedCell> cells;
    RowPacker packer;
    for (std::size_t r = 0; r < packet.packedRows.size(); ++r) {
        const PackedRow& packed = packet.packedRows[r];
        // The width is checked before any cell is read, since source[i] indexes cells up to the
        // packet's column count.
        if (!splitPackedRow(packed, cells) || cells.size() != packet.fields.size())
            throw DataError(rowWidthError(name_, r));
        bool fits = true;
        // A field without a column counts as fitting because it will be stored as null.
        for (std::size_t i = 0; i < fields_.size() && fits; ++i)
            fits = source[i] < 0 || cellFits(*fields_[i], cells[source[i]]);
        if (fits && sameLayout) {
            // The common case: the row is already what the data set holds.
            rows.push_back({takeable ? std::move((*takeable)[r]) : packed});
            continue;
        }
        // Repacks field by field in field order: null where the packet has no column, the encoded
        // cell copied where it fits, and a converted value otherwise. A failed conversion throws
        // before the data set has changed.
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (source[i] < 0) {
                packer.null();
            } else if (const PackedCell& cell = cells[source[i]]; cellFits(*fields_[i], cell)) {
                packer.encoded(cell.encoded);
            } else {
                packer.value(fields_[i]->coerce(cell.value(), Field::Range::Unchecked));
            }
        }
        rows.push_back({packer.take()});
    }
    return rows;
}

void ClientDataSet::loadPacket(const DataPacket& packet) {
    load(packet, nullptr);
}

void ClientDataSet::loadPacket(DataPacket&& packet) {
    // Hands over the packet's own rows, so the caller should not read packedRows afterwards.
    load(packet, &packet.packedRows);
}

// Shared by both loadPacket forms; a null `takeable` means packed rows are copied. An edit in
// progress and the change log are discarded, not posted.
void ClientDataSet::load(const DataPacket& packet, std::vector<PackedRow>* takeable) {
    // Map the packet's columns to our fields by name; build every row before
    // touching the content, so a bad packet leaves the data set as it was.
    std::vector<int> source(fields_.size(), -1);  // packet column of each field
    std::vector<std::string> unplaced;
    for (std::size_t c = 0; c < packet.fields.size(); ++c) {
        const std::string& column = packet.fields[c].name;
        Field* f = findField(column);
        if (!f) {
            unplaced.push_back(column);
            continue;
        }
        // Two columns that differ only in letter case also meet here, because findField ignores
        // case.
        if (source[f->index()] >= 0)
            throw DataError("O pacote de dados de '" + name_ + "' traz a coluna '" + column +
                            "' mais de uma vez; não há como saber qual vai para o campo '" +
                            f->name() + "'.");
        source[f->index()] = static_cast<int>(c);
    }
    std::vector<Row> rows;
    // A packet carries its rows in one form only, so empty `rows` means the packed ones count. If
    // both are empty the result is an open data set without records.
    if (packet.rows.empty()) rows = rowsFromPacked(packet, source, takeable);
    rows.reserve(packet.rows.size());
    // Sized once and never grown, so the pointers kept in `values` stay valid until packRow has
    // read them. Both vectors are reused for each row.
    std::vector<Value> converted(fields_.size());  // values that needed converting
    std::vector<const Value*> values(fields_.size());
    for (std::size_t r = 0; r < packet.rows.size(); ++r) {
        const auto& src = packet.rows[r];
        if (src.size() != packet.fields.size()) throw DataError(rowWidthError(name_, r));
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (source[i] < 0) {
                values[i] = nullptr;
                continue;
            }
            const Value& v = src[source[i]];
            // Nulls skip the fit test. Values that fit are pointed to in the packet rather than
            // copied.
            if (data::isNull(v) || fields_[i]->fits(v, Field::Range::Unchecked)) {
                values[i] = &v;
            } else {
                converted[i] = fields_[i]->coerce(v, Field::Range::Unchecked);
                values[i] = &converted[i];
            }
        }
        rows.push_back({packRow(values)});
    }
    // From here on the content changes; every check that can reject the packet has already run.
    fire(beforeOpen);
    resetContent();
    rows_ = std::move(rows);
    unplaced_ = std::move(unplaced);
    // Set directly, so that ActiveChanged goes out before StateChanged and both go out even when
    // the set was already browsing.
    state_ = DataSetState::Browse;
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    // With one row or more eof stays false, even if the first row is also the last; next() raises
    // it.
    eof_ = rows_.empty();
    notify(DataEvent::ActiveChanged);
    notify(DataEvent::StateChanged);
    fire(afterOpen);
    fire(afterScroll);
}

// The fields stay defined, so the set can be opened again. Rows, log and any edit in progress are
// dropped without posting.
void ClientDataSet::close() {
    if (!active()) return;
    fire(beforeClose);
    resetContent();
    state_ = DataSetState::Inactive;
    notify(DataEvent::ActiveChanged);
    notify(DataEvent::StateChanged);
    fire(afterClose);
}

// The common path for moving the current record. An index out of range is clamped: with 5 rows, 7
// goes to row 4.
void ClientDataSet::scrollTo(int index) {
    requireActive();
    // Settling the edit may remove an unposted row, so the emptiness test and the clamp must come
    // after it. With no rows the clamp's upper bound would be -1, below its lower bound.
    checkBrowseMode();
    if (rows_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    index = std::clamp(index, 0, recordCount() - 1);
    // Cleared even when the record does not change; first() and last() therefore set their flag
    // after this returns.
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
    // eof is raised by trying to go past the last row, not by reaching it. With 3 rows, two calls
    // go from row 0 to row 2 and the third sets eof, so a loop that runs until eof also visits the
    // last row.
    if (current_ >= recordCount() - 1) {
        checkBrowseMode();
        eof_ = true;
        return;
    }
    scrollTo(current_ + 1);
}

void ClientDataSet::prior() {
    requireActive();
    // Covers both the first row and having no current record (-1).
    if (current_ <= 0) {
        checkBrowseMode();
        bof_ = true;
        return;
    }
    scrollTo(current_ - 1);
}

void ClientDataSet::moveTo(int index) {
    requireActive();
    // Throws where scrollTo would clamp. The check comes before a pending edit is settled, so a
    // bad index leaves that edit open.
    if (index < 0 || index >= recordCount())
        throw DataError("Registro " + std::to_string(index + 1) + " inexistente em '" + name_ + "'.");
    scrollTo(index);
}

// Scans from the first row and compares the text form of each value. A miss returns false with the
// current record and any pending edit untouched.
bool ClientDataSet::locate(std::string_view field, const std::string& value, bool caseInsensitive) {
    requireActive();
    const Field& f = fieldByName(field);
    for (int r = 0; r < recordCount(); ++r) {
        std::string v = valueToString(unpackField(rows_[r].values, f.index()));
        if (caseInsensitive ? equalsNoCase(v, value) : v == value) {
            scrollTo(r);
            return true;
        }
    }
    return false;
}

void ClientDataSet::insert() { startInsert(false); }

void ClientDataSet::append() { startInsert(true); }

// Puts a placeholder row into rows_ at once, so counts and grids include it, while its values live
// in buffer_ until post. Cancelling takes the row out again.
void ClientDataSet::startInsert(bool atEnd) {
    requireActive();
    checkBrowseMode();
    fire(beforeInsert);
    // With current row 2 the new row takes index 2 and the old one moves to 3; with 5 rows append
    // gives 5; without a current record insert gives 0.
    int at = atEnd || current_ < 0 ? (atEnd ? recordCount() : 0) : current_;
    rows_.insert(rows_.begin() + at, Row{packRow(emptyValues())});
    insertedAt_ = current_ = at;
    bof_ = eof_ = false;
    buffer_ = emptyValues();
    // The new row starts untouched, so moving away before any field is set cancels it instead of
    // posting an empty record.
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
    // Edits go to this copy; the packed row keeps its old values, which lets cancel simply drop
    // the buffer and post compare the two.
    buffer_ = unpackRow(rows_[current_].values, fields_.size());
    modified_ = false;
    setState(DataSetState::Edit);
    fire(afterEdit);
}

void ClientDataSet::post() {
    requireActive();
    if (!editing()) return;
    notify(DataEvent::UpdateData);  // controls write their pending text first
    fire(beforePost);
    // Fetched only after the controls and beforePost have run, since both may still write to
    // buffer_.
    Row& row = rows_[current_];
    PackedRow packed = packRow(buffer_);
    if (state_ == DataSetState::Insert) {
        row.values = std::move(packed);
        if (logChanges_) {
            // The row's link is the log size after the push, so the first entry is 1 and 0 stays
            // free for "no change". An inserted row has no original to keep.
            pending_.push_back({true, nextSeq_++, {}});
            row.pending = static_cast<std::uint32_t>(pending_.size());
        }
        insertedAt_ = -1;
    } else if (packed != row.values) {
        // Only the first change to a row is logged. Later edits keep that entry, so its original
        // and its place in the order stay those of the first one.
        if (logChanges_ && row.pending == 0) {
            pending_.push_back({false, nextSeq_++, std::move(row.values)});
            row.pending = static_cast<std::uint32_t>(pending_.size());
        }
        row.values = std::move(packed);
        // A value taken from 10 to 12 and back to 10 leaves nothing to send. The entry itself
        // stays in pending_ unused, because erasing it would shift the positions other rows point
        // to.
        if (row.pending && !pending_[row.pending - 1].inserted &&
            row.values == pending_[row.pending - 1].original)
            row.pending = 0;  // edited back to what was loaded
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
        // Cancelling a row appended at 5 leaves 5 rows and moves to 4; cancelling one inserted at
        // 2 stays at 2, on the row it had pushed down. With no rows left this gives -1.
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
    // Must come before modified_ is read: text still pending in a control sets the flag only when
    // written, and without this step it would be cancelled as an untouched edit.
    notify(DataEvent::UpdateData);
    if (modified_) post();
    else cancel();
}

void ClientDataSet::deleteRecord() {
    requireActive();
    // An unposted row was never logged, so removing it is a plain cancel; beforeDelete and
    // afterDelete do not run.
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (rows_.empty())
        throw DataError("Não há registro para excluir em '" + name_ + "'.");
    fire(beforeDelete);
    Row& row = rows_[current_];
    const Pending* change = row.pending ? &pending_[row.pending - 1] : nullptr;
    // A row inserted since the last load or merge and then deleted leaves no trace in the delta.
    // Its pending_ entry stays behind with no row pointing to it.
    if (logChanges_ && !(change && change->inserted)) {
        DeletedRow gone;
        // For a row already changed, the logged values are those before the first change, not the
        // latest ones.
        gone.original = change ? change->original : row.values;
        gone.changeSeq = nextSeq_++;
        gone.position = static_cast<std::size_t>(current_);
        deleted_.push_back(std::move(gone));
    }
    rows_.erase(rows_.begin() + current_);
    if (current_ >= recordCount()) current_ = recordCount() - 1;
    bof_ = eof_ = rows_.empty();
    buffer_.clear();
    modified_ = false;
    // Deleting also ends an edit of this row and drops its buffer. StateChanged goes out even if
    // the set was already browsing.
    state_ = DataSetState::Browse;
    notify(DataEvent::StateChanged);
    notify(DataEvent::ContentChanged);
    fire(afterDelete);
    notify(DataEvent::Scrolled);
    fire(afterScroll);
}

// Counts rows, not pending_ entries, as that list keeps entries no row uses any more. A row edited
// twice counts once.
int ClientDataSet::changeCount() const {
    int n = static_cast<int>(deleted_.size());
    for (const Row& r : rows_)
        if (r.pending) ++n;
    return n;
}

// Reads only posted values: an edit in progress is left out, and a row still being inserted has no
// log entry yet.
Delta ClientDataSet::delta() const {
    Delta d;
    d.fields = packetColumns();
    auto named = [this](const PackedRow& packed) {
        std::vector<Value> values = unpackRow(packed, fields_.size());
        NamedValues out;
        out.reserve(fields_.size());
        for (const auto& f : fields_) out.emplace_back(f->name(), values[f->index()]);
        return out;
    };
    std::vector<std::pair<std::uint64_t, DeltaChange>> changes;
    for (const Row& r : rows_) {
        if (!r.pending) continue;
        const Pending& p = pending_[r.pending - 1];
        if (p.inserted) {
            // Uses the row's present values, so edits posted after the insert are part of it and
            // do not become a separate update.
            changes.push_back({p.changeSeq, {ChangeOp::Insert, {}, named(r.values)}});
            continue;
        }
        DeltaChange c{ChangeOp::Update, named(p.original), {}};
        std::vector<Value> now = unpackRow(r.values, fields_.size());
        // oldValues was built in field order, so entry i belongs to field i. Changing (7, "A", 10)
        // to (7, "B", 10) gives three old values and one new one, "B".
        for (std::size_t i = 0; i < now.size(); ++i)
            if (now[i] != c.oldValues[i].second) c.newValues.emplace_back(fields_[i]->name(), now[i]);
        changes.push_back({p.changeSeq, std::move(c)});
    }
    for (const DeletedRow& g : deleted_)
        changes.push_back({g.changeSeq, {ChangeOp::Delete, named(g.original), {}}});
    // Rows are gathered in table order and deletions after them. If row 4 was edited (1), row 0
    // deleted (2) and a row added (3), they were collected as 1, 3, 2 and are put back in order
    // here.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& c : changes) d.changes.push_back(std::move(c.second));
    return d;
}

void ClientDataSet::mergeChangeLog() {
    // The links must be zeroed along with the lists, or they would point into an empty pending_.
    // No event is raised, as the values do not change.
    for (Row& r : rows_) r.pending = 0;
    pending_.clear();
    deleted_.clear();
}

void ClientDataSet::refreshCurrentRow(const DataPacket& packet) {
    requireActive();
    if (editing() || current_ < 0 || packetRowCount(packet) == 0) return;
    Row& row = rows_[static_cast<std::size_t>(current_)];
    if (row.pending) return;  // a change of the user's own, not applied yet
    const std::vector<Value> src = packetRow(packet, 0);
    if (src.size() != packet.fields.size()) throw DataError(rowWidthError(name_, 0));
    // Starts from the stored values, so fields the packet does not name keep theirs.
    std::vector<Value> values = unpackRow(row.values, fields_.size());
    for (std::size_t c = 0; c < packet.fields.size(); ++c) {
        Field* f = findField(packet.fields[c].name);
        if (!f) continue;
        const Value& v = src[c];
        values[f->index()] =
            data::isNull(v) || f->fits(v, Field::Range::Unchecked) ? v
                                                                   : f->coerce(v, Field::Range::Unchecked);
    }
    // Assigned only once every value is converted; an exception in the loop leaves the row whole.
    row.values = packRow(values);
    notify(DataEvent::ContentChanged);
}

void ClientDataSet::cancelUpdates() {
    if (!active()) return;
    // Drops the open edit instead of posting it, and removes an unposted row before the rows are
    // walked.
    if (editing()) cancel();
    std::vector<Row> kept;
    kept.reserve(rows_.size() + deleted_.size());
    for (Row& r : rows_) {
        if (r.pending) {
            Pending& p = pending_[r.pending - 1];
            if (p.inserted) continue;
            r.values = std::move(p.original);
            r.pending = 0;
        }
        kept.push_back(std::move(r));
    }
    // Deleted rows go back where they stood, latest deletion undone first.
    for (auto it = deleted_.rbegin(); it != deleted_.rend(); ++it) {
        // Inserted rows were dropped above, so the list may now be shorter than the recorded
        // position; the row then goes to the end.
        std::size_t at = std::min(it->position, kept.size());
        kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(at), Row{std::move(it->original)});
    }
    rows_ = std::move(kept);
    pending_.clear();
    deleted_.clear();
    // Keeps the row number, not the record: the same index may now show another row.
    current_ = rows_.empty() ? -1 : std::clamp(current_, 0, recordCount() - 1);
    bof_ = eof_ = rows_.empty();
    notify(DataEvent::ContentChanged);
    notify(DataEvent::Scrolled);
}

// An index out of range gives an empty Value instead of an exception, so reading without a current
// record works too.
Value ClientDataSet::rowValue(int row, int fieldIndex) const {
    if (row < 0 || row >= recordCount() || fieldIndex < 0 ||
        fieldIndex >= static_cast<int>(fields_.size()))
        return {};
    if (editing() && row == current_) return buffer_[fieldIndex];
    return unpackField(rows_[row].values, static_cast<std::size_t>(fieldIndex));
}

std::vector<Value> ClientDataSet::currentValues() const {
    if (current_ < 0) return emptyValues();
    return editing() ? buffer_ : unpackRow(rows_[current_].values, fields_.size());
}

Value ClientDataSet::fieldValue(int fieldIndex) const {
    // A RowView sets viewRow_ for its scope; at -1 the current record is read.
    return rowValue(viewRow_ >= 0 ? viewRow_ : current_, fieldIndex);
}

// The value as last loaded or merged, not the one before the present edit: loaded as 10, posted as
// 12 and now being edited to 15, it gives 10. Inserted rows have no old value.
Value ClientDataSet::oldFieldValue(int fieldIndex) const {
    if (current_ < 0 || current_ >= recordCount() || state_ == DataSetState::Insert ||
        fieldIndex < 0 || fieldIndex >= static_cast<int>(fields_.size()))
        return {};
    const Row& row = rows_[current_];
    const auto index = static_cast<std::size_t>(fieldIndex);
    if (row.pending == 0) return unpackField(row.values, index);
    const Pending& change = pending_[row.pending - 1];
    return change.inserted ? Value{} : unpackField(change.original, index);
}

std::string ClientDataSet::displayTextAt(int row, const Field& field) const {
    // Must stay alive until the text is built; its destructor then restores the row viewed before,
    // so views can nest.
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
    // Set even if the value is the same as before; post compares the packed rows and logs nothing
    // when they match.
    modified_ = true;
    // Runs after the buffer is written, so the handler reads the new value and may set other
    // fields; the sources are told last.
    if (field.onChange) field.onChange(field);
    notify(DataEvent::RecordChanged, &field);
}

// Attaching twice has no effect, so a source gets each event once. The pointer is not owned.
void ClientDataSet::attach(DataSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end())
        sources_.push_back(source);
}

void ClientDataSet::detach(DataSource* source) { std::erase(sources_, source); }

}  // namespace pedweb::data
