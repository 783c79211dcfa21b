// Host objects in Lua: the type registries, the userdata boxes with their identity cache, the per-type
// metatables and class tables, and the call boundary between Lua errors and C++ exceptions.
#include "lua/LuaClass.h"

#include "engine/core/Log.h"

#include <cstdio>
#include <new>

namespace bingo::lua {

namespace detail {

namespace {

// Registry keys (addresses of these objects).
const char kCacheKey = 0;
// Key of the table that maps a TypeInfo to its class table. It has the same value as kCacheKey but
// its own address, and the address is what counts.
const char kClassTablesKey = 0;

// A function-local static is built on first use. Bindings register during static initialisation,
// whose order across source files is not fixed, so a plain global might not exist yet.
std::map<std::string, TypeInfo*>& NamedTypes() {
    static std::map<std::string, TypeInfo*> types;
    return types;
}

std::unordered_map<std::type_index, TypeInfo*>& DynamicTypes() {
    static std::unordered_map<std::type_index, TypeInfo*> types;
    return types;
}

int Dispatch(lua_State* L) {
    return RunInvoker(L, static_cast<Invoker*>(lua_touserdata(L, lua_upvalueindex(1))));
}

// Returns the base types first. Callers copy members in this order, so a derived type's member
// overwrites a base member of the same name.
std::vector<const TypeInfo*> ChainFromRoot(const TypeInfo* type) {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = type; t; t = t->base) chain.push_back(t);
    return {chain.rbegin(), chain.rend()};
}

// table[name] = a callable for each invoker.
void SetInvokers(lua_State* L, const std::map<std::string, Invoker*>& invokers, int table) {
    for (const auto& [name, inv] : invokers) {
        lua_pushlstring(L, name.data(), name.size());
        PushInvoker(L, inv);
        lua_rawset(L, table);
    }
}

// table[name] = the accessor's invoker as a light userdata.
void SetAccessors(lua_State* L, const std::map<std::string, Invoker*>& accessors, int table) {
    for (const auto& [name, inv] : accessors) {
        lua_pushlstring(L, name.data(), name.size());
        lua_pushlightuserdata(L, inv);
        lua_rawset(L, table);
    }
}

// Pushes the weak-valued table from object identity to its userdata.
void PushCache(lua_State* L) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kCacheKey) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    // Weak values let the collector take a box that no script holds any more; strong ones would
    // keep every pushed object's box for the interpreter's lifetime.
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kCacheKey);
}

// __index(obj, key): methods first (one raw lookup), then field getters.
int InstanceIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    // Upvalue 1 is the method table, upvalue 2 the getter table. The pop below leaves just the
    // object and the key, so the getter finds its self at index 1.
    if (lua_rawget(L, lua_upvalueindex(2)) == LUA_TLIGHTUSERDATA) {
        auto* inv = static_cast<Invoker*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return RunInvoker(L, inv);
    }
    // For obj[3] the number itself has no getter, so the "[]" entry is tried. Cutting the stack to
    // two leaves 3 at index 2, where the indexer reads its first argument.
    if (lua_type(L, 2) == LUA_TNUMBER) {
        lua_pop(L, 1);
        lua_pushliteral(L, "[]");
        if (lua_rawget(L, lua_upvalueindex(2)) == LUA_TLIGHTUSERDATA) {
            auto* inv = static_cast<Invoker*>(lua_touserdata(L, -1));
            lua_settop(L, 2);
            return RunInvoker(L, inv);
        }
    }
    return 1;  // nil
}

// Lua passes object, key and value at 1, 2 and 3. Both ways to a setter restore exactly that
// layout, because setters read the value at 3 and an indexer also reads its number at 2.
int InstanceNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
        auto* inv = static_cast<Invoker*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return RunInvoker(L, inv);
    }
    if (lua_type(L, 2) == LUA_TNUMBER) {
        lua_pop(L, 1);
        lua_pushliteral(L, "[]");
        if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
            auto* inv = static_cast<Invoker*>(lua_touserdata(L, -1));
            lua_settop(L, 3);
            return RunInvoker(L, inv);
        }
    }
    // No setter matched. The box may belong to a destroyed object; its type is still there to name
    // in the message.
    Box* b = ToBox(L, 1);
    const char* typeName = b ? b->type->name.c_str() : "object";
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?";
    return luaL_error(L, "%s has no writable member '%s'", typeName, key);
}

