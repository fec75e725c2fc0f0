/*
 * Relays a data set's events to the registered links first and then to at most one screen
 * callback, and keeps attach and detach paired when the data set is swapped or the source
 * destroyed.
 */
#include "DataSource.h"

#include <algorithm>

namespace pedweb::data {

DataSource::DataSource(std::string name, ClientDataSet* dataSet) : name_(std::move(name)) {
    setDataSet(dataSet);
}

DataSource::~DataSource() {
    if (dataSet_) dataSet_->detach(this);
}

void DataSource::setDataSet(ClientDataSet* ds) {
    if (ds == dataSet_) return;
    if (dataSet_) dataSet_->detach(this);
    dataSet_ = ds;
    if (dataSet_) dataSet_->attach(this);
    // Sent for a null data set too, so that links learn they have lost their data.
    dataEvent(DataEvent::ActiveChanged, nullptr);
}

void DataSource::addLink(DataLink* link) {
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void DataSource::removeLink(DataLink* link) { std::erase(links_, link); }

void DataSource::dataEvent(DataEvent ev, Field* field) {
    auto links = links_;  // a link may go away while we notify
    for (DataLink* l : links)
        if (std::find(links_.begin(), links_.end(), l) != links_.end()) l->dataEvent(ev, field);
    if (ev == DataEvent::StateChanged && onStateChange) onStateChange(*this);
    // UpdateData goes to the links alone.
    if (ev != DataEvent::StateChanged && ev != DataEvent::UpdateData && onDataChange)
        onDataChange(*this, field);
}

}  // namespace pedweb::data
