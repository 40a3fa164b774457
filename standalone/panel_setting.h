// Whether the panel shows, kept by a session with the client's state (PREFIX.panel):
// a session opens it hidden unless it was saved as shown.
#pragma once

#include <string>

// False for a missing file (the session's first start) or one that says hidden.
bool readPanelShown(const std::string& path);
// False, with `why`, when the file could not be written.
bool writePanelShown(const std::string& path, bool shown, std::string& why);