int BoxGc(lua_State* L) {
    Box* b = ToBox(L, 1);
    if (b) {
        FinalizerScope scope;
        // With the magic cleared, ToBox turns this userdata away from now on, so a second
        // finaliser call would skip the destructor.
        b->magic = 0;
        b->~Box();
    }
    return 0;
}

// Lua asks this only for two distinct userdata. It is needed because PushBox can make a second box
// for an object that already has one.
int BoxEq(lua_State* L) {
    Box* a = ToBox(L, 1);
    Box* b = ToBox(L, 2);
    lua_pushboolean(L, a && b && a->Identity() == b->Identity());
    return 1;
}

int BoxToString(lua_State* L) {
    Box* b = ToBox(L, 1);
    if (!b || !b->Get()) {
        lua_pushliteral(L, "null");
        return 1;
    }
    lua_pushfstring(L, "%s: %p", b->type->name.c_str(), b->Get());
    return 1;
}

// Lua comes here only for keys absent from the class table. Static methods are stored in that
// table directly, so this serves the static getters; anything else reads as nil.
int StaticIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
        auto* inv = static_cast<Invoker*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        // Getters read nothing from the stack; leave only what a static getter expects (none).
        lua_settop(L, 0);
        return RunInvoker(L, inv);
    }
    return 1;
}

int StaticNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
        auto* inv = static_cast<Invoker*>(lua_touserdata(L, -1));
        // Unlike in StaticIndex, the three arguments stay on the stack, since a static setter also
        // reads its value at index 3.
        lua_pop(L, 1);
        return RunInvoker(L, inv);
    }
    auto* info = static_cast<TypeInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?";
    return luaL_error(L, "%s has no writable static member '%s'", info->name.c_str(), key);
}

// Built once per interpreter and kept in the registry under the TypeInfo's address. Members are
// copied in at that moment, so one registered later does not reach a metatable that already
// exists.
void PushMetatable(lua_State* L, const TypeInfo* type) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, type) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_createtable(L, 0, 8);
    int mt = lua_gettop(L);
    lua_newtable(L);  // methods
    lua_newtable(L);  // getters
    lua_newtable(L);  // setters
    int m = mt + 1, g = mt + 2, s = mt + 3;
    // Inherited members are flattened into the same three tables, so a lookup costs the same
    // however deep the type's base chain is.
    for (const TypeInfo* t : ChainFromRoot(type)) {
        SetInvokers(L, t->methods, m);
        SetAccessors(L, t->getters, g);
        SetAccessors(L, t->setters, s);
    }
    lua_pushliteral(L, "__index");
    // The order of these upvalues is fixed by InstanceIndex: methods first, getters second.
    lua_pushvalue(L, m);
    lua_pushvalue(L, g);
    lua_pushcclosure(L, InstanceIndex, 2);
    lua_rawset(L, mt);
    lua_pushliteral(L, "__newindex");
    lua_pushvalue(L, s);
    lua_pushcclosure(L, InstanceNewIndex, 1);
    lua_rawset(L, mt);
    lua_pushliteral(L, "__gc");
    lua_pushcfunction(L, BoxGc);
    lua_rawset(L, mt);
    lua_pushliteral(L, "__eq");
    lua_pushcfunction(L, BoxEq);
    lua_rawset(L, mt);
    lua_pushliteral(L, "__tostring");
    lua_pushcfunction(L, BoxToString);
    lua_rawset(L, mt);
    lua_pushliteral(L, "__name");
    lua_pushlstring(L, type->name.data(), type->name.size());
    lua_rawset(L, mt);
    // Scripts may not swap a host type's metatable.
    lua_pushliteral(L, "__metatable");
    lua_pushboolean(L, 0);
    lua_rawset(L, mt);
    // Drops the three member tables from the stack; the closures keep them alive as upvalues.
    lua_settop(L, mt);
    lua_pushvalue(L, mt);
    lua_rawsetp(L, LUA_REGISTRYINDEX, type);
}

// Message handler for lua_pcall. It runs before the stack unwinds, which is why the trace can
// still show the failing calls. An error value that is not text goes through its __tostring or is
// described by its type.
int Traceback(lua_State* L) {
    const char* msg = lua_tostring(L, 1);
    if (!msg) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) msg = lua_tostring(L, -1);
        else msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    // Level 1 leaves this handler itself out of the trace.
    luaL_traceback(L, L, msg, 1);
    return 1;
}

