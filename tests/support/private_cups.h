// A print server of the test's own: cupsd with its whole configuration, spool and state in a
// temporary folder, listening on a socket there, and a backend that copies each job whole into an
// output folder (written under a temporary name and then renamed, so a file there is complete).
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace kvor_test {

inline constexpr const char* kCupsd = "/usr/sbin/cupsd";

class PrivateCups {
 public:
  // Starts the server; `error()` tells why when it could not.
  PrivateCups() {
    char tmpl[] = "/tmp/kvor-cups-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
      error_ = "no temporary folder";
      return;
    }
    dir_ = tmpl;
    layOut();
    start();
  }
  ~PrivateCups() {
    stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  const std::string& error() const { return error_; }
  // What the commands said, to show with a failure.
  std::string log() const { return slurp(dir_ + "/commands.log") + slurp(dir_ + "/cupsd.log"); }
  const std::string& socket() const { return socket_; }
  std::string out() const { return dir_ + "/out"; }

  // Runs a CUPS command against this server; true when it succeeded.
  bool run(const std::string& command) const {
    return std::system(
               ("CUPS_SERVER=" + socket_ + " " + command + " >>" + dir_ + "/commands.log 2>&1").c_str()) == 0;
  }
  // A printer whose jobs land in the output folder.
  bool addPrinter(const std::string& name) const {
    return run("/usr/sbin/lpadmin -p " + name + " -E -v testfile:" + out());
  }
  // Two printers, the first the server's default; both write into the one output folder and
  // `rejecting` (one of them) takes no jobs, so a job found there came to the other one.
  bool addTwoPrinters(const std::string& first, const std::string& second,
                      const std::string& rejecting) const {
    return addPrinter(first) && addPrinter(second) && run("/usr/sbin/lpadmin -d " + first) &&
           run("/usr/sbin/cupsreject " + rejecting);
  }

  // The jobs that arrived, waiting (bounded) until `count` are there.
  std::vector<std::string> jobs(std::size_t count) const {
    std::vector<std::string> found;
    for (int i = 0; i < 200; ++i) {
      found.clear();
      for (const auto& e : std::filesystem::directory_iterator(out())) {
        if (e.path().filename().string().starts_with("job")) found.push_back(e.path().string());
      }
      if (found.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::sort(found.begin(), found.end());
    return found;
  }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The text of a PDF job, laid out as on the page (UTF-8).
  static std::string pdfText(const std::string& file) {
    std::string text;
    if (FILE* p = popen(("pdftotext -layout " + file + " -").c_str(), "r")) {
      std::array<char, 4096> buf;
      while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) text.append(buf.data(), n);
      pclose(p);
    }
    return text;
  }

 private:
  void write(const std::string& relative, const std::string& text) const {
    std::ofstream(dir_ + "/" + relative, std::ios::binary) << text;
  }
  void layOut() {
    namespace fs = std::filesystem;
    for (const char* d : {"conf", "bin", "bin/backend", "spool", "tmp", "cache", "state", "out"})
      fs::create_directories(dir_ + "/" + d);
    // The server's own programs, except the backends: ours is the only one.
    for (const auto& e : fs::directory_iterator("/usr/lib/cups")) {
      if (e.path().filename() != "backend")
        fs::create_directory_symlink(e.path(), dir_ + "/bin/" + e.path().filename().string());
    }
    write("bin/backend/testfile",
          "#!/bin/sh\n"
          "if [ $# -eq 0 ]; then echo 'direct testfile \"Unknown\" \"Test file\"'; exit 0; fi\n"
          "out=\"${DEVICE_URI#testfile:}\"\n"
          "if [ -n \"$6\" ]; then cat \"$6\" > \"$out/.part$1\"; else cat > \"$out/.part$1\"; fi\n"
          "mv \"$out/.part$1\" \"$out/job$1\"\n");
    // Mode 0700 makes the scheduler run the backend as root, who may write the output folder.
    fs::permissions(dir_ + "/bin/backend/testfile", fs::perms::owner_all);
    socket_ = dir_ + "/cups.sock";
    write("conf/cups-files.conf", "ServerRoot " + dir_ + "/conf\nServerBin " + dir_ + "/bin\nRequestRoot " +
                                      dir_ + "/spool\nTempDir " + dir_ + "/tmp\nCacheDir " + dir_ +
                                      "/cache\nStateDir " + dir_ + "/state\nPrintcap " + dir_ +
                                      "/printcap\nErrorLog stderr\nAccessLog stderr\nPageLog stderr\n"
                                      "FileDevice Yes\nSystemGroup root\n");
    write("conf/cupsd.conf",
          "Listen " + socket_ +
              "\nBrowsing No\nWebInterface No\nErrorPolicy abort-job\nDefaultAuthType None\n"
              "LogLevel warn\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n"
              "  </Limit>\n</Policy>\n");
  }
  void start() {
    pid_ = fork();
    if (pid_ == 0) {
      const std::string log = dir_ + "/cupsd.log";
      if (freopen(log.c_str(), "w", stderr) == nullptr || freopen("/dev/null", "w", stdout) == nullptr)
        _exit(126);
      const std::string conf = dir_ + "/conf/cupsd.conf", files = dir_ + "/conf/cups-files.conf";
      execl(kCupsd, kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 100; ++i) {
      if (run("/usr/bin/lpstat -r | grep -qx 'scheduler is running'")) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error_ = "cupsd did not answer: " + slurp(dir_ + "/cupsd.log");
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

  std::string dir_;
  std::string socket_;
  std::string error_;
  pid_t pid_ = -1;
};

}  // namespace kvor_test
