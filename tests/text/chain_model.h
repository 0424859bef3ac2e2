// A plain model of the word counter: the text cut into blank-separated tokens, each cleaned by
// the rules written out a second way, counted in 500 buckets whose chains keep the order of
// first occurrence, and ranked by the largest count first, the first visited on ties.
// Slow and obvious on purpose: the fast document is checked against it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace chain_model {

struct Row {
    std::int64_t app;
    std::string word;
};

inline bool IsMark(char c) { return c == '.' || c == ',' || c == '"' || c == '\''; }

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The word a token stands for, or "" when it stands for none: the cleaning loop written out
// step by step, one position at a time.
inline std::string Clean(std::string token) {
    std::size_t length = token.size();
    bool flag = length <= 20;
    std::size_t i = 0;
    while (i < length && flag) {
        char c = token[i];
        if ((i == 0 || i == length - 1) && IsMark(c)) {
            if (i == 0) {
                token.erase(0, 1);
                --length;
                if (length == 0) flag = false;
            } else {
                token.resize(i);
                ++i;
            }
        } else {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c + 32);
                token[i] = c;
            }
            ++i;
            flag = c >= 'a' && c <= 'z';
        }
    }
    return flag ? token : "";
}

inline int Bucket(const std::string& word) {
    std::uint32_t value = 0;
    for (char c : word) value = (13 * value + static_cast<std::uint32_t>(c - 'a')) % 65536;
    return static_cast<int>(value % 500);
}

inline std::vector<Row> Rank(std::string_view text) {
    text = text.substr(0, text.find('\x1a'));
    std::vector<std::vector<Row>> buckets(500);
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at])) ++at;
        std::size_t end = at;
        while (end < text.size() && !IsBlank(text[end])) ++end;
        if (end == at) break;
        const std::string word = Clean(std::string(text.substr(at, end - at)));
        at = end;
        if (word.empty()) continue;
        std::vector<Row>& chain = buckets[Bucket(word)];
        bool found = false;
        for (Row& entry : chain) {
            if (entry.word == word) {
                ++entry.app;
                found = true;
                break;
            }
        }
        if (!found) chain.push_back({1, word});
    }
    // Taking the largest count left, first visited on ties, 500 times over the buckets in
    // order and each chain in order is a stable sort of that visiting order by count.
    std::vector<Row> ranked;
    for (const std::vector<Row>& chain : buckets)
        ranked.insert(ranked.end(), chain.begin(), chain.end());
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Row& a, const Row& b) { return a.app > b.app; });
    if (ranked.size() > 500) ranked.resize(500);
    return ranked;
}

}  // namespace chain_model
