// Save files: a damaged or hostile file under each stored type, then a save over it.
#include "config/SaveFileStore.h"

#include "FuzzSupport.h"

#include <fstream>

// Writes the input as a save file, loads one key from it under four types, then looks the key up
// and saves a new value to the same path.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = fuzz::Scratch() + "/fuzz.save";
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    using bingo::SaveFileStore;
    // The try sits inside the loop, so a file refused under one type is still loaded under the
    // next. Below, a throw from KeyExists skips the save.
    for (const char* type : {SaveFileStore::kAny, SaveFileStore::kTextAnyMap, SaveFileStore::kTextTextMap,
                             SaveFileStore::kTextList}) {
        try {
            SaveFileStore::Load("key", type, file);
        } catch (const bingo::SaveFileError&) {
        }
    }
    try {
        SaveFileStore::KeyExists("key", file);
        SaveFileStore::Save("key", SaveFileStore::kAny, bingo::Json(1), file);
    } catch (const bingo::SaveFileError&) {
    }
    return 0;
}
