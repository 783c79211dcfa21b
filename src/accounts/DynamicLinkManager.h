// DynamicLinkManager: receives deep links and hands them to the scripts, first as the buffered list
// DynamicLinkArr and, once the scripts set HasDynamicLinkArrAllSendOver, as local message 5057 with the
// link's text as received. Links are untrusted: the client only lists or forwards them. A link over
// 8 KiB or holding a NUL is dropped, and the list keeps at most 100. Main thread; a link that arrives on
// another thread is posted to it.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bingo {

class DynamicLinkManager : public engine::Cloneable<DynamicLinkManager> {
public:
    static constexpr std::size_t kMaxLinkBytes = 8 * 1024;
    static constexpr std::size_t kMaxListed = 100;

    static inline engine::Ref<DynamicLinkManager> Instance;
    static inline std::vector<std::string> DynamicLinkArr;
    static inline bool HasDynamicLinkArrAllSendOver = false;
    engine::Ref<engine::Text> TestText;

    void GetOneLink(const std::string& link);

    // The link as a log line shows it: control characters as \xNN.
    static std::string Escaped(const std::string& link);

    void RemapReferences(const engine::CloneMap& map) override { TestText = map.Map(TestText); }

    static void ResetStatics() {
        Instance = nullptr;
        DynamicLinkArr.clear();
        HasDynamicLinkArrAllSendOver = false;
    }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnDynamicLink(const std::string& link);

    std::uint64_t subscription_ = 0;
};
ENGINE_RESET_HOOK(DynamicLinkManager);

}  // namespace bingo
