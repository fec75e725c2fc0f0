#pragma once
// An in-memory table with typed fields, a current record, edit states with
// their events, and a change log that becomes the delta the server applies.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "DataPacket.h"
#include "Field.h"
#include "PackedRow.h"
#include "protocol/Columns.h"

namespace pedweb::data {

class DataSource;

enum class DataSetState { Inactive, Browse, Edit, Insert };
std::string_view stateName(DataSetState s);  // "inactive", "browse", "edit", "insert"

// What a data source passes on to the controls bound to it.
enum class DataEvent {
    ActiveChanged,  // opened, closed or loaded
    StateChanged,   // browse/edit/insert changed
    Scrolled,       // the current record moved
    RecordChanged,  // a field of the current record changed (field given)
    ContentChanged, // rows inserted, deleted, restored
    UpdateData,     // controls must write their pending editor text now
};

// Which columns of a reply's layout a data set takes: all of them, only
// some, or all but some (a validation copy holds only what its check reads).
struct ColumnPick {
    std::vector<std::string_view> only = {};
    std::vector<std::string_view> except = {};
};

class ClientDataSet {
public:
    using Handler = std::function<void(ClientDataSet&)>;

    explicit ClientDataSet(std::string name = {});
    // A data set whose fields are a reply's columns (see addFields).
    ClientDataSet(std::string name, protocol::Layout layout, const ColumnPick& pick = {});
    ~ClientDataSet();
    ClientDataSet(const ClientDataSet&) = delete;
    ClientDataSet& operator=(const ClientDataSet&) = delete;

    const std::string& name() const { return name_; }

    // Persistent fields; defined while the data set is inactive.
    Field& addField(FieldDef def);
    // The fields of a reply's columns, in the layout's order, with the name,
    // type and size the layout gives, for the columns picked. A picked name
    // the layout does not hold is a DataError. The data set then belongs to
    // that layout, which the reads check, and takes no other field.
    void addFields(protocol::Layout layout, const ColumnPick& pick = {});
    // How the fields show, as the screen describes them; a look naming a
    // field the data set does not hold, or one field twice, is a DataError.
    void setLooks(std::initializer_list<FieldLook> looks);
    // The layout the fields were made from; empty for fields made one by one.
    protocol::Layout layout() const { return layout_; }
    const std::vector<std::unique_ptr<Field>>& fields() const { return fields_; }
    Field* findField(std::string_view name) const;  // letter case ignored
    Field& fieldByName(std::string_view name) const;  // DataError when missing
    std::vector<PacketColumn> packetColumns() const;

    // Opening and loading.
    void createDataSet();                    // opens empty
    // Replaces the content and empties the log. Packet columns map to the
    // fields by name, letter case ignored; a column named twice is a
    // DataError. A column without a field is left out, as the wire protocol
    // wants (a newer server may send more), and listed in unplacedColumns().
    void loadPacket(const DataPacket& packet);
    // The columns of the last loaded packet that no field took.
    const std::vector<std::string>& unplacedColumns() const { return unplaced_; }
    // The same; packed rows that already fit the fields are taken over.
    void loadPacket(DataPacket&& packet);
    void close();
    bool active() const { return state_ != DataSetState::Inactive; }
    DataSetState state() const { return state_; }
    bool editing() const { return state_ == DataSetState::Edit || state_ == DataSetState::Insert; }

