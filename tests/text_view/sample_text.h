// A seeded, made-up text for the window tests: sentences of invented words whose
// frequencies fall off roughly as 1 / rank, as in natural language, with capitals, commas,
// full stops and quotes for the word cleaner to handle. The same seed gives the same text.
#pragma once

#include <cstddef>
#include <random>
#include <set>
#include <string>
#include <vector>

inline std::string SampleText(unsigned seed, std::size_t bytes) {
    std::mt19937 random(seed);
    const std::vector<std::string> syllables = {"ka", "lo",  "mi", "ren", "to", "sa",   "vel",
                                                "du", "qua", "ir", "ne",  "po", "stra", "el",
                                                "fi", "gor", "an", "ul",  "be", "th"};
    std::uniform_int_distribution<std::size_t> syllable(0, syllables.size() - 1);
    std::uniform_int_distribution<int> word_length(1, 4);
    std::vector<std::string> vocabulary;
    std::set<std::string> seen;
    while (vocabulary.size() < 4000) {
        std::string word;
        for (int n = word_length(random); n > 0; --n) word += syllables[syllable(random)];
        if (seen.insert(word).second) vocabulary.push_back(word);
    }
    std::vector<double> weights;
    for (std::size_t rank = 1; rank <= vocabulary.size(); ++rank) weights.push_back(1.0 / rank);
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    std::uniform_int_distribution<int> percent(0, 99);

    std::string text;
    bool sentence_start = true;
    int column = 0;
    while (text.size() < bytes) {
        std::string word = vocabulary[pick(random)];
        if (sentence_start) word[0] = static_cast<char>(word[0] - 'a' + 'A');
        const int roll = percent(random);
        if (roll < 3) word = "\"" + word + "\"";
        sentence_start = roll >= 3 && roll < 12;
        if (sentence_start)
            word += '.';
        else if (roll >= 12 && roll < 18)
            word += ',';
        text += word;
        column += static_cast<int>(word.size()) + 1;
        if (column > 72) {
            text += '\n';
            column = 0;
        } else {
            text += ' ';
        }
    }
    return text;
}
