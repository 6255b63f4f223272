// A module stand-in for the shell's tmux test: keeps the 27 bytes of the handshake in handshake.txt,
// says so on the terminal it was handed, waits for Enter there (the terminal is in cooked mode) and
// ends, writing a line to its standard output (which the shell keeps in its error output).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main() {
  std::string got;
  char buffer[27];
  while (got.size() < sizeof buffer) {
    ssize_t n = read(0, buffer, sizeof buffer - got.size());
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  if (FILE* f = std::fopen("handshake.txt", "wb")) {
    std::fwrite(got.data(), 1, got.size(), f);
    std::fclose(f);
  }
  int tty = open("/dev/tty", O_RDWR);
  if (tty >= 0) {
    std::string text = "HELPER: " + got + " - Enter ends\n";
    if (write(tty, text.data(), text.size()) < 0) return 1;
    char line[64];
    if (read(tty, line, sizeof line) < 0) return 1;
    close(tty);
  }
  std::printf("helper ended\n");
  return 0;
}
