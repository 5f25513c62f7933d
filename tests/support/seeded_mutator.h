// Seeded mutation of reader inputs: a corpus folder read into memory and a
// small deterministic generator that cuts, splices and sprinkles the
// format's own tokens, so that a failing case is named by its seed.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Every file of the folder (below SOURCE_DIR), by file name.
inline std::map<std::string, std::string> load_mutation_corpus(const char *folder_below_source) {
    std::map<std::string, std::string> corpus;
    const std::filesystem::path folder = std::filesystem::path(SOURCE_DIR) / folder_below_source;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        corpus[entry.path().filename().string()] = text.str();
    }
    return corpus;
}

struct SeededMutator {
    uint32_t state;
    const std::vector<std::string> *tokens;

    uint32_t next() { return state = state * 1664525u + 1013904223u; }
    size_t below(size_t n) { return n ? (next() >> 8) % n : 0; }

    // One to four edits: a byte changed, a token inserted, a run erased or
    // repeated, a piece of another input spliced in, or the text cut short.
    std::string mutate(std::string text, const std::vector<std::string> &others) {
        int steps = 1 + (int)below(4);
        for (int s = 0; s < steps; ++s) {
            size_t at = below(text.size() + 1);
            switch (below(6)) {
            case 0:
                if (!text.empty()) text[below(text.size())] = (char)next();
                break;
            case 1:
                if (tokens && !tokens->empty()) text.insert(at, (*tokens)[below(tokens->size())]);
                break;
            case 2: text.erase(at, below(16)); break;
            case 3: text.insert(at, text.substr(below(text.size() + 1), below(64))); break;
            case 4:
                if (!others.empty()) {
                    const std::string &other = others[below(others.size())];
                    text.insert(at, other.substr(below(other.size() + 1), below(128)));
                }
                break;
            default: text.resize(at); break;
            }
        }
        return text;
    }
};
