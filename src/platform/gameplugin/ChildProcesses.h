// Starts desktop programs (the content opener, applications) without a shell, and reaps them so
// that none stays a zombie longer than until the next start or reap. What a program writes to
// its standard output and error goes to the log when it is reaped (info lines, warning lines
// when it failed), never to the app's terminal; its standard input is /dev/null.
//
// Any thread. Only the children started here are waited for; children of other parts of the
// process are left alone.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace Engine {

class ChildProcesses {
 public:
  // Starts argv[0] (looked up on PATH unless it holds a slash) with argv as its arguments, in a
  // session of its own so it stays when the app's terminal goes. Nothing of argv is interpreted.
  // Returns false, with `error` in words, when the program cannot be started.
  static bool Start(const std::vector<std::string>& argv, std::string& error);
  // The executable regular file `program` in the absolute folders of PATH (/usr/bin:/bin without
  // one), or "" when there is none.
  static std::string FindOnPath(const std::string& program);
  // Collects programs that have ended; one that ended with a failure gets a warning in the log.
  static void ReapFinished();
  // Waits until every program started here has ended, or the time is up; true when all ended.
  static bool WaitAll(std::chrono::milliseconds timeout);

  // What Run returns when the program was still running when the time was up; it is then
  // reaped later, as any other.
  static constexpr int kStillRunning = -2;
  // Starts argv as Start does and waits at most `timeout` for it to end. Returns its exit status
  // (128 + the signal's number when a signal ended it), kStillRunning, or -1 with `error` in
  // words when it cannot be started.
  static int Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout, std::string& error);
};

}  // namespace Engine
