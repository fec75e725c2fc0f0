#pragma once
// A data-aware control's link to a data source and, optionally, one field
// of its data set. It forwards the data source's events to the control and
// unregisters itself when it goes. The data source must outlive the link.
#include <functional>
#include <string>

#include "data/DataSource.h"

namespace pedweb::ui {

class FieldLink : public data::DataLink {
  public:
    using Listener = std::function<void(data::DataEvent ev, data::Field* field)>;

    explicit FieldLink(Listener listener) : listener_(std::move(listener)) {}
    ~FieldLink() override;
    FieldLink(const FieldLink&) = delete;
    FieldLink& operator=(const FieldLink&) = delete;

    data::DataSource* dataSource() const { return source_; }
    void setDataSource(data::DataSource* source);
    const std::string& fieldName() const { return fieldName_; }
    void setFieldName(std::string name);

    data::ClientDataSet* dataSet() const { return source_ ? source_->dataSet() : nullptr; }
    bool active() const { return dataSet() && dataSet()->active(); }
    // The field of the current data set, or nullptr (no source, no such field).
    data::Field* field() const;
    // The data set can take a change of the field: active, the field exists
    // and is not read-only.
    bool canModify() const;
    // Puts a browsing data set into edit (auto edit); true when it is editing.
    bool edit();

    void dataEvent(data::DataEvent ev, data::Field* field) override;

  private:
    Listener listener_;
    data::DataSource* source_ = nullptr;
    std::string fieldName_;
};

}  // namespace pedweb::ui
