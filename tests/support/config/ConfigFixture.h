// Fresh statics and a temporary persistent data folder for each configuration test.
#pragma once

#include "config/CsvReaderRegistry.h"
#include "engine/core/Random.h"
#include "engine/platform/Application.h"
#include "base/Player.h"
#include "engine/core/Engine.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace configtest {

class ConfigTest : public ::testing::Test {
protected:
    // Every static of the engine and of the modules, through their reset hooks.
    void SetUp() override {
        engine::Engine::ResetStatics();
        engine::Application::SetPersistentDataPath(dir.str());
    }
    void TearDown() override { engine::Engine::ResetStatics(); }

    // Writes a table under the persistent folder; path like "/config/x.csv". Lines are joined with CR LF.
    std::string WriteTable(const std::string& path, const std::string& text) const {
        return dir.Write(path.substr(1), text);
    }
    static std::string Lines(std::initializer_list<std::string> lines) {
        std::string text;
        for (const auto& line : lines) text += line + "\r\n";
        return text;
    }

    testsupport::TempDir dir;
};

}  // namespace configtest
