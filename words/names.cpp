/*
 * Matches the names users type against known names. nameKey reduces a name to lowercase letters
 * and digits, with "&" read as "and", and findName compares these keys exactly. findNumbered
 * accepts an index or a name and throws RenderError for anything else. closestNames ranks keys
 * that are near by edit distance, which didYouMean turns into a hint.
 */
#include "words/names.h"

#include <algorithm>
#include <cctype>
#include <numeric>

#include "words/render_error.h"

namespace {

// Levenshtein distance kept in a single row: row[j] is the cost of a's first i letters against b's
// first j. diagonal holds the previous row's row[j - 1] before it is overwritten. For example,
// "abc" against "abd" gives 1.
int editDistance(const std::string& a, const std::string& b)
{
    std::vector<int> row(b.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (size_t j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            // The three choices are deleting, inserting, or replacing, and a replacement is free
            // when the two letters match.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string withoutAmpersands(std::string name)
{
    std::erase(name, '&');
    return name;
}

bool isIndex(const std::string& s)
{
    // At most 8 digits, so std::stoi can never overflow an int.
    return !s.empty() && s.size() < 9 &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

std::string nameKey(const std::string& name)
{
    std::string key;
    for (unsigned char c : name) {
        // Every other character, spaces and punctuation included, is dropped from the key.
        if (c == '&')
            key += "and";
        else if (std::isalnum(c))
            key += static_cast<char>(std::tolower(c));
    }
    return key;
}

int findName(const std::string& word, const std::vector<std::string>& candidates)
{
    const std::string key = nameKey(word);
    // A word made only of punctuation has an empty key, and it must not match a candidate whose
    // key is also empty.
    if (key.empty())
        return -1;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (nameKey(candidates[i]) == key)
            return static_cast<int>(i);
    return -1;
}

std::string didYouMean(const std::string& word, const std::vector<std::string>& candidates)
{
    const std::vector<std::string> names = closestNames(word, candidates);
    if (names.empty())
        return "";
    std::string text = " (did you mean ";
    for (size_t i = 0; i < names.size(); ++i) {
        // Two names read "'A' or 'B'"; three read "'A', 'B' or 'C'".
        if (i > 0)
            text += i + 1 == names.size() ? " or " : ", ";
        text += "'" + names[i] + "'";
    }
    return text + "?)";
}

int findNumbered(const std::string& numberOrName, const std::string& kind, const std::vector<std::string>& names,
                 const std::string& whereListed)
{
    const int count = static_cast<int>(names.size());
    if (isIndex(numberOrName)) {
        const int index = std::stoi(numberOrName);
        if (index >= count)
            throw RenderError("no " + kind + " " + numberOrName + ": the plug-in has " + kind + "s 0 to " +
                              std::to_string(count - 1));
        return index;
    }
    const int index = findName(numberOrName, names);
    if (index < 0)
        throw RenderError("no " + kind + " named '" + numberOrName + "'" + didYouMean(numberOrName, names) + " (see " +
                          whereListed + ")");
    return index;
}

std::vector<std::string> closestNames(const std::string& word, const std::vector<std::string>& candidates)
{
    const std::string key = nameKey(word);
    // A typo changes a letter or swaps two; beyond a third of a longer word it is another word.
    const int limit = key.size() <= 3 ? 1 : std::max(2, static_cast<int>(key.size()) / 3);
    std::vector<std::pair<int, std::string>> near;
    for (const auto& c : candidates) {
        // Starts just past the limit, so a candidate that no test brings closer is left out.
        int d = limit + 1;
        // The name as keyed, and with its "&" left out as users leave it out: "Dark Long".
        for (const std::string& ck : {nameKey(c), nameKey(withoutAmpersands(c))}) {
            d = std::min(d, editDistance(key, ck));
            // For keys under 3 letters, the prefix and containment tests would match almost
            // anything, so they are skipped.
            if (key.size() < 3)
                continue;
            // The start of a name, typed with a slip, is near too: "darkk" for "Dark & Long";
            // and a word the name contains: "crispy" for "Extra Crispy".
            d = std::min(d, editDistance(key, ck.substr(0, key.size())));
            if (ck.find(key) != std::string::npos)
                d = std::min(d, 1);
        }
        if (d <= limit)
            near.emplace_back(d, c);
    }
    // A stable sort, so candidates at equal distances keep their given order.
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (size_t i = 0; i < near.size() && i < 3; ++i)
        names.push_back(near[i].second);
    return names;
}
