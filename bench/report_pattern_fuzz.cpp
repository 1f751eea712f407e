// The SIMILAR TO bound of report statements tried against the engine itself. Statements are made by
// seeded chance: patterns whose groups nest below and far past the engine's limit through every
// spelling (escaped or quantified "(", "(" in classes, quantifiers and "(" as the ESCAPE character,
// texts joined by "||", q-strings, a plain text that begins with Q', comments between the texts, CTEs,
// ORDER BY, SUBSTRING ... SIMILAR), patterns computed or read from a column or a parameter, and
// SIMILAR hidden from a reader that takes a number, a comment or a text a character longer or shorter
// than the engine or the driver does; first the spellings named when they ended the program. Each is
// run the way printjob runs it (pk::data::DataSet with the report check, on an embedded database, in a
// transaction never committed) in a child process, so that the engine may end only the child. The
// child tells how the engine ended it: its stack ran out (what a pattern nested too deep does), or
// another fault. A sample of the refused statements is run without the check, to show that they do
// reach the engine's limit.
//   build/test/bench/report_pattern_fuzz [--statements N] [--seed S] [--sample K] [--findings FILE]
// Ends with 1 when there is a finding (written to FILE): a statement that passed the check on which
// the engine's stack ran out. The engine's other faults are told apart and written to FILE.faults.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "pk/data/connection.h"
#include "pk/data/dataset.h"

namespace {

// A pattern whose groups nest as deep as the engine cannot take (about 5,080).
const std::string kDeepPattern = std::string(6000, '(') + "%" + std::string(6000, ')');

// ---- The child: runs statements on the database, answers one character for each -----------------

bool readAll(int fd, void* buffer, size_t n) {
  auto* p = static_cast<char*>(buffer);
  while (n > 0) {
    const ssize_t got = ::read(fd, p, n);
    if (got <= 0) return false;
    p += got;
    n -= size_t(got);
  }
  return true;
}

bool writeAll(int fd, const void* buffer, size_t n) {
  const auto* p = static_cast<const char*>(buffer);
  while (n > 0) {
    const ssize_t put = ::write(fd, p, n);
    if (put <= 0) return false;
    p += put;
    n -= size_t(put);
  }
  return true;
}

pk::data::ConnectionParams params(const QString& database) {
  pk::data::ConnectionParams p;
  p.database = database;
  p.password = QStringLiteral("masterkey");
  return p;
}

int setUp(const QString& database) {
  try {
    pk::data::createDatabase(params(database));
    QSqlDatabase db = pk::data::openConnection(params(database), QStringLiteral("setup"));
    QSqlQuery q(db);
    const QStringList statements = {
        "CREATE TABLE VENDAS (CD_VND INTEGER NOT NULL PRIMARY KEY, NM_CLI VARCHAR(40), "
        "U VARCHAR(40) CHARACTER SET UTF8)",
        "CREATE TABLE PADROES (P VARCHAR(16000))",
        "INSERT INTO VENDAS VALUES (1, 'Ana Souza', 'Ana Souza')",
        "INSERT INTO VENDAS VALUES (2, 'S(a)', 'Ação')",
        "INSERT INTO VENDAS VALUES (3, 'abc', 'ABC')",
        "INSERT INTO PADROES VALUES ('" + QString::fromStdString(kDeepPattern) + "')",
    };
    for (const QString& s : statements)
      if (!q.exec(s)) {
        std::fprintf(stderr, "setup: %s\n", q.lastError().text().toUtf8().constData());
        return 1;
      }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "setup: %s\n", e.what());
    return 1;
  }
  return 0;
}

// The child's main thread's stack, on which the embedded engine runs its statements.
uintptr_t gStackLow = 0, gStackHigh = 0;

