#include "process/this_program.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <csignal>

#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace lumping::process {
namespace {

std::string& remembered() {
  static std::string argv0;
  return argv0;
}

}  // namespace

std::string own_process_id() {
#ifdef _WIN32
  return std::to_string(::GetCurrentProcessId());
#else
  return std::to_string(::getpid());
#endif
}

bool started_by_parent() {
  static const bool started = [] {
    const char* const parent = std::getenv(ParentVariable);
    if (parent == nullptr || *parent == '\0') return false;
#ifdef _WIN32
    return true;
#else
#ifdef __linux__
    // Asked before the parent is compared, so that a parent that ends in between is seen below.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    return std::to_string(::getppid()) == parent;
#endif
  }();
  return started;
}

void remember_this_program(const char* argv0) {
  if (argv0 == nullptr || *argv0 == '\0') return;
  const std::string_view name(argv0);
  std::string& resolved = remembered();
  std::error_code error;
  if (name.find_first_of("/\\") != std::string_view::npos) {
    resolved = std::filesystem::absolute(std::filesystem::path(name), error).string();
    if (error) resolved = name;
    return;
  }
  // A bare name was found through PATH: the first directory there that has it.
  resolved = name;
#ifndef _WIN32
  const char* const path = std::getenv("PATH");
  std::string_view directories = path != nullptr ? path : "";
  while (!directories.empty()) {
    const std::size_t colon = directories.find(':');
    const std::string_view directory = directories.substr(0, colon);
    directories.remove_prefix(colon == std::string_view::npos ? directories.size() : colon + 1);
    std::filesystem::path candidate =
        std::filesystem::path(directory.empty() ? "." : directory) / name;
    if (::access(candidate.c_str(), X_OK) == 0) {
      resolved = std::filesystem::absolute(candidate, error).string();
      return;
    }
  }
#endif
}

std::filesystem::path this_program() {
#ifdef _WIN32
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return remembered();
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
#else
  if (::access("/proc/self/exe", X_OK) == 0) return "/proc/self/exe";
  return remembered();
#endif
}

const std::string& this_program_shown_name() {
#ifdef _WIN32
  static const std::string none;
  return none;
#else
  return remembered();
#endif
}

}  // namespace lumping::process
