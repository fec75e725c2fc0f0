#pragma once
// Connects a data set to the controls that show it and reports its state
// changes to the screen.
#include <functional>
#include <vector>

#include "ClientDataSet.h"

namespace pedweb::data {

// A control's link to a data source.
class DataLink {
public:
    virtual ~DataLink() = default;
    virtual void dataEvent(DataEvent ev, Field* field) = 0;
};

class DataSource {
public:
    explicit DataSource(std::string name = {}, ClientDataSet* dataSet = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    const std::string& name() const { return name_; }
    ClientDataSet* dataSet() const { return dataSet_; }
    void setDataSet(ClientDataSet* ds);
    DataSetState state() const { return dataSet_ ? dataSet_->state() : DataSetState::Inactive; }

    std::function<void(DataSource&)> onStateChange;
    std::function<void(DataSource&, Field*)> onDataChange;

    void addLink(DataLink* link);
    void removeLink(DataLink* link);

    // Called by the data set.
    void dataEvent(DataEvent ev, Field* field);

private:
    std::string name_;
    ClientDataSet* dataSet_ = nullptr;
    std::vector<DataLink*> links_;
};

}  // namespace pedweb::data
