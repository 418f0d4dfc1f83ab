#include "setup/webview/webview2_provisioning.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::string kKeyTail = "\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
const std::string kWow = "HKLM\\SOFTWARE\\WOW6432Node" + kKeyTail;
const std::string kLm = "HKLM\\SOFTWARE" + kKeyTail;
const std::string kCu = "HKCU\\SOFTWARE" + kKeyTail;
const std::string kBoot = "C:\\Users\\u\\AppData\\Local\\Temp\\MicrosoftEdgeWebview2Setup.exe";

TEST(WebView2Provisioning, QueriesTheThreeKeysInOrder) {
  const std::vector<std::vector<std::string>> expected = {
      {"query", kWow, "/v", "pv"}, {"query", kLm, "/v", "pv"}, {"query", kCu, "/v", "pv"}};
  EXPECT_EQ(runtime_query_argument_lists(), expected);
  EXPECT_EQ(runtime_query_argument_lists()[0][1],
            "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}");
}

TEST(WebView2Provisioning, OneQueryReportsTheRuntime) {
  struct Case {
    const char* name;
    std::optional<ToolRun> run;
    bool reports;
  };
  const std::string line = "\r\nHKEY_CURRENT_USER\\SOFTWARE\\...\r\n    pv    REG_SZ    ";
  const std::vector<Case> cases = {
      {"real version", ToolRun{0, line + "120.0.2210.91\r\n\r\n"}, true},
      {"exit 0, empty output", ToolRun{0, ""}, true},
      {"absent marker", ToolRun{0, line + "0.0.0.0\r\n\r\n"}, false},
      {"marker inside a longer version", ToolRun{0, line + "100.0.0.0\r\n"}, false},
      {"marker anywhere in the output", ToolRun{0, "0.0.0.0 " + line + "1.2.3.4"}, false},
      {"invalid bytes around a version", ToolRun{0, "\xFF\xFE" + line + "120.0.1.2\x80"}, true},
      {"invalid byte before the marker",
       ToolRun{0,
               "\xC3"
               "0.0.0.0"},
       false},
      {"non-zero exit with a version", ToolRun{1, line + "120.0.2210.91"}, false},
      {"key missing", ToolRun{1, "reg: Unable to find the specified registry key\r\n"}, false},
      {"tool could not run", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reg_query_reports_runtime(c.run), c.reports);
  }
}

TEST(WebView2Provisioning, FixedArgumentsAndTexts) {
  EXPECT_EQ(download_arguments(kBoot),
            (std::vector<std::string>{"-L", "-s", "-o", kBoot, "https://go.microsoft.com/fwlink/p/?LinkId=2124703",
                                      "--connect-timeout", "30", "--speed-limit", "1024", "--speed-time", "60",
                                      "--max-time", "300"}));
  EXPECT_EQ(bootstrapper_arguments(), (std::vector<std::string>{"/silent", "/install"}));
  EXPECT_EQ(runtime_missing_caption(), "Zordel\xC3\xB3 telep\xC3\xADt\xC5\x91");
  EXPECT_EQ(runtime_missing_text(),
            "A telep\xC3\xADt\xC3\xA9shez a Microsoft WebView2 sz\xC3\xBCks\xC3\xA9ges, de nincs a g\xC3\xA9pen, "
            "\xC3\xA9s most nem siker\xC3\xBClt let\xC3\xB6lteni.\n\nKapcsol\xC3\xB3\x64j az internethez, "
            "\xC3\xA9s ind\xC3\xADtsd \xC3\xBAjra a telep\xC3\xADt\xC5\x91t \xE2\x80\x93 ez csak egyszer kell.");
}

using std::chrono::milliseconds;

// A machine as the provisioning sees it through its tools and its clock: the "pv" values under
// the three keys, whether curl.exe exists and what it delivers, the bootstrapper file, and what
// running the bootstrapper does. It answers each tool run as Windows would and records it; time
// passes only by the pauses asked for and by reg's own run time.
struct Machine {
  std::map<std::string, std::string> pv;  // key -> version; a missing key fails the query
  bool reg_available = true;
  bool curl_available = true;
  bool curl_delivers = false;         // the download writes the bootstrapper
  bool bootstrapper_present = false;  // a file from an earlier run, or this run's download
  bool bootstrapper_starts = true;    // false: the file is no program (a broken download)
  uint32_t bootstrapper_exit = 0;
  std::string bootstrapper_registers;  // key that a run of the bootstrapper sets to a version
  milliseconds registered_after{0};    // how long after the bootstrapper's end that shows
  milliseconds reg_takes{0};           // run time of one reg query
  milliseconds now{0};
  std::optional<milliseconds> registers_at;
  std::vector<std::string> calls;
  std::vector<milliseconds> sleeps;

