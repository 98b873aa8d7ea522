#include "tests/support/PrivateUser.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace PrivateUser {

namespace {

std::string &home()
{
    static std::string path;
    return path;
}

pid_t &owner()
{
    static pid_t pid = 0;
    return pid;
}

// A child forked for a test must not take its parent's home away when it ends.
void removeHome()
{
    if (getpid() != owner())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(home(), ignored);
}

void setFolder(const char *variable, const std::string &path)
{
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    setenv(variable, path.c_str(), 1);
}

} // namespace

void setUp()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/slideshow-test-home-XXXXXX";
    if (!mkdtemp(pattern.data())) { // mode 0700, as the runtime folder must be
        std::perror("cannot make the tests' own home");
        std::exit(1);
    }
    home() = pattern;
    owner() = getpid();
    // Registered before anything the tests start, so that it runs after their exit handlers
    // (the program's temporary session lives in the cache folder).
    std::atexit(removeHome);
    setFolder("HOME", home());
    setFolder("XDG_CONFIG_HOME", home() + "/.config");
    setFolder("XDG_CACHE_HOME", home() + "/.cache");
    setFolder("XDG_DATA_HOME", home() + "/.local/share");
    setFolder("XDG_STATE_HOME", home() + "/.local/state");
    setFolder("XDG_RUNTIME_DIR", home());
    // A configuration given by the caller wins: a test runs a copy of itself on one of its own.
    setenv("FONTCONFIG_FILE", HL_TEST_FONTS_CONF, 0);
}

} // namespace PrivateUser
