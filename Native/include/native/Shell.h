#pragma once
// Handing addresses to the desktop, in place of the shell's "open" verb.

#include <string>

namespace native {

// Shows an http or https address (UTF-8) in the user's default web browser. Any other address is
// refused: false, and nothing is started. Otherwise answers whether the desktop took the address.
// Needs the GUI application, or a URL handler installed for the scheme.
bool openWebPage(const std::string& address);

}  // namespace native
