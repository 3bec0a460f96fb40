#pragma once
// The key routing's questions answered by the hotkey handler, and the handler's makers installed;
// part of installProgramParts.

void installHotkeys();
