#include "platform/host/Log.h"

#include <cstdio>
#include <fstream>
#include <memory>

#include <fmt/format.h>

#include "platform/text/TerminalText.h"

namespace Engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::vector<std::pair<int, Log::Sink>> sinks;
  int nextId = 1;
  LogLevel minimum = LogLevel::Info;
  std::function<double()> time;
};

LogState& State() {
  // Per process: any thread logs, with or without a host. Never destroyed: threads may log during
  // exit.
  static LogState* state = new LogState;
  return *state;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

bool ParseLogLevel(std::string_view text, LogLevel& level) {
  for (LogLevel l : {LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
    if (text == LogLevelName(l)) {
      level = l;
      return true;
    }
  }
  return false;
}

void Log::Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (level < s.minimum) return;
  LogRecord record{level, s.time ? s.time() : 0.0, std::string(message)};
  for (auto& [id, sink] : s.sinks) sink(record);
}

int Log::AddSink(Sink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.sinks, [id](const auto& entry) { return entry.first == id; });
}

void Log::SetMinimumLevel(LogLevel level) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.minimum = level;
}

void Log::SetTimeSource(std::function<double()> source) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.time = std::move(source);
}

int Log::AddConsoleSink(bool withTime) {
  return AddSink([withTime](const LogRecord& r) {
    // Messages carry outside text (file and pack names); a terminal must not act on it.
    std::string message = EscapeForTerminal(r.message);
    std::string line = withTime ? fmt::format("[{:.3f}] {} {}\n", r.time, LogLevelName(r.level), message)
                                : fmt::format("{} {}\n", LogLevelName(r.level), message);
    std::fputs(line.c_str(), stderr);
  });
}

int Log::AddFileSink(const std::string& path) {
  auto file = std::make_shared<std::ofstream>(path, std::ios::app);
  if (!*file) return -1;
  return AddSink([file](const LogRecord& r) {
    *file << fmt::format("[{:.3f}] {} {}\n", r.time, LogLevelName(r.level), r.message);
    file->flush();
  });
}

LogCapture::LogCapture() {
  sinkId_ = Log::AddSink([this](const LogRecord& r) {
    std::lock_guard lock(mutex_);
    records_.push_back(r);
  });
}

LogCapture::~LogCapture() { Log::RemoveSink(sinkId_); }

std::vector<LogRecord> LogCapture::Records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<std::string> LogCapture::Messages(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& r : records_)
    if (r.level == level) out.push_back(r.message);
  return out;
}

bool LogCapture::Contains(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  for (const auto& r : records_)
    if (r.message.find(fragment) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(LogLevel level) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& r : records_) n += r.level == level;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

}  // namespace Engine
