// Matching the names users type against the names a plug-in or the renderer
// knows: case, spaces and punctuation do not count, "&" reads as "and".
#pragma once

#include <string>
#include <vector>

// The form names are compared in: "Dark & Long" and "dark-and-long" both give "darkandlong".
std::string nameKey(const std::string& name);

// The index of the first candidate whose key equals the word's, or -1.
int findName(const std::string& word, const std::vector<std::string>& candidates);

// The index a user means by "3" or by a name among `names`, one of a plug-in's
// `kind`s ("program", "parameter"); throws RenderError saying what there is,
// with a "did you mean" for a mistyped name and where the names are listed.
int findNumbered(const std::string& numberOrName, const std::string& kind, const std::vector<std::string>& names,
                 const std::string& whereListed);

// Up to three candidates nearest to the word (by edit distance of the keys),
// nearest first; none when none is near enough to be a typo.
std::vector<std::string> closestNames(const std::string& word, const std::vector<std::string>& candidates);

// " (did you mean 'A' or 'B'?)" for closestNames, or nothing.
std::string didYouMean(const std::string& word, const std::vector<std::string>& candidates);