int GetTableField(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

// pairs() of a table pushed from an OrderedMap: the recorded keys first, then keys added by scripts.
int OrderedNext(lua_State* L) {
    // The list holds the recorded keys in order and the index maps a key to its position there.
    // With keys a, b, c and b as the previous key, pos is 2 and the search goes on at 3.
    const int list = lua_upvalueindex(1), index = lua_upvalueindex(2);
    lua_settop(L, 2);
    auto n = static_cast<lua_Integer>(lua_rawlen(L, list));
    lua_Integer pos = 0;
    bool inList = true;
    if (!lua_isnil(L, 2)) {
        lua_pushvalue(L, 2);
        if (lua_rawget(L, index) == LUA_TNUMBER) pos = lua_tointeger(L, -1);
        else inList = false;
        lua_pop(L, 1);
    }
    if (inList) {
        for (lua_Integer i = pos + 1; i <= n; ++i) {
            lua_rawgeti(L, list, i);
            lua_pushvalue(L, -1);
            // A recorded key whose value has since been set to nil is skipped.
            if (lua_rawget(L, 1) != LUA_TNIL) return 2;
            lua_pop(L, 2);
        }
        // The list is used up: a nil key makes lua_next below start from the table's beginning.
        lua_pushnil(L);
        lua_replace(L, 2);
    }
    // The rest: Lua's own order, skipping recorded keys.
    lua_settop(L, 2);
    while (lua_next(L, 1) != 0) {
        lua_pushvalue(L, -2);
        bool recorded = lua_rawget(L, index) != LUA_TNIL;
        lua_pop(L, 1);
        if (!recorded) return 2;
        // Removes the value but keeps the key, which lua_next needs to find the following entry.
        lua_pop(L, 1);
    }
    lua_pushnil(L);
    return 1;
}

int OrderedPairs(lua_State* L) {
    lua_getmetatable(L, 1);
    lua_pushliteral(L, "__bingo_order");
    lua_rawget(L, -2);
    lua_pushliteral(L, "__bingo_index");
    lua_rawget(L, -3);
    lua_pushcclosure(L, OrderedNext, 2);
    lua_pushvalue(L, 1);
    lua_pushnil(L);
    return 3;
}

}  // namespace

bool TypeInfo::IsA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == other) return true;
    return false;
}

void RegisterDynamicType(std::type_index type, TypeInfo* info) { DynamicTypes()[type] = info; }

// Matches the exact type only, without trying base types; null when it was not registered.
TypeInfo* FindDynamicType(std::type_index type) {
    auto& types = DynamicTypes();
    auto it = types.find(type);
    return it == types.end() ? nullptr : it->second;
}

// Registering a name again replaces the earlier entry. The registry holds plain pointers and does
// not own the TypeInfo.
void RegisterNamedType(const std::string& name, TypeInfo* info) { NamedTypes()[name] = info; }
void UnregisterNamedType(const std::string& name) { NamedTypes().erase(name); }

TypeInfo* FindNamedType(const std::string& name) {
    auto& types = NamedTypes();
    auto it = types.find(name);
    return it == types.end() ? nullptr : it->second;
}

int RunInvoker(lua_State* L, Invoker* inv) {
    // A plain buffer, because the jump made by luaL_error would skip a std::string's destructor.
    // Messages longer than 1023 bytes are cut.
    char msg[1024];
    // Stays -1 when Call throws; a call that returns gives its result count, which is zero or
    // more.
    int n = -1;
    try {
        n = inv->Call(L);
    } catch (const LuaArgError& e) {
        std::snprintf(msg, sizeof msg, "%s", e.what());
    } catch (const std::exception& e) {
        std::snprintf(msg, sizeof msg, "host exception in '%s': %s", inv->name.c_str(), e.what());
    } catch (...) {
        std::snprintf(msg, sizeof msg, "unknown host exception in '%s'", inv->name.c_str());
    }
    if (n >= 0) return n;
    // Every C++ object of the call is gone here: the jump crosses no destructor.
    return luaL_error(L, "%s", msg);
}

void PushInvoker(lua_State* L, Invoker* inv) {
    lua_pushlightuserdata(L, inv);
    lua_pushcclosure(L, Dispatch, 1);
}

namespace {
constexpr const char* kHostCallableMeta = "bingo.HostCallable";

int CallHostCallable(lua_State* L) {
    // The block was created as a RawInvoker, so the void pointer must be cast to that type before
    // it converts to Invoker.
    return RunInvoker(L, static_cast<RawInvoker*>(lua_touserdata(L, lua_upvalueindex(1))));
}

int DropHostCallable(lua_State* L) {
    static_cast<RawInvoker*>(lua_touserdata(L, 1))->~RawInvoker();
    return 0;
}
}  // namespace

