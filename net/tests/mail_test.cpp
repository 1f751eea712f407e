#include "vx/mail.h"
#include "vx/frame.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vx;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

extern char** environ;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

int run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// The local SMTP server as a child process; stdin kept open so it lives until we close it.
struct SmtpServer {
    pid_t pid = 0;
    int toChild = -1;
    int port = 0;
    fs::path out;
    SmtpServer(const fs::path& dir, const std::string& mode) : out(dir / mode) {
        fs::create_directories(out);
        int in[2], outp[2];
        EXPECT_EQ(pipe(in), 0);
        EXPECT_EQ(pipe(outp), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, outp[1], 1);
        posix_spawn_file_actions_addclose(&fa, in[1]);
        posix_spawn_file_actions_addclose(&fa, outp[0]);
        std::vector<std::string> args = {python(), std::string(PK_TEST_DATA) + "/tests/smtp_server.py", "--out",
                                         out.string(), "--mode", mode, "--cert", (dir / "cert.pem").string(),
                                         "--key", (dir / "key.pem").string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        close(outp[1]);
        toChild = in[1];
        std::string line;
        char c;
        while (read(outp[0], &c, 1) == 1 && c != '\n') line += c;
        close(outp[0]);
        port = line.empty() ? 0 : std::stoi(line);
    }
    ~SmtpServer() {
        close(toChild);
        int status = 0;
        for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(100000);
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    nlohmann::json envelope(int n) const { return nlohmann::json::parse(readFile(out / ("mail" + std::to_string(n) + ".json"))); }
    std::string message(int n) const { return readFile(out / ("mail" + std::to_string(n) + ".eml")); }
    std::string authLog() const { return readFile(out / "auth.log"); }
};

class MailTest : public ::testing::Test {
protected:
    static inline fs::path dir;
    static void SetUpTestSuite() {
        dir = fs::temp_directory_path() / ("vxmail-" + std::to_string(getpid()));
        fs::create_directories(dir);
        ASSERT_EQ(run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", (dir / "key.pem").string(),
                       "-out", (dir / "cert.pem").string(), "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                       "subjectAltName=IP:127.0.0.1"}),
                  0);
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    std::shared_ptr<QueueExecutor> exec = std::make_shared<QueueExecutor>();
    std::vector<std::string> events;

    std::unique_ptr<TVXMail> mail(int port, TMailSecurity security) {
        auto m = std::make_unique<TVXMail>(exec);
        m->Host = "127.0.0.1";
        m->Port = static_cast<std::uint16_t>(port);
        m->SecurityType = security;
        m->UserName = "mailer";
        m->Password = "s3nha";
        m->CAFile = (dir / "cert.pem").string();
        m->FromName = "Oficina São João";
        m->FromAddress = "os@oficina.test";
        m->Subject = "Ordem de serviço 42";
        m->TimeOutSeconds = 20;
        m->BeforeSend = [this](TVXMail&) { events.push_back("before"); };
        m->AfterSend = [this](TVXMail&) { events.push_back("after"); };
        m->OnError = [this](TVXMail&, const std::string& e) { events.push_back("error:" + e); };
        return m;
    }
    bool finished() {
        return exec->runUntil([&] { return events.size() >= 2; }, 20000ms);
    }
};

}  // namespace

TEST_F(MailTest, AddressesAndAttachmentsAreKeptOnce) {
    TVXMail m;
    m.AddAddress("Cliente@Exemplo.COM");
    m.AddAddress("cliente@exemplo.com");
    m.AddBlindCopyAddress("Copia@Exemplo.com");
    EXPECT_EQ(m.ToAddresses, std::vector<std::string>{"cliente@exemplo.com"});
    EXPECT_EQ(m.BlindCopyAddresses, std::vector<std::string>{"copia@exemplo.com"});
    EXPECT_THROW(m.AddAttachment((dir / "Nope.PDF").string()), Error);
    const auto file = dir / "Orcamento.PDF";
    std::ofstream(file) << "x";
    m.AddAttachment(file.string());
    m.AddAttachment(file.string());
    EXPECT_EQ(m.Attachments, std::vector<std::string>{file.string()});  // case kept: the file must be found again

    m.FromAddress = "a@b.c";
    m.ToAddresses = {"x@y.z\r\nBcc: evil@x.y"};
    EXPECT_THROW(m.CreateMsg(), Error);
}

TEST_F(MailTest, StartTlsWithLoginSendsHtmlAttachmentsAndHidesBcc) {
    SmtpServer server(dir, "starttls");
    ASSERT_GT(server.port, 0);
    auto m = mail(server.port, TMailSecurity::msTLS);
    m->AddAddress("cliente@exemplo.com");
    m->AddCopyAddress("gerente@exemplo.com");
    m->AddBlindCopyAddress("arquivo@oficina.test");
    m->BodyType = TBodyType::btHTML;
    m->Body = {"<p>Seu equipamento está pronto.</p>"};
    std::ofstream(dir / "b-second.txt") << "segundo";
    std::ofstream(dir / "a-first.txt") << "primeiro";
    m->AddAttachment((dir / "b-second.txt").string());
    m->AddAttachment((dir / "a-first.txt").string());
    m->Send();
    ASSERT_TRUE(finished());
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));

