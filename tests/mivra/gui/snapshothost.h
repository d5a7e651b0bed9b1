#pragma once
// Running corvane-host on a plug-in library from a test, as a user would from a shell: each test
// gets a scratch folder, the host's exit status and error text, script files and the pictures it
// wrote. Header-only; the test defines CORVANE_HOST.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "mivra/graphics/image.h"
#include "ravix/image.h"
#include "tests/support/golden.h"

namespace mivra::testutil {

using testsupport::loadPng;
using testsupport::viewOf;

// The file's bytes (empty when it is missing).
inline std::string textOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct HostOutcome {
    int status;
    std::string err;
};

class SnapshotHost : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = ::testing::TempDir() + "corvane-snapshot-" + std::to_string(getpid()) + "/";
        ASSERT_EQ(std::system(("mkdir -p " + dir_).c_str()), 0);
    }
    void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

    std::string path(const std::string& name) const { return dir_ + name; }

    // corvane-host with these arguments (and `--plugin plugin` unless null), its output dropped;
    // `environment` goes before the command ("NAME=value ..."). It runs in the scratch folder, so
    // the relative names of a script's snapshots land there too.
    HostOutcome host(const std::string& arguments, const char* plugin, const std::string& environment = "") const {
        const std::string command =
            "cd " + dir_ + " && " + (environment.empty() ? "" : "env " + environment + " ") + CORVANE_HOST + " " +
            arguments + (plugin ? std::string(" --plugin ") + plugin : "") + " >/dev/null 2>" + path("err.txt");
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, textOf(path("err.txt"))};
    }

    // Plays the scenario script `scenario`.uiscript at `scale`: its last picture goes to last.png,
    // the gesture notifications the host hears to gestures.txt (see gestureLog()).
    HostOutcome playScenario(const std::string& scenario, const char* scale, const char* plugin) const {
        return host(std::string("snapshot --scale ") + scale + " --out " + path("last.png") + " --script " + scenario +
                        ".uiscript --gesture-log " + path("gestures.txt"),
                    plugin);
    }
    std::string gestureLog() const { return textOf(path("gestures.txt")); }

    // Writes `text` to a file of the scratch folder and returns its path.
    std::string file(const std::string& name, const std::string& text) const {
        std::ofstream(path(name)) << text;
        return path(name);
    }
    std::string script(const std::string& text) const { return file("script.txt", text); }

    // The names in the folder (hidden ones too, so a temporary file left over shows).
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir_.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
};

} // namespace mivra::testutil
