// The scripts' save-file operations: one save or load of the save-file store a call, for any value, a map
// from text to any value, a map from text to text and a list of texts. Main thread only.
#pragma once

#include "config/JsonHelper.h"
#include "config/OrderedMap.h"
#include "config/SaveFileStore.h"

#include <string>
#include <vector>

namespace bingo {

// Every operation passes the store's SaveFileError to the caller (a missing file or key included).
class SaveFileControl {
public:
    static void Save_Obj(const std::string& key, const Json& value, const std::string& filePath);
    static Json Load_Obj(const std::string& key, const std::string& filePath);

    static void Save_StringObjDic(const std::string& key, const OrderedMap<std::string, Json>& value,
                                  const std::string& filePath);
    static OrderedMap<std::string, Json> Load_StringObjDic(const std::string& key, const std::string& filePath);

    static void Save_StringStringDic(const std::string& key, const OrderedMap<std::string, std::string>& value,
                                     const std::string& filePath);
    static OrderedMap<std::string, std::string> Load_StringStringDic(const std::string& key,
                                                                     const std::string& filePath);

    static void Save_StringList(const std::string& key, const std::vector<std::string>& value,
                                const std::string& filePath);
    static std::vector<std::string> Load_StringList(const std::string& key, const std::string& filePath);
};

}  // namespace bingo
