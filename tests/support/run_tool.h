// Runs the bitnames tool as a process, as a user runs it: arguments,
// standard input, standard output and error, environment, exit status. For
// the tests that watch the whole tool (tool_test, show_test,
// tool_allocation_test).
#ifndef BITNAMES_TESTS_SUPPORT_RUN_TOOL_H
#define BITNAMES_TESTS_SUPPORT_RUN_TOOL_H

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "files.h"

namespace bitnames_test {

// A path of its own for this process: ctest runs tests side by side.
inline std::string scratch(const std::string &name) {
    return ::testing::TempDir() + "bitnames_" + std::to_string(getpid()) + "_" + name;
}

struct Invocation {
    std::string tool;  // the path of the program
    std::vector<std::string> args;
    std::string input;                // standard input
    std::function<void(int)> feed;    // or what it writes into a pipe
    std::string stdin_from;           // or a path to read
    std::string stdout_to;            // a path (/dev/full) instead of a file read back
    std::string stderr_to;            // likewise
    bool stdout_closed_pipe = false;  // a pipe whose reader is gone
    bool ignore_sigpipe = false;
    rlim_t address_space = 0;  // a limit of the tool's memory, when not 0
    std::vector<std::pair<std::string, std::string>> environment;  // set for the tool
};

struct Result {
    int status = -1;  // the exit status, or -1
    int signal = 0;   // the signal that ended the tool, if one did
    std::string out;
    std::string err;
    off_t input_read = 0;  // how far the tool read its standard input (a file)
};

inline Result run_tool(const Invocation &how) {
    const std::string in = scratch("stdin"), out = scratch("stdout"), err = scratch("stderr");
    if (how.stdin_from.empty() && !how.feed) spit(in, how.input);
    std::vector<std::string> argv_text{how.tool};
    argv_text.insert(argv_text.end(), how.args.begin(), how.args.end());
    std::vector<char *> argv;
    argv.reserve(argv_text.size() + 1);
    for (std::string &arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);

    // Opened here, so that the offset the tool leaves in its input is seen.
    int feed_fds[2] = {-1, -1};
    if (how.feed && pipe(feed_fds) != 0) return {};
    const int in_fd =
        how.feed ? feed_fds[0]
                 : open(how.stdin_from.empty() ? in.c_str() : how.stdin_from.c_str(), O_RDONLY);
    const int out_fd = open(how.stdout_to.empty() ? out.c_str() : how.stdout_to.c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = open(how.stderr_to.empty() ? err.c_str() : how.stderr_to.c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int closed_fds[2] = {-1, -1};
    if (how.stdout_closed_pipe && pipe(closed_fds) == 0) close(closed_fds[0]);
    const pid_t child = fork();
    if (child == 0) {
        const int stdout_fd = how.stdout_closed_pipe ? closed_fds[1] : out_fd;
        if (dup2(in_fd, STDIN_FILENO) < 0 || dup2(stdout_fd, STDOUT_FILENO) < 0 ||
            dup2(err_fd, STDERR_FILENO) < 0) {
            _exit(127);
        }
        if (how.feed) close(feed_fds[1]);
        signal(SIGPIPE, how.ignore_sigpipe ? SIG_IGN : SIG_DFL);
        const struct rlimit limit = {how.address_space, how.address_space};
        if (how.address_space != 0 && setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        for (const auto &[name, value] : how.environment) setenv(name.c_str(), value.c_str(), 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (closed_fds[1] >= 0) close(closed_fds[1]);
    if (how.feed) {
        close(feed_fds[0]);
        signal(SIGPIPE, SIG_IGN);  // the tool may stop reading
        how.feed(feed_fds[1]);
        close(feed_fds[1]);
    }
    Result r;
    int raw = 0;
    if (child > 0 && waitpid(child, &raw, 0) == child) {
        if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
        if (WIFSIGNALED(raw)) r.signal = WTERMSIG(raw);
    }
    if (!how.feed) {
        r.input_read = lseek(in_fd, 0, SEEK_CUR);
        close(in_fd);
    }
    for (const int fd : {out_fd, err_fd}) close(fd);
    r.out = how.stdout_to.empty() && !how.stdout_closed_pipe ? slurp(out) : "";
    r.err = how.stderr_to.empty() ? slurp(err) : "";
    for (const std::string &path : {in, out, err}) remove(path.c_str());
    return r;
}

// A folder of its own, which any user may enter (0755), removed with what it
// holds; path is "" when it could not be made.
struct Folder {
    std::string path;
    Folder() {
        std::string name = scratch("folder_XXXXXX");
        if (mkdtemp(name.data()) != nullptr && chmod(name.c_str(), 0755) == 0) path = name;
    }
    ~Folder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;
    std::string file(const std::string &name, const std::string &text) const {
        std::string at = path + "/" + name;
        spit(at, text);
        return at;
    }
};

// Makes `how` run its tool as a user who cannot read a file made
// unreadable (chmod 0), which root, as the tests run, still reads: as it is
// when not root, else as nobody (uid 65534, through setpriv), from a copy
// of the tool in folder. Returns "", or why it cannot (for GTEST_SKIP).
inline std::string run_unprivileged(Invocation &how, const Folder &folder) {
    if (geteuid() != 0) return "";
    if (access("/usr/bin/setpriv", X_OK) != 0) {
        return "running as root without setpriv(1), which runs the tool as nobody";
    }
    if (folder.path.empty()) return "no folder for the tool's copy";
    const std::string tool =
        folder.path + "/" + std::filesystem::path(how.tool).filename().string();
    std::error_code failed;
    std::filesystem::copy_file(how.tool, tool, std::filesystem::copy_options::overwrite_existing,
                               failed);
    if (failed || chmod(tool.c_str(), 0755) != 0) return "the tool cannot be copied for nobody";
    how.tool = "/usr/bin/setpriv";
    how.args.insert(how.args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", tool});
    return "";
}

}  // namespace bitnames_test

#endif  // BITNAMES_TESTS_SUPPORT_RUN_TOOL_H