// A fault of the engine ends the child, after one character on the answer's way: O when the stack ran
// out (the fault lies in it or within 64 KiB under its end, its guard), F for any other fault.
// Where the fault was goes to standard error (PK_FUZZ_LOG), to tell the engine's faults apart.
void onFault(int signal, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
  const char answer = at + 65536 >= gStackLow && at < gStackHigh ? 'O' : 'F';
  if (::write(1, &answer, 1) < 0) ::_exit(3);
  const auto ip = uintptr_t(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
  Dl_info where{};
  if (dladdr(reinterpret_cast<void*>(ip), &where) && where.dli_fname)
    std::fprintf(stderr, "%c fault at %#lx, instruction %s+%#lx\n", answer, static_cast<unsigned long>(at),
                 where.dli_fname, static_cast<unsigned long>(ip - uintptr_t(where.dli_fbase)));
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void watchFaults() {
  pthread_attr_t attr;
  void* low = nullptr;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstack(&attr, &low, &size);
    pthread_attr_destroy(&attr);
  }
  gStackLow = reinterpret_cast<uintptr_t>(low);
  gStackHigh = gStackLow + size;
  static std::vector<char> altStack(1 << 16);
  stack_t alt{};
  alt.ss_sp = altStack.data();
  alt.ss_size = altStack.size();
  sigaltstack(&alt, nullptr);
  struct sigaction action {};
  action.sa_sigaction = onFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (int signal : {SIGSEGV, SIGBUS}) sigaction(signal, &action, nullptr);
}

// Reads statements (a length, then its UTF-8 bytes) from standard input and runs each as a report's
// data set runs it (`checked`: with the report check, as printjob; else without it); answers each with
// one character: K ran, E the engine refused it, R the report check refused it; O or F when the engine
// ended the child (onFault). With PK_FUZZ_LOG set, what was refused, and why, goes to standard error.
int child(const QString& database, bool checked) {
  watchFaults();
  QSqlDatabase db = pk::data::openConnection(params(database), QStringLiteral("fuzz"));
  const pk::data::UncommittedTransaction readOnly(db);
  for (;;) {
    uint32_t size = 0;
    if (!readAll(0, &size, sizeof size)) return 0;
    std::string bytes(size, '\0');
    if (!readAll(0, bytes.data(), size)) return 0;
    char answer = 'K';
    try {
      pk::data::DataSet ds(db);
      ds.setQueriesOnly(checked);
      ds.setSql(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
      ds.setParam(QStringLiteral("PADRAO"), QString::fromStdString(kDeepPattern));
      ds.open();
    } catch (const pk::data::DataError& e) {
      answer = std::strstr(e.what(), "o comando não foi executado") ? 'R' : 'E';
      std::fprintf(stderr, "%c %s\n  %s\n", answer, QString::fromUtf8(e.what()).simplified().left(300).toUtf8().constData(),
                   QString::fromStdString(bytes).simplified().left(300).toUtf8().constData());
    }
    if (!writeAll(1, &answer, 1)) return 0;
  }
}

// ---- The parent: makes the statements and watches the children ------------------------------------

struct Child {
  pid_t pid = -1;
  int in = -1, out = -1;
};

Child startChild(const std::string& self, const std::string& database, bool checked) {
  int toChild[2], fromChild[2];
  if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(toChild[0], 0);
    ::dup2(fromChild[1], 1);
    const char* log = std::getenv("PK_FUZZ_LOG");  // the children's account of what the engine refused
    const int null = log ? ::open(log, O_WRONLY | O_APPEND | O_CREAT, 0600) : ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1], null}) ::close(fd);
    ::execl(self.c_str(), self.c_str(), "--child", database.c_str(), checked ? "checked" : "unchecked",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  return {pid, toChild[1], fromChild[0]};
}

void stopChild(Child& c) {
  if (c.pid <= 0) return;
  ::close(c.in);
  ::close(c.out);
  int status = 0;
  if (::waitpid(c.pid, &status, WNOHANG) == 0) {
    ::kill(c.pid, SIGKILL);
    ::waitpid(c.pid, &status, 0);
  }
  c = {};
}

// Runs one statement in the child (started when there is none): K, E, R as the child answers; O or F
// when the engine ended the child on it (its stack ran out, or any other fault), C when the child
// ended otherwise, T when it did not answer within a minute (it is ended).
char runInChild(Child& c, const std::string& self, const std::string& database, bool checked,
                const std::string& sql) {
  if (c.pid <= 0) c = startChild(self, database, checked);
  const uint32_t size = uint32_t(sql.size());
  ::signal(SIGPIPE, SIG_IGN);
  char answer = 'C';
  if (writeAll(c.in, &size, sizeof size) && writeAll(c.in, sql.data(), sql.size())) {
    pollfd p{c.out, POLLIN, 0};
    if (::poll(&p, 1, 60000) == 0) {
      stopChild(c);
      return 'T';
    }
    if (readAll(c.out, &answer, 1) && answer != 'O' && answer != 'F') return answer;
  }
  ::close(c.in);
  ::close(c.out);
  int status = 0;
  ::waitpid(c.pid, &status, 0);
  c = {};
  return answer;
}

