#pragma once
// The framework's components under the names the screens know them by.
#include "ui/Buttons.h"
#include "ui/PageControl.h"

namespace pedweb::host {

using TLookupButton = ui::LookupButton;
using TToolbarButton = ui::ToolbarButton;
using TPageControl = ui::PageControl;

}  // namespace pedweb::host
