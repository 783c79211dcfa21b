// Builds the resource server's tree from the sample content source: each content version's folder in the
// resource server layout (tables with the address table written for the actual ports, the content list
// with versions and hashes, "LuaScript.zip" with scrambled scripts, packed bundles with one manifest bundle a
// folder, the float-system manifest, "version.txt"), and a shipped copy of the content for a first start.
//
// Source layout: <content>/v1/ holds the first version's tree, <content>/v2/ what the second changes or adds,
// and so on; each vN/ has a "version.txt". Under a version folder: "config/" tables, "LuaScript/" scripts,
// "bundles/<any>/" bundle folders (each with a "bundle.json" whose "name" is the bundle's path under the
// content root, e.g. "Common/Prefab/prefab.abpack"), "FloatSystem.json" (the float-system manifest without
// versions), "ondemand/" a tree of the same kind (files and "bundles/") served at the same paths but left out
// of the content list, for packages the client fetches when a screen asks (levels, activities). A file's
// version is the version of the newest folder that holds it.
#pragma once

#include "devserver/JsonLog.h"
#include "engine/platform/Secret.h"

#include <string>
#include <vector>

namespace devserver {

// The message broker of the chat and club feeds; port 0: none (the table keeps its placeholder columns).
struct BrokerEndpoint {
    std::string host = "localhost";  // the name its TLS certificate is checked against
    int port = 0;                    // AMQPS
    std::string user;
    engine::Secret password;
    std::string chatExchange = "chat";
    std::string clubExchange = "club";
};

struct Endpoints {
    std::string host = "127.0.0.1";
    int resourcePort = 0;
    int hallPort = 0;
    int socialPort = 0;
    int gamePort = 0;
    BrokerEndpoint broker;
    std::string ResourceUrl() const { return "https://" + host + ":" + std::to_string(resourcePort); }
};

class ContentBuilder {
public:
    ContentBuilder(std::string contentDir, std::string wwwDir, Endpoints endpoints, JsonLog& log);

    // The content versions of the source, oldest first ("2.0.1", "2.0.2"). Throws std::runtime_error when a
    // version folder has no readable version or the versions don't grow.
    std::vector<std::string> Versions() const;
    // Builds every version folder under www ("<version>/android", with "ios" the same tree). Throws
    // std::runtime_error with the reason when the source is bad (a table name refused, a bundle not packed).
    void BuildAll();
    // Points the server's "version.txt" at version number n (1-based), written through a rename.
    void Publish(int n);
    int published() const { return published_; }

    // A shipped folder for a client's first start: "version.txt" (shippedVersion), "assets.zip" with that
    // version, the address table of these endpoints, a control table, an empty content list and an empty
    // float-system manifest, and a copy of the build settings and of the built-in resources beside them.
    void WriteShipped(const std::string& shippedDir, const std::string& shippedVersion,
                      const std::string& buildSettingsFile) const;

    // Files of version n's folder, relative to it, as listed in its content list.
    std::vector<std::string> ListedFiles(int n) const;

    // SHA-1 of bytes as the content list writes it: upper-case hex pairs joined by "-".
    static std::string HashText(const std::string& bytes);

private:
    void BuildVersion(int n);
    std::string AddressTable() const;

    std::string content_;
    std::string www_;
    Endpoints endpoints_;
    JsonLog& log_;
    int published_ = 0;
};

}  // namespace devserver
