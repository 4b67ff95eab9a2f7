// What a screen reader is told about a control beyond what the system's own accessible object
// says: its name, description, role, value and default action, given through the control's
// accessible object (WM_GETOBJECT), which works with every reader that asks the window.
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <functional>
#include <optional>
#include <string>

namespace morvane {

struct AccessibleFacts {
  std::optional<std::wstring> name;
  std::optional<std::wstring> description;
  std::optional<long> role;  // ROLE_SYSTEM_...
  std::optional<std::wstring> value;
  std::optional<std::wstring> defaultAction;
  // Runs the default action; when empty, the system's object runs its own.
  std::function<void()> doDefault;
};

// Gives control the facts: the control's accessible object is the system's own with these
// answers in place of its own. The facts live as long as the control.
void SetAccessibleFacts(HWND control, AccessibleFacts facts);

}  // namespace morvane
