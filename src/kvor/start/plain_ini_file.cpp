#include "kvor/start/plain_ini_file.h"

#include <algorithm>

#include "kvor/screen/progress.h"
#include "kvor/screen/regions.h"
#include "os/atomic_write.h"
#include "os/files.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "term/terminal.h"

namespace kvor {

namespace {

constexpr size_t kBlockSize = 64000;
constexpr size_t kCommentWidth = 254;
constexpr size_t kLinesPerRedraw = 1000;

// The file's own layout puts a tab before every key, so tabs are trimmed like blanks: what CLOSE
// writes must read back as the same key.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimLeft(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view trimRight(std::string_view s) {
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool holdsLineEnd(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

void writeKeys(const std::vector<std::pair<std::string, std::string>>& keys, std::string& out) {
  for (const auto& [name, value] : keys) out += "\t" + name + " = " + value + "\r\n";
}

// The progress window while a file is read, and the screen put back behind it afterwards.
class ReadingProgress {
 public:
  explicit ReadingProgress(uint64_t size) : size_(static_cast<double>(size)), shown_(term::hasTerminal()) {
    if (shown_) saved_ = SSCREEN();
  }
  ~ReadingProgress() {
    if (shown_) RSCREEN(saved_);
  }
  ReadingProgress(const ReadingProgress&) = delete;
  ReadingProgress& operator=(const ReadingProgress&) = delete;

  void show(size_t lines, uint64_t bytesRead) {
    if (shown_) ODOMETER1("Odczyt pliku", std::to_string(lines), size_, static_cast<double>(bytesRead));
  }

 private:
  double size_;      // the file's size, the bar's whole
  bool shown_;       // false without a terminal (a batch run)
  rt::Value saved_;  // the screen under the window
};

}  // namespace

PlainIniFile::~PlainIniFile() {
  if (file_.isOpen()) (void)file_.close();
}

std::shared_ptr<PlainIniFile> INIFILE(std::string_view fileName, int mode) {
  auto ini = std::make_shared<PlainIniFile>();
  ini->OPENFILE(fileName, mode);
  return ini;
}

rt::Value PlainIniFile::HANDLE() const {
  return file_.isOpen() ? rt::Value(file_.descriptor()) : rt::Value();
}

bool PlainIniFile::OPENFILE(std::string_view fileName, int mode) {
  if (file_.isOpen()) CLOSE();
  name_ = fileName;
  mode_ = mode;
  entries_.clear();
  leadingKeys_.clear();
  error_ = 0;
  const bool writing = mode != kReadOnly;
  if (writing && !os::exists(fileName)) {
    auto created = os::File::createNew(fileName);
    if (!created.ok() && created.error != os::dos::kExists) {
      error_ = created.error;
      return false;
    }
    if (created.ok()) (void)created.value.close();
  }
  auto opened = writing ? os::File::open(fileName, os::Access::ReadWrite, os::Share::DenyWrite)
                        : os::File::open(fileName, os::Access::Read);
  if (!opened.ok()) {
    error_ = opened.error;
    return false;
  }
  file_ = std::move(opened.value);
  // A new file is written whole at the close; until then the old one stays, so a program that dies
  // in between leaves it as it was, not empty.
  if (mode != kNewFile) error_ = read();
  return error_ == 0;
}

int PlainIniFile::read() {
  auto size = file_.size();
  if (!size.ok()) return size.error;
  ReadingProgress progress(size.value);
  std::string block(kBlockSize, '\0');
  std::string line;  // the line being gathered, across blocks
  size_t lines = 0;
  uint64_t done = 0;
  progress.show(lines, done);
  for (;;) {
    auto got = file_.read(block.data(), block.size());
    if (!got.ok()) return got.error;
    if (got.value == 0) break;
    done += got.value;
    std::string_view rest(block.data(), got.value);
    for (size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
      line.append(rest.substr(0, end));
      if (!line.empty() && line.back() == '\r') line.pop_back();
      takeLine(line);
      line.clear();
      if (++lines % kLinesPerRedraw == 0) progress.show(lines, done);
    }
    line.append(rest);
    progress.show(lines, done);
  }
  // The last line counts also without a line end.
  if (!line.empty()) takeLine(line);
  return 0;
}

void PlainIniFile::takeLine(std::string_view line) {
  std::string_view trimmed = trimRight(trimLeft(line));
  if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
    entries_.push_back(Entry{kSection, std::string(trimmed.substr(1, trimmed.size() - 2)), {}, {}});
    return;
  }
  // "[B] ; note" is still the section B: taken for a line of no kind, it would hand the keys below it
  // to the section above, and a rewrite would move them there.
  if (!trimmed.empty() && trimmed.front() == '[') {
    for (size_t close = trimmed.find(']'); close != std::string_view::npos;
         close = trimmed.find(']', close + 1)) {
      const std::string_view after = trimLeft(trimmed.substr(close + 1));
      if (after.empty() || after.front() != ';') continue;
      entries_.push_back(Entry{
          kSection, std::string(trimmed.substr(1, close - 1)), {}, std::string(trimmed.substr(close + 1))});
      return;
    }
  }
  // "=" is looked for before ";": a commented-out key line is still a key of the entry above it.
  size_t eq = trimmed.find('=');
  if (eq != std::string_view::npos) {
    std::pair<std::string, std::string> kv{trimRight(trimmed.substr(0, eq)),
                                           trimLeft(trimmed.substr(eq + 1))};
    (entries_.empty() ? leadingKeys_ : entries_.back().keys).push_back(std::move(kv));
    return;
  }
  if (!trimmed.empty() && trimmed.front() == ';')
    entries_.push_back(Entry{kComment, rt::PADR(line, static_cast<long long>(kCommentWidth)), {}, {}});
}

std::string PlainIniFile::GETVALUE(std::string_view section, std::string_view key,
                                   std::string_view dflt) const {
  auto s = std::find_if(entries_.begin(), entries_.end(),
                        [&](const Entry& e) { return e.kind == kSection && e.text == section; });
  if (s == entries_.end()) return std::string(dflt);
  for (const auto& [name, value] : s->keys)
    if (name == key) return value;
  return std::string(dflt);
}

std::optional<std::string> PlainIniFile::SETVALUE(std::string_view section, std::string_view key,
                                                  std::string_view value) {
  if (mode_ == kReadOnly || !file_.isOpen()) return std::nullopt;
  if (holdsLineEnd(section) || holdsLineEnd(key) || holdsLineEnd(value) ||
      key.find('=') != std::string_view::npos)
    return std::nullopt;
  auto s = std::find_if(entries_.begin(), entries_.end(),
                        [&](const Entry& e) { return e.kind == kSection && e.text == section; });
  if (s == entries_.end()) s = entries_.insert(entries_.end(), Entry{kSection, std::string(section), {}, {}});
  auto k = std::find_if(s->keys.begin(), s->keys.end(), [&](const auto& p) { return p.first == key; });
  if (k == s->keys.end()) k = s->keys.insert(s->keys.end(), {std::string(key), std::string()});
  k->second = value;
  return k->second;
}

std::string PlainIniFile::text() const {
  std::string out;
  writeKeys(leadingKeys_, out);
  for (const auto& e : entries_) {
    if (e.kind == kSection)
      out += "\r\n[" + e.text + "]" + e.note + "\r\n";
    else
      out += e.text + "\r\n";
    // Keys read after a comment belong to it; they are written where they stood.
    writeKeys(e.keys, out);
  }
  return out;
}

bool PlainIniFile::CLOSE() {
  if (!file_.isOpen()) return false;
  int code = mode_ == kReadOnly ? 0 : os::rewriteFile(name_, text());
  int closed = file_.close();
  error_ = code ? code : closed;
  entries_.clear();
  leadingKeys_.clear();
  return code == 0;
}

const PlainIniFile::Entry* PlainIniFile::entryAt(int n) const {
  if (n < 1 || n > SECTIONS()) return nullptr;
  return &entries_[static_cast<size_t>(n - 1)];
}

const std::pair<std::string, std::string>* PlainIniFile::keyAt(int n, int m) const {
  const Entry* e = entryAt(n);
  if (!e || m < 1 || m > static_cast<int>(e->keys.size())) return nullptr;
  return &e->keys[static_cast<size_t>(m - 1)];
}

std::string PlainIniFile::SECNAME(int n) const {
  const Entry* e = entryAt(n);
  return e ? e->text : std::string();
}

int PlainIniFile::PARAMS(int n) const {
  const Entry* e = entryAt(n);
  return e ? static_cast<int>(e->keys.size()) : 0;
}

std::string PlainIniFile::PARNAM(int n, int m) const {
  const auto* k = keyAt(n, m);
  return k ? k->first : std::string();
}

std::string PlainIniFile::PARVAL(int n, int m) const {
  const auto* k = keyAt(n, m);
  return k ? k->second : std::string();
}

}  // namespace kvor
