// wait_until_no_process_named against real processes under Wine (or Windows): copies of the
// stand-in game under a name of this test's own, which stay alive for as long as they are told.
#include "common/process_end_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/system_win.h"
#include "common/win_text_win.h"

namespace {

namespace fs = std::filesystem;

// Copies of the stand-in game running as `name` from a scratch folder of that name for
// `seconds`; ended and removed at the end of the test whatever happened. CTest may run these tests
// side by side, so each test's copies have a name of their own.
struct Probes {
  fs::path dir;
  std::vector<PROCESS_INFORMATION> processes;

  Probes(const wchar_t* name, int count, const wchar_t* seconds) : dir(fs::path(temp_folder()) / name) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path exe = dir / name;
    fs::copy_file(fs::path(to_wide(ZORDELO_FIXTURE_DIR)) / L"Zordelo.exe", exe);
    SetEnvironmentVariableW(L"ZORDELO_GAME_SECONDS", seconds);
    for (int i = 0; i < count; ++i) {
      STARTUPINFOW si{};
      si.cb = sizeof si;
      PROCESS_INFORMATION pi{};
      std::wstring line = L"\"" + exe.wstring() + L"\"";
      if (CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                         &pi))
        processes.push_back(pi);
    }
    SetEnvironmentVariableW(L"ZORDELO_GAME_SECONDS", nullptr);
  }
  ~Probes() {
    for (const auto& pi : processes) {
      TerminateProcess(pi.hProcess, 0);
      WaitForSingleObject(pi.hProcess, 10000);
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  int running() const {
    int n = 0;
    for (const auto& pi : processes) n += WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT;
    return n;
  }
};

TEST(ProcessEnd, WithNoneRunningItIsDoneAtOnce) {
  EXPECT_TRUE(wait_until_no_process_named(L"zordelo-exit-probe-none.exe", 0));
}

// The calling process does not count. Other copies of this test program may run beside this one
// (CTest runs tests side by side), so a copy of it under a name of its own runs just this test
// and looks for its own name.
TEST(ProcessEnd, TheCallingProcessDoesNotCount) {
  constexpr const wchar_t* kSelfProbe = L"zordelo-self-probe.exe";
  const fs::path self = *own_exe_path();
  if (self.filename() == kSelfProbe) {
    EXPECT_TRUE(wait_until_no_process_named(kSelfProbe, 0));
    return;
  }
  const fs::path dir = fs::path(temp_folder()) / L"zordelo-self-probe";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path copy = dir / kSelfProbe;
  fs::copy_file(self, copy);
  std::wstring line = L"\"" + copy.wstring() + L"\" --gtest_filter=ProcessEnd.TheCallingProcessDoesNotCount";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(
      CreateProcessW(copy.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi));
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 120000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  std::error_code ec;
  fs::remove_all(dir, ec);
  EXPECT_EQ(code, 0u) << "the copy found a process of its own name: itself";
}

TEST(ProcessEnd, ProcessesThatStayAreWaitedForUntilTheTimeIsUp) {
  Probes probes(L"zordelo-exit-probe-stay.exe", 2, L"600");
  ASSERT_EQ(probes.running(), 2);
  EXPECT_FALSE(wait_until_no_process_named(L"zordelo-exit-probe-stay.exe", 300));
  EXPECT_FALSE(wait_until_no_process_named(L"ZORDELO-EXIT-PROBE-STAY.EXE", 300)) << "the name in any letter case";
  EXPECT_EQ(probes.running(), 2);
}

TEST(ProcessEnd, ItReturnsOnceEveryProcessOfTheNameHasEnded) {
  // Each copy ends by itself after a second; the wait has a minute.
  Probes probes(L"zordelo-exit-probe-ends.exe", 2, L"1");
  ASSERT_EQ(probes.processes.size(), 2u);
  EXPECT_TRUE(wait_until_no_process_named(L"zordelo-exit-probe-ends.exe", 60000));
  EXPECT_EQ(probes.running(), 0) << "both had ended when the wait returned";
}

}  // namespace