  WaitClock clock() {
    return {[this] { return now; },
            [this](milliseconds d) {
              // A wait that never ends fails the test instead of holding it.
              if (sleeps.size() > 10'000) throw std::runtime_error("the wait does not end");
              sleeps.push_back(d);
              now += d;
            }};
  }

  std::optional<ToolRun> run(const std::string& program, const std::vector<std::string>& args) {
    std::string call = program;
    for (const auto& a : args) call += " " + a;
    calls.push_back(call);
    if (program == "reg") {
      if (!reg_available) return std::nullopt;
      now += reg_takes;
      if (registers_at && now >= *registers_at) pv[bootstrapper_registers] = "120.0.2210.91";
      const auto it = pv.find(args.at(1));
      if (it == pv.end())
        return ToolRun{1, "ERROR: The system was unable to find the specified registry key or value."};
      return ToolRun{0, "\r\n" + args[1] + "\r\n    pv    REG_SZ    " + it->second + "\r\n\r\n"};
    }
    if (program == "curl.exe") {
      if (!curl_available) return std::nullopt;
      if (!curl_delivers) return ToolRun{6, ""};
      bootstrapper_present = true;
      return ToolRun{0, ""};
    }
    if (program == kBoot) {
      if (!bootstrapper_starts) return std::nullopt;
      if (!bootstrapper_registers.empty()) registers_at = now + registered_after;
      return ToolRun{bootstrapper_exit, ""};
    }
    return std::nullopt;
  }
};

std::string reg_call(const std::string& key) { return "reg query " + key + " /v pv"; }
const std::string kCurlCall = "curl.exe -L -s -o " + kBoot +
                              " https://go.microsoft.com/fwlink/p/?LinkId=2124703 --connect-timeout 30 "
                              "--speed-limit 1024 --speed-time 60 --max-time 300";
const std::string kBootCall = kBoot + " /silent /install";
const std::vector<std::string> kAllThree = {reg_call(kWow), reg_call(kLm), reg_call(kCu)};

// The calls of parts, one after the other.
std::vector<std::string> seq(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// count full runtime checks that find nothing.
std::vector<std::string> checks(int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.insert(out.end(), kAllThree.begin(), kAllThree.end());
  return out;
}

bool provide(Machine& m) {
  return provide_runtime([&](const std::string& p, const std::vector<std::string>& a) { return m.run(p, a); }, kBoot,
                         [&] { return m.bootstrapper_present; }, m.clock());
}

TEST(WebView2Provisioning, DecisionOverRecordedToolRuns) {
  struct Case {
    const char* name;
    std::function<void(Machine&)> setup;
    bool present;
    std::vector<std::string> calls;
  };
  const std::vector<std::string>& all_three = kAllThree;
  const std::vector<Case> cases = {
      {"first key holds a version",
       [](Machine& m) {
         m.pv = {{kWow, "120.0.2210.91"}};
       },
       true,
       {reg_call(kWow)}},
      {"second key holds a version",
       [](Machine& m) {
         m.pv = {{kLm, "120.0.2210.91"}};
       },
       true,
       {reg_call(kWow), reg_call(kLm)}},
      {"only the per-user key holds a version: no download",
       [](Machine& m) {
         m.pv = {{kCu, "119.0.1.2"}};
       },
       true, all_three},
      {"first key absent marker, per-user real",
       [](Machine& m) {
         m.pv = {{kWow, "0.0.0.0"}, {kCu, "119.0.1.2"}};
       },
       true, all_three},
      {"all three 0.0.0.0, download fails, nothing to run",
       [](Machine& m) {
         m.pv = {{kWow, "0.0.0.0"}, {kLm, "0.0.0.0"}, {kCu, "0.0.0.0"}};
       },
       false, seq({all_three, {kCurlCall}, all_three})},
      {"all three 0.0.0.0, bootstrapper installs",
       [](Machine& m) {
         m.pv = {{kWow, "0.0.0.0"}, {kLm, "0.0.0.0"}, {kCu, "0.0.0.0"}};
         m.curl_delivers = true;
         m.bootstrapper_registers = kLm;
       },
       true, seq({all_three, {kCurlCall, kBootCall, reg_call(kWow), reg_call(kLm)}})},
      {"version 100.0.0.0 counts as absent everywhere",
       [](Machine& m) {
         m.pv = {{kWow, "100.0.0.0"}, {kLm, "100.0.0.0"}, {kCu, "100.0.0.0"}};
       },
       false, seq({all_three, {kCurlCall}, all_three})},
      {"reg missing: no root reports, bootstrap runs, still missing after the whole wait",
       [](Machine& m) {
         m.reg_available = false;
         m.curl_delivers = true;
         m.bootstrapper_registers = kCu;
       },
       false, seq({all_three, {kCurlCall, kBootCall}, checks(121)})},
      {"curl missing, no old bootstrapper: it is not run", [](Machine& m) { m.curl_available = false; }, false,
       seq({all_three, {kCurlCall}, all_three})},
      {"curl missing, old bootstrapper file: it runs and installs",
       [](Machine& m) {
         m.curl_available = false;
         m.bootstrapper_present = true;
         m.bootstrapper_registers = kCu;
       },
       true, seq({all_three, {kCurlCall, kBootCall}, all_three})},
      {"curl fails, old bootstrapper does nothing: looked for over the whole wait",
       [](Machine& m) { m.bootstrapper_present = true; }, false, seq({all_three, {kCurlCall, kBootCall}, checks(121)})},
      {"a bootstrapper that cannot be started did not run: one more check",
       [](Machine& m) {
         m.bootstrapper_present = true;
         m.bootstrapper_starts = false;
       },
       false, seq({all_three, {kCurlCall, kBootCall}, all_three})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    c.setup(m);
    EXPECT_EQ(provide(m), c.present);
    EXPECT_EQ(m.calls, c.calls);
  }
}

TEST(WebView2Provisioning, WaitsForARuntimeThatShowsAfterTheBootstrapperHasEnded) {
  struct Case {
    const char* name;
    milliseconds registered_after;
    uint32_t exit_code;
    int checks_after_bootstrapper;
    bool present;
  };
  const std::vector<Case> cases = {
      {"at once", milliseconds{0}, 0, 1, true},
      {"4.5 s later: found by the check at 5 s", milliseconds{4'500}, 0, 6, true},
      {"exactly at the end of the wait", milliseconds{120'000}, 0, 121, true},
      {"just too late", milliseconds{120'001}, 0, 121, false},
      {"a bootstrapper that reports failure is waited for too", milliseconds{2'000}, 1, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    m.curl_delivers = true;
    m.bootstrapper_registers = kCu;
    m.registered_after = c.registered_after;
    m.bootstrapper_exit = c.exit_code;
    EXPECT_EQ(provide(m), c.present);
    EXPECT_EQ(m.calls, seq({kAllThree, {kCurlCall, kBootCall}, checks(c.checks_after_bootstrapper)}));
    // One pause of a second between two checks, and none after the last.
    EXPECT_EQ(m.sleeps, std::vector<milliseconds>(c.checks_after_bootstrapper - 1, milliseconds{1'000}));
  }
}

TEST(WebView2Provisioning, SlowChecksStillEndTheWaitOnTime) {
  // Each reg run takes 0.7 s, so a check of the three keys 2.1 s. Counted from the
  // bootstrapper's end, the checks end at 2.1 s and then every 3.1 s; the 39th ends at 119.9 s,
  // so the pause before the 40th is cut to 0.1 s, and the 40th, which starts when the wait is
  // over, is the last.
  Machine m;
  m.bootstrapper_present = true;
  m.reg_takes = milliseconds{700};
  EXPECT_FALSE(provide(m));
  EXPECT_EQ(m.calls, seq({kAllThree, {kCurlCall, kBootCall}, checks(40)}));
  std::vector<milliseconds> expected(38, milliseconds{1'000});
  expected.push_back(milliseconds{100});
  EXPECT_EQ(m.sleeps, expected);
  EXPECT_EQ(m.now, milliseconds{2'100 + 122'100});  // the first check, then the wait
}

TEST(WebView2Provisioning, NoPauseWithoutABootstrapperRun) {
  for (bool file : {false, true}) {
    SCOPED_TRACE(file ? "file that cannot be started" : "no file");
    Machine m;
    m.bootstrapper_present = file;
    m.bootstrapper_starts = false;
    EXPECT_FALSE(provide(m));
    EXPECT_TRUE(m.sleeps.empty());
    EXPECT_EQ(m.now, milliseconds{0});
  }
}

}  // namespace
