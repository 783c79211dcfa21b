// CSV tables from outside: the parser, the typed cell reads, and a write of what was read.
#include "config/CsvMgr.h"

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& dir = fuzz::Scratch();
    auto table = bingo::CsvMgr::GetData("fuzz.csv", fuzz::Text(data, size));
    if (table) bingo::CsvMgr::CreateCsvWithFilePath(*table, dir + "/out.csv");
    return 0;
}
