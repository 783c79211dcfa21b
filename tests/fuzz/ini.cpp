// INI files: reading, typed reads with their write-backs, and the save of the result.
#include "config/InIReader.h"

#include "FuzzSupport.h"

#include <fstream>

// Puts the input on disk, reads it back as INI, tries typed reads in the sections found, feeds the
// raw input to two value parsers and saves.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = fuzz::Scratch() + "/fuzz.ini";
    // The stream is a temporary, so the file is closed when this statement ends, before the reader
    // opens it.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    bingo::InIReader ini(file);
    for (const auto& section : ini.GetSections()) {
        ini.FindValue(section, "key");
        ini.ReadBoolean(section, "flag", false);
    }
    bingo::InIReader::ParseTimeSpan(std::string(fuzz::Text(data, size)));
    bingo::InIReader::ParseDecimal(std::string(fuzz::Text(data, size)));
    ini.Save();
    return 0;
}
