// The test tools' component types for scenes and view templates.
#pragma once

namespace bingo {

class DebugTools {
public:
    // Registers the view-template types of the test tools; once a process.
    static void RegisterViewTypes();
};

}  // namespace bingo
