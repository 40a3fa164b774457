// The texts a VST 2 plug-in shows for its values, made fit for a terminal and
// for arithmetic.
#pragma once

#include <string>

// The text without the spaces around it.
std::string trimmed(const std::string& s);

// Parses a whole string as a finite number; false if it is anything else.
bool parseNumber(const std::string& text, double& value);

// A plug-in text made printable: the Mac OS Roman infinity sign (0xB0) becomes
// UTF-8, any other byte outside ASCII a '?'.
std::string printableText(const std::string& raw);

// The number a display text shows ("400.0000", " -2.61111", "-∞" as minus
// infinity); false for words such as "Hold".
bool displayedNumber(const std::string& raw, double& value);

// A display text without the float noise of its fixed width: "0.769999" shows
// as "0.77", "400.0000" as "400"; words stay as they are.
std::string cleanDisplay(const std::string& raw);

// Columns a UTF-8 text takes on a terminal (one per character).
int textWidth(const std::string& text);
