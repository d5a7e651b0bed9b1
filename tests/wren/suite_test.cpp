// The conformance suite of the shared Wren reference material, and our regression corpus of
// generated programs, run in this process: each file in a fresh VM configured as wren_test
// configures it, its output and errors checked against the "// expect" comments the way the
// suite's own harness (run-tests) checks them. One process for a whole folder spares the
// start-up of hundreds of sanitized processes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "wren/runner/script_run.h"

namespace {

namespace fs = std::filesystem;

// Holds what one test file expects; a runtimeMessage left empty means no runtime error is
// expected, and exitCode is 65 when compile errors are expected, 70 for an unhandled runtime
// error, and 0 otherwise.
struct Expectations {
  std::vector<std::pair<std::string, int>> output;  // text and the line that expects it
  std::set<int> compileErrors;
  int runtimeLine = 0;
  std::string runtimeMessage;
  int exitCode = 0;
};

// Splits on '\n' and drops one trailing '\r' per line. The result always has at least one element,
// and text ending in a newline gives a final empty line: "1\n" gives {"1", ""}, and "" gives {""}.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// The number after `marker` in line, or -1.
int numberAfter(const std::string& line, const std::string& marker) {
  size_t at = line.find(marker);
  if (at == std::string::npos) return -1;
  return std::atoi(line.c_str() + at + marker.size());
}

// Reads the expectations of a test file; false for modules other tests import and skipped
// tests.
bool parseExpectations(const std::string& text, Expectations* e) {
  // Expectations are filled line by line, so a nontest or skip marker can return false after
  // earlier lines have already written into e.
  std::vector<std::string> lines = splitLines(text);
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string& line = lines[i];
    int number = static_cast<int>(i + 1);
    if (line.empty()) continue;
    if (line.find("// nontest") != std::string::npos || line.find("// skip: ") != std::string::npos) return false;
    size_t at = line.find("// expect:");
    if (at != std::string::npos) {
      // 10 is the length of "// expect:"; only one following space is removed, so any further
      // leading spaces stay part of the expected text.
      std::string expected = line.substr(at + 10);
      if (!expected.empty() && expected[0] == ' ') expected.erase(0, 1);
      e->output.push_back({expected, number});
    }
    // This also matches "// expect error line N", whose explicit number takes the place of the
    // comment's own line; "// expect runtime error" does not contain this marker.
    at = line.find("// expect error");
    if (at != std::string::npos) {
      int explicitLine = numberAfter(line, "// expect error line ");
      e->compileErrors.insert(explicitLine >= 0 ? explicitLine : number);
      e->exitCode = 65;
    }
    for (const char* marker : {"// expect runtime error: ", "// expect handled runtime error: "}) {
      at = line.find(marker);
      if (at == std::string::npos) continue;
      e->runtimeLine = number;
      e->runtimeMessage = line.substr(at + std::string(marker).size());
      // A handled runtime error leaves the exit code as it was. A later runtime marker overwrites
      // the line and message of an earlier one.
      if (std::string(marker).find("handled") == std::string::npos) e->exitCode = 70;
    }
  }
  return true;
}

// "[... line N] Error" -> N, or -1.
int compileErrorLine(const std::string& line) {
  if (line.empty() || line[0] != '[') return -1;
  size_t at = line.find(" line ");
  size_t close = line.find("] Error");
  if (at == std::string::npos || close == std::string::npos || at > close) return -1;
  return std::atoi(line.c_str() + at + 6);
}

// "[./test/... line N] in" -> N, or -1.
int traceLine(const std::string& line) {
  size_t at = line.find("test/");
  size_t lineAt = line.find(" line ", at == std::string::npos ? 0 : at);
  if (at == std::string::npos || lineAt == std::string::npos) return -1;
  size_t close = line.find("] in", lineAt);
  if (close == std::string::npos) return -1;
  return std::atoi(line.c_str() + lineAt + 6);
}

