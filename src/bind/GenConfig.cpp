// Contents of the binding lists.
#include "bind/GenConfig.h"

namespace bingo {

// The entries are plain strings, so the compiler checks none of them against a real type and a
// misspelt name still builds. Generic names carry no space after the comma, as in
// Action<int,object>; a new entry should keep that form so that a type reads the same in every
// list. The last six entries also close HostCallLua in the same order, so those callbacks are
// listed for both directions.
const std::vector<std::string> GenConfig::LuaCallHost = {
    // base values and helpers of the engine and the language
    "object", "Object", "Vector2", "Vector3", "Vector4", "Quaternion", "Color", "TextAnchor", "Ray", "Bounds",
    "Ray2D", "Time", "DateTime", "TimeSpan",
    // scene objects and their parts
    "GameObject", "Component", "Behaviour", "Transform", "Resources", "TextAsset", "Keyframe", "AnimationCurve",
    "AnimationClip", "Animator", "ScriptBehaviour", "ParticleSystem", "SkinnedMeshRenderer", "Renderer",
    "WebRequest", "Light", "Mathf",
    // containers and callbacks
    "List<int>", "Dictionary<int,int>", "Action<string>", "Action<string,string>", "Action<Vector2>", "Debug",
    "Collider2D", "byte[]", "Array", "Math",
    // the shell's own types, then scene management
    "AutoBuffer", "Package", "LuaCallHost", "SceneManager",
    // services
    "AppAnalytics", "CrashReport",
    // the message-broker client's interfaces
    "ConnectionFactory", "IConnection", "EventingBasicConsumer", "IBasicProperties", "IModel", "IContentHeader",
    // map comparison, application facts and the table view's callbacks
    "MapComparer<string,string>", "Application", "Action<int,object>", "Action<int,BaseTableData_ForLua>",
    "Action<string,object>", "Action<object,object>", "Action<UITableView,int>",
    "Action<UITableView,UITableViewCell,int,int>",
};

namespace {
// One source for the two public tweening lists below, so an edit here reaches both and keeps them
// equal. It has to stay above them: objects at namespace scope are built in their order of
// definition within one source file, and the copies would otherwise be taken from a vector not yet
// built.
const std::vector<std::string> kTweenTypes = {
    // enumerations
    "AutoPlay", "AxisConstraint", "Ease", "LogBehaviour", "LoopType", "PathMode", "PathType", "RotateMode",
    "ScrambleMode", "TweenType", "UpdateType",
    // static entry points
    "Tweens", "VirtualTweens", "EaseFactory",
    // tween classes
    "Tweener", "Tween", "Sequence", "TweenParams", "SequenceMember", "TweenerCore<Vector3>", "TweenCallback",
    // extension classes
    "TweenExtensions", "TweenSettingsExtensions", "ShortcutExtensions", "ShortcutExtensionsUI",
    "ShortcutExtensionsSprite", "ShortcutExtensionsText",
};
}  // namespace

// Copies the strings into a vector of its own, so the public list no longer depends on kTweenTypes
// once it is built.
const std::vector<std::string> GenConfig::TweenLuaCallHost = kTweenTypes;
// Shares its member name with GenConfig::LuaCallHost but holds the tweening types, so the struct
// name decides which list is meant.
const std::vector<std::string> LuaCustomExport::LuaCallHost = kTweenTypes;

// Repeats stay in the list, so a reader that needs distinct types has to drop them itself:
// Action<double>, Action<float,float> and Action<Dictionary<string,string>,int,int,float> each
// stand twice, and 41 entries less 3 repeats give 38 types.
const std::vector<std::string> GenConfig::HostCallLua = {
    "Action",
    "Func<double,double,double>",
    "Action<bool>", "Action<bool,bool>",
    "Action<string>", "Action<string,string>",
    "Action<int>", "Action<int,int>",
    "Action<float>", "Action<float,float>",
    "Action<double>", "Action<double,double>",
    "Action<int,Dictionary<string,string>>",
    "Action<string,string,string>",
    "Action<List<Dictionary<string,string>>>",
    "Action<double>",
    "Action<Vector2>", "Action<Vector3>",
    "Action<Package>",
    "Action<object>",
    "Action<Collider2D>",
    "Action<Dictionary<string,string>,int>", "Action<Dictionary<string,string>,int,int>",
    "Action<GameObject,Dictionary<string,string>,int,int>",
    "Action<Dictionary<string,string>,int,int,float>",
    "Action<GameObject,Dictionary<string,string>,int,int,float>",
    "Action<GameObject,int,int,float>",
    "Action<int,int,float>",
    "Action<float,float>", "Action<Dictionary<string,string>,int,int,float>",
    "Action<bool,string>",
    "Action<List<string>>",
    "UIAction",
    "IEnumerator",
    "List<BaseItemData>",
    "Action<int,object>", "Action<int,BaseTableData_ForLua>", "Action<string,object>", "Action<object,object>",
    "Action<UITableView,int>", "Action<UITableView,UITableViewCell,int,int>",
};

// The length of a row tells its kind: two strings give a type and a member with no parameters
// named, and each string after the second is one parameter type. The CreateSubdirectory row has
// four, so it means the overload that takes a string and a DirectorySecurity, not the one that
// takes the string alone.
const std::vector<std::vector<std::string>> GenConfig::BlackList = {
    {"WebRequest", "movie"},
    {"WebRequest", "GetMovieTexture"},
    {"WebRequest", "GetMovieTextureNoStream"},
    {"Texture2D", "alphaIsTransparency"},
    {"Security", "GetChainOfTrustValue"},
    {"CanvasRenderer", "onRequestRebuild"},
    {"Light", "areaSize"},
    {"Light", "lightmapBakeType"},
    {"AnimatorOverrideController", "PerformOverrideClipListCleanup"},
    {"Application", "ExternalEval"},
    {"GameObject", "networkView"},
    {"Component", "networkView"},
    {"ScriptBehaviour", "runInEditMode"},
    {"FileInfo", "GetAccessControl", "AccessControlSections"},
    {"FileInfo", "SetAccessControl", "FileSecurity"},
    {"DirectoryInfo", "GetAccessControl", "AccessControlSections"},
    {"DirectoryInfo", "SetAccessControl", "DirectorySecurity"},
    {"DirectoryInfo", "CreateSubdirectory", "string", "DirectorySecurity"},
};

}  // namespace bingo
