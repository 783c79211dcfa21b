// The word filter: keywords are the input's lines before a "\n--\n" line, the text what follows.
#include "config/KeywordMatcher.h"

#include "FuzzSupport.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Scratch();
    const auto [words, text] = fuzz::Split(fuzz::Text(data, size), "\n--\n");
    std::vector<std::string> keywords;
    for (std::size_t at = 0; at < words.size();) {
        const auto end = std::min(words.find('\n', at), words.size());
        keywords.emplace_back(words.substr(at, end - at));
        at = end + 1;
    }
    bingo::ExactKeywordSearch exact;
    exact.SetKeywords(keywords);
    exact.Replace(text, '*');
    bingo::TolerantKeywordSearch tolerant;
    tolerant.SetKeywords(keywords);
    try {
        tolerant.Replace(text, '*');
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
