#pragma once
// The desktop's mail program, in place of the platform mail interface: the compose window opens with
// one file attached, through xdg-email started with an argument list (no shell reads the path).

#include <string>

namespace native {

// 0 the compose window was handed the file; -1 no mail program (xdg-email missing, or it found no mail
// tool); -2 the mail program refused (it may not be set up); -3 any other failure. Blocks until
// xdg-email returns.
int SendMailWithAttachment(const std::string& path);

}  // namespace native
