// The JSON helpers and the bounded reader of outside JSON.
#include "config/JsonHelper.h"
#include "engine/core/JsonLimits.h"

#include "FuzzSupport.h"

// Parses the input with two JSON types and passes each result on to be turned into text, then
// gives the raw text to the model and dictionary helpers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Scratch();
    const std::string_view text = fuzz::Text(data, size);
    if (auto j = engine::ParseJson(text)) engine::JsonForLog(*j);
    if (auto j = engine::ParseJson<nlohmann::ordered_json>(text)) bingo::JsonHelper::ToJSON(*j);
    bingo::JsonHelper::ToUserInfoModel(text);
    // Each dictionary helper gets its own guard, so one that throws does not keep the next from
    // running.
    const auto guard = [](auto&& f) {
        try {
            f();
        } catch (const std::exception&) {
        }
    };
    guard([&] { bingo::JsonHelper::GetInt_Int_Dic(text); });
    guard([&] { bingo::JsonHelper::GetString_String_Dic(text); });
    guard([&] { bingo::JsonHelper::GetString_Int_Dic(text); });
    return 0;
}
