// The shared Facebook steps of the sign-in screens and the hall's Facebook binding.
#include "accounts/FacebookSignIn.h"

#include "engine/core/Log.h"
#include "net/NetLobby.h"
#include "base/Player.h"
#include "services/sdk/SdkServices.h"
#include "net/AppServices.h"
#include "startup/GameManager.h"

#include <nlohmann/json.hpp>

namespace bingo {

// Runs a Facebook login for a guest already in the hall and supplies the steps it is built from.
// Data passes through a fixed order: the login answer is logged, KeepAccessToken stores the token
// in GameManager, ProfileQuery builds its path from that stored token, and ProfileName reads the
// name from the answer. The user id and name then go to the hall connection. A step that fails
// ends the chain, so the hall is not told of a partial login.
const std::vector<std::string>& FacebookSignIn::ReadPermissions() {
    static const std::vector<std::string> kPermissions{"public_profile", "email", "gaming_user_picture",
                                                       "gaming_profile"};
    return kPermissions;
}

void FacebookSignIn::ReportLoginError(const std::string& sourceTag, const std::string& error) {
    // ordered_json keeps the keys in the order they are added here; a plain json object would sort
    // them.
    nlohmann::ordered_json properties;
    properties["parameter_1"] = std::to_string(Player::pid);
    properties["parameter_2"] = std::to_string(Player::ClubId);
    properties["parameter_3"] = sourceTag;
    properties["parameter_4"] = error;
    sdk::SdkServices::ProductAnalytics().Track("FBLoginError", properties);
}

void FacebookSignIn::LogAuthorisation(const sdk::FacebookLoginResult* result) {
    const bool loggedIn = sdk::SignInSdks::Facebook().IsLoggedIn();
    std::string line = "FB.IsLoggedIn:" + std::string(loggedIn ? "True" : "False");
    // The result may be null, so the SDK's state is logged either way and the result's own values
    // only when there is one.
    if (result) {
        line += std::string(" cancelled:") + (result->cancelled ? "True" : "False") + " error:" + result->error;
    } else {
        line += " result: none";
    }
    engine::Log::Info(line);
}

bool FacebookSignIn::KeepAccessToken() {
    auto token = sdk::SignInSdks::Facebook().CurrentAccessToken();
    if (!token) {
        engine::Log::Error("FB: logged in without an access token");
        // Returning here leaves a token stored by an earlier login untouched.
        return false;
    }
    GameManager::FB_AccessToken = AccessToken{token->UserId, token->TokenString, token->Permissions};
    // The user id and permissions are logged, but the token string is not.
    engine::Log::Info("FB userId: " + token->UserId);
    for (const auto& permission : token->Permissions) engine::Log::Info("FB perm: " + permission);
    return true;
}

// Needs KeepAccessToken to have succeeded first: user id 123 gives "/123/", while without a stored
// token the path is just "//".
std::string FacebookSignIn::ProfileQuery() {
    return "/" + (GameManager::FB_AccessToken ? GameManager::FB_AccessToken->UserId : std::string()) + "/";
}

// An empty optional stands for a failed request, an empty answer, text that is not JSON or an
// object without "name".
std::optional<std::string> FacebookSignIn::ProfileName(const sdk::FacebookGraphResult& result) {
    if (!result.error.empty() || result.rawResult.empty()) return std::nullopt;
    try {
        const auto doc = nlohmann::json::parse(result.rawResult);
        if (!doc.is_object() || !doc.contains("name")) return std::nullopt;
        const auto& name = doc.at("name");
        // A name that is not a string is returned as its JSON text, so null becomes "null".
        return name.is_string() ? name.get<std::string>() : name.dump();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("FB profile answer is not JSON: ") + e.what());
        return std::nullopt;
    }
}

void FacebookSignIn::TouristFaceBookLoginClick() {
    sdk::SignInSdks::Facebook().LogInWithReadPermissions(ReadPermissions(), [](const sdk::FacebookLoginResult* result) {
        LogAuthorisation(result);
        // An error is reported but does not end the flow; the login state tested next decides
        // that.
        if (result && !result->error.empty()) ReportLoginError("GameManager_Line_1468", result->error);
        if (!sdk::SignInSdks::Facebook().IsLoggedIn()) {
            engine::Log::Info("User cancelled login");
            return;
        }
        if (!KeepAccessToken()) return;
        sdk::SignInSdks::Facebook().API(ProfileQuery(), "GET", [](const sdk::FacebookGraphResult& profile) {
            // ProfileName would turn this error into an empty optional too, but testing it here
            // first gets it reported.
            if (!profile.error.empty()) {
                ReportLoginError("GameManager_Line_1519", profile.error);
                return;
            }
            try {
                const auto name = ProfileName(profile);
                // The token is tested again because the profile answer arrives later, and the
                // stored token may have been cleared meanwhile.
                if (!name || !GameManager::FB_AccessToken) return;
                NetLobby* hall = NetLobby::Instance.get();
                if (!hall) {
                    engine::Log::Error("TouristFaceBookLoginClick: no hall connection");
                    return;
                }
                hall->TouristFBLogin(GameManager::FB_AccessToken->UserId, *name, 1);
                hall->RefreshClientUserInfoUI();
                hall->RefreshHallLeftActiveBtns();
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("TouristFaceBookLoginClick: ") + e.what());
            }
        });
    });
}

}  // namespace bingo
