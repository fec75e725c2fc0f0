#pragma once
// A child process with pipes to its standard input, output and error.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace pedweb::e2e {

class Process {
public:
    Process(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& env = {});
    ~Process();  // closes stdin, waits a little, then kills
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    void writeLine(const std::string& line);
    void closeInput();
    // A line of standard output (without its end); nullopt at end or timeout.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // A line of standard error; nullopt at end or timeout.
    std::optional<std::string> readErrorLine(std::chrono::milliseconds timeout);
    // Waits for the exit; the exit status, or -1 on timeout.
    int wait(std::chrono::milliseconds timeout);
    void terminate();
    pid_t pid() const { return pid_; }

private:
    std::optional<std::string> readFrom(int fd, std::string& buffer, std::chrono::milliseconds t);

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string outBuffer_, errBuffer_;
    std::optional<int> status_;
};

}  // namespace pedweb::e2e
