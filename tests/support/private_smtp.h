// A mail server of the test's own (tests/support/smtp_server.py over the system's aiosmtpd) in a
// temporary folder: optionally with a login and with STARTTLS under a certificate made for it by
// openssl, which SSL_CERT_FILE then names for the client.  The messages it accepted are read back
// with their envelopes.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace kvor_test {

inline constexpr const char* kSystemPython = "/usr/bin/python3";

struct SmtpOptions {
  std::string auth;  // "", "LOGIN", "PLAIN" or "BOTH"
  std::string user;
  std::string password;
  bool tls = false;
};

struct ReceivedMail {
  std::string data;                     // the message as it arrived
  std::string from;                     // the envelope's sender
  std::vector<std::string> recipients;  // the envelope's recipients in order
};

class PrivateSmtp {
 public:
  explicit PrivateSmtp(const SmtpOptions& options) {
    char tmpl[] = "/tmp/kvor-smtp-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
      error_ = "no temporary folder";
      return;
    }
    dir_ = tmpl;
    if (std::system((std::string(kSystemPython) + " -c 'import aiosmtpd' 2>/dev/null").c_str()) != 0) {
      error_ = "python3-aiosmtpd is not installed";
      return;
    }
    std::vector<std::string> args = {kSystemPython, KVOR_SMTP_SERVER, dir_};
    if (!options.auth.empty())
      args.insert(args.end(),
                  {"--auth", options.auth, "--user", options.user, "--password", options.password});
    if (options.tls) {
      if (!makeCertificate()) return;
      args.insert(args.end(), {"--tls", certificate(), dir_ + "/key.pem"});
    }
    start(args);
  }
  ~PrivateSmtp() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  PrivateSmtp(const PrivateSmtp&) = delete;
  PrivateSmtp& operator=(const PrivateSmtp&) = delete;

  const std::string& error() const { return error_; }
  int port() const { return port_; }
  // The certificate the server shows; the client's SSL_CERT_FILE.
  std::string certificate() const { return dir_ + "/cert.pem"; }
  std::string log() const { return slurp(dir_ + "/server.log"); }

  // The messages accepted so far, in order.
  std::vector<ReceivedMail> mails() const {
    std::vector<ReceivedMail> out;
    for (int n = 1; std::filesystem::exists(dir_ + "/mail-" + std::to_string(n) + ".eml"); ++n) {
      const std::string base = dir_ + "/mail-" + std::to_string(n);
      ReceivedMail m{slurp(base + ".eml"), slurp(base + ".from"), {}};
      std::string rcpt = slurp(base + ".rcpt");
      for (size_t start = 0; start < rcpt.size();) {
        size_t end = rcpt.find('\n', start);
        if (end == std::string::npos) end = rcpt.size();
        m.recipients.push_back(rcpt.substr(start, end - start));
        start = end + 1;
      }
      out.push_back(std::move(m));
    }
    return out;
  }

  // A Python expression run over the first message parsed by the standard email package (as `m`);
  // what it prints.
  std::string inspect(const std::string& code, int message = 1) const {
    const std::string script = dir_ + "/inspect.py";
    std::ofstream(script)
        << "import email, email.policy, sys\n"
           "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)\n"
        << code << "\n";
    std::string out;
    const std::string command = std::string(kSystemPython) + " " + script + " " + dir_ + "/mail-" +
                                std::to_string(message) + ".eml 2>&1";
    if (FILE* p = popen(command.c_str(), "r")) {
      char buf[4096];
      while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
      pclose(p);
    }
    return out;
  }

  // The attachments of a message, one a line: the name as the recipient sees it and the bytes in hex.
  std::string attachments(int message = 1) const {
    return inspect("for a in m.iter_attachments(): print(a.get_filename(), a.get_payload(decode=True).hex())",
                   message);
  }
  // The line attachments() gives for a file of that name and content.
  static std::string attachmentLine(const std::string& name, const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out = name + " ";
    for (unsigned char c : bytes) {
      out += digits[c >> 4];
      out += digits[c & 15];
    }
    return out + "\n";
  }

  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  bool makeCertificate() {
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost "
        "-addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout " +
        dir_ + "/key.pem -out " + certificate() + " >" + dir_ + "/openssl.log 2>&1";
    if (std::system(command.c_str()) == 0) return true;
    error_ = "openssl could not make the certificate: " + slurp(dir_ + "/openssl.log");
    return false;
  }

  void start(const std::vector<std::string>& args) {
    pid_ = fork();
    if (pid_ == 0) {
      const std::string log = dir_ + "/server.log";
      if (freopen(log.c_str(), "w", stderr) == nullptr) _exit(127);
      if (freopen(log.c_str(), "a", stdout) == nullptr) _exit(127);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    // The server writes its port once it listens; a bounded wait for a readiness file, not a timing.
    for (int i = 0; i < 300 && port_ == 0; ++i) {
      const std::string text = slurp(dir_ + "/port");
      if (!text.empty()) port_ = std::atoi(text.c_str());
      int status = 0;
      if (port_ == 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      if (port_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (port_ == 0) error_ = "the mail server did not start: " + log();
  }

  std::string dir_;
  std::string error_;  // why the server is not there
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace kvor_test
