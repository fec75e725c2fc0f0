#pragma once
// What a person arranged on the desktop, kept per user in the data folder:
// the main window's geometry and state, each screen's window and each
// grid's column widths. Without a file nothing is kept.
#include <QByteArray>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

class QSettings;

namespace pedweb::qtui {

class LayoutMemory {
  public:
    explicit LayoutMemory(const QString& file = {});
    ~LayoutMemory();
    LayoutMemory(const LayoutMemory&) = delete;
    LayoutMemory& operator=(const LayoutMemory&) = delete;

    QByteArray bytes(const QString& key) const;
    void setBytes(const QString& key, const QByteArray& value);
    std::optional<int> number(const QString& key) const;
    void setNumber(const QString& key, int value);
    std::optional<QRect> rect(const QString& key) const;
    void setRect(const QString& key, const QRect& value);

  private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace pedweb::qtui
