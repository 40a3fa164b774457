// Matching the names users type against the names a plug-in or the renderer
// knows: case, spaces and punctuation do not count, "&" reads as "and".
#pragma once

#include <string>
#include <vector>

// The form names are compared in: "Dark & Long" and "dark-and-long" both give "darkandlong".
std::string nameKey(const std::string& name);

// The index of the first candidate whose key equals the word's, or -1.
int findName(const std::string& word, const std::vector<std::string>& candidates);

// " (did you mean 'A' or 'B'?)": up to three candidates nearest to the word (by
// edit distance of the keys), or nothing when none is near enough to be a typo.
std::string didYouMean(const std::string& word, const std::vector<std::string>& candidates);