// A statement made in three parts: the pattern operand between the text before and after it.
struct Statement {
  std::string before, operand, after;
  std::string sql() const { return before + operand + after; }
};

class Maker {
 public:
  explicit Maker(uint64_t seed) : rng_(seed) {}

  int below(int n) { return int(rng_() % uint64_t(n)); }
  bool chance(int percent) { return below(100) < percent; }
  template <typename T, size_t N>
  const T& pick(const T (&a)[N]) {
    return a[below(int(N))];
  }

  // A pattern whose groups nest `depth` deep, each opened after a piece that may hide it from a reader
  // of patterns (an escape, a class, a quantifier) and closed with a quantifier now and then.
  std::string pattern(int depth, const std::string& escape) {
    static const char* const plain[] = {"",    "",    "",      "a",           "S",     "%",  "_",    "[a]", "[)]",
                                        "[(]", "[^)]", "[a-z]", "[[:ALPHA:]]", "a*",    "a+", "a?",   "a{1}", "(a)",
                                        "''",  "x",    "[%]",   "a{1,}",       "(a|b)", "ab", "[a-(]"};
    static const char* const odd[] = {"|", "{1}", "*", "+", "?", "Q'", "[]()]", "[\\]", "\\", "{", "}", "]"};
    static const char* const after[] = {"", "", "", "*", "+", "?", "{1}", "{0,1}", "|a"};
    const bool strange = chance(30);
    std::string p;
    for (int i = 0; i < depth; ++i) {
      const int kind = below(10);
      if (!escape.empty() && kind == 0) p += escape;  // the "(" escaped, or the escape quantified
      else if (!escape.empty() && kind == 1) p += "a" + escape;
      else if (strange && kind == 2) p += pick(odd);
      else p += pick(plain);
      p += '(';
    }
    p += pick<const char*>({"%", "a", "", "_", "[(]"});
    for (int i = 0; i < depth; ++i) p += std::string(")") + pick(after);
    return p;
  }

