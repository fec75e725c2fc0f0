#include "LayoutMemory.h"

#include <QSettings>

namespace pedweb::qtui {

LayoutMemory::LayoutMemory(const QString& file) {
    if (!file.isEmpty()) settings_ = std::make_unique<QSettings>(file, QSettings::IniFormat);
}

LayoutMemory::~LayoutMemory() = default;

QByteArray LayoutMemory::bytes(const QString& key) const {
    return settings_ ? settings_->value(key).toByteArray() : QByteArray();
}

void LayoutMemory::setBytes(const QString& key, const QByteArray& value) {
    if (settings_) settings_->setValue(key, value);
}

std::optional<int> LayoutMemory::number(const QString& key) const {
    if (!settings_ || !settings_->contains(key)) return std::nullopt;
    bool ok = false;
    int value = settings_->value(key).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

void LayoutMemory::setNumber(const QString& key, int value) {
    if (settings_) settings_->setValue(key, value);
}

std::optional<QRect> LayoutMemory::rect(const QString& key) const {
    if (!settings_ || !settings_->contains(key)) return std::nullopt;
    QRect r = settings_->value(key).toRect();
    return r.isValid() ? std::optional<QRect>(r) : std::nullopt;
}

void LayoutMemory::setRect(const QString& key, const QRect& value) {
    if (settings_) settings_->setValue(key, value);
}

}  // namespace pedweb::qtui
