#include "tests/support/PrivateUser.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace PrivateUser {

namespace {

constexpr char kPrefix[] = "slideshow-test-home-";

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

// Whether the home at path, named for the program that made it, is left from one that ended
// without removing it (killed at its timeout): its program is gone and no program holds its
// lock. A home whose name gives no program is kept.
bool isStale(const std::filesystem::path &path)
{
    const std::string name = path.filename().string();
    if (name.rfind(kPrefix, 0) != 0)
        return false;
    const char *digits = name.c_str() + std::strlen(kPrefix);
    char *end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || pid <= 0 || kill(pid_t(pid), 0) == 0 || errno != ESRCH)
        return false;
    const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool unheld = flock(folder, LOCK_EX | LOCK_NB) == 0;
    close(folder);
    return unheld;
}

void removeStaleHomes(const std::string &folder)
{
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator(folder, ignored)) {
        if (isStale(entry.path()))
            std::filesystem::remove_all(entry.path(), ignored);
    }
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
    const std::string folder = tmp && *tmp ? tmp : "/tmp";
    removeStaleHomes(folder);
    std::string pattern = folder + "/" + kPrefix + std::to_string(getpid()) + "-XXXXXX";
    if (!mkdtemp(pattern.data())) { // mode 0700, as the runtime folder must be
        std::perror("cannot make the tests' own home");
        std::exit(1);
    }
    // Held while the program lives (and its forked children), for a program whose process
    // numbers another sees otherwise; never handed to a program it starts.
    const int lock = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock >= 0)
        flock(lock, LOCK_EX | LOCK_NB);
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