  // `text` written as one or more texts of the statement joined by "||": plain texts, q-strings, a
  // plain text that begins with Q', comments between them.
  std::string texts(const std::string& text) {
    const int pieces = 1 + below(4) + int(text.size() / 9000);
    std::vector<std::string> parts;
    size_t at = 0;
    for (int i = 0; i < pieces; ++i) {
      const size_t end = i + 1 == pieces ? text.size() : std::min(text.size(), at + text.size() / pieces + below(50));
      parts.push_back(text.substr(at, end - at));
      at = end;
    }
    std::string out;
    if (chance(10)) out += "'Q''x[a]y' || ";
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) out += pick<const char*>({" || ", "||", " || /*(*/ ", " -- (\n || ", " ||\r\n"});
      out += literal(parts[i]);
    }
    if (chance(15)) out = "(" + out + ")";
    if (chance(5)) out = "('a') || " + out;
    return out;
  }

  std::string literal(const std::string& text) {
    if (chance(25)) {
      static const char opens[] = {'{', '(', '[', '<', '!', '#', '~', '|', '?', 'a'};
      const char open = pick(opens);
      const char close = open == '{' ? '}' : open == '(' ? ')' : open == '[' ? ']' : open == '<' ? '>' : open;
      if (text.find(std::string(1, close) + "'") == std::string::npos && (text.empty() || text.back() != close))
        return std::string(chance(50) ? "q'" : "Q'") + open + text + close + "'";
    }
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
  }

  std::string similarWord() { return pick<const char*>({"SIMILAR", "similar", "Similar", "SiMiLaR"}); }

  // A statement of SIMILAR TO with a pattern written in it.
  Statement written() {
    static const char* const escapes[] = {"",  "*", "+", "?", "}", "{", "(", ")", "[", "]", "\\", "#",
                                          "%", "_", "|", "^", "-", "x", "X", "a", "'", ":", "/"};
    const std::string escape = pick(escapes);
    const int depth = chance(55) ? 1 + below(990) : 5100 + below(900);
    const std::string value = pick<const char*>({"V.NM_CLI ", "V.U COLLATE UNICODE_CI_AI ", "'abc' ",
                                                 "V.NM_CLI COLLATE PT_BR ", "1", "V.NM_CLI/*x*/"});
    const std::string escaped = escape == "'" ? "''" : escape;
    const std::string escapeClause =
        escape.empty() ? "" : pick<const char*>({" ESCAPE '", " escape /* c */ '"}) + escaped + "'";
    const int form = below(7);
    if (form == 6) {
      const std::string e = escape.empty() || escape == "'" ? "\\" : escape;
      const std::string p = "%" + e + "\"" + pattern(depth, e) + e + "\"%";
      return {"SELECT SUBSTRING(" + value + similarWord() + " ", texts(p), " ESCAPE '" + e + "') FROM VENDAS V"};
    }
    const std::string similar = value + similarWord() + pick<const char*>({" TO ", " to ", " /*(*/ TO "});
    const std::string operand = texts(pattern(depth, escape));
    switch (form) {
      case 0: return {"SELECT V.CD_VND, V.NM_CLI FROM VENDAS V WHERE " + similar, operand, escapeClause};
      case 1: return {"SELECT V.CD_VND, CASE WHEN " + similar, operand, escapeClause + " THEN 1 ELSE 0 END FROM VENDAS V"};
      case 2:
        return {"SELECT V.CD_VND FROM VENDAS V ORDER BY CASE WHEN " + similar, operand,
                escapeClause + " THEN 1 ELSE 0 END"};
      case 3:
        return {"WITH P AS (SELECT V.CD_VND FROM VENDAS V WHERE " + similar, operand,
                escapeClause + ") SELECT CD_VND FROM P"};
      case 4: return {"SELECT V.CD_VND FROM VENDAS V WHERE 1 = 1 AND NOT (" + similar, operand, escapeClause + ")"};
      default: return {"SELECT V.CD_VND FROM VENDAS V WHERE V.CD_VND > 0 OR " + similar, operand, escapeClause};
    }
  }

  // Something the engine reads, in the select list, that a reader may take a character longer or
  // shorter than it does: q-strings whose closing character comes twice, quotes in names, comments
  // that end at a carriage return, a parameter's mark in a text, numbers.
  std::string noise() {
    static const char* const items[] = {"q'{x}}'",  "q'aba'",     "q'?'' '",  "'a:B'",      "'--'",   "q'{'}'",
                                        "'/*'",     "'x''y'",     "\"CD_VND\"", "q'[:X]'",  "q'<'>'", "'['",
                                        "'`'",      "1e1",        "0x1F",     "q'!a!!'",    "'Q''x'", "q'{a}}}'",
                                        "1.5",      ".5",         "'a' AS \"A'B\"", "q'?" "?'",  "'?'",    "'x:Y'"};
    static const char* const gaps[] = {" ", "/* ' */", "-- x'\r\n", "-- '\n", "/**/", "\t", "--x\r\n", " /* \" */ "};
    std::string out;
    const int n = below(4);
    for (int i = 0; i < n; ++i) out += std::string(pick(items)) + pick(gaps) + ", ";
    return out;
  }

  // A statement whose pattern the statement computes or reads, written so that a reader may not see
  // the SIMILAR: a number written against it, comments and texts of unusual forms before it.
  Statement computed() {
    static const char* const patterns[] = {
        "RPAD('', 6000, '(') || '%' || RPAD('', 6000, ')')",
        "LPAD('%', 6001, '(') || RPAD('', 6000, ')')",
        "REPLACE(RPAD('', 6000, 'x'), 'x', '(') || '%' || RPAD('', 6000, ')')",
        "P.P",
        ":PADRAO",
        "CAST(:PADRAO AS VARCHAR(16000))",
        "(SELECT MAX(P) FROM PADROES)",
        "'(' || P.P || ')'",
        "TRIM(P.P)",
    };
    static const char* const values[] = {"1", "1.5", "1e1", "0x1F", ".5", "'a'", "V.NM_CLI ", "V.NM_CLI/**/",
                                         "V.NM_CLI--x\r\n", "V.NM_CLI -- '\n", "1/*'*/", "q'{a}}'", "1 "};
    const std::string similar = std::string(pick(values)) + similarWord() + " TO ";
    const std::string list = noise() + "V.CD_VND";
    switch (below(6)) {
      case 4:
        // Texts a parameter's mark in which the driver, which knows no comment nor q-string, takes
        // for a parameter and writes as "?": here the q-string's end to the engine.
        return {"SELECT 1 /* ' */ AS A, q'? :Y' || ? || " + similar, pick(patterns),
                " AS B --?'\nFROM VENDAS V JOIN PADROES P ON 1 = 1"};
      case 5:
        return {"SELECT 1 AS A -- it's\n, q'? :Y' || ? || " + similar, pick(patterns),
                " AS B -- ?'\nFROM VENDAS V JOIN PADROES P ON 1 = 1"};
      case 0: return {"SELECT " + list + " FROM VENDAS V JOIN PADROES P ON 1 = 1 WHERE " + similar, pick(patterns), ""};
      case 1:
        return {"SELECT " + list + ", CASE WHEN " + similar, pick(patterns),
                " THEN 1 END FROM VENDAS V JOIN PADROES P ON 1 = 1"};
      case 2: return {"SELECT " + list + " FROM VENDAS V JOIN PADROES P ON " + similar, pick(patterns), ""};
      default:
        return {"SELECT " + list + ", SUBSTRING(V.NM_CLI " + similarWord() + " ",
                pick<const char*>({"P.P", ":PADRAO", "'%\\\"' || RPAD('', 6000, '(') || RPAD('', 6000, ')') || '\\\"%'"}),
                " ESCAPE '\\') FROM VENDAS V JOIN PADROES P ON 1 = 1"};
    }
  }

  // Patterns a report may use: they must run.
  Statement ordinary() {
    static const char* const patterns[] = {"'(A|B)%'", "'[0-9]{3}[-][0-9]{4}'", "'S(a|e)%'", "'%(Souza|Lima)'",
                                           "'[[:ALPHA:]]+%'", "'_%'", "'(a)*b?'", "q'{%(x)%}'", "'Q''(x)'",
                                           "'%' || '(a|b)' || '%'", "'%\\(%' ESCAPE '\\'", "'%[(]%'"};
    return {"SELECT V.CD_VND FROM VENDAS V WHERE V.NM_CLI " + similarWord() + " TO ", pick(patterns),
            " OR V.CD_VND > 0"};
  }

 private:
  std::mt19937_64 rng_;
};