    const auto env = server.envelope(1);
    EXPECT_TRUE(env["tls"].get<bool>());
    EXPECT_TRUE(env["auth"].get<bool>());
    EXPECT_EQ(env["rcpt"], (nlohmann::json{"cliente@exemplo.com", "gerente@exemplo.com", "arquivo@oficina.test"}));
    EXPECT_EQ(server.authLog().find("tls=False"), std::string::npos);
    const std::string msg = server.message(1);
    EXPECT_EQ(msg.find("arquivo@oficina.test"), std::string::npos) << "blind copy visible";
    EXPECT_EQ(msg.find("Bcc"), std::string::npos);
    EXPECT_NE(msg.find("Cc: gerente@exemplo.com"), std::string::npos);
    EXPECT_NE(msg.find("Content-Type: text/html; charset=iso-8859-1"), std::string::npos);
    EXPECT_NE(msg.find("est=E1 pronto"), std::string::npos);  // Latin-1 body, quoted-printable
    const auto second = msg.find("filename=\"b-second.txt\"");
    const auto first = msg.find("filename=\"a-first.txt\"");
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(second, first);  // list order
}

TEST_F(MailTest, FailuresGoToOnError) {
    SmtpServer tls(dir, "starttls");
    SmtpServer plain(dir, "plain");
    struct Case {
        const char* name;
        int port;
        TMailSecurity security;
        TMailAuthType auth;
        std::string password;
        std::string ca;
        bool recipient;
        const char* error;
    };
    const std::string ca = (dir / "cert.pem").string();
    const Case cases[] = {
        {"no recipient", tls.port, TMailSecurity::msTLS, TMailAuthType::maDefault, "s3nha", ca, false,
         "error:You must add at least one address to send."},
        {"wrong password", tls.port, TMailSecurity::msTLS, TMailAuthType::maDefault, "errada", ca, true,
         "error:Authentication failure."},
        {"no login on a server that wants one", tls.port, TMailSecurity::msTLS, TMailAuthType::maNone, "", ca, true,
         "error:Could not send the mail"},
        {"untrusted certificate", tls.port, TMailSecurity::msTLS, TMailAuthType::maDefault, "s3nha",
         (dir / "Orcamento.PDF").string(), true, "error:Could not send the mail"},
        {"TLS asked, server without it", plain.port, TMailSecurity::msTLS, TMailAuthType::maDefault, "s3nha", ca,
         true, "error:The mail server does not offer TLS."},
    };
    std::ofstream(dir / "Orcamento.PDF") << "not a certificate";
    for (const auto& c : cases) {
        events.clear();
        auto m = mail(c.port, c.security);
        m->AuthType = c.auth;
        m->Password = c.password;
        m->CAFile = c.ca;
        if (c.recipient) m->AddAddress("cliente@exemplo.com");
        m->Send();
        ASSERT_TRUE(finished()) << c.name;
        ASSERT_EQ(events.size(), 2u) << c.name;
        EXPECT_EQ(events[0], "before");
        EXPECT_EQ(events[1].rfind(c.error, 0), 0u) << c.name << ": " << events[1];
    }
    // the server without TLS never saw the credentials
    EXPECT_EQ(plain.authLog(), "");
    EXPECT_FALSE(fs::exists(plain.out / "mail1.eml"));
}

TEST_F(MailTest, ImplicitTlsSends) {
    SmtpServer server(dir, "smtps");
    auto m = mail(server.port, TMailSecurity::msSSL);
    m->AddAddress("cliente@exemplo.com");
    m->Body = {"linha 1", "linha 2"};
    m->Send();
    ASSERT_TRUE(finished());
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));
    EXPECT_TRUE(server.envelope(1)["auth"].get<bool>());
    const std::string msg = server.message(1);
    EXPECT_NE(msg.find("Content-Type: text/plain"), std::string::npos);
    EXPECT_NE(msg.find("Subject: =?iso-8859-1?B?"), std::string::npos);
}
