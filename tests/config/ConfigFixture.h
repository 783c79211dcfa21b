// Fresh statics and a temporary persistent data folder for each configuration test.
#pragma once

#include "config/CsvReaderRegistry.h"
#include "engine/core/Random.h"
#include "engine/platform/Application.h"
#include "net/Player.h"
#include "startup/GameManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace configtest {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::ResetStatics();
        engine::Application::SetPersistentDataPath(dir.str());
        engine::Random::ResetStatics();
        bingo::GameManager::ResetStatics();
        bingo::CsvReaderRegistry::ResetStatics();
        bingo::CsvReaderRegistry::ResetReaderStatics();
        bingo::Player::ResetStatics();
    }
    void TearDown() override {
        bingo::CsvReaderRegistry::ResetReaderStatics();
        bingo::GameManager::ResetStatics();
        engine::Application::ResetStatics();
    }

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