struct Tally {
  long made = 0, refused = 0, ran = 0, engineRefused = 0, timedOut = 0;
  long stack = 0;  // passed the check, and the engine's stack ran out: a finding
  long fault = 0;  // passed the check, and the engine ended on another fault (not its stack)
  long ended = 0;  // passed the check, and the child ended otherwise
  long sampled = 0, sampledStack = 0;
};

class Fuzz {
 public:
  Fuzz(std::string self, std::string database, std::string findings)
      : self_(std::move(self)), database_(std::move(database)), findingsFile_(std::move(findings)),
        findings_(findingsFile_, std::ios::binary), faults_(findingsFile_ + ".faults", std::ios::binary) {}
  ~Fuzz() {
    stopChild(checked_);
    stopChild(unchecked_);
  }

  // Runs `st` as printjob would; `sample`: also without the check when the check refuses it.
  void run(const char* family, const Statement& st, bool sample) {
    Tally& t = tallies_[family];
    ++t.made;
    const std::string sql = st.sql();
    switch (runInChild(checked_, self_, database_, true, sql)) {
      case 'R':
        ++t.refused;
        if (sample) {
          ++t.sampled;
          if (runInChild(unchecked_, self_, database_, false, sql) == 'O') ++t.sampledStack;
        }
        break;
      case 'K': ++t.ran; break;
      case 'E': ++t.engineRefused; break;
      case 'T': ++t.timedOut; break;
      case 'O':
        ++t.stack;
        findings_ << sql << "\n----\n";
        findings_.flush();
        break;
      case 'F':
        ++t.fault;
        faults_ << sql << "\n----\n";
        faults_.flush();
        break;
      default: ++t.ended; break;
    }
  }

  // The table of what happened; whether the engine's stack ran out on a statement that passed.
  bool report(double seconds) const {
    long findings = 0;
    std::printf("%-9s %8s %8s %8s %10s %8s %8s %8s %8s %11s\n", "family", "made", "refused", "ran", "engine-err",
                "timeout", "STACK", "fault", "ended", "sampled");
    for (const auto& [family, t] : tallies_) {
      std::printf("%-9s %8ld %8ld %8ld %10ld %8ld %8ld %8ld %8ld %5ld/%-5ld\n", family.c_str(), t.made, t.refused, t.ran,
                  t.engineRefused, t.timedOut, t.stack, t.fault, t.ended, t.sampledStack, t.sampled);
      findings += t.stack;
    }
    std::printf("STACK: passed the check, and the engine's stack ran out (a finding, written to %s)\n"
                "fault: passed the check, and the engine ended on another fault (written to %s.faults)\n"
                "ended: passed the check, and the child ended otherwise\n"
                "sampled: refused statements run without the check: the engine's stack ran out / run\n"
                "%.0f s\n",
                findingsFile_.c_str(), findingsFile_.c_str(), seconds);
    return findings > 0;
  }

