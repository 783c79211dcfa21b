// The client program killed (SIGKILL) at random moments of a content update, again and again: the stored
// content is always a complete version, and the next start completes the new one.
#include "DevServerFixture.h"

#include "devserver/ContentBuilder.h"
#include "net/CryptologyHelper.h"

#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace devtest;

namespace {

class CrashTest : public DevServerFixture {
protected:
    // Starts bingo-client on the fixture's folders for at most the seconds given.
    pid_t Spawn(const char* seconds = "60") {
        return SpawnClient({"--ca-file", server_->caFile(), "--seconds", seconds});
    }
    static void Kill(pid_t pid, int sig) {
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    std::string StoredVersion() const { return Read(P("version.txt")); }
    // Runs the client until the stored version is the one given, then stops it; false when the client ends
    // first (it stops itself after its run time, so a slow machine only makes this wait longer).
    bool RunClientTo(const std::string& version) {
        const pid_t pid = Spawn("600");
        for (;;) {
            if (StoredVersion() == version + "\r\n") {
                Kill(pid, SIGTERM);
                return true;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) return StoredVersion() == version + "\r\n";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Every file of the version's content list is on disk with the listed hash, and the scripts are its own.
    void ExpectComplete(int n, const std::string& version) {
        const std::string list = Read(server_->wwwDir() + "/" + version + "/android/config/AllVersion.csv");
        EXPECT_EQ(Read(P("config/AllVersion.csv")), list);
        std::istringstream rows(list);
        std::string row;
        std::getline(rows, row);
        while (std::getline(rows, row)) {
            if (!row.empty() && row.back() == '\r') row.pop_back();
            const std::string file = row.substr(0, row.find(','));
            const std::string hash = row.substr(row.rfind(',') + 1);
            EXPECT_EQ(devserver::ContentBuilder::HashText(Read(P(file))), hash) << file;
        }
        std::string script = Read(P("LuaScript/DevProbe.lua.txt"));
        bingo::CryptologyHelper::LuaFileDecrypt(
            std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(script.data()), script.size()));
        EXPECT_NE(script.find(version), std::string::npos);
        (void)n;
    }
};

TEST_F(CrashTest, KilledAtRandomMomentsOfAnUpdateTheNextStartCompletesTheNewContent) {
    ASSERT_TRUE(RunClientTo("2.0.1"));
    server_->Publish(2);
    std::mt19937 random(20240615);
    std::uniform_int_distribution<int> moment(0, 3000);
    for (int run = 0; run < 20; ++run) {
        const pid_t pid = Spawn();
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        Kill(pid, SIGKILL);
        // Whatever the moment, the stored version names content that is complete on disk.
        const std::string stored = StoredVersion();
        ASSERT_TRUE(stored == "2.0.1\r\n" || stored == "2.0.2\r\n") << "run " << run << ": " << stored;
        if (stored == "2.0.2\r\n") ExpectComplete(2, "2.0.2");
    }
    ASSERT_TRUE(RunClientTo("2.0.2"));
    ExpectComplete(2, "2.0.2");
}

}  // namespace
