#pragma once
// The reverse-domain prefix of the toolkit's own identifiers: named cursors, custom visit contexts
// and the pane framework's contexts all begin with it.

namespace omUI {

inline constexpr const char* kIdentifierPrefix = "com.hlvn.qsp";

}  // namespace omUI
