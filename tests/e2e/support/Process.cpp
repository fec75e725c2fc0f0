/*
 * Runs a program with its standard streams on pipes and reads its output line by line within a
 * time limit. Both readers go through readFrom(), each with its own buffer for text that came
 * after the line returned. wait() stores the exit status once it has reaped the child; from then
 * on it answers from status_, and terminate() sends no signal, as the pid may belong to another
 * process. Destruction goes from closing the input to SIGTERM and at last to SIGKILL.
 */
#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace pedweb::e2e {

Process::Process(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& env) {
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe(inPipe) || pipe(outPipe) || pipe(errPipe)) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        // The child keeps only the copies at 0, 1 and 2. If it still held the write end of its own
        // input, it would never see that input end.
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            close(fd);
        // putenv() keeps the pointer itself, so the text needs storage that lasts until execv()
        // replaces the process.
        for (const auto& e : env) putenv(strdup(e.c_str()));
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv() fails; 127 is the shell's status for a command not found.
        // _exit() skips the exit handlers and stdio buffers inherited from the test program.
        _exit(127);
    }
    // The parent gives up the child's ends; while it held the write ends, reading would never meet
    // the end of the output.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    in_ = inPipe[1];
    out_ = outPipe[0];
    err_ = errPipe[0];
    // This holds for the whole test program: writing to a child that has ended becomes an error,
    // which writeLine() throws.
    signal(SIGPIPE, SIG_IGN);
}

Process::~Process() {
    closeInput();
    if (wait(std::chrono::milliseconds(3000)) == -1) {
        terminate();
        wait(std::chrono::milliseconds(3000));
    }
    if (!status_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
}

void Process::writeLine(const std::string& line) {
    std::string data = line + "\n";
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(in_, p, left);
        if (n <= 0) throw std::runtime_error("write to child failed");
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void Process::closeInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
}

std::optional<std::string> Process::readFrom(int fd, std::string& buffer,
                                             std::chrono::milliseconds timeout) {
    // One deadline covers all the reads, so output that trickles in without a newline does not
    // extend the time.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto nl = buffer.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char chunk[65536];
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        // No value stands for the end of the output as well as for a timeout. A last line without
        // a newline stays in the buffer and is not returned.
        if (n <= 0) return std::nullopt;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> Process::readLine(std::chrono::milliseconds timeout) {
    return readFrom(out_, outBuffer_, timeout);
}

std::optional<std::string> Process::readErrorLine(std::chrono::milliseconds timeout) {
    return readFrom(err_, errBuffer_, timeout);
}

int Process::wait(std::chrono::milliseconds timeout) {
    if (status_) return *status_;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int st = 0;
        pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            // An exit with 3 gives 3; a child killed by SIGKILL, signal 9, gives 128 + 9 = 137.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return *status_;
        }
        // The status stays unset on a timeout, so a later call can still collect the child. Even
        // with a timeout of zero the child has been checked once by now.
        if (std::chrono::steady_clock::now() > deadline) return -1;
        usleep(10000);
    }
}

void Process::terminate() {
    if (!status_ && pid_ > 0) kill(pid_, SIGTERM);
}

}  // namespace pedweb::e2e