void PushHostCallable(lua_State* L, HostCallable fn) {
    // The closure owns the callable through its upvalue; the userdata's __gc destroys it.
    auto* inv = new (lua_newuserdatauv(L, sizeof(RawInvoker), 0)) RawInvoker(std::move(fn));
    inv->name = "host callback";
    // Creates the metatable on the first call and finds it on later ones. Either way it is left on
    // the stack, so __gc is set once and the table is shared.
    if (luaL_newmetatable(L, kHostCallableMeta)) {
        lua_pushcfunction(L, DropHostCallable);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, CallHostCallable, 1);
}

Box* ToBox(lua_State* L, int idx) {
    // The size is compared before the magic is read, so a smaller foreign userdata is never read
    // past its end. The magic then rejects a foreign one of the same size.
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_rawlen(L, idx) != sizeof(Box)) return nullptr;
    auto* b = static_cast<Box*>(lua_touserdata(L, idx));
    return b->magic == Box::kMagic ? b : nullptr;
}

void PushBox(lua_State* L, const TypeInfo* type, void* ptr, std::shared_ptr<void> owner,
             std::shared_ptr<engine::detail::Life> life) {
    // The lifetime record identifies the object when it has one; otherwise its address does.
    const void* key = life ? static_cast<const void*>(life.get()) : ptr;
    PushCache(L);
    if (lua_rawgetp(L, -1, key) == LUA_TUSERDATA) {
        Box* b = ToBox(L, -1);
        // The key alone is not enough. A member pushed by FieldGetter shares its owner's life, and
        // so its key, but has another address. An object first pushed as a base type needs a new
        // box when pushed as a derived one; that box then takes over the cache entry.
        if (b && b->Get() == ptr && b->type->IsA(type)) {
            if (owner && !b->owner) b->owner = std::move(owner);  // Lua now shares the ownership
            lua_remove(L, -2);
            return;
        }
    }
    lua_pop(L, 1);
    auto* b = new (lua_newuserdatauv(L, sizeof(Box), 0)) Box();
    b->type = type;
    b->ptr = ptr;
    b->owner = std::move(owner);
    b->life = std::move(life);
    PushMetatable(L, type);
    lua_setmetatable(L, -2);
    // The cache takes a copy of the box, then the cache itself is removed, so the box alone is
    // left on top as in the early return.
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, key);
    lua_remove(L, -2);
}

// Null has two meanings here: for nil or a missing argument the flag stays untouched, for a
// destroyed object it is set. A value of the wrong type throws instead.
void* ToHost(lua_State* L, int idx, const TypeInfo* wanted, bool* destroyed) {
    if (lua_isnoneornil(L, idx)) return nullptr;
    Box* b = ToBox(L, idx);
    if (!b) ThrowType(L, idx, wanted->name.c_str());
    void* p = b->Get();
    if (!p) {
        if (destroyed) *destroyed = true;
        return nullptr;
    }
    const TypeInfo* t = b->type;
    while (t && t != wanted) {
        // The pointer is converted at every step up, because a base part may lie at a different
        // address than the whole object.
        p = t->toBase ? t->toBase(p) : nullptr;
        t = t->base;
    }
    if (!t) ThrowType(L, idx, wanted->name.c_str());
    return p;
}

std::string TypeNameAt(lua_State* L, int idx) {
    if (Box* b = ToBox(L, idx)) return b->Get() ? b->type->name : "destroyed " + b->type->name;
    return luaL_typename(L, idx);
}

void ThrowType(lua_State* L, int idx, const char* expected) {
    throw LuaArgError(std::string(expected) + " expected, got " + TypeNameAt(L, idx));
}

void SetOrderedPairs(lua_State* L, int tableIdx, int keyListIdx) {
    // Relative indices would point elsewhere after the pushes below, so both are made absolute
    // first.
    tableIdx = lua_absindex(L, tableIdx);
    keyListIdx = lua_absindex(L, keyListIdx);
    lua_createtable(L, 0, 3);
    lua_pushliteral(L, "__bingo_order");
    lua_pushvalue(L, keyListIdx);
    lua_rawset(L, -3);
    lua_pushliteral(L, "__bingo_index");
    lua_createtable(L, 0, static_cast<int>(lua_rawlen(L, keyListIdx)));
    auto n = static_cast<lua_Integer>(lua_rawlen(L, keyListIdx));
    // Builds the reverse map: the key list {"x", "y"} gives x = 1 and y = 2.
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, keyListIdx, i);
        lua_pushinteger(L, i);
        lua_rawset(L, -3);
    }
    lua_rawset(L, -3);
    lua_pushliteral(L, "__pairs");
    lua_pushcfunction(L, OrderedPairs);
    lua_rawset(L, -3);
    // Replaces a metatable the table may already have.
    lua_setmetatable(L, tableIdx);
}