// What is wrong with a run, as the suite's harness words it (empty: nothing).
std::vector<std::string> check(const Expectations& e, const wren_runner::ScriptResult& r) {
  std::vector<std::string> fails;
  std::vector<std::string> err = splitLines(r.err);
  if (!e.runtimeMessage.empty()) {
    // Compile-error lines before the runtime message are skipped. The message must then match the
    // next line exactly, and err.size() < 2 rejects stderr with no newline at all.
    size_t i = 0;
    while (i < err.size() && compileErrorLine(err[i]) >= 0) i++;
    if (err.size() < 2 || i >= err.size() || err[i] != e.runtimeMessage) {
      fails.push_back("expected runtime error \"" + e.runtimeMessage + "\", got \"" + (i < err.size() ? err[i] : "") +
                      "\"");
    } else {
      int line = -1;
      // The first line after the message that names a test file supplies the line number; lines
      // that do not name one are passed over.
      for (size_t k = i + 1; k < err.size() && line < 0; k++) line = traceLine(err[k]);
      if (line < 0) {
        fails.push_back("expected a stack trace line naming the test file");
      } else if (line != e.runtimeLine) {
        fails.push_back("runtime error on line " + std::to_string(line) + ", expected line " + std::to_string(e.runtimeLine));
      }
    }
  } else {
    // With no runtime error expected, every non-empty stderr line must be a compile error on an
    // expected line, and each expected line must show up at least once.
    std::set<int> found;
    for (const std::string& line : err) {
      int n = compileErrorLine(line);
      if (n >= 0) {
        if (e.compileErrors.count(n) > 0) {
          found.insert(n);
        } else {
          fails.push_back("unexpected error: " + line);
        }
      } else if (!line.empty()) {
        fails.push_back("unexpected stderr: " + line);
      }
    }
    for (int n : e.compileErrors) {
      if (found.count(n) == 0) fails.push_back("missing expected compile error on line " + std::to_string(n));
    }
  }
  if (r.exitCode != e.exitCode) {
    fails.push_back("exit code " + std::to_string(r.exitCode) + ", expected " + std::to_string(e.exitCode));
  }
  std::vector<std::string> out = splitLines(r.out);
  // Drops the empty element that splitLines leaves after the final newline, so "1\n" is compared
  // as the single line "1".
  if (!out.empty() && out.back().empty()) out.pop_back();
  // Output is compared by position. Extra lines and missing lines are each reported, the latter
  // with the line that expected them.
  for (size_t i = 0; i < out.size(); i++) {
    if (i >= e.output.size()) {
      fails.push_back("unexpected output \"" + out[i] + "\"");
    } else if (e.output[i].first != out[i]) {
      fails.push_back("line " + std::to_string(e.output[i].second) + ": expected \"" + e.output[i].first + "\", got \"" +
                      out[i] + "\"");
    }
  }
  for (size_t i = out.size(); i < e.output.size(); i++) {
    fails.push_back("line " + std::to_string(e.output[i].second) + ": missing output \"" + e.output[i].first + "\"");
  }
  return fails;
}

std::vector<std::string> lines(const fs::path& file) {
  std::vector<std::string> result;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // Reads the skip list: blank lines and lines starting with '#' are ignored.
    if (!line.empty() && line[0] != '#') result.push_back(line);
  }
  return result;
}

// Runs every test file under root/test/<folder> (relative paths as the harness passes them).
void runFolder(const std::string& root, const std::string& folder, bool stress) {
  fs::path base = fs::path(root) / "test" / folder;
  // A failed ASSERT returns only from this helper. In LimitsAndRegressions, the second folder
  // still runs when the first is missing.
  ASSERT_TRUE(fs::exists(base)) << base;
  std::set<std::string> skip;
  if (stress) {
    // The skip list applies only under stress. Its entries must match the root-relative paths
    // built below, such as "test/core/…".
    for (const std::string& s : lines(CORVANE_WREN_STRESS_SKIP)) skip.insert(s);
  }
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(base)) {
    // Paths are made relative to root in generic form. Skip entries are matched against them, and
    // traceLine expects the "test/" they begin with.
    if (entry.path().extension() == ".wren") files.push_back(fs::relative(entry.path(), root).generic_string());
  }
  // Sorting fixes the run order, because the directory iterator gives no order.
  std::sort(files.begin(), files.end());
  wren_runner::ScriptOptions options;
  options.root = root;
  options.collectAlways = stress;
  int ran = 0;
  for (const std::string& file : files) {
    if (skip.count(file) > 0) continue;
    // The file is read in binary, so '\r' is kept and then removed by splitLines.
    std::ifstream in(fs::path(root) / file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Expectations e;
    if (!parseExpectations(text.str(), &e)) continue;
    std::vector<std::string> fails = check(e, wren_runner::runScript(file, options));
    std::string report;
    for (const std::string& f : fails) report += "\n    " + f;
    EXPECT_TRUE(fails.empty()) << file << report;
    ran++;
  }
  // ran counts only files that were actually checked, so an empty or misplaced folder fails
  // instead of passing silently.
  EXPECT_GT(ran, 0);
}

