// Typed save and load calls over the save-file store.
#include "config/SaveFileControl.h"

namespace bingo {

namespace {

// Load has already matched the entry's type tag by the time this is called, so the error means
// that the tag and the stored value disagree.
[[noreturn]] void BadShape(const std::string& key, const char* type) {
    throw SaveFileError("key \"" + key + "\" does not hold a valid " + type);
}

}  // namespace

void SaveFileControl::Save_Obj(const std::string& key, const Json& value, const std::string& filePath) {
    // Load compares tags for equality, so kAny is a tag like the others and not a wildcard:
    // Load_Obj refuses an entry that was saved under a different tag.
    SaveFileStore::Save(key, SaveFileStore::kAny, value, filePath);
}

Json SaveFileControl::Load_Obj(const std::string& key, const std::string& filePath) {
    return SaveFileStore::Load(key, SaveFileStore::kAny, filePath);
}

void SaveFileControl::Save_StringObjDic(const std::string& key, const OrderedMap<std::string, Json>& value,
                                        const std::string& filePath) {
    // Starting from an object rather than a default Json makes an empty map save as {}; a default
    // Json is null, which the is_object check on loading would refuse.
    Json j = Json::object();
    for (const auto& [k, v] : value) j[k] = v;
    SaveFileStore::Save(key, SaveFileStore::kTextAnyMap, j, filePath);
}

OrderedMap<std::string, Json> SaveFileControl::Load_StringObjDic(const std::string& key,
                                                                 const std::string& filePath) {
    const Json j = SaveFileStore::Load(key, SaveFileStore::kTextAnyMap, filePath);
    if (!j.is_object()) BadShape(key, SaveFileStore::kTextAnyMap);
    OrderedMap<std::string, Json> out;
    for (const auto& [k, v] : j.items()) out.InsertOrAssign(k, v);
    return out;
}

void SaveFileControl::Save_StringStringDic(const std::string& key,
                                           const OrderedMap<std::string, std::string>& value,
                                           const std::string& filePath) {
    Json j = Json::object();
    for (const auto& [k, v] : value) j[k] = v;
    SaveFileStore::Save(key, SaveFileStore::kTextTextMap, j, filePath);
}

OrderedMap<std::string, std::string> SaveFileControl::Load_StringStringDic(const std::string& key,
                                                                           const std::string& filePath) {
    const Json j = SaveFileStore::Load(key, SaveFileStore::kTextTextMap, filePath);
    if (!j.is_object()) BadShape(key, SaveFileStore::kTextTextMap);
    OrderedMap<std::string, std::string> out;
    for (const auto& [k, v] : j.items()) {
        // Strict, unlike JsonHelper::GetString_String_Dic: a number or boolean is not turned into
        // text, since Save_StringStringDic writes nothing but strings.
        if (!v.is_string()) BadShape(key, SaveFileStore::kTextTextMap);
        out.InsertOrAssign(k, v.get<std::string>());
    }
    return out;
}

void SaveFileControl::Save_StringList(const std::string& key, const std::vector<std::string>& value,
                                      const std::string& filePath) {
    // The parentheses matter: Json(value) turns the vector into an array of its texts, [] when it
    // is empty, while braces would wrap that array in another one.
    SaveFileStore::Save(key, SaveFileStore::kTextList, Json(value), filePath);
}

std::vector<std::string> SaveFileControl::Load_StringList(const std::string& key, const std::string& filePath) {
    const Json j = SaveFileStore::Load(key, SaveFileStore::kTextList, filePath);
    if (!j.is_array()) BadShape(key, SaveFileStore::kTextList);
    std::vector<std::string> out;
    out.reserve(j.size());
    for (const auto& v : j) {
        // One item that is not text fails the whole load; the caller never gets a partial list.
        if (!v.is_string()) BadShape(key, SaveFileStore::kTextList);
        out.push_back(v.get<std::string>());
    }
    return out;
}

}  // namespace bingo
