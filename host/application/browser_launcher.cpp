#include "application/browser_launcher.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

namespace contorneum::host {

std::vector<std::string> BrowserArguments(const std::string& command, const std::string& url) {
  const std::string first = command.substr(0, command.find(':'));
  std::vector<std::string> arguments;
  std::istringstream words(first);
  bool placed = false;
  for (std::string word; words >> word;) {
    if (word == "%s") {
      word = url;
      placed = true;
    }
    arguments.push_back(std::move(word));
  }
  if (arguments.empty()) return arguments;
  if (!placed) arguments.push_back(url);
  return arguments;
}

ErrorCode LaunchBrowser(const std::string& command, const std::string& url) {
  std::vector<std::string> arguments = BrowserArguments(command, url);
  if (arguments.empty() || url.empty()) return kBadParameterError;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // Two forks: the intermediate child exits at once, so the browser is
  // adopted by init and never left as a zombie of ours. A close-on-exec pipe
  // tells whether execvp worked: it closes silently on success, and carries
  // errno on failure.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return kBadParameterError;
  const pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return kBadParameterError;
  }
  if (child == 0) {
    close(report[0]);
    const pid_t browser = fork();
    if (browser == 0) {
      execvp(argv[0], argv.data());
      const int error = errno;
      [[maybe_unused]] const ssize_t written = write(report[1], &error, sizeof error);
      _exit(127);
    }
    _exit(browser < 0 ? 1 : 0);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int execError = 0;
  ssize_t got = 0;
  do {
    got = read(report[0], &execError, sizeof execError);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  const bool forked = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return forked && got == 0 ? kNoError : kBadParameterError;
}

}  // namespace contorneum::host
