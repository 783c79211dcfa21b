// What the login screen's Facebook sign-in and the hall's Facebook binding share: the read permissions,
// the "FBLoginError" report, keeping the SDK's access token for the reply, and the name of a Graph profile
// answer; and the binding itself (GameManager.TouristFaceBookLoginClick). Main thread only.
#pragma once

#include "services/sdk/SignInSdks.h"

#include <optional>
#include <string>
#include <vector>

namespace bingo {

class FacebookSignIn {
public:
    // "public_profile", "email", "gaming_user_picture", "gaming_profile", in this order.
    static const std::vector<std::string>& ReadPermissions();

    // The product-analytics event "FBLoginError" with the player id, club id, source tag and error text.
    static void ReportLoginError(const std::string& sourceTag, const std::string& error);
    // Logs the authorisation result without its token: the logged-in flag and the result's flags.
    static void LogAuthorisation(const sdk::FacebookLoginResult* result);
    // GameManager.FB_AccessToken = the SDK's current token; logs its user id and each permission (never
    // the token text). False (logged) when the SDK has no token.
    static bool KeepAccessToken();
    // The Graph profile request for the kept token's user: "/" + user id + "/".
    static std::string ProfileQuery();
    // The text of the member "name" of a profile answer. None for an error, an empty or missing raw text,
    // or no "name"; a raw text that is not JSON is logged.
    static std::optional<std::string> ProfileName(const sdk::FacebookGraphResult& result);

    // The binding of the signed-in guest: log in, ask for the profile, send 152 with login type 1 and post
    // 1004 and 1009. Failures are reported ("FBLoginError") and swallowed.
    static void TouristFaceBookLoginClick();
};

}  // namespace bingo
