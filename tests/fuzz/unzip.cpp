// Zip unpacking: the input is an archive, unpacked into a fresh folder with a protected file in place.
#include "content/MyIO.h"

#include "FuzzSupport.h"

#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string dir = fuzz::Scratch();
    const std::string archive = dir + "/fuzz.zip", target = dir + "/out";
    std::ofstream(archive, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                      static_cast<std::streamsize>(size));
    std::error_code ec;
    std::filesystem::remove_all(target, ec);
    std::filesystem::create_directories(target + "/config", ec);
    std::ofstream(target + "/config/AllVersion.csv") << "kept";
    bingo::MyIO::Zip::Decompression(archive, target, {"config/AllVersion.csv"});
    std::ifstream in(target + "/config/AllVersion.csv");
    std::string kept;
    in >> kept;
    if (kept != "kept") __builtin_trap();  // the protected file was overwritten
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != decltype(it)(); it.increment(ec)) {
        const auto rel = std::filesystem::relative(it->path(), dir, ec).generic_string();
        if (rel.rfind("..", 0) == 0) __builtin_trap();  // written outside
    }
    return 0;
}