    // Navigation. recNo is 0-based, -1 with no current record.
    int recordCount() const { return static_cast<int>(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    // No record but, at most, the first one being inserted: the list a
    // display of "no rows" is about.
    bool holdsNoRecord() const {
        return rows_.empty() || (state_ == DataSetState::Insert && rows_.size() == 1);
    }
    int recNo() const { return current_; }
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int index);
    // Finds the first row whose field equals value (as text); makes it current.
    bool locate(std::string_view field, const std::string& value, bool caseInsensitive = false);

    // Editing. A pending edit is posted (or an untouched one cancelled)
    // before the current record moves.
    void insert();  // new row before the current one
    void append();  // new row at the end
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    void checkBrowseMode();  // posts or cancels a pending edit
    bool modified() const { return modified_; }

    // Change log.
    int changeCount() const;
    Delta delta() const;
    bool logChanges() const { return logChanges_; }
    void setLogChanges(bool on) { logChanges_ = on; }
    void mergeChangeLog();
    void cancelUpdates();
    // Takes the first row of a packet as the stored values of the current
    // record, for the fields the packet names (letter case ignored): how a
    // saved row shows what the server stamped and derived on it. No change
    // is logged; nothing happens while editing, without a current record, or
    // when the record has a change not yet applied. A DataError when a value
    // does not fit its field leaves the record as it was.
    void refreshCurrentRow(const DataPacket& packet);

    // Values of any row, for grids and dialogs (the current row while
    // editing shows the edit buffer).
    Value rowValue(int row, int fieldIndex) const;
    std::vector<Value> currentValues() const;

    // Makes the fields read another row for a scope, without moving the
    // current record or raising events: how a grid draws each row's text.
    class RowView {
    public:
        RowView(const ClientDataSet& ds, int row) : ds_(ds), saved_(ds.viewRow_) { ds.viewRow_ = row; }
        ~RowView() { ds_.viewRow_ = saved_; }
        RowView(const RowView&) = delete;
        RowView& operator=(const RowView&) = delete;

    private:
        const ClientDataSet& ds_;
        int saved_;
    };
    std::string displayTextAt(int row, const Field& field) const;

    // Events, as the screens bind them.
    Handler beforeOpen, afterOpen, beforeClose, afterClose;
    Handler beforeScroll, afterScroll;
    Handler beforeInsert, afterInsert, beforeEdit, afterEdit;
    Handler beforePost, afterPost, beforeCancel, afterCancel;
    Handler beforeDelete, afterDelete;

    // Used by Field and DataSource.
    Value fieldValue(int fieldIndex) const;
    Value oldFieldValue(int fieldIndex) const;
    void setFieldValue(Field& field, const Value& v);
    void attach(DataSource* source);
    void detach(DataSource* source);

private:
    // Rows are kept packed; a row with a pending change points at its entry
    // in pending_ (1-based; 0 when it has none).
    struct Row {
        PackedRow values;
        std::uint32_t pending = 0;
    };
    struct Pending {
        bool inserted = false;
        std::uint64_t changeSeq = 0;  // order of the first pending change
        PackedRow original;           // as last loaded or merged (updates only)
    };
    struct DeletedRow {
        PackedRow original;
        std::uint64_t changeSeq = 0;
        std::size_t position = 0;  // where it stood, to restore it on cancel
    };

    void load(const DataPacket& packet, std::vector<PackedRow>* takeable);
    std::vector<Row> rowsFromPacked(const DataPacket& packet, const std::vector<int>& source,
                                    std::vector<PackedRow>* takeable) const;
    void requireActive() const;
    void notify(DataEvent ev, Field* field = nullptr);
    void setState(DataSetState s);
    void fire(const Handler& h) { if (h) h(*this); }
    void scrollTo(int index);
    void startInsert(bool atEnd);
    void resetContent();
    std::vector<Value> emptyValues() const;

    std::string name_;
    protocol::Layout layout_;
    std::vector<std::string> unplaced_;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<Row> rows_;
    std::vector<Pending> pending_;
    std::vector<DeletedRow> deleted_;
    std::vector<Value> buffer_;   // edit buffer of the current record
    DataSetState state_ = DataSetState::Inactive;
    int current_ = -1;
    bool bof_ = true, eof_ = true;
    bool modified_ = false;
    bool logChanges_ = true;
    std::uint64_t nextSeq_ = 1;
    int insertedAt_ = -1;  // row index of the row being inserted
    std::vector<DataSource*> sources_;
    mutable int viewRow_ = -1;  // row read through RowView, -1 for the current one
};

}  // namespace pedweb::data
