#pragma once
// Controls that hold others or only show a text: panels, group boxes,
// scroll boxes, splitters and labels. Disabling or hiding a container makes
// everything inside it unusable.
#include <string>

#include "ui/Control.h"

namespace pedweb::ui {

class Panel : public Control {
  public:
    explicit Panel(std::string name) : Control(std::move(name)) {}
    std::string_view kind() const override { return "panel"; }
    void describe(PropMap& out) const override;
};

class GroupBox : public Control {
  public:
    explicit GroupBox(std::string name) : Control(std::move(name)) {}
    std::string_view kind() const override { return "groupbox"; }
    void describe(PropMap& out) const override;
};

class ScrollBox : public Control {
  public:
    explicit ScrollBox(std::string name) : Control(std::move(name)) {}
    std::string_view kind() const override { return "scrollbox"; }
};

class Splitter : public Control {
  public:
    explicit Splitter(std::string name) : Control(std::move(name)) {}
    std::string_view kind() const override { return "splitter"; }
};

class Label : public Control {
  public:
    explicit Label(std::string name) : Control(std::move(name)) {}
    std::string_view kind() const override { return "label"; }
    // The label's text is its caption.
    const std::string& text() const { return caption(); }
    void describe(PropMap& out) const override;
};

}  // namespace pedweb::ui
