// curl found on PATH and one download through a fake curl script: the
// answers, the status file, the argument list, the child's environment and
// descriptors. Nothing reaches a network.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/content/covers/cover_fetch.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/content/covers/cover_fixtures.h"

namespace {

using namespace cover_fixtures;

// Drives the curl lookup and a single download with shell scripts named curl, placed in a
// temporary folder that PATH is pointed at. Each test installs its script first, then sets PATH,
// then calls curl_fetch or find_curl_on_path and looks at the return value and the files left in
// the folder. Scripts talk back through files such as a "ran" marker or an argument report, since
// their standard output is taken as the HTTP status. The fixture's saved PATH undoes the changes
// after each test.
const char* const kUrl = "https://covers.example/SLUS-01234/front.jpg";

// Restores an environment variable at the end of the test.
class SavedEnv {
 public:
  // Whether the variable existed is kept apart from its value, so one that was unset is unset
  // again and not left as an empty string.
  explicit SavedEnv(const char* name) : name_(name) {
    const char* v = std::getenv(name);
    had_ = v != nullptr;
    if (v) value_ = v;
  }
  ~SavedEnv() {
    if (had_)
      setenv(name_.c_str(), value_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_, value_;
  bool had_ = false;
};

class CoverCurl : public HostTempDir {
 protected:
  // Only out/ is made here. bin_ stays a bare path until install_fake_curl creates it, so a test
  // that installs nothing there has no such folder.
  void SetUp() override {
    HostTempDir::SetUp();
    bin_ = path("bin");
    std::filesystem::create_directory(path("out"));
    output_ = path("out/cover.part");
  }
  std::string lines(const std::string& file) { return read_bytes(file); }
  // A path of exactly n characters under out/, its folders made.
  std::string path_of_length(size_t n) {
    // Folders of 200 characters are added until the rest fits in one file name of at most 251
    // characters, below the usual limit of 255 per name. With n = 1040 and a 40-character out/,
    // four folders bring it to 844 and the file name takes 195. n must exceed the length of out/
    // by at least two, or the subtraction leaves no name or wraps.
    std::string folder = path("out");
    while (folder.size() + 1 + 200 + 1 + 50 < n) folder += "/" + std::string(200, 'd');
    std::filesystem::create_directories(folder);
    return folder + "/" + std::string(n - folder.size() - 1, 'o');
  }
  // The child's environment lines that begin "LD_" or "RECOMP_HOST_".
  std::vector<std::string> loader_lines(const std::string& file) {
    std::istringstream env(read_bytes(file));
    std::vector<std::string> out;
    // rfind with position 0 matches only at the start of the line, so a value that merely contains
    // "LD_" isn't collected.
    for (std::string line; std::getline(env, line);)
      if (line.rfind("LD_", 0) == 0 || line.rfind("RECOMP_HOST_", 0) == 0) out.push_back(line);
    return out;
  }

  // Captured when the fixture is built and restored when it is destroyed, so tests may set or
  // unset PATH freely, even when an assertion ends them early.
  SavedEnv path_env_{"PATH"};
  std::string bin_, output_;
};

TEST_F(CoverCurl, FindsOnlyExecutableFilesInAbsoluteFolders) {
  // curl in the working folder and in a relative one: neither is found.
  install_fake_curl(dir_, "#!/bin/sh\n");
  install_fake_curl(path("rel"), "#!/bin/sh\n");
  std::filesystem::create_directories(path("plain"));
  write_bytes(path("plain/curl"), "#!/bin/sh\n");
  ::chmod(path("plain/curl").c_str(), 0644);
  // A folder normally carries execute bits too, so a check of the permission alone would accept
  // this one.
  std::filesystem::create_directories(path("folder/curl"));
  install_fake_curl(bin_, "#!/bin/sh\n");
  std::filesystem::create_directories(path("linked"));
  // A link to an executable counts, and the answer is the path of the link, not of its target.
  std::filesystem::create_symlink(bin_ + "/curl", path("linked/curl"));
  std::filesystem::create_directories(path("dangling"));
  std::filesystem::create_symlink(path("nowhere"), path("dangling/curl"));

  struct Case {
    std::string path_value;
    std::string found;  // "" when none
  };
  // Empty and relative entries are passed over, though a shell would read an empty one as the
  // working folder. The first usable entry wins. The folder and "/curl" are joined as they stand,
  // which is why a trailing slash gives "//curl".
  const Case cases[] = {
      {"", ""},
      {"rel:.:" + std::string("::"), ""},
      {":rel:" + bin_, bin_ + "/curl"},
      {path("plain") + ":" + path("folder") + ":" + path("dangling"), ""},
      {path("plain") + ":" + path("linked") + ":" + bin_, path("linked/curl")},
      {bin_ + "/", bin_ + "//curl"},
      {path("empty") + ":" + bin_ + ":", bin_ + "/curl"},
  };
  for (const Case& c : cases) {
    setenv("PATH", c.path_value.c_str(), 1);
    // The old text shows that a failed search empties the buffer, because the expected string is
    // then "".
    char found[1024] = "stale";
    EXPECT_EQ(find_curl_on_path(found, sizeof found), c.found.empty() ? 0 : 1) << c.path_value;
    EXPECT_EQ(std::string(found), c.found) << c.path_value;
    EXPECT_EQ(curl_available(), c.found.empty() ? 0 : 1) << c.path_value;
  }
  // An unset PATH makes getenv return null, a different route from the empty value in the table.
  unsetenv("PATH");
  char found[1024];
  EXPECT_EQ(find_curl_on_path(found, sizeof found), 0);
  EXPECT_EQ(curl_available(), 0);
}

TEST_F(CoverCurl, AFolderTooLongForTheBufferIsSkipped) {
  install_fake_curl(bin_, "#!/bin/sh\n");
  const std::string deep = path("deeper/bin");
  install_fake_curl(deep, "#!/bin/sh\n");
  setenv("PATH", (deep + ":" + bin_).c_str(), 1);
  // Room for bin_ + "/curl" and the NUL exactly, not for the deeper folder.
  std::vector<char> exact(bin_.size() + 6);
  // Guards the premise: "/curl" and the NUL add 6 bytes, so the deeper folder, first on PATH, must
  // need more than this buffer holds. The search has to go on to bin_ and not stop there.
  ASSERT_LT(exact.size(), deep.size() + 6);
  EXPECT_EQ(find_curl_on_path(exact.data(), exact.size()), 1);
  EXPECT_EQ(std::string(exact.data()), bin_ + "/curl");
  // One byte less and neither folder fits, so the result is "none found", not a cut path.
  std::vector<char> short_by_one(bin_.size() + 5);
  EXPECT_EQ(find_curl_on_path(short_by_one.data(), short_by_one.size()), 0);
}

TEST_F(CoverCurl, AnswersOfTheFakeCurl) {
  ASSERT_TRUE(write_png(path("fixture.png"), 64, 64));
  const std::string picture = read_bytes(path("fixture.png"));
  struct Case {
    const char* name;
    std::string script;
    int32_t result;
  };
  const std::string head = kFakeCurlHead;
  // A clean exit and a status of exactly three digits are both needed: 200 or 404 followed by exit
  // 7 is a failure. "2000" and "20" are refused, while "200 OK" passes because the fourth
  // character isn't a digit.
  const Case cases[] = {
      {"200 with the picture", fake_curl_script(FakeCurl::Copy200, path("fixture.png")), COVER_DOWNLOAD_OK},
      {"404", fake_curl_script(FakeCurl::Print404), COVER_DOWNLOAD_NOT_FOUND},
      {"exit 22", fake_curl_script(FakeCurl::Exit22), COVER_DOWNLOAD_FAILED},
      {"200 but a failed exit", head + "echo data > \"$out\"\nprintf 200\nexit 7\n", COVER_DOWNLOAD_FAILED},
      {"404 but a failed exit", head + "printf 404\nexit 7\n", COVER_DOWNLOAD_FAILED},
      {"500", head + "echo err > \"$out\"\nprintf 500\n", COVER_DOWNLOAD_FAILED},
      {"a four-digit code", head + "echo data > \"$out\"\nprintf 2000\n", COVER_DOWNLOAD_FAILED},
      {"a code with a tail", head + "cp '" + path("fixture.png") + "' \"$out\"\nprintf '200 OK'\n",
       COVER_DOWNLOAD_OK},
      {"a short code", head + "echo data > \"$out\"\nprintf 20\n", COVER_DOWNLOAD_FAILED},
      {"no code", head + "echo data > \"$out\"\n", COVER_DOWNLOAD_FAILED},
      {"killed by a signal", head + "echo data > \"$out\"\nprintf 200\nkill -9 $$\n", COVER_DOWNLOAD_FAILED},
  };
  for (const Case& c : cases) {
    install_fake_curl(bin_, c.script);
    // The fake's folder comes first so that it hides an installed curl. The system folders stay on
    // PATH for scripts that call cp without a path.
    setenv("PATH", (bin_ + ":/usr/bin:/bin").c_str(), 1);
    // Some scripts, such as the 404 with a failed exit, never write the output, so the old file
    // disappears only if curl_fetch removes it.
    write_bytes(output_, "old download");
    EXPECT_EQ(curl_fetch(nullptr, kUrl, output_.c_str()), c.result) << c.name;
    if (c.result == COVER_DOWNLOAD_OK)
      EXPECT_EQ(read_bytes(output_), picture) << c.name;
    else
      EXPECT_FALSE(exists(output_)) << c.name;
    // The status file sits beside the output with ".code" added, and must be gone after success
    // and failure alike.
    EXPECT_FALSE(exists(output_ + ".code")) << c.name;
  }
}

TEST_F(CoverCurl, RefusedRequestsNeverStartCurl) {
  // The marker file is the evidence here: if it exists, the script was started.
  install_fake_curl(bin_, "#!/bin/sh\ntouch '" + path("ran") + "'\nprintf 200\n");
  setenv("PATH", (bin_ + ":/usr/bin:/bin").c_str(), 1);
  const std::string long_url = "https://c.example/" + std::string(447 - 18 + 1, 'x');
  const std::string longest_url = long_url.substr(0, 447);
  const std::string long_output = path_of_length(1040);
  struct Case {
    const char* url;
    const char* output;
  };
  // The bad URLs cover the scheme, an empty host, a query, a port, a space and a line break
  // followed by an option. The last three rows keep a good URL and spoil only the output path.
  const Case cases[] = {
      {"http://c.example/x.jpg", output_.c_str()},
      {"https://", output_.c_str()},
      {"https://c.example/x.jpg?x=1", output_.c_str()},
      {"https://c.example:443/x.jpg", output_.c_str()},
      {"https://c.example/x y.jpg", output_.c_str()},
      {"https://c.example/x.jpg\n--output=/etc/x", output_.c_str()},
      {long_url.c_str(), output_.c_str()},
      {nullptr, output_.c_str()},
      {kUrl, ""},
      {kUrl, nullptr},
      {kUrl, long_output.c_str()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(curl_fetch(nullptr, c.url, c.output), COVER_DOWNLOAD_FAILED) << (c.url ? c.url : "(null)");
    EXPECT_FALSE(exists(path("ran"))) << (c.url ? c.url : "(null)");
  }
  // The longest URL and output path still run.
  EXPECT_EQ(curl_fetch(nullptr, longest_url.c_str(), long_output.substr(0, 1039).c_str()), COVER_DOWNLOAD_OK);
  // Shows that the script does leave its marker when run, without which the absences checked above
  // would prove nothing.
  EXPECT_TRUE(exists(path("ran")));

  // This folder is never made, so a valid request gets the separate "no curl" answer and not a
  // plain failure.
  setenv("PATH", path("empty").c_str(), 1);
  EXPECT_EQ(curl_fetch(nullptr, kUrl, output_.c_str()), COVER_DOWNLOAD_NO_CURL);
}

TEST_F(CoverCurl, TheChildGetsFixedArgumentsACleanEnvironmentAndNoDescriptors) {
  const std::string report = path("report");
  // Arguments one per line, then the environment, then the open
  // descriptors and where standard input comes from.
  install_fake_curl(bin_,
                    "#!/bin/sh\n"
                    "for a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > '" + report + ".args'\n"
                    "/usr/bin/env > '" + report + ".env'\n"
                    "/bin/ls /proc/$$/fd > '" + report + ".fds'\n"
                    "/bin/readlink /proc/$$/fd/0 /proc/$$/fd/2 > '" + report + ".std'\n"
                    "printf 404\n");
  setenv("PATH", (bin_ + ":/usr/bin:/bin").c_str(), 1);
  SavedEnv preload("LD_PRELOAD"), audit("LD_AUDIT"), library("LD_LIBRARY_PATH"), host("RECOMP_HOST_LD_LIBRARY_PATH");
  setenv("LD_PRELOAD", "", 1);
  setenv("LD_AUDIT", "", 1);
  // The child should get the host's value from RECOMP_HOST_LD_LIBRARY_PATH in place of this one.
  setenv("LD_LIBRARY_PATH", "/bundled/lib", 1);
  setenv("RECOMP_HOST_LD_LIBRARY_PATH", "/usr/lib", 1);
  setenv("COVER_TEST_KEPT", "yes", 1);
  // A descriptor the launcher left inheritable.
  const int leaked = ::fcntl(::open("/dev/null", O_RDONLY), F_DUPFD, 57);
  ASSERT_GE(leaked, 57);

  EXPECT_EQ(curl_fetch(nullptr, kUrl, output_.c_str()), COVER_DOWNLOAD_NOT_FOUND);

  // The list is compared whole, so order and count matter. Since -L follows redirects,
  // --proto-redir is needed beside --proto to keep those on https too. The -w format makes curl
  // print the status code that curl_fetch reads.
  const std::string expected_args = bin_ + "/curl\n-s\n-S\n-L\n--max-time\n20\n--proto\n=https\n--proto-redir\n=https\n-o\n" +
                                    output_ + "\n-w\n%{http_code}\n" + kUrl + "\n";
  EXPECT_EQ(lines(report + ".args"), expected_args);

  // The shell passes its environment on in an order of its own.
  std::vector<std::string> loader = loader_lines(report + ".env");
  std::sort(loader.begin(), loader.end());
  EXPECT_EQ(loader, (std::vector<std::string>{"LD_LIBRARY_PATH=/usr/lib", "RECOMP_HOST_LD_LIBRARY_PATH=/usr/lib"}));
  // Only the loader variables are filtered; the rest of the environment has to reach the child.
  EXPECT_NE(lines(report + ".env").find("\nCOVER_TEST_KEPT=yes\n"), std::string::npos);

  // 0..2, and the shell's own script descriptor (10 and up), only.
  std::istringstream fds(lines(report + ".fds"));
  // The listing is of the shell's descriptors, as $$ is its process and not that of ls.
  for (std::string fd; fds >> fd;) {
    const int n = std::stoi(fd);
    EXPECT_TRUE(n <= 2 || (n >= 10 && n != leaked)) << fd;
  }
  // Descriptor 1 is left out because it carries the status code and can't be /dev/null.
  EXPECT_EQ(lines(report + ".std"), "/dev/null\n/dev/null\n");

  // Without a host library path the child has no library path at all.
  unsetenv("RECOMP_HOST_LD_LIBRARY_PATH");
  // The second run overwrites the report files, so the next check reads the new environment.
  EXPECT_EQ(curl_fetch(nullptr, kUrl, output_.c_str()), COVER_DOWNLOAD_NOT_FOUND);
  EXPECT_TRUE(loader_lines(report + ".env").empty());
  ::close(leaked);
  unsetenv("COVER_TEST_KEPT");
}

TEST_F(CoverCurl, TheStatusFileIsPrivateAndNeverWrittenThroughALink) {
  // The shell redirects its own descriptors for a command, so the mode is
  // taken in a command substitution.
  install_fake_curl(bin_, "#!/bin/sh\nm=$(/usr/bin/stat -L -c %a /proc/$$/fd/1)\nprintf '%s\\n' \"$m\" > '" + path("mode") +
                              "'\nprintf 404\n");
  setenv("PATH", (bin_ + ":/usr/bin:/bin").c_str(), 1);
  write_bytes(path("victim"), "keep");
  // The link waits at the exact name of the status file. Opening that name without care would
  // truncate the victim through it.
  std::filesystem::create_symlink(path("victim"), output_ + ".code");
  EXPECT_EQ(curl_fetch(nullptr, kUrl, output_.c_str()), COVER_DOWNLOAD_NOT_FOUND);
  EXPECT_EQ(read_bytes(path("victim")), "keep");
  EXPECT_FALSE(exists(output_ + ".code"));
  // $$ still names the main shell inside the command substitution, so stat sees the status file
  // that curl_fetch gave it as standard output.
  EXPECT_EQ(read_bytes(path("mode")), "600\n");
}

}  // namespace