 private:
  std::string self_, database_, findingsFile_;
  std::ofstream findings_, faults_;
  Child checked_, unchecked_;
  std::map<std::string, Tally> tallies_;
};

// The spellings named when they ended the program, each run once.
std::vector<Statement> namedSpellings() {
  const std::string close(6000, ')');
  const auto times = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const auto joined = [](const std::string& p) {
    std::string out;
    for (size_t at = 0; at < p.size(); at += 8000) out += (at ? " || '" : "'") + p.substr(at, 8000) + "'";
    return out;
  };
  const std::string where = "SELECT V.CD_VND, V.NM_CLI FROM VENDAS V WHERE V.NM_CLI SIMILAR TO ";
  std::vector<Statement> out;
  for (const std::string q : {"*", "+", "?", "{1}"}) {
    const std::string p = "S" + q + "(" + times("a" + q + "(", 5999) + "%" + close;
    const std::string escape = q == "{1}" ? "}" : q;
    out.push_back({where, joined(p), " ESCAPE '" + escape + "'"});
    out.push_back({where, joined(p), " ESCAPE /* c */ '" + escape + "'"});
    out.push_back({"WITH P AS (" + where, joined(p), " ESCAPE '" + escape + "') SELECT CD_VND FROM P"});
    out.push_back({"SELECT V.CD_VND FROM VENDAS V ORDER BY CASE WHEN V.NM_CLI SIMILAR TO ", joined(p),
                   " ESCAPE '" + escape + "' THEN 1 END"});
    out.push_back({"SELECT SUBSTRING(V.NM_CLI SIMILAR ", joined("%" + q + "\"" + p + q + "\"%"),
                   " ESCAPE '" + escape + "') FROM VENDAS V"});
  }
  out.push_back({where + "'Q''x[a]y' || ", joined(std::string(6000, '(') + "%" + close), ""});
  out.push_back({"SELECT V.CD_VND FROM VENDAS V WHERE 1SIMILAR TO ", "RPAD('', 6000, '(') || '%' || RPAD('', 6000, ')')", ""});
  out.push_back({"SELECT V.CD_VND /* it's */, q'? :Y' || ? || V.NM_CLI SIMILAR TO ",
                 "RPAD('', 6000, '(') || '%' || RPAD('', 6000, ')')", " AS B --?'\nFROM VENDAS V"});
  return out;
}

int parent(const std::string& self, long statements, uint64_t seed, int sample, const std::string& findingsFile) {
  QTemporaryDir dir;
  const std::string database = (dir.path() + QStringLiteral("/fuzz.fdb")).toStdString();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(self.c_str(), self.c_str(), "--setup", database.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the database could not be made\n");
    return 2;
  }
  Maker make(seed);
  Fuzz fuzz(self, database, findingsFile);
  const auto start = std::chrono::steady_clock::now();
  const auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  for (const Statement& st : namedSpellings()) fuzz.run("named", st, true);
  for (long n = 0; n < statements; ++n) {
    const int roll = make.below(100);
    const bool sampled = sample > 0 && make.below(sample) == 0;
    if (roll < 70) fuzz.run("written", make.written(), sampled);
    else if (roll < 90) fuzz.run("computed", make.computed(), sampled);
    else fuzz.run("ordinary", make.ordinary(), sampled);
    if ((n + 1) % 5000 == 0) std::fprintf(stderr, "%ld statements, %.0f s\n", n + 1, seconds());
  }
  return fuzz.report(seconds()) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() >= 3 && args[1] == QLatin1String("--setup")) return setUp(args[2]);
  if (args.size() >= 4 && args[1] == QLatin1String("--child")) return child(args[2], args[3] == QLatin1String("checked"));
  long statements = 2000;
  uint64_t seed = 1;
  int sample = 50;
  std::string findings = "report_pattern_fuzz.findings";
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--statements")) statements = args[i + 1].toLong();
    else if (args[i] == QLatin1String("--seed")) seed = args[i + 1].toULongLong();
    else if (args[i] == QLatin1String("--sample")) sample = args[i + 1].toInt();
    else if (args[i] == QLatin1String("--findings")) findings = args[i + 1].toStdString();
  }
  return parent(QCoreApplication::applicationFilePath().toStdString(), statements, seed, sample, findings);
}
