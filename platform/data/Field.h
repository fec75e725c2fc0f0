#pragma once
// A persistent field of a client data set: its definition, its display
// settings and its events. Reading and writing go to the data set's current
// record.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Value.h"

namespace pedweb::data {

class ClientDataSet;

struct FieldDef {
    std::string name;
    FieldType type = FieldType::Text;
    int size = 0;  // text fields: maximum number of characters
    std::string label;
    bool visible = true;
    bool readOnly = false;
    std::string editMask;
    std::string displayFormat;
    std::optional<double> minValue;
    std::optional<double> maxValue;
};

// How a screen shows a field whose name, type and size come from a reply's
// layout: its label, visibility, edit mask, display format and range.
struct FieldLook {
    std::string_view column;
    std::string_view label = {};
    bool visible = true;
    bool readOnly = false;
    std::string_view editMask = {};
    std::string_view displayFormat = {};
    std::optional<double> minValue = {};
    std::optional<double> maxValue = {};
};

class Field {
public:
    // text: what the field shows; displayText: false when the text is for editing.
    using GetTextHandler = std::function<void(Field&, std::string& text, bool displayText)>;
    using SetTextHandler = std::function<void(Field&, const std::string& text)>;
    using ChangeHandler = std::function<void(Field&)>;

    Field(ClientDataSet& owner, FieldDef def, int index);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    ClientDataSet& dataSet() const { return owner_; }
    const std::string& name() const { return def_.name; }
    FieldType type() const { return def_.type; }
    int size() const { return def_.size; }
    int index() const { return index_; }

    // The label shown in grids and dialogs: the display label, or the name.
    std::string displayLabel() const { return def_.label.empty() ? def_.name : def_.label; }
    void setDisplayLabel(std::string label) { def_.label = std::move(label); }
    bool visible() const { return def_.visible; }
    void setVisible(bool v) { def_.visible = v; }
    bool readOnly() const { return def_.readOnly; }
    void setReadOnly(bool v) { def_.readOnly = v; }
    const std::string& editMask() const { return def_.editMask; }
    void setEditMask(std::string mask) { def_.editMask = std::move(mask); }
    const std::string& displayFormat() const { return def_.displayFormat; }
    void setDisplayFormat(std::string f) { def_.displayFormat = std::move(f); }
    std::optional<double> minValue() const { return def_.minValue; }
    std::optional<double> maxValue() const { return def_.maxValue; }
    void setRange(std::optional<double> min, std::optional<double> max);
    const FieldDef& definition() const { return def_; }

    // Current record's value. Writing needs the data set to be editing or
    // inserting; a bad value raises a DataError and changes nothing.
    Value value() const;
    void setValue(const Value& v);
    bool isNull() const;
    void clear() { setValue(Value{}); }
    // The current record's value as last loaded or merged, whatever is
    // being edited: null for a row that has not been sent yet.
    Value oldValue() const;

    std::string asString() const;  // "" for null; floats in plain form
    void setAsString(const std::string& text);
    double asFloat() const;  // 0 for null
    void setAsFloat(double v);

    // The text a control shows: the get-text handler, else the display format.
    std::string displayText() const;
    // The text an editor starts with: the get-text handler (displayText
    // false), else the raw text.
    std::string editText() const;
    // Text typed by the user: the set-text handler, else setAsString.
    void setText(const std::string& text);

    GetTextHandler onGetText;
    SetTextHandler onSetText;
    ChangeHandler onChange;

    // Whether the range limits a value: a value set into the field is
    // checked; a stored value read into the data set is kept as it is (it
    // is the screen's checks at post that catch it).
    enum class Range { Checked, Unchecked };
    // Converts and checks a value for this field without storing it.
    Value coerce(const Value& v, Range range = Range::Checked) const;
    // True when the value already has this field's type and fits it, so it
    // can be stored as it is.
    bool fits(const Value& v, Range range = Range::Checked) const;

private:
    ClientDataSet& owner_;
    FieldDef def_;
    int index_;
};

}  // namespace pedweb::data
