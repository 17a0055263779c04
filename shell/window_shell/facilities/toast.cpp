// Platform-neutral parts of the toast facility.
#include "toast.hpp"

namespace ws::toast {

std::string debug_form(const Action& action) {
  switch (action.kind) {
    case ActionKind::Default:
      return "Default";
    case ActionKind::Dismiss:
      return "Dismiss";
    case ActionKind::Other:
      break;
  }
  std::string out = "Other(\"";
  for (char c : action.name) {
    // A quote or backslash inside the name gets a backslash in front, so the name a"b comes out as
    // Other("a\"b").
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\")";
}

}  // namespace ws::toast