int TracebackHandler(lua_State* L) { return Traceback(L); }

void LogCallError(lua_State* L, std::string_view where) {
    std::size_t len = 0;
    const char* m = lua_tolstring(L, -1, &len);
    // Copied before the pop, since Lua may free the text once it is off the stack.
    std::string message = m ? std::string(m, len) : std::string("(no error message)");
    lua_pop(L, 1);
    engine::Log::Write(engine::LogType::Error, "Lua error in " + std::string(where) + ": " + message, message);
}

bool ProtectedCall(lua_State* L, int nargs, int nresults, std::string_view where) {
    // With 5 values on the stack and 2 arguments, the function is at 3. The handler is inserted
    // there and the function moves up to 4.
    int fnIdx = lua_gettop(L) - nargs;
    lua_pushcfunction(L, Traceback);
    lua_insert(L, fnIdx);
    int rc = lua_pcall(L, nargs, nresults, fnIdx);
    if (rc == LUA_OK) {
        lua_remove(L, fnIdx);
        return true;
    }
    LogCallError(L, where);
    // Also removes the handler, so after a failure the function, its arguments and the handler are
    // gone and no results are pushed. Callers must not pop results when this returns false.
    lua_settop(L, fnIdx - 1);
    return false;
}

std::string FunctionSource(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TFUNCTION) return "?";
    lua_Debug ar;
    lua_pushvalue(L, idx);
    // The ">" makes lua_getinfo take the copied function off the stack, which leaves the stack as
    // it was.
    if (!lua_getinfo(L, ">S", &ar)) return "?";
    return std::string(ar.short_src) + ":" + std::to_string(ar.linedefined);
}

bool GetFieldProtected(lua_State* L, const LuaRef& table, const std::string& key) {
    // The read runs inside a C function under ProtectedCall because it honours __index, which may
    // raise an error. On success the value is on top.
    lua_pushcfunction(L, GetTableField);
    table.Push(L);
    lua_pushlstring(L, key.data(), key.size());
    return ProtectedCall(L, 2, 1, "reading field '" + key + "'");
}

void PushClassTable(lua_State* L, TypeInfo* info) {
    // Class tables get a table of their own because the registry slot under the TypeInfo's address
    // already belongs to the instance metatable.
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kClassTablesKey) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &kClassTablesKey);
    }
    if (lua_rawgetp(L, -1, info) == LUA_TTABLE) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    lua_newtable(L);
    int cls = lua_gettop(L);
    lua_newtable(L);  // static getters
    lua_newtable(L);  // static setters
    int g = cls + 1, s = cls + 2;
    for (const TypeInfo* t : ChainFromRoot(info)) {
        SetInvokers(L, t->staticMethods, cls);
        SetAccessors(L, t->staticGetters, g);
        SetAccessors(L, t->staticSetters, s);
    }
    lua_createtable(L, 0, 5);
    lua_pushliteral(L, "__index");
    lua_pushvalue(L, g);
    lua_pushcclosure(L, StaticIndex, 1);
    lua_rawset(L, -3);
    lua_pushliteral(L, "__newindex");
    lua_pushvalue(L, s);
    lua_pushlightuserdata(L, info);
    lua_pushcclosure(L, StaticNewIndex, 2);
    lua_rawset(L, -3);
    // For a type without a constructor there is no __call, so calling its class table is a Lua
    // error.
    if (info->constructor) {
        lua_pushliteral(L, "__call");
        PushInvoker(L, info->constructor);
        lua_rawset(L, -3);
    }
    lua_pushliteral(L, "__name");
    lua_pushlstring(L, info->name.data(), info->name.size());
    lua_rawset(L, -3);
    lua_setmetatable(L, cls);
    lua_settop(L, cls);
    lua_pushvalue(L, cls);
    // The slot below cls is the table of class tables. It stores the new entry and is then
    // removed, leaving cls on top.
    lua_rawsetp(L, cls - 1, info);
    lua_remove(L, cls - 1);
}

}  // namespace detail

// True for a missing argument, nil, or a box whose object is gone. The value false and foreign
// userdata are not null-like.
bool IsNullLike(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return true;
    detail::Box* b = detail::ToBox(L, idx);
    return b && !b->Get();
}

}  // namespace bingo::lua