// The folder paths come from build-defined macros.
const char* const kSuite = CORVANE_WREN_SUITE_DIR;
const char* const kCorpus = CORVANE_WREN_CORPUS_DIR;

TEST(WrenConformance, Core) { runFolder(kSuite, "core", false); }
TEST(WrenConformance, Language) { runFolder(kSuite, "language", false); }
TEST(WrenConformance, Limits) { runFolder(kSuite, "limit", false); }
TEST(WrenConformance, Regressions) { runFolder(kSuite, "regression", false); }
TEST(WrenConformanceUnderStress, Core) { runFolder(kSuite, "core", true); }
TEST(WrenConformanceUnderStress, Language) { runFolder(kSuite, "language", true); }
TEST(WrenConformanceUnderStress, LimitsAndRegressions) {
  runFolder(kSuite, "limit", true);
  runFolder(kSuite, "regression", true);
}
TEST(WrenCorpus, GeneratedPrograms) { runFolder(kCorpus, "generated", false); }
TEST(WrenCorpus, WrittenPrograms) { runFolder(kCorpus, "written", false); }

// The harness's own reading of expectations, on a file that exercises each form.
TEST(WrenSuiteRunner, ChecksLikeTheSuiteHarness) {
  Expectations e;
  ASSERT_TRUE(parseExpectations("System.print(1) // expect: 1\nFiber.abort(\"x\") // expect runtime error: x\n", &e));
  wren_runner::ScriptResult good{"1\n", "x\n[./test/a line 2] in (script)\n", 70};
  EXPECT_TRUE(check(e, good).empty());
  wren_runner::ScriptResult wrongLine{"1\n", "x\n[./test/a line 1] in (script)\n", 70};
  EXPECT_EQ(check(e, wrongLine), std::vector<std::string>{"runtime error on line 1, expected line 2"});
  Expectations c;
  ASSERT_TRUE(parseExpectations("// expect error line 3\n", &c));
  wren_runner::ScriptResult compile{"", "[./test/a line 3] Error at 'x': y\n", 65};
  EXPECT_TRUE(check(c, compile).empty());
  Expectations skipped;
  EXPECT_FALSE(parseExpectations("// nontest\n", &skipped));
}

// A script named by an absolute path (as the benchmark names its workloads) is read there,
// and its relative imports resolve beside it.
TEST(WrenSuiteRunner, RunsAScriptByItsAbsolutePath) {
  // The process id in the directory name keeps concurrent runs from sharing a directory.
  fs::path dir = fs::temp_directory_path() / ("corvane_wren_runner_" + std::to_string(::getpid()));
  fs::create_directories(dir / "lib");
  // The "../" in the import path is resolved relative to main.wren's own folder.
  std::ofstream(dir / "main.wren") << "import \"./lib/../lib/value\" for V\nSystem.print(V)\n";
  std::ofstream(dir / "lib" / "value.wren") << "var V = 42\n";
  wren_runner::ScriptResult r = wren_runner::runScript((dir / "main.wren").string(), wren_runner::ScriptOptions{});
  // The directory is removed as soon as the run has finished, because everything the checks need
  // is already in r.
  fs::remove_all(dir);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "42\n");
}

}  // namespace
