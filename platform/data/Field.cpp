/*
 * Converts, checks and formats the values of one data set column, while the values themselves stay
 * with the owner. Reads fetch the current record's value from the owner by index, and writes hand
 * the field and the raw value back to it. Text from a user enters at setText and, unless a handler
 * takes it, passes through setAsString to setValue. The coerce method turns a value into the
 * field's type or throws a DataError, and fits tells when a value can be stored without that work.
 */
#include "Field.h"

#include "ClientDataSet.h"
#include "Errors.h"
#include "Text.h"
#include "TextFormat.h"

namespace pedweb::data {

Field::Field(ClientDataSet& owner, FieldDef def, int index)
    : owner_(owner), def_(std::move(def)), index_(index) {}

void Field::setRange(std::optional<double> min, std::optional<double> max) {
    def_.minValue = min;
    def_.maxValue = max;
}

Value Field::coerce(const Value& v, Range range) const {
    // Null is accepted for each field type and skips the size and range checks.
    if (data::isNull(v)) return v;
    auto invalid = [this](const std::string& text) {
        return DataError("'" + text + "' não é um valor válido para o campo '" + displayLabel() +
                         "'.");
    };
    switch (def_.type) {
        case FieldType::Text: {
            std::string s = valueToString(v);
            // The limit counts characters, not bytes: "ação" is 4 characters in 6 bytes and fits a
            // size of 4.
            if (def_.size > 0 && utf8Length(s) > static_cast<std::size_t>(def_.size))
                throw DataError("O texto '" + s + "' excede o tamanho de " +
                                std::to_string(def_.size) + " caracteres do campo '" +
                                displayLabel() + "'.");
            return s;
        }
        case FieldType::Float: {
            double d = 0;
            if (auto p = std::get_if<double>(&v)) {
                d = *p;
            } else if (auto s = std::get_if<std::string>(&v)) {
                auto parsed = parseFloat(*s);
                if (!parsed) throw invalid(*s);
                d = *parsed;
            } else {
                throw invalid(valueToString(v));
            }
            if (range == Range::Checked &&
                ((def_.minValue && d < *def_.minValue) || (def_.maxValue && d > *def_.maxValue))) {
                std::string range = formatPlainFloat(def_.minValue.value_or(d)) + " a " +
                                    formatPlainFloat(def_.maxValue.value_or(d));
                throw DataError("O valor " + formatPlainFloat(d) + " está fora do intervalo de " +
                                range + " do campo '" + displayLabel() + "'.");
            }
            return d;
        }
        case FieldType::DateTime: {
            if (std::holds_alternative<DateTime>(v)) return v;
            if (auto s = std::get_if<std::string>(&v)) {
                if (auto d = parseDateTime(*s)) return *d;
            }
            // Reached by text that does not parse and by a number, which is not converted to a
            // date.
            throw invalid(valueToString(v));
        }
    }
    return v;
}

bool Field::fits(const Value& v, Range range) const {
    switch (def_.type) {
        case FieldType::Text: {
            auto s = std::get_if<std::string>(&v);
            // A text has at least as many bytes as characters, so one whose byte count is within
            // the size passes without being counted.
            return s && (def_.size <= 0 || s->size() <= static_cast<std::size_t>(def_.size) ||
                         utf8Length(*s) <= static_cast<std::size_t>(def_.size));
        }
        case FieldType::Float: {
            auto d = std::get_if<double>(&v);
            return d && (range == Range::Unchecked || (!(def_.minValue && *d < *def_.minValue) &&
                                                       !(def_.maxValue && *d > *def_.maxValue)));
        }
        case FieldType::DateTime: return std::holds_alternative<DateTime>(v);
    }
    return false;
}

Value Field::value() const { return owner_.fieldValue(index_); }

void Field::setValue(const Value& v) { owner_.setFieldValue(*this, v); }

Value Field::oldValue() const { return owner_.oldFieldValue(index_); }

bool Field::isNull() const { return data::isNull(value()); }

std::string Field::asString() const {
    Value v = value();
    // The empty format bypasses displayFormat, so editors start from a form that parseDateTime
    // accepts.
    if (auto t = std::get_if<DateTime>(&v)) return formatDateTime(*t, {});
    return valueToString(v);
}

void Field::setAsString(const std::string& text) {
    // Emptying the editor of a number or date clears the field; passed on as text, "" would fail
    // to parse in coerce. A text field receives the empty string itself.
    if (text.empty() && def_.type != FieldType::Text) {
        setValue(Value{});
        return;
    }
    setValue(text);
}

double Field::asFloat() const {
    Value v = value();
    if (auto d = std::get_if<double>(&v)) return *d;
    if (auto s = std::get_if<std::string>(&v)) return parseFloat(*s).value_or(0.0);
    return 0.0;
}

void Field::setAsFloat(double v) { setValue(v); }

std::string Field::displayText() const {
    std::string text;
    Value v = value();
    if (auto d = std::get_if<double>(&v)) text = formatFloat(*d, def_.displayFormat);
    else if (auto t = std::get_if<DateTime>(&v)) text = formatDateTime(*t, def_.displayFormat);
    else text = valueToString(v);
    // The handler receives the formatted text and may replace it. It takes a non-const Field,
    // hence the cast in a const method.
    if (onGetText) onGetText(const_cast<Field&>(*this), text, true);
    return text;
}

std::string Field::editText() const {
    std::string text = asString();
    if (onGetText) onGetText(const_cast<Field&>(*this), text, false);
    return text;
}

void Field::setText(const std::string& text) {
    // With a handler set, nothing is stored here; the handler itself has to set the value.
    if (onSetText) onSetText(*this, text);
    else setAsString(text);
}

}  // namespace pedweb::data
