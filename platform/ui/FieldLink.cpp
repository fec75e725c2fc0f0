#include "ui/FieldLink.h"

namespace pedweb::ui {

FieldLink::~FieldLink() {
    if (source_) source_->removeLink(this);
}

void FieldLink::setDataSource(data::DataSource* source) {
    if (source == source_) return;
    if (source_) source_->removeLink(this);
    source_ = source;
    if (source_) source_->addLink(this);
    dataEvent(data::DataEvent::ActiveChanged, nullptr);
}

void FieldLink::setFieldName(std::string name) {
    if (name == fieldName_) return;
    fieldName_ = std::move(name);
    dataEvent(data::DataEvent::ActiveChanged, nullptr);
}

data::Field* FieldLink::field() const {
    auto* ds = dataSet();
    return ds && !fieldName_.empty() ? ds->findField(fieldName_) : nullptr;
}

bool FieldLink::canModify() const {
    auto* f = field();
    return active() && f && !f->readOnly();
}

bool FieldLink::edit() {
    auto* ds = dataSet();
    if (!ds || !ds->active()) return false;
    if (!ds->editing()) ds->edit();
    return ds->editing();
}

void FieldLink::dataEvent(data::DataEvent ev, data::Field* field) {
    if (listener_) listener_(ev, field);
}

}  // namespace pedweb::ui
