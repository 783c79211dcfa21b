// Registration of the debug tools' component types and their template fields.
#include "debug/DebugViewTypes.h"

#include "debug/FpsText.h"
#include "debug/MyDebug.h"
#include "debug/ShowLog.h"
#include "debug/WriteLog.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace bingo {

// Lists the debug components and the fields a template may set on them in the engine's component
// type registry. Plain values go through Member, links to scene components through Reference, and
// a value that needs converting through Field with a setter. There is no once-only guard here, so
// each call reaches Define again for all four types.
void DebugViewTypes::Register() {
    engine::ComponentTypes::Define<MyDebug>("MyDebug", [](auto& t) {
        t.template Member<bool>("Log", &MyDebug::Log);
        t.template Member<bool>("isShowLog", &MyDebug::isShowLog);
        // The key by its number.
        t.template Field<int>("keyOpenLog", [](MyDebug& c, int key) { c.keyOpenLog = static_cast<engine::KeyCode>(key); });
        t.template Member<std::string>("labelStyle", &MyDebug::labelStyle);
    });
    // The empty function means a template can carry this component but set no field on it.
    engine::ComponentTypes::Define<WriteLog>("WriteLog", [](auto&) {});
    engine::ComponentTypes::Define<ShowLog>("ShowLog", [](auto& t) {
        t.template Reference<engine::InputField>("inputField", &ShowLog::inputField);
        t.template Reference<engine::Text>("textLabel", &ShowLog::textLabel);
    });
    engine::ComponentTypes::Define<FpsText>("FpsText", [](auto& t) {
        // Exposes the display interval in seconds, so a template can replace the 0.5 default.
        t.template Member<float>("m_UpdateShowDeltaTime", &FpsText::m_UpdateShowDeltaTime);
        t.template Reference<engine::Text>("tvfpsinfo", &FpsText::tvfpsinfo);
    });
}

}  // namespace bingo
